#include "packgen/component_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "layoutfiles/component_pack.h"
#include "packgen/art_script.h"
#include "packgen/png.h"
#include "render/model/font_metrics.h"

namespace orvex::packgen {

namespace {

using layoutfiles::PackElement;

constexpr char kLabelFont[] = "DejaVuSans-Bold.ttf";

// Element ids of the fixed entries.
constexpr int32_t kInfoId = 0;
constexpr int32_t kPlainId = 1;
constexpr int32_t kFirstNumberedId = 22;
constexpr int32_t kFirstBackMaskId = 278;
constexpr int32_t kFirstSymbolMaskId = 286;
constexpr int32_t kFirstPlainBandId = 294;
constexpr int32_t kFirstSevenSegId = 302;
constexpr int32_t kMaskOffId = 329;
constexpr int32_t kNullPictureId = 330;
constexpr int32_t kSevenSegGlassId = 331;
constexpr int32_t kAlphaSquareId = 386;
constexpr int32_t kFirstLampMaskId = 387;
constexpr int32_t kFirstFontMapId = 525;
// Glass element and first segment element of alphanumeric sets 1 to 4.
constexpr int32_t kAlphaGlassIds[] = {311, 332, 350, 368};
constexpr int32_t kAlphaSegIds[] = {312, 333, 351, 369};

const Rgba kPaper = Rgba::FromBytes(0xF4, 0xEE, 0xDC);
const Rgba kWhite = Rgba::FromBytes(255, 255, 255);

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- reel bands -------------------------------------------------------------

// One symbol painted into the band cell starting at row top; design 0 to 7.
void PaintSymbol(Canvas& c, Typeface& label, int design, float top) {
    const float w = kReelBandWidth;
    const float cx = w / 2, cy = top + kReelSymbolHeight / 2.0f;
    switch (design) {
        case 0: {  // twin berries on a stalk
            const Rgba stalk = Rgba::FromBytes(0x2E, 0x8B, 0x3A);
            c.FillCapsule({cx - 20, cy + 8}, {cx + 6, cy - 36}, 5, stalk);
            c.FillCapsule({cx + 22, cy + 14}, {cx + 6, cy - 36}, 5, stalk);
            c.FillCircle(cx - 20, cy + 18, 20, Rgba::FromBytes(0xC8, 0x10, 0x24));
            c.FillCircle(cx + 22, cy + 22, 20, Rgba::FromBytes(0xD8, 0x18, 0x30));
            c.FillCircle(cx - 26, cy + 11, 5, Rgba::FromBytes(255, 190, 190));
            c.FillCircle(cx + 16, cy + 15, 5, Rgba::FromBytes(255, 190, 190));
            break;
        }
        case 1: {  // bar plate
            c.FillRoundRect(cx - 50, cy - 24, cx + 50, cy + 24, 8,
                            Rgba::FromBytes(0x1A, 0x1E, 0x5A));
            c.StrokeRoundRect(cx - 50, cy - 24, cx + 50, cy + 24, 8, 4,
                              Rgba::FromBytes(0xE8, 0xC0, 0x40));
            label.DrawText(c, "BAR", cx, cy + 13, 38, 38, kWhite, Align::Centre);
            break;
        }
        case 2:  // lucky seven
            label.DrawText(c, "7", cx + 2, cy + 36, 104, 104, Rgba::FromBytes(0x90, 0x08, 0x10),
                           Align::Centre);
            label.DrawText(c, "7", cx, cy + 34, 100, 100, Rgba::FromBytes(0xE0, 0x20, 0x28),
                           Align::Centre);
            break;
        case 3: {  // star
            std::vector<Point> star;
            for (int i = 0; i < 10; ++i) {
                const float r = i % 2 == 0 ? 50.0f : 21.0f;
                const float t = static_cast<float>(i) * 3.14159265f / 5.0f;
                star.push_back({cx + r * std::sin(t), cy + 4 - r * std::cos(t)});
            }
            c.FillPolygon(star, Rgba::FromBytes(0xF2, 0xB8, 0x10));
            break;
        }
        case 4: {  // gem
            const Point gem[] = {{cx, cy - 48}, {cx + 40, cy}, {cx, cy + 48}, {cx - 40, cy}};
            c.FillPolygon(gem, Rgba::FromBytes(0x18, 0x6C, 0xD8));
            const Point facet[] = {{cx, cy - 48}, {cx + 16, cy}, {cx, cy + 48}, {cx - 16, cy}};
            c.FillPolygon(facet, Rgba::FromBytes(0x60, 0xA8, 0xF4));
            break;
        }
        case 5:  // golden coin
            c.FillCircle(cx, cy, 44, Rgba::FromBytes(0xD8, 0xA0, 0x18));
            c.StrokeCircle(cx, cy, 34, 4, Rgba::FromBytes(0xFF, 0xE0, 0x70));
            label.DrawText(c, "$", cx, cy + 17, 48, 48, Rgba::FromBytes(0x80, 0x50, 0x08),
                           Align::Centre);
            break;
        case 6:  // plum
            c.FillCircle(cx, cy + 6, 40, Rgba::FromBytes(0x6A, 0x1E, 0x8C));
            c.FillCircle(cx - 14, cy - 8, 9, Rgba::FromBytes(0xC8, 0x90, 0xE0));
            c.FillCapsule({cx, cy - 34}, {cx + 12, cy - 48}, 5, Rgba::FromBytes(0x4A, 0x7A, 0x20));
            break;
        default: {  // bell
            const Point bell[] = {{cx - 14, cy - 40}, {cx + 14, cy - 40}, {cx + 30, cy + 8},
                                  {cx + 44, cy + 30}, {cx - 44, cy + 30}, {cx - 30, cy + 8}};
            c.FillPolygon(bell, Rgba::FromBytes(0xE6, 0xB4, 0x22));
            c.FillCircle(cx, cy - 42, 8, Rgba::FromBytes(0xE6, 0xB4, 0x22));
            c.FillCircle(cx, cy + 38, 9, Rgba::FromBytes(0xA0, 0x70, 0x10));
            break;
        }
    }
}

struct ReelBands {
    Canvas backMask;    // the symbols alone
    Canvas symbolMask;  // the paper with the symbols cut out
    Canvas plain;       // paper and symbols
};

ReelBands PaintReelBands(int symbols, Typeface& label) {
    const int height = symbols * kReelSymbolHeight;
    Canvas art(kReelBandWidth, height);
    for (int i = 0; i < symbols; ++i) {
        // Long bands shift the sequence every eight symbols so neighbours differ.
        PaintSymbol(art, label, (i + i / 8) % 8, static_cast<float>(i * kReelSymbolHeight));
    }
    ReelBands bands{Canvas(kReelBandWidth, height), Canvas(kReelBandWidth, height),
                    Canvas(kReelBandWidth, height, kPaper)};
    const Rgba rule = Rgba::FromBytes(0xC8, 0xC0, 0xA8);
    for (int i = 0; i < symbols; ++i) {
        bands.plain.FillRect(0, static_cast<float>(i * kReelSymbolHeight), kReelBandWidth,
                             static_cast<float>(i * kReelSymbolHeight) + 2, rule);
    }
    const Canvas paper = bands.plain;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kReelBandWidth; ++x) {
            const Rgba ink = art.Pixel(x, y);
            bands.backMask.Blend(x, y, ink, 1.0f);
            bands.symbolMask.Blend(x, y, paper.Pixel(x, y).WithAlpha(1.0f - ink.a), 1.0f);
            bands.plain.Blend(x, y, ink, 1.0f);
        }
    }
    return bands;
}

// The light layer of a lit reel lamp: three soft pools, one per lamp band.
Canvas PaintLampMask(float poolRadius) {
    Canvas c(kReelBandWidth, 3 * kReelSymbolHeight);
    for (int k = 0; k < 3; ++k) {
        const float cy = (static_cast<float>(k) + 0.5f) * kReelSymbolHeight;
        c.Glow(kReelBandWidth / 2.0f, cy, poolRadius, Rgba::FromBytes(255, 244, 214));
    }
    return c;
}

// The light layer of an unlit reel lamp: even light that darkens towards the
// window's top and bottom, as a curved band does.
Canvas PaintMaskOff() {
    const int height = 3 * kReelSymbolHeight;
    Canvas c(kReelBandWidth, height);
    const Rgba rim = Rgba::FromBytes(0x50, 0x50, 0x50);
    c.VerticalGradient(0, 0, kReelBandWidth, height / 2.0f, rim, kWhite);
    c.VerticalGradient(0, height / 2.0f, kReelBandWidth, static_cast<float>(height), kWhite, rim);
    return c;
}

// ---- display segments -------------------------------------------------------

constexpr int kCellWidth = 64;
constexpr int kCellHeight = 96;

struct SegmentStyle {
    float thickness;
    float gap;
    bool dotted;
    float halo;  // radius of a soft glow around lit segments; 0 for none
};

// The four alphanumeric looks, one per graphics type.
constexpr SegmentStyle kAlphaStyles[] = {
    {7.0f, 3.0f, false, 0.0f},
    {4.0f, 2.5f, false, 0.0f},
    {9.0f, 4.0f, false, 6.0f},
    {5.0f, 3.0f, true, 0.0f},
};

struct Stroke {
    Point a;
    Point b;
};

constexpr float kLeft = 14, kRight = 48, kCentre = 31, kTop = 10, kMiddle = 46, kBottom = 82;

// The fourteen segments in mask-bit order.
constexpr Stroke kAlphaSegments[14] = {
    {{kLeft, kTop}, {kRight, kTop}},         {{kRight, kTop}, {kRight, kMiddle}},
    {{kRight, kMiddle}, {kRight, kBottom}},  {{kLeft, kBottom}, {kRight, kBottom}},
    {{kLeft, kMiddle}, {kLeft, kBottom}},    {{kLeft, kTop}, {kLeft, kMiddle}},
    {{kLeft, kTop}, {kCentre, kMiddle}},     {{kCentre, kTop}, {kCentre, kMiddle}},
    {{kRight, kTop}, {kCentre, kMiddle}},    {{kCentre, kMiddle}, {kRight, kMiddle}},
    {{kCentre, kMiddle}, {kRight, kBottom}}, {{kCentre, kMiddle}, {kCentre, kBottom}},
    {{kCentre, kMiddle}, {kLeft, kBottom}},  {{kLeft, kMiddle}, {kCentre, kMiddle}},
};

// Seven-segment bars a to g.
constexpr Stroke kSevenSegments[7] = {
    {{kLeft, kTop}, {kRight, kTop}},        {{kRight, kTop}, {kRight, kMiddle}},
    {{kRight, kMiddle}, {kRight, kBottom}}, {{kLeft, kBottom}, {kRight, kBottom}},
    {{kLeft, kMiddle}, {kLeft, kBottom}},   {{kLeft, kTop}, {kLeft, kMiddle}},
    {{kLeft, kMiddle}, {kRight, kMiddle}},
};

constexpr Point kPoint{56, 84};

void PaintStroke(Canvas& c, Stroke s, const SegmentStyle& style, Rgba colour) {
    const float dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const float length = std::hypot(dx, dy);
    const float trim = std::min(style.gap + style.thickness / 2.0f, length / 3.0f);
    const Point a{s.a.x + dx / length * trim, s.a.y + dy / length * trim};
    const Point b{s.b.x - dx / length * trim, s.b.y - dy / length * trim};
    if (style.halo > 0.0f) {
        c.FillCapsule(a, b, style.thickness + 2.0f * style.halo, colour.WithAlpha(0.25f));
    }
    if (!style.dotted) {
        c.FillCapsule(a, b, style.thickness, colour);
        return;
    }
    const float spanLength = std::hypot(b.x - a.x, b.y - a.y);
    const int dots = std::max(2, static_cast<int>(std::lround(spanLength / 6.0f)) + 1);
    for (int i = 0; i < dots; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(dots - 1);
        c.FillCircle(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, style.thickness / 2.0f, colour);
    }
}

void PaintPoint(Canvas& c, const SegmentStyle& style, Rgba colour) {
    c.FillCircle(kPoint.x, kPoint.y, style.thickness / 2.0f + 1.0f, colour);
}

void PaintComma(Canvas& c, const SegmentStyle& style, Rgba colour) {
    PaintPoint(c, style, colour);
    c.FillCapsule(kPoint, {kPoint.x - 5, kPoint.y + 9}, style.thickness / 2.0f + 1.0f, colour);
}

// The unlit cell: a dark face showing every segment faintly. Alpha-tested
// drawing keeps only opaque texels, so the whole cell is opaque, and it avoids
// pure black, which the texture loader turns transparent.
Canvas PaintAlphaBack(const SegmentStyle& style) {
    Canvas c(kCellWidth, kCellHeight, Rgba::FromBytes(10, 10, 12));
    const Rgba unlit = Rgba::FromBytes(44, 44, 48);
    for (const Stroke& s : kAlphaSegments) PaintStroke(c, s, style, unlit);
    PaintComma(c, style, unlit);
    return c;
}

// A glass sheen: faint light over the upper half and a thin highlight line.
Canvas PaintGlass(int width, int height, float strength) {
    Canvas c(width, height);
    const float h = static_cast<float>(height);
    c.VerticalGradient(0, 0, static_cast<float>(width), h * 0.5f, kWhite.WithAlpha(strength),
                       kWhite.WithAlpha(strength * 0.1f));
    c.FillRect(0, h * 0.12f, static_cast<float>(width), h * 0.12f + std::max(1.0f, h / 48.0f),
               kWhite.WithAlpha(strength * 1.5f));
    return c;
}

void AddAlphaSet(std::map<int32_t, std::vector<uint8_t>>& out, int set) {
    const SegmentStyle& style = kAlphaStyles[set];
    out[kAlphaGlassIds[set]] =
        EncodePng(PaintGlass(512, 64, 0.16f + 0.03f * static_cast<float>(set)));
    const int32_t first = kAlphaSegIds[set];
    out[first] = EncodePng(PaintAlphaBack(style));
    for (int bit = 0; bit < 14; ++bit) {
        Canvas c(kCellWidth, kCellHeight);
        PaintStroke(c, kAlphaSegments[bit], style, kWhite);
        out[first + 1 + bit] = EncodePng(c);
    }
    Canvas point(kCellWidth, kCellHeight);
    PaintPoint(point, style, kWhite);
    out[first + 15] = EncodePng(point);
    Canvas comma(kCellWidth, kCellHeight);
    PaintComma(comma, style, kWhite);
    out[first + 16] = EncodePng(comma);
}

void AddSevenSegments(std::map<int32_t, std::vector<uint8_t>>& out) {
    constexpr SegmentStyle style{8.0f, 2.5f, false, 0.0f};
    const Rgba lit = Rgba::FromBytes(255, 48, 32);
    Canvas back(kCellWidth, kCellHeight, Rgba::FromBytes(12, 8, 8));
    for (const Stroke& s : kSevenSegments) PaintStroke(back, s, style, Rgba::FromBytes(52, 22, 20));
    PaintPoint(back, style, Rgba::FromBytes(52, 22, 20));
    out[kFirstSevenSegId] = EncodePng(back);
    // Picture k shows slot k - 1: slot 0 is the point, slots 1 to 7 the bars
    // driven by bits 6 down to 0, that is g, f, e, d, c, b, a.
    Canvas point(kCellWidth, kCellHeight);
    PaintPoint(point, style, lit);
    out[kFirstSevenSegId + 1] = EncodePng(point);
    for (int slot = 1; slot <= 7; ++slot) {
        Canvas c(kCellWidth, kCellHeight);
        PaintStroke(c, kSevenSegments[7 - slot], style, lit);
        out[kFirstSevenSegId + 1 + slot] = EncodePng(c);
    }
    out[kSevenSegGlassId] = EncodePng(PaintGlass(kCellWidth, kCellHeight, 0.18f));
}

// ---- small pictures ---------------------------------------------------------

Canvas PaintNumberLabel(int number, Typeface& label) {
    Canvas c(64, 64);
    c.FillRoundRect(1, 1, 63, 63, 10, Rgba::FromBytes(0x24, 0x2A, 0x34));
    c.StrokeRoundRect(2, 2, 62, 62, 9, 2, Rgba::FromBytes(0x70, 0x80, 0x98));
    const float em = number >= 100 ? 26.0f : 32.0f;
    label.DrawText(c, std::to_string(number), 32, 32 + em * 0.36f, em, em, kWhite, Align::Centre);
    return c;
}

std::vector<uint8_t> InfoText() {
    const std::string text = "Orvex component pack, version " +
                             std::to_string(layoutfiles::RequiredComponentPackVersion) +
                             "\r\nOriginal artwork generated by the Orvex pack tools.\r\n";
    return {text.begin(), text.end()};
}

int32_t ElementIdOf(const std::string& name) {
    for (int32_t id = 0; id < layoutfiles::kComponentElementCount; ++id) {
        if (layoutfiles::ComponentElementName(id) == name) return id;
    }
    throw std::runtime_error("no component element is named " + name);
}

}  // namespace

Canvas PaintFontStrip(Typeface& face, Rgba colour) {
    // The em is sized so that capitals fill most of the drawn 84-pixel line;
    // vertically it is stretched to the strip's height, which the renderer
    // squeezes back to 84.
    constexpr float kEm = 66.0f;
    constexpr int kLetterSide = 2;
    constexpr float kMostWidening = 1.7f;
    constexpr float kBaseline = 100.0f;
    const float stretch = static_cast<float>(kFontStripHeight) / render::kGlyphHeight;
    const render::FontMetrics metrics = render::InitFontMetrics();
    Canvas strip(kFontStripWidth, kFontStripHeight);
    for (int code = 0; code < 256; ++code) {
        const int width = metrics.GlyphWidth[code];
        const int offset = metrics.GlyphOffset[code];
        if (width <= 2 || code == ' ') continue;
        // Windows-1252 and Unicode agree on every code the table lists.
        const auto codePoint = static_cast<uint32_t>(code);
        float emWidth = kEm;
        GlyphBitmap glyph = face.RenderGlyph(codePoint, emWidth, kEm * stretch);
        // The renderer advances by the cell's width, so the space between two
        // letters is what their cells leave around their ink: a letter
        // narrower than its cell is widened (up to a limit that keeps thin
        // strokes thin) to leave the same few columns as its neighbours.
        // Punctuation keeps its shape. Every glyph keeps one clear column on
        // each side.
        const bool letter = std::isalnum(code) != 0;
        const int fill = letter ? width - 2 * kLetterSide : width - 2;
        const float widest = emWidth * kMostWidening;
        for (int attempt = 0; attempt < 8 && glyph.width > 0; ++attempt) {
            if (glyph.width <= width - 2 && (!letter || glyph.width >= fill - 1 ||
                                             emWidth >= widest))
                break;
            emWidth = std::min(widest, emWidth * static_cast<float>(fill) /
                                           static_cast<float>(glyph.width + 1));
            glyph = face.RenderGlyph(codePoint, emWidth, kEm * stretch);
        }
        if (glyph.width > width - 2) {
            throw std::runtime_error("glyph " + std::to_string(code) + " does not fit its columns");
        }
        const int left = offset + (width - glyph.width) / 2;
        const int top = static_cast<int>(kBaseline) - glyph.top;
        for (int y = 0; y < glyph.rows; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                const uint8_t cover = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
                if (cover != 0) strip.Blend(left + x, top + y, colour, cover / 255.0f);
            }
        }
    }
    return strip;
}

std::vector<PackElement> BuildComponentElements(const ComponentSources& sources) {
    const ArtScript script = ParseArtScript(ReadText(sources.artScript));
    TypefaceCache typefaces(sources.fontFolder);
    std::map<int32_t, std::vector<uint8_t>> out;
    const auto addOnce = [&out](int32_t id, std::vector<uint8_t> data) {
        if (!out.emplace(id, std::move(data)).second) {
            throw std::runtime_error(layoutfiles::ComponentElementName(id) + " is made twice");
        }
    };
    // The script's elements come first, so that a fault in it shows at once.
    for (const PictureSource& picture : script.pictures) {
        addOnce(ElementIdOf(picture.name), EncodePng(PaintPicture(picture, typefaces)));
    }
    for (const FontMapSource& font : script.fontMaps) {
        addOnce(kFirstFontMapId + font.number,
                EncodePng(PaintFontStrip(typefaces.Get(font.fontFile), font.colour)));
    }

    Typeface& label = typefaces.Get(kLabelFont);
    std::map<int32_t, std::vector<uint8_t>> painted;
    painted[kInfoId] = InfoText();
    painted[kPlainId] = EncodePng(Canvas(64, 64, kWhite));
    for (int n = 0; n < 256; ++n) {
        painted[kFirstNumberedId + n] = EncodePng(PaintNumberLabel(n, label));
    }
    for (size_t i = 0; i < std::size(kDefaultReelSymbolCounts); ++i) {
        const ReelBands bands = PaintReelBands(kDefaultReelSymbolCounts[i], label);
        const auto index = static_cast<int32_t>(i);
        painted[kFirstBackMaskId + index] = EncodePng(bands.backMask);
        painted[kFirstSymbolMaskId + index] = EncodePng(bands.symbolMask);
        painted[kFirstPlainBandId + index] = EncodePng(bands.plain);
    }
    AddSevenSegments(painted);
    for (int set = 0; set < 4; ++set) AddAlphaSet(painted, set);
    painted[kMaskOffId] = EncodePng(PaintMaskOff());
    // Opaque black, which the texture loader turns fully transparent.
    painted[kNullPictureId] = EncodePng(Canvas(8, 8, Rgba::FromBytes(0, 0, 0)));
    painted[kAlphaSquareId] = EncodePng(Canvas(64, 64, kWhite));
    // Mask 0 serves bands of more than twelve symbols, mask 1 the rest.
    painted[kFirstLampMaskId] = EncodePng(PaintLampMask(56.0f));
    painted[kFirstLampMaskId + 1] = EncodePng(PaintLampMask(76.0f));
    for (auto& [id, data] : painted) addOnce(id, std::move(data));

    std::vector<PackElement> elements;
    elements.reserve(out.size());
    for (auto& [id, data] : out) elements.push_back({id, std::move(data)});
    return elements;
}

std::vector<uint8_t> BuildComponentPack(const ComponentSources& sources) {
    return layoutfiles::EncodeComponentPack(layoutfiles::RequiredComponentPackVersion,
                                            BuildComponentElements(sources));
}

}  // namespace orvex::packgen
