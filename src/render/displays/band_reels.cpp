// Band reels: the symbol pass through the window, the light layers of the
// lighting style, the alpha-tested back pass over them, then the frame.

#include <algorithm>
#include <cmath>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;

namespace {

// Draws a reel's band as a stack of passes over its window. The entry points only fill a
// BandMember with axis, lighting style and blend states; RenderBandReel prepares the record, draws
// the symbols, calls the light-layer method of the style, then draws the back and the frame. The
// symbol and back passes share bandQuad_, which is rebuilt with a new grey for each, while lamp
// and tube layers have their own quads in lightLayers_. The order matters, as a later pass blends
// with or covers what lies under it.
constexpr int32_t kMaskOff = 6;  // ReelLampMaskTextures slot of the shared off mask
// The upper tube shows the top 28% of the reel's mask picture and the lower tube the bottom 28%;
// the tubes do not sample the part between.
constexpr float kUpperTubeEnd = 0.28f;
constexpr float kLowerTubeStart = 0.72f;

}  // namespace

// Rounds first, then applies the minimum and last the maximum, so the maximum wins if the two are
// crossed. With limits 40 and 200, a brightness of 20 gives 40, 99.6 gives 100 and 250 gives 200.
int32_t ReelLitLevel(double brightness, int32_t minOnBright, int32_t maxOnBright) {
    // A brightness that is not a number (only a damaged saved state holds
    // one) reads as 0.
    double v = std::isnan(brightness) ? 0.0 : std::nearbyint(brightness);
    if (v < minOnBright) v = minOnBright;
    if (v > maxOnBright) v = maxOnBright;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

void DisplayRenderers::RenderNormalVerticalReelDisabledLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalVerticalReelDisabledLamping",
                          BandAxis::Vertical,
                          Lighting::Disabled,
                          {Blend::Zero, Blend::Zero, false, true},
                          false});
}

void DisplayRenderers::RenderNormalVerticalReelNormalLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalVerticalReelNormalLamping",
                          BandAxis::Vertical,
                          Lighting::Normal,
                          {Blend::SrcAlpha, Blend::DestAlpha, true, false},
                          true});
}

void DisplayRenderers::RenderNormalVerticalReelDualColLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalVerticalReelDualColLamping",
                          BandAxis::Vertical,
                          Lighting::DualColour,
                          {Blend::SrcAlpha, Blend::InvSrcAlpha, false, true},
                          false});
}

// The one style without a back pass: the tubes' light is the last thing drawn before the frame.
void DisplayRenderers::RenderNormalVerticalReelFlourescentLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalVerticalReelFlourescentLamping",
                          BandAxis::Vertical,
                          Lighting::Flourescent,
                          {Blend::SrcColor, Blend::SrcColor, true, false},
                          true});
}

void DisplayRenderers::RenderNormalHorizontalReelDisabledLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalHorizontalReelDisabledLamping",
                          BandAxis::Horizontal,
                          Lighting::Disabled,
                          {Blend::Zero, Blend::Zero, false, true},
                          true});
}

// Unlike the vertical member, this one draws its symbols with blending off and the alpha test on,
// so the blend factors given here have no effect on the symbol pass.
void DisplayRenderers::RenderNormalHorizontalReelNormalLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalHorizontalReelNormalLamping",
                          BandAxis::Horizontal,
                          Lighting::Normal,
                          {Blend::SrcAlpha, Blend::SrcAlpha, false, true},
                          true});
}

void DisplayRenderers::RenderNormalHorizontalReelDualColLamping(int32_t reel) {
    RenderBandReel(reel, {"RenderNormalHorizontalReelDualColLamping",
                          BandAxis::Horizontal,
                          Lighting::DualColour,
                          {Blend::SrcAlpha, Blend::SrcAlpha, false, true},
                          true});
}

void DisplayRenderers::RenderBandReel(int32_t reel, const BandMember& member) {
    if (reel < 0 || reel >= kReelCount) return;
    ReelRecord& r = ctx_.Layout.Reels[size_t(reel)];
    const std::string_view name = member.name;
    GetReelDrawPosition(reel);
    FixSteps(r);
    const bool preview = r.ReelPreviewLampMask != 0;

    Guard(name, [&] { BandQuad(r, member.axis, Grey(r.ReelSymbolBright)); });
    // A lamp mask preview leaves out the symbols here and the back picture below, so that only the
    // light layers and the frame are drawn. The quad is still built both times.
    if (!preview) {
        Guard(name, [&] {
            SetStates(member.symbolPass);
            Bind(ctx_.Textures.Layout.ReelMaskTextures[size_t(reel)]);
            DrawStrip(bandQuad_);
        });
    }

    switch (member.lighting) {
        case Lighting::Disabled: break;
        case Lighting::Normal: NormalLightLayers(reel, member); break;
        case Lighting::DualColour: DualColourLightLayers(reel, member); break;
        case Lighting::Flourescent: FlourescentLightLayers(reel, member); break;
    }

    // With blending off, texels that pass the alpha test replace the light layers, and those that
    // fail leave the light showing through. It therefore has to follow the layers.
    if (member.lighting != Lighting::Flourescent) {
        Guard(name, [&] {
            BandQuad(r, member.axis, Grey(r.ReelBackBright));
            if (preview) return;
            SetStates({Blend::Zero, Blend::Zero, false, true});
            Bind(ctx_.Textures.Layout.ReelTextures[size_t(reel)]);
            DrawStrip(bandQuad_);
        });
    }
    ReelFrame(name, r, member.frameSetsStates);
}

void DisplayRenderers::NormalLightLayers(int32_t reel, const BandMember& member) {
    const ReelRecord& r = ctx_.Layout.Reels[size_t(reel)];
    const std::array<int32_t, 3> lamps = {r.ReelLampA, r.ReelLampB, r.ReelLampC};
    const int32_t m = r.ReelMaskSeg;
    const ReelRect full = LightRect(r);
    const double scale = ctx_.View.Scale;
    // The window is cut into ReelMaskSeg equal strips, lamp A's at the top or left. Only three
    // lamps exist, so 5 segments leave the last two fifths without a layer. A count of 0 or less
    // never enters the loop, which also keeps the divisions by m away from zero.
    for (int32_t k = 0; k < 3 && k < m; ++k) {
        Guard(member.name, [&] {
            std::array<TLVertex, 4>& layer = lightLayers_[size_t(k)];
            // A lamp number beyond the 256 lamps reads as a dark lamp.
            const std::optional<ShownLamp> lamp = LampOrNull(lamps[size_t(k)]);
            const bool lit = lamp.has_value() && lamp->LampLit != 0;
            const auto& masks = ctx_.Textures.Layout.ReelLampMaskTextures;
            // A dark lamp still draws its strip, with the shared off mask at the back brightness
            // instead of the reel's own mask at the lamp's level.
            Bind(lit ? masks[size_t(reel)] : masks[kMaskOff]);
            const D3DColor grey =
                Grey(lit ? ReelLitLevel(lamp->LampBrightness, r.ReelMinOnBright, r.ReelMaxOnBright)
                         : r.ReelBackBright);
            SetStates({Blend::SrcAlpha, Blend::InvSrcAlpha, true, false});
            // The strip shows the matching slice of the mask, so the strips join into one whole
            // picture: of 3 segments, the second covers 1/3 to 2/3.
            const float from = float(k) / float(m);
            const float to = float(k + 1) / float(m);
            if (member.axis == BandAxis::Vertical) {
                const double top = r.ReelY - ctx_.View.ScrollY;
                // One strip's end and the next one's start come from the same expression, so they
                // meet without a gap. With ReelH 90 and 3 segments, the second strip runs from 30
                // to 60 below the top.
                const float y0 = float((top + k * double(r.ReelH) / m) * scale);
                const float y1 = float((top + (k + 1) * double(r.ReelH) / m) * scale);
                SetQuad(layer, full.x0, y0, full.x1, y1, grey, 0.0f, from, 1.0f, to);
            } else {
                const float x0 =
                    float((r.ReelX + k * double(r.ReelW) / m - ctx_.View.ScrollX) * scale);
                const float x1 =
                    float((r.ReelX + (k + 1) * double(r.ReelW) / m - ctx_.View.ScrollX) * scale);
                SetQuad(layer, x0, full.y0, x1, full.y1, grey, from, 0.0f, to, 1.0f);
            }
            DrawStrip(layer);
        });
    }
}

// The reel's mask holds two pictures, lamp A's in the lower half and lamp B's in the upper, each
// stretched over the whole window. With both lit, B is blended over A; with one lit, the dark lamp
// gets no layer.
void DisplayRenderers::DualColourLightLayers(int32_t reel, const BandMember& member) {
    const ReelRecord& r = ctx_.Layout.Reels[size_t(reel)];
    const std::optional<ShownLamp> lampA = LampOrNull(r.ReelLampA);
    const std::optional<ShownLamp> lampB = LampOrNull(r.ReelLampB);
    const bool litA = lampA.has_value() && lampA->LampLit != 0;
    const bool litB = lampB.has_value() && lampB->LampLit != 0;
    const ReelRect full = LightRect(r);
    const auto& masks = ctx_.Textures.Layout.ReelLampMaskTextures;

    // Both layers split the picture along v, whichever way the band runs.
    auto layer = [&](size_t slot, const TexturePtr& texture, D3DColor grey, float v0, float v1) {
        Guard(member.name, [&] {
            SetStates({Blend::SrcAlpha, Blend::InvSrcAlpha, true, false});
            SetQuad(lightLayers_[slot], full.x0, full.y0, full.x1, full.y1, grey, 0.0f, v0, 1.0f,
                    v1);
            Bind(texture);
            DrawStrip(lightLayers_[slot]);
        });
    };
    // With both lamps dark the off mask is drawn once, at its full height rather than by halves.
    if (!litA && !litB) {
        layer(0, masks[kMaskOff], Grey(r.ReelBackBright), 0.0f, 1.0f);
        return;
    }
    if (litA) {
        layer(0, masks[size_t(reel)],
              Grey(ReelLitLevel(lampA->LampBrightness, r.ReelMinOnBright, r.ReelMaxOnBright)), 0.5f,
              1.0f);
    }
    if (litB) {
        layer(1, masks[size_t(reel)],
              Grey(ReelLitLevel(lampB->LampBrightness, r.ReelMinOnBright, r.ReelMaxOnBright)), 0.0f,
              0.5f);
    }
}

void DisplayRenderers::FlourescentLightLayers(int32_t reel, const BandMember& member) {
    const ReelRecord& r = ctx_.Layout.Reels[size_t(reel)];
    const ReelRect full = LightRect(r);
    // The tubes meet at half the window's height: with ReelY 100, ReelH 80, no scroll and scale 1,
    // that is 140.
    const float middle =
        float((r.ReelY - double(ctx_.View.ScrollY) + double(r.ReelH) / 2.0) * ctx_.View.Scale);
    auto tube = [&](size_t slot, int32_t level, float y0, float y1, float v0, float v1) {
        Guard(member.name, [&] {
            // These factors give source x (source + destination), so a black source pixel blackens
            // what is under it rather than leaving it alone.
            SetStates({Blend::SrcColor, Blend::SrcColor, true, false});
            SetQuad(lightLayers_[slot], full.x0, y0, full.x1, y1, Grey(level), 0.0f, v0, 1.0f, v1);
            Bind(ctx_.Textures.Layout.ReelLampMaskTextures[size_t(reel)]);
            DrawStrip(lightLayers_[slot]);
        });
    };
    // The tube levels belong to the layout, not to the reel: reels with this flag set share the
    // same upper level.
    if (r.ReelFloAbove != 0)
        tube(0, ctx_.Layout.FloLamp1.Current, full.y0, middle, 0.0f, kUpperTubeEnd);
    if (r.ReelFloBelow != 0)
        tube(1, ctx_.Layout.FloLamp2.Current, middle, full.y1, kLowerTubeStart, 1.0f);
}

}  // namespace orvex::render
