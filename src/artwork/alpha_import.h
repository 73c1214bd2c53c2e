#pragma once
// "Alpha Display Import Select" (`AlphaDisplayImport`): the pictures the
// alphanumeric displays are drawn from. One option names the background,
// one of the sixteen segments or the glass overlay; "Import" copies the
// chosen file over that picture of the working folder and makes its
// texture anew. Both displays share the pictures. The chosen file is only
// ever read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "artwork/file_picker.h"
#include "artwork/image_toolkit.h"

namespace orvex::artwork {

class ArtworkTextures;

inline constexpr int32_t kAlphaImportOptions = 18;
inline constexpr int32_t kAlphaGlassOption = 17;
inline constexpr std::array<std::string_view, kAlphaImportOptions> kAlphaImportCaptions = {
    "Background",
    "Segment 1 - Top",
    "Segment 2 - Top Right",
    "Segment 3 - Bottom Right",
    "Segment 4 - Bottom",
    "Segment 5 - Bottom Left",
    "Segment 6 - Top Left",
    "Segment 7 - Inner Top Left",
    "Segment 8 - Inner Top",
    "Segment 9 - Inner Top Right",
    "Segment 10 - Inner Right",
    "Segment 11 - Inner Bottom Right",
    "Segment 12 - Inner Bottom",
    "Segment 13 - Inner Bottom Left",
    "Segment 14 - Inner Left",
    "Segment 15 - Dot",
    "Segment 16 - Dot Tail (comma)",
    "Glass Overlay"};

// The working-folder file of option k: "AlphaSeg<k>.png", or the glass's.
std::string AlphaImportFile(int32_t option);

class AlphaDisplayImportModel {
  public:
    explicit AlphaDisplayImportModel(FilePicker pick) : pick_(std::move(pick)) {}

    // Shown by the Disp tab's "Import"; each load ticks "Background".
    void Form_Load() {
        ImportSelect = 0;
        Shown = true;
    }
    void Hide() { Shown = false; }

    bool Shown = false;
    int32_t ImportSelect = -1;  // the ticked option 0-17, -1 none

    // "Import": `display` is the Disp tab's display number, named only in
    // the dialog's title. The window stays open.
    void LoadAlphaDialog(const ArtworkContext& ctx, int32_t display, ArtworkTextures* textures);

  private:
    FilePicker pick_;
};

}  // namespace orvex::artwork
