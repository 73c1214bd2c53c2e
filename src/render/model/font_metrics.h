#pragma once
// The bitmap font all panel and front-end text is drawn with: each glyph's
// width and its left edge in the 8192-pixel font strip, by single-byte
// (Windows-1252) character code. Codes not listed have width and offset 0:
// they draw nothing and do not advance the pen.

#include <array>
#include <cstdint>

namespace orvex::render {

inline constexpr float kFontStripWidth = 8192.0f;
inline constexpr float kGlyphHeight = 84.0f;

struct FontMetrics {
    std::array<int32_t, 256> GlyphWidth{};
    std::array<int32_t, 256> GlyphOffset{};
};

FontMetrics InitFontMetrics();

}  // namespace orvex::render
