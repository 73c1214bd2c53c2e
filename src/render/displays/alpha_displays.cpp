// The 16-character alphanumeric displays. Each lit segment is a whole-cell
// picture of one of four texture sets, tinted by record 0's colour word
// times a level; record 1 shows record 0's characters at its own place.

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;

namespace {

// Draws one alphanumeric display as a row of sixteen cells: back picture, lit segments and
// punctuation for each cell, then the glass over the whole row and, in edit mode, an outline. Both
// entry points run the same loop and differ mainly in where the characters come from, record 0 or
// the Scorpion view. AlphaBeginCall has to come first, since it picks the texture set and rebuilds
// the colour word that the loop reads. Place, cell size, visibility and glass margins come from
// the display's own record.
constexpr std::string_view kMPU4Name = "RenderMPU4AlphaDisplay_2D";
constexpr std::string_view kScorpName = "RenderScorp2AlphaDisplay_2D";

constexpr std::array<uint16_t, 64> kCharacterMasks = {
    0x209F, 0x2237, 0x0A8F, 0x0039, 0x088F, 0x2039, 0x2031, 0x023D,  // 0-7
    0x2236, 0x0889, 0x001E, 0x2530, 0x0038, 0x0176, 0x0476, 0x003F,  // 8-15
    0x2233, 0x043F, 0x2633, 0x222D, 0x0881, 0x003E, 0x1130, 0x1436,  // 16-23
    0x1540, 0x0940, 0x1109, 0x0039, 0x0440, 0x0006, 0x1400, 0x0008,  // 24-31
    0x0000, 0x00C9, 0x00A0, 0x1308, 0x2AAD, 0x3BA5, 0x24DD, 0x0100,  // 32-39
    0x0500, 0x1040, 0x3FC0, 0x2A80, 0x0000, 0x2200, 0x0000, 0x1100,  // 40-47
    0x113F, 0x0880, 0x221B, 0x220F, 0x2226, 0x222D, 0x223D, 0x0007,  // 48-55
    0x223F, 0x222F, 0x0009, 0x1001, 0x1108, 0x2208, 0x0448, 0x0A03,  // 56-63
};

// Segment bit n is drawn with picture n + 1, so the 14 bits take pictures 1 to 14, between the
// back at 0 and the two punctuation pictures.
constexpr int32_t kSegmentBits = 14;
constexpr int32_t kBackPicture = 0;
constexpr int32_t kPointPicture = 15;
constexpr int32_t kCommaPicture = 16;

// A brightness code outside the controller's 0-31 draws at level 0.
int32_t BrightLevel(int32_t code) {
    if (code < 0 || code >= int32_t(AlphaBrightTable.size())) return 0;
    return AlphaBrightTable[size_t(code)];
}

// Multiplies in 64 bits and clamps, so a high level saturates the channel instead of spilling into
// its neighbour: 200 at level 2 gives 255, not 400. A negative level gives 0.
uint32_t ChannelTimes(uint32_t channel, int32_t level) {
    return uint32_t(std::clamp<int64_t>(int64_t(channel) * level, 0, 255));
}

}  // namespace

uint16_t MPU4AlphaConvert(int32_t code) {
    if (code < 0 || code >= int32_t(kCharacterMasks.size())) return 0;
    return kCharacterMasks[size_t(code)];
}

// Each setting is divided by 63 and rounded to a byte: 1000 gives 16, and 16065 or more gives 255.
// Red goes into the low byte and blue into the third, under a full alpha byte.
int32_t AlphaColourWord(int32_t red, int32_t green, int32_t blue) {
    auto scaled = [](int32_t setting) {
        return uint32_t(std::clamp(std::nearbyint(double(setting) / 63.0), 0.0, 255.0));
    };
    return int32_t(0xFF000000u | scaled(blue) << 16 | scaled(green) << 8 | scaled(red));
}

D3DColor AlphaDiffuse(int32_t colourWord, int32_t level) {
    const uint32_t word = uint32_t(colourWord);
    // Alpha is not clamped like the colour channels but keeps the low eight bits of its product:
    // 0xFF at level 2 is 0x1FE, kept as 0xFE.
    const uint32_t alpha = ((word >> 24) * uint32_t(level)) & 0xFFu;
    return alpha << 24 | ChannelTimes((word >> 16) & 0xFF, level) << 16 |
           ChannelTimes((word >> 8) & 0xFF, level) << 8 | ChannelTimes(word & 0xFF, level);
}

void DisplayRenderers::RenderMPU4AlphaDisplay_2D(int32_t display) {
    RenderAlphaDisplay(display, false);
}

void DisplayRenderers::RenderScorp2AlphaDisplay_2D(int32_t display) {
    RenderAlphaDisplay(display, true);
}

bool DisplayRenderers::AlphaSetExists() const {
    return alphaGfxSet_ >= 0 && alphaGfxSet_ < kAlphaSets;
}

// Runs before the visibility test, so a hidden display advances the rotating set too: 1, 2, 3,
// then 1 again. A true result makes the caller leave out the back and glass pictures.
bool DisplayRenderers::AlphaBeginCall(std::string_view name) {
    AlphaRecord& record0 = ctx_.Layout.Alphas[0];
    Guard(name, [&] { SetFilter(ctx_.Filters.AlphaDisplayFilter); });
    const bool rotating = record0.AlphaGfxType == int32_t(AlphaGfxType::FastRotate);
    if (rotating) {
        ++alphaGfxSet_;
        if (alphaGfxSet_ > 3) alphaGfxSet_ = 1;
    } else {
        // Clamping before narrowing keeps a huge type out of range: 65537 cast straight to 16 bits
        // would become set 1, while the clamped 32767 is turned down by AlphaSetExists.
        alphaGfxSet_ =
            int16_t(std::clamp<int32_t>(record0.AlphaGfxType, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max()));
    }
    record0.AlphaColour =
        AlphaColourWord(record0.AlphaColourR, record0.AlphaColourG, record0.AlphaColourB);
    return rotating;
}

void DisplayRenderers::RenderAlphaDisplay(int32_t display, bool scorpion) {
    if (display < 0 || display >= kAlphaCount) return;
    const std::string_view name = scorpion ? kScorpName : kMPU4Name;
    const bool rotating = AlphaBeginCall(name);

    const AlphaRecord& record0 = ctx_.Layout.Alphas[0];
    const AlphaRecord& a = ctx_.Layout.Alphas[size_t(display)];
    if (a.AlphaVisible == 0) return;

    const BlendStates backStates{Blend::SrcColor, Blend::DestColor, false, true};
    const BlendStates segmentStates{Blend::SrcAlpha, Blend::DestAlpha, true, false};
    const int32_t colour = record0.AlphaColour;
    const bool drawPictures = AlphaSetExists();
    const auto& pictures = ctx_.Textures.Layout.AlphaSegTextures;
    auto drawPicture = [&](int32_t picture) {
        if (!drawPictures) return;
        Bind(pictures[size_t(alphaGfxSet_)][size_t(picture)]);
        DrawStrip(alphaQuad_);
    };
    const float top = ScreenY(a.AlphaY);
    const float bottom = ScreenY(a.AlphaY + float(a.AlphaH));

    for (int32_t i = kAlphaPositions - 1; i >= 0; --i) {
        // Without AlphaReverse, character 15 takes cell 0 at the left end. Cell 0 lies one width
        // left of AlphaX: with AlphaX 100 and AlphaW 20 it spans 80 to 100, and cell 15 spans 380
        // to 400.
        const int32_t cell = record0.AlphaReverse == 0 ? kAlphaPositions - 1 - i : i;
        const float left = ScreenX(a.AlphaX + float(cell - 1) * float(a.AlphaW));
        const float right = ScreenX(a.AlphaX + float(cell) * float(a.AlphaW));
        Guard(name, [&] {
            SetStates(backStates);
            SetQuad(alphaQuad_, left, top, right, bottom,
                    AlphaDiffuse(colour, record0.AlphaBackBright));
            if (!rotating) drawPicture(kBackPicture);
        });
        // The back is already drawn, so a blanked position still shows its empty cell.
        if (scorpion && scorp_->BlankChar[size_t(i)] != 0) continue;

        const int32_t mask = scorpion ? scorp_->DisplayChar[size_t(i)]
                                      : MPU4AlphaConvert(record0.AlphaChars[size_t(i)]);
        Guard(name, [&] {
            SetStates(segmentStates);
            SetQuad(alphaQuad_, left, top, right, bottom,
                    AlphaDiffuse(colour, BrightLevel(record0.AlphaBrightness)));
        });
        // In the dark flash phase the dot goes out along with the segments.
        if (scorpion && scorp_->FlashChar[size_t(i)] != 0 && scorp_->FlashOn == 0) continue;
        for (int32_t bit = 0; bit < kSegmentBits; ++bit) {
            if ((mask >> bit & 1) != 0) Guard(name, [&] { drawPicture(bit + 1); });
        }
        if (scorpion) {
            if (scorp_->DotChar[size_t(i)] != 0) Guard(name, [&] { drawPicture(kPointPicture); });
        } else {
            const int32_t punct = record0.AlphaPunct[size_t(i)];
            if (punct == kAlphaPoint) Guard(name, [&] { drawPicture(kPointPicture); });
            if (punct == kAlphaComma) Guard(name, [&] { drawPicture(kCommaPicture); });
        }
    }

    // The glass covers cells 0 to 15 plus half the extension on each side, so an AlphaGlassExtW of
    // 10 adds 5 canvas units left and right.
    Guard(name, [&] {
        SetStates(segmentStates);
        const float halfW = float(a.AlphaGlassExtW) / 2.0f;
        const float halfH = float(a.AlphaGlassExtH) / 2.0f;
        SetQuad(alphaQuad_, ScreenX(a.AlphaX - float(a.AlphaW) - halfW), ScreenY(a.AlphaY - halfH),
                ScreenX(a.AlphaX + 15.0f * float(a.AlphaW) + halfW),
                ScreenY(a.AlphaY + float(a.AlphaH) + halfH),
                AlphaDiffuse(colour, record0.AlphaGlassBright));
        if (!rotating && drawPictures) {
            Bind(ctx_.Textures.Layout.AlphaGlassTextures[size_t(alphaGfxSet_)]);
            DrawStrip(alphaQuad_);
        }
    });

    if (!EditingKind(EditKind::Disp)) return;
    Guard(name, [&] {
        SetStates({Blend::Zero, Blend::Zero, false, scorpion});
        DrawOutline(alphaFrame_, a.AlphaX - float(a.AlphaW), a.AlphaY,
                    a.AlphaX + 15.0f * float(a.AlphaW), a.AlphaY + float(a.AlphaH),
                    a.AlphaSelected != 0 ? 0xFFFFFFFFu : 0x00FF0000u);
    });
}

}  // namespace orvex::render
