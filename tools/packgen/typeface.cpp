/*
 * Renders text onto a canvas one glyph at a time through FreeType. The text is decoded to code
 * points, each is rendered to a coverage bitmap at the requested em size, and its advance, rounded
 * to whole pixels, moves the pen. Measuring and drawing round the advances in the same way, so a
 * line takes up exactly its measured width.
 */
#include "packgen/typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace orvex::packgen {

struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Typeface::Typeface(const std::filesystem::path& file) : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        // The destructor does not run when the constructor throws, so each failure frees what has
        // been set up so far.
        delete impl_;
        throw std::runtime_error("cannot start FreeType");
    }
    if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        delete impl_;
        throw std::runtime_error("cannot read font " + file.string());
    }
}

Typeface::~Typeface() {
    // The face belongs to the library, so it goes first.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
    delete impl_;
}

GlyphBitmap Typeface::RenderGlyph(uint32_t codePoint, float emWidth, float emHeight) {
    FT_Face face = impl_->face;
    // FreeType takes sizes in 26.6 fixed point, 64 units a point; at 72 dpi a point is one pixel,
    // so 20.5 pixels become 1312.
    const auto toFixed = [](float v) { return static_cast<FT_F26Dot6>(std::lround(v * 64.0f)); };
    if (FT_Set_Char_Size(face, toFixed(emWidth), toFixed(emHeight), 72, 72) != 0 ||
        FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
        throw std::runtime_error("cannot render glyph " + std::to_string(codePoint));
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The slot belongs to the face and is overwritten by the next load, so the glyph is copied
    // out.
    GlyphBitmap out;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.coverage[static_cast<size_t>(y) * out.width + x] =
                bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    return out;
}

float Typeface::MeasureText(std::string_view text, float emWidth, float emHeight) {
    float width = 0;
    for (uint32_t c : DecodeUtf8(text))
        width += std::round(RenderGlyph(c, emWidth, emHeight).advance);
    return width;
}

void Typeface::DrawText(Canvas& canvas, std::string_view text, float x, float baseline,
                        float emWidth, float emHeight, Rgba colour, Align align) {
    float pen = x;
    if (align != Align::Left) {
        const float width = MeasureText(text, emWidth, emHeight);
        // Centred at 200, a width of 101 starts the pen at 149.5, rounded to 150; right-aligned it
        // starts at 99.
        pen -= align == Align::Centre ? width / 2.0f : width;
    }
    pen = std::round(pen);
    const int base = static_cast<int>(std::lround(baseline));
    for (uint32_t c : DecodeUtf8(text)) {
        const GlyphBitmap glyph = RenderGlyph(c, emWidth, emHeight);
        const int left = static_cast<int>(pen) + glyph.left;
        for (int y = 0; y < glyph.rows; ++y) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const uint8_t cover = glyph.coverage[static_cast<size_t>(y) * glyph.width + gx];
                if (cover != 0)
                    canvas.Blend(left + gx, base - glyph.top + y, colour, cover / 255.0f);
            }
        }
        pen += std::round(glyph.advance);
    }
}

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (i + extra >= text.size()) extra = 0;
        // The mask keeps the payload bits of the lead byte: C3 A9 gives 3, then (3 << 6) | 29 hex,
        // which is E9.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Only the lead byte is used up here, so the bytes after it are read again as possible
        // leads.
        if (!valid) {
            code = lead;
            extra = 0;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace orvex::packgen
