#pragma once
// Text for the pack pictures, rendered from an outline font file through
// FreeType. One object owns its FreeType library and face.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "packgen/canvas.h"

namespace orvex::packgen {

enum class Align { Left, Centre, Right };

struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;  // pen to the bitmap's left edge
    int top = 0;   // baseline to the bitmap's top row, upwards
    float advance = 0;
    std::vector<uint8_t> coverage;  // rows top first
};

class Typeface {
  public:
    // Throws std::runtime_error when the file is not a font FreeType reads.
    explicit Typeface(const std::filesystem::path& file);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // The glyph of a Unicode code point at the given pixel width and height of
    // the em square; the two differ for the font strips, whose glyphs are
    // drawn squeezed vertically.
    GlyphBitmap RenderGlyph(uint32_t codePoint, float emWidth, float emHeight);

    // Text is UTF-8; x is the anchor that align refers to, baseline the y of
    // the baseline, and the em size is given in pixels along each axis.
    float MeasureText(std::string_view text, float emWidth, float emHeight);
    void DrawText(Canvas& canvas, std::string_view text, float x, float baseline, float emWidth,
                  float emHeight, Rgba colour, Align align);

  private:
    struct Impl;
    Impl* impl_;
};

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace orvex::packgen
