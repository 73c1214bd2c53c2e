#pragma once
// Builds every element of the component pack: the pictures described in the
// artwork script, the font maps, and the pictures painted here from
// parameters (numbered labels, reel bands and masks, display segments).

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "layoutfiles/package.h"
#include "packgen/canvas.h"
#include "packgen/typeface.h"

namespace orvex::packgen {

struct ComponentSources {
    std::filesystem::path artScript;   // assets/packgen/components.art
    std::filesystem::path fontFolder;  // where the script's font files lie
};

// The strip a font map holds: every glyph of the font metrics table inside
// its own columns, drawn at the strip's full height.
inline constexpr int kFontStripWidth = 8192;
inline constexpr int kFontStripHeight = 128;
Canvas PaintFontStrip(Typeface& face, Rgba colour);

// Symbol counts of the default reel bands, in element order.
inline constexpr int kDefaultReelSymbolCounts[] = {4, 8, 12, 16, 20, 24, 25, 28};
inline constexpr int kReelBandWidth = 128;
inline constexpr int kReelSymbolHeight = 128;

// Elements in ascending id order.
std::vector<layoutfiles::PackElement> BuildComponentElements(const ComponentSources& sources);
std::vector<uint8_t> BuildComponentPack(const ComponentSources& sources);

}  // namespace orvex::packgen
