// Bitmap-font text: one textured quad per character from the font strip.

#include <algorithm>
#include <cmath>

#include "render/panel/panel_renderer.h"

namespace orvex::render {

namespace gfx = platform::gfx;

namespace {

// Windows-1252 bytes 0x80 to 0x9F by their code points; 0 where the byte is
// undefined.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint8_t ToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return uint8_t(cp);
    for (uint8_t i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return uint8_t(0x80 + i);
    return '?';
}

// The next character of UTF-8 text as its Windows-1252 byte; malformed
// sequences read as '?', one byte at a time.
uint8_t NextChar(std::string_view text, size_t& pos) {
    uint8_t lead = uint8_t(text[pos++]);
    if (lead < 0x80) return lead;
    int extra = (lead & 0xE0) == 0xC0   ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || pos + size_t(extra) > text.size()) return '?';
    uint32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        uint8_t b = uint8_t(text[pos + size_t(i)]);
        if ((b & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += size_t(extra);
    return ToCp1252(cp);
}

}  // namespace

float PanelRenderer::FittedScale(std::string_view text, float scaleX, float maxWidth) const {
    if (maxWidth == 0.0f) return scaleX;
    int64_t sum = 0;
    for (size_t pos = 0; pos < text.size();) sum += Font.GlyphWidth[NextChar(text, pos)];
    const float total = float(sum);
    // The scale steps down by 0.01; it stops at zero, where nothing is
    // left to shrink, and where a huge scale no longer changes by a step.
    while (scaleX * total > maxWidth && scaleX > 0.0f) {
        float next = scaleX - 0.01f;
        if (next == scaleX) return maxWidth / total;
        scaleX = next;
    }
    return scaleX;
}

float PanelRenderer::TextWidth(std::string_view text, float scaleX, float maxWidth) const {
    scaleX = FittedScale(text, scaleX, maxWidth);
    // The pen moves as RenderText's does: the width ends at the last
    // glyph's right edge, not at the rounded pen after it.
    float pen = 0.0f, right = 0.0f;
    for (size_t pos = 0; pos < text.size();) {
        const float w = float(Font.GlyphWidth[NextChar(text, pos)]);
        if (w == 0.0f) continue;
        right = std::max(right, pen + w * scaleX);
        pen = std::nearbyint(w * scaleX + pen);
    }
    return right;
}

void PanelRenderer::RenderText(std::string_view text, float x, float y, uint8_t positionMode,
                               uint8_t font, D3DColor colour, int32_t alphaBlend, float scaleX,
                               float scaleY, float maxWidth) {
    SetRS(gfx::RS::MultisampleAntialias, 1);
    SetRS(gfx::RS::EdgeAntialias, 1);
    SetFilter(gfx::TexFilter::Anisotropic);
    SetBlend(gfx::Blend::SrcAlpha, gfx::Blend::DestAlpha);
    SetRS(gfx::RS::AlphaBlendEnable, uint32_t(alphaBlend));
    SetRS(gfx::RS::AlphaTestEnable, uint32_t(alphaBlend ^ 1));

    const float sx = Resolution.ResX / kVirtualScreen;
    const float sy = Resolution.ResY / kVirtualScreen;

    scaleX = FittedScale(text, scaleX, maxWidth);

    const TexturePtr& fontMap = textures_.Components.FontMap(font);
    float pen = 0.0f;
    for (size_t pos = 0; pos < text.size();) {
        uint8_t c = NextChar(text, pos);
        const float w = float(Font.GlyphWidth[c]);
        if (w == 0.0f) continue;
        const float u0 = float(Font.GlyphOffset[c]) / kFontStripWidth;
        const float u1 = float(Font.GlyphOffset[c] + Font.GlyphWidth[c]) / kFontStripWidth;
        float x0, x1, y0, y1;
        switch (positionMode) {
            case TextPosition::XScaled:
                x0 = x * sx + pen;
                x1 = x0 + w * scaleX;
                y0 = y;
                y1 = y + kGlyphHeight * scaleY;
                break;
            case TextPosition::YScaled:
                x0 = x + pen;
                x1 = x0 + w * scaleX;
                y0 = y * sy;
                y1 = y * sy + kGlyphHeight * scaleY;
                break;
            case TextPosition::BothScaled:
                x0 = x * sx + pen;
                x1 = x0 + w * scaleX;
                y0 = y * sy;
                y1 = y * sy + kGlyphHeight * scaleY;
                break;
            case TextPosition::VirtualScreen:
                x0 = (x + pen) * sx;
                x1 = (x + pen + w * scaleX) * sx;
                y0 = y * sy;
                y1 = (y + kGlyphHeight * scaleY) * sy;
                break;
            default:
                x0 = x + pen;
                x1 = x0 + w * scaleX;
                y0 = y;
                y1 = y + kGlyphHeight * scaleY;
                break;
        }
        SetQuad(x0, y0, x1, y1, colour, u0, 0.0f, u1, 1.0f);
        Bind(fontMap);
        DrawQuad();
        pen = std::nearbyint(w * scaleX + pen);
    }
}

}  // namespace orvex::render
