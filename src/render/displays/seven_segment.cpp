// Seven-segment digits and LED groups. A digit is nine whole-digit pictures
// (the back, then one per segment slot) under a red-tinted glass; an LED is
// cut from its Back On layer inside the machine area, or drawn plain beyond
// it.

#include <algorithm>
#include <cmath>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;
namespace RS = gfx::RS;

namespace {

constexpr std::string_view kMPU4Name = "RenderMPU47SegDisplay";
constexpr std::string_view kScorpName = "RenderScorp27SegDisplay";
constexpr std::string_view kLEDName = "RenderMPU4LEDs";
// Canvas positions divided by this become texture coordinates on a Back On layer.
constexpr float kArtworkScale = 2047.0f;

constexpr D3DColor kWhiteFrame = 0xFFFFFFFFu;
constexpr D3DColor kRedFrame = 0xFFFF0000u;
constexpr D3DColor kOrangeFrame = 0xFFFF8000u;
constexpr D3DColor kBlueFrame = 0xFF0000FFu;

// The level goes into bits 16-23 and leaves alpha, green and blue at 0: 128 gives 0x00800000.
// Clamping first keeps a larger level out of the alpha byte.
D3DColor GlassColour(int32_t level) {
    return D3DColor(std::clamp(level, 0, 255)) << 16;
}

// The controller's segment bits as digit pictures, in drawing order; the
// two halves of the middle bar share one picture.
struct ControllerSegment {
    // A mask: the picture is drawn when at least one of these bits is set.
    int32_t bits;
    // Index into SevenSegTextures, where 0 is the digit's back.
    int32_t picture;
};
// Picture 1 has no entry because it is drawn from DotChar instead. A pattern of 0x06 has bits 1
// and 2 set and so draws pictures 7 and 6.
constexpr std::array<ControllerSegment, 7> kControllerSegments = {{
    {1 << 0, 8},
    {1 << 1, 7},
    {1 << 2, 6},
    {1 << 3, 5},
    {1 << 4, 4},
    {1 << 5, 3},
    {(1 << 9) | (1 << 13), 2},
}};

}  // namespace

// Relies on the caller having set the render states; both callers turn blending off first, so the
// back replaces what lies under it and the segments then blend onto it.
void DisplayRenderers::DigitBack(std::string_view name, const Segs7Record& s) {
    if (s.Segs7BackBright == 0) return;
    Guard(name, [&] {
        SetQuad(quad_, ScreenX(s.Segs7X), ScreenY(s.Segs7Y), ScreenX(s.Segs7X + float(s.Segs7W)),
                ScreenY(s.Segs7Y + float(s.Segs7H)), Grey(s.Segs7BackBright));
        Bind(ctx_.Textures.Layout.SevenSegTextures[0]);
        DrawStrip(quad_);
    });
}

// Must come after the segments, since the glass is blended over them. Outside edit mode the digit
// ends with these blend states still set; in edit mode the outline's states are the last ones.
void DisplayRenderers::DigitGlassAndOutline(std::string_view name, int32_t record,
                                            const Segs7Record& s) {
    const BlendStates segmentStates{Blend::SrcAlpha, Blend::DestAlpha, true, false};
    Guard(name, [&] { SetStates(segmentStates); });
    if (s.Segs7GlassBright != 0) {
        Guard(name, [&] {
            SetQuad(quad_, ScreenX(s.Segs7X - float(s.Segs7GlassExtW)),
                    ScreenY(s.Segs7Y - float(s.Segs7GlassExtN)),
                    ScreenX(s.Segs7X + float(s.Segs7W) + float(s.Segs7GlassExtE)),
                    ScreenY(s.Segs7Y + float(s.Segs7H) + float(s.Segs7GlassExtS)),
                    GlassColour(s.Segs7GlassBright));
            Bind(ctx_.Textures.Layout.SevenSegGlassTexture);
            DrawStrip(quad_);
        });
    }
    if (!EditingKind(EditKind::Segs)) return;
    Guard(name, [&] {
        D3DColor colour = s.Segs7Selected != 0 ? kWhiteFrame : kRedFrame;
        // Membership of a multiple selection outranks the digit's own selected flag, so blue
        // replaces both white and red.
        if (SegInMultiSelection(record)) colour = kBlueFrame;
        SetStates({Blend::Zero, Blend::Zero, false, true});
        DrawOutline(lines_, s.Segs7X, s.Segs7Y, s.Segs7X + float(s.Segs7W),
                    s.Segs7Y + float(s.Segs7H), colour);
    });
}

// Draws the back, the lit slots and the glass in that order, because each layer blends with the
// ones before it. Slots are simply on or off here: Segs7SegLit decides, and the brightness is an
// output of this procedure, not an input.
void DisplayRenderers::RenderMPU47SegDisplay(int32_t digit) {
    if (digit < 0 || digit >= kSegs7Count) return;
    Segs7Record& s = ctx_.Layout.Segs7[size_t(digit)];
    Guard(kMPU4Name, [&] { SetFilter(ctx_.Filters.Segs7Filter); });
    Guard(kMPU4Name, [&] { SetStates({Blend::SrcColor, Blend::SrcColor, false, true}); });
    DigitBack(kMPU4Name, s);
    Guard(kMPU4Name, [&] { SetStates({Blend::SrcAlpha, Blend::DestAlpha, true, false}); });
    for (int32_t i = 0; i < kSegs7Slots; ++i) {
        if (s.Segs7SegLit[size_t(i)] == 0) continue;
        Guard(kMPU4Name, [&] {
            // Stored in the layout record, not just used for this quad; a slot that goes dark
            // keeps the 255 from when it was last lit.
            s.Segs7SegBright[size_t(i)] = 255;
            SetQuad(quad_, ScreenX(s.Segs7X), ScreenY(s.Segs7Y),
                    ScreenX(s.Segs7X + float(s.Segs7W)), ScreenY(s.Segs7Y + float(s.Segs7H)),
                    Grey(s.Segs7SegBright[size_t(i)]));
            // Slot 0 uses picture 1, because picture 0 is the back.
            Bind(ctx_.Textures.Layout.SevenSegTextures[size_t(i + 1)]);
            DrawStrip(quad_);
        });
    }
    DigitGlassAndOutline(kMPU4Name, digit, s);
}

// Takes the segments from one of two sources, lamps or the display controller, while back, glass
// and outline are the same for both. The filter and first states are set before the visibility
// test, so a hidden digit still changes them.
void DisplayRenderers::RenderScorp27SegDisplay(int32_t digit) {
    if (digit < 0 || digit >= kSegs7Count) return;
    const Segs7Record& s = ctx_.Layout.Segs7[size_t(digit)];
    Guard(kScorpName, [&] { SetFilter(ctx_.Filters.Segs7Filter); });
    Guard(kScorpName, [&] { SetStates({Blend::SrcColor, Blend::SrcColor, false, true}); });
    if (s.Segs7Visible == 0) return;
    DigitBack(kScorpName, s);
    Guard(kScorpName, [&] { SetStates({Blend::SrcAlpha, Blend::DestAlpha, true, false}); });

    // The segment pictures stop one pixel short of the back's right and
    // bottom edges.
    auto drawSegment = [&](int32_t picture, int32_t grey) {
        Guard(kScorpName, [&] {
            SetQuad(quad_, ScreenX(s.Segs7X), ScreenY(s.Segs7Y),
                    ScreenX(s.Segs7X + float(s.Segs7W) - 1.0f),
                    ScreenY(s.Segs7Y + float(s.Segs7H) - 1.0f), Grey(grey));
            Bind(ctx_.Textures.Layout.SevenSegTextures[size_t(picture)]);
            DrawStrip(quad_);
        });
    };
    // Without the display port each slot follows the lamp assigned to it and has its own
    // brightness; with it, all segments of the digit share one grey.
    if (scorp_->Scorp2OptionUseDisplayPort == 0) {
        for (int32_t i = 0; i < kSegs7Slots; ++i) {
            const std::optional<ShownLamp> lamp = LampOrNull(s.Segs7AsLamp[size_t(i)]);
            if (!lamp || lamp->LampLit == 0) continue;
            const double bright = lamp->LampBrightness;
            // NaN is caught first because std::clamp would pass it through and its conversion to
            // an integer is undefined. Under the default rounding mode halves go to the even
            // number: 98.5 gives 98 and 99.5 gives 100.
            const double level =
                std::isnan(bright) ? 0.0 : std::clamp(std::nearbyint(bright), 0.0, 255.0);
            drawSegment(i + 1, int32_t(level));
        }
    } else if (digit < kAlphaPositions) {
        // The controller has a character cell for records 0-15 only.
        const int32_t code = ctx_.Layout.Alphas[0].AlphaBrightness;
        const bool known = code >= 0 && code < int32_t(AlphaBrightTable.size());
        // The table's 5-63 becomes a grey of 20-252. A code outside the table gives 0, so the
        // segments are still drawn, but in black.
        const int32_t grey = 4 * (known ? AlphaBrightTable[size_t(code)] : 0);
        const int32_t pattern = scorp_->DisplayChar[size_t(digit)];
        for (const ControllerSegment& segment : kControllerSegments) {
            if ((pattern & segment.bits) != 0) drawSegment(segment.picture, grey);
        }
        // The dot has its own cell beside the character pattern and can be lit with no segment
        // set.
        if (scorp_->DotChar[size_t(digit)] != 0) drawSegment(1, grey);
    }
    DigitGlassAndOutline(kScorpName, digit, s);
}

// Here the slots of a record are separate LEDs, each with its own rectangle, blend mode, alpha
// test and layer. States are therefore set again for each lit slot and put to fixed values after
// the loop.
void DisplayRenderers::RenderMPU4LEDs(int32_t record) {
    if (record < 0 || record >= kSegs7Count) return;
    Segs7Record& s = ctx_.Layout.Segs7[size_t(record)];
    const LayoutSettings& settings = ctx_.Layout.Settings;
    Guard(kLEDName, [&] { SetFilter(ctx_.Filters.Segs7Filter); });

    for (size_t i = 0; i < size_t(kSegs7Slots); ++i) {
        if (s.Segs7SegLit[i] == 0) continue;
        Guard(kLEDName, [&] {
            switch (s.Segs7Blendable[i]) {
                case 0: SetRS(RS::AlphaBlendEnable, 0); break;
                case 1: SetBlend(Blend::SrcColor, Blend::DestColor); break;
                case 2: SetBlend(Blend::SrcColor, Blend::InvDestColor); break;
                case 3: SetBlend(Blend::SrcAlpha, Blend::DestAlpha); break;
                case 4: SetBlend(Blend::SrcAlpha, Blend::InvDestAlpha); break;
                // Leaves only this step: the LED is still drawn, with the blend states that were
                // already in force.
                default: return;
            }
            if (s.Segs7Blendable[i] != 0) SetRS(RS::AlphaBlendEnable, 1);
        });
        Guard(kLEDName, [&] { SetRS(RS::AlphaTestEnable, s.Segs7Transparency[i] != 0 ? 1 : 0); });
        Guard(kLEDName, [&] {
            s.Segs7SegBright[i] = 255;
            const float x = float(s.Segs7X2[i]);
            const float y = float(s.Segs7Y2[i]);
            const float w = float(s.Segs7W2[i]);
            const float h = float(s.Segs7H2[i]);
            // The height, not the top, is what the machine area's height is
            // compared with.
            const bool fromLayer =
                s.Segs7X2[i] <= settings.LayoutMachineW && s.Segs7H2[i] <= settings.LayoutMachineH;
            if (fromLayer) {
                const int32_t layer = s.Segs7BG[i];
                // An unknown layer skips this LED alone, as the return ends the guarded step and
                // not the loop.
                if (layer < 0 || layer >= kBackOnLayers) return;
                // The texture coordinates come from the LED's own canvas position, so it shows the
                // piece of the layer lying exactly where it stands. An LED at x 512 and 64 wide
                // takes u from about 0.2501 to 0.2814.
                SetQuad(quad_, ScreenX(x), ScreenY(y), ScreenX(x + w), ScreenY(y + h),
                        Grey(s.Segs7SegBright[i]), x / kArtworkScale, y / kArtworkScale,
                        (x + w) / kArtworkScale, (y + h) / kArtworkScale);
                Bind(ctx_.Textures.Layout.BackOnTextures[size_t(layer)]);
            } else {
                SetQuad(quad_, ScreenX(x), ScreenY(y), ScreenX(x + w), ScreenY(y + h), Grey(255));
                Bind(ctx_.Textures.Components.AlphaPicture);
            }
            DrawStrip(quad_);
        });
    }

    // Runs even when no slot is lit, so the procedure leaves the same states whatever the LEDs
    // used.
    Guard(kLEDName, [&] {
        SetBlend(Blend::SrcColor, Blend::DestColor);
        SetRS(RS::AlphaBlendEnable, 0);
        SetRS(RS::AlphaRef, 255);
        SetRS(RS::AlphaTestEnable, 0);
    });
    if (!EditingKind(EditKind::Segs)) return;
    const bool multi = SegInMultiSelection(record);
    // Every slot is outlined, lit or not, so that dark LEDs can be seen in edit mode. Selection is
    // per LED, but a multiple selection turns the whole record blue.
    for (size_t i = 0; i < size_t(kSegs7Slots); ++i) {
        Guard(kLEDName, [&] {
            D3DColor colour = s.Segs7LedSelected[i] != 0 ? kWhiteFrame : kOrangeFrame;
            if (multi) colour = kBlueFrame;
            SetStates({Blend::Zero, Blend::Zero, false, true});
            const float x = float(s.Segs7X2[i]);
            const float y = float(s.Segs7Y2[i]);
            DrawOutline(lines_, x, y, x + float(s.Segs7W2[i]), y + float(s.Segs7H2[i]), colour);
        });
    }
}

}  // namespace orvex::render
