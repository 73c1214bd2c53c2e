#pragma once
// The lamp importer: one picture per lamp in the import folder, named
// "<x>_<y>_<lamp>_<two characters>...bmp", is pasted onto the first of four
// blank canvases where its rectangle is still free; the canvases become the
// layout's Back On pictures, are made transparent against the off picture,
// the lamp map is rebuilt and every lamp inside the machine area is fitted
// to its art. The options window ("Lamp Import Options") is this model.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "artwork/image_toolkit.h"
#include "artwork/lamp_art.h"
#include "artwork/lamp_map.h"
#include "render/model/layout_model.h"

namespace orvex::artwork {

class ArtworkTextures;

// The three numbers of a lamp picture's name, each the leading number of its
// field (0 without one), the lamp taken as its low eight bits; nullopt for a
// name the importer skips (not ending ".bmp", more than four "_", fewer than
// three fields).
struct LampFileName {
    int32_t x = 0;
    int32_t y = 0;
    int32_t lamp = 0;
};
std::optional<LampFileName> ParseLampFileName(std::string_view name);

class LampImporter {
  public:
    LampImporter(LampMap& map, LampArtTools& tools, render::LayoutModel& layout)
        : map_(map), tools_(tools), layout_(layout) {}

    // The options window: opened with "Use Bottom Left Pixel".
    void Open();
    bool Shown() const { return shown_; }
    // TransparencyOpt 0 / 1.
    void SetTransparencyOpt(int32_t index);
    int32_t TransparencyOpt() const { return key_.LampImportKeyMode; }
    bool ColourBoxesEnabled() const { return key_.LampImportKeyMode == 1; }
    // RTxt, GTxt, BTxt (0-2): a value above 255 or below 0 is put back in
    // range in the box itself.
    void SetColourText(int32_t box, std::string_view text);
    const std::string& ColourText(int32_t box) const { return colourText_[size_t(box)]; }
    const LampImportKey& Key() const { return key_; }
    const std::string& Progress() const { return progress_; }

    // "Ok": the whole import, then the window closes. "Cancel" closes it.
    void Ok(const ArtworkContext& ctx, const std::filesystem::path& importFolder,
            ArtworkTextures* textures);
    void Cancel() { shown_ = false; }

    // A canvas 0-3 whose pixels under the lamp's rectangle (one wider and
    // taller) are all black; 0 when none is.
    static int32_t FindFreeBackground(const std::array<Picture, 4>& canvases,
                                      const render::LampRecord& lamp);

  private:
    LampMap& map_;
    LampArtTools& tools_;
    render::LayoutModel& layout_;
    LampImportKey key_;
    std::array<std::string, 3> colourText_{"0", "0", "0"};
    std::string progress_;
    bool shown_ = false;
};

}  // namespace orvex::artwork
