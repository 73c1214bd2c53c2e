#pragma once
// The artwork description language of assets/packgen: each `picture` block
// paints one component element with a few vector commands in a virtual
// coordinate space of its own, and each `font` line asks for one font map.
//
//   picture <element file name> <pixel width> <pixel height> <virtual width> <virtual height>
//   fill <colour>                     gradient x0 y0 x1 y1 <top> <bottom>
//   rect x0 y0 x1 y1 <colour>         round x0 y0 x1 y1 radius <colour>
//   outline x0 y0 x1 y1 radius thickness <colour>
//   circle cx cy r <colour>           ring cx cy r thickness <colour>
//   glow cx cy r <colour>             pie cx cy r fromDegrees toDegrees <colour>
//   line x0 y0 x1 y1 thickness <colour>
//   poly <colour> x y x y x y ...     clear x0 y0 x1 y1
//   text x baseline em <colour> left|centre|right <font file> "words"
//   font <number> <font file> <colour>
//
// Colours are #RRGGBB or #RRGGBBAA; a '#' followed by a blank starts a comment.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "packgen/canvas.h"
#include "packgen/typeface.h"

namespace orvex::packgen {

struct ArtCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> arguments;
};

struct PictureSource {
    std::string name;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float virtualWidth = 0;
    float virtualHeight = 0;
    std::vector<ArtCommand> commands;
};

struct FontMapSource {
    int number = 0;
    std::string fontFile;
    Rgba colour;
};

struct ArtScript {
    std::vector<PictureSource> pictures;
    std::vector<FontMapSource> fontMaps;
};

// Throws std::runtime_error naming the line of the first fault.
ArtScript ParseArtScript(const std::string& text);

Rgba ParseColour(const std::string& word);

// Opens each font file once, by bare file name inside one folder.
class TypefaceCache {
  public:
    explicit TypefaceCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Typeface& Get(const std::string& fileName);

  private:
    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<Typeface>> faces_;
};

Canvas PaintPicture(const PictureSource& picture, TypefaceCache& typefaces);

}  // namespace orvex::packgen
