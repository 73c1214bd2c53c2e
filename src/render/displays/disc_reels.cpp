// Disc reels: the whole disc picture turned about its centre by the step,
// in whole degrees, and framed along its turned edges in edit mode.

#include <cmath>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;

namespace {

// Draws a disc reel as one textured quad whose corners are turned about the reel's centre.
// DiscAngleDegrees makes the angle from the reel's step and offsets; the renderer rotates the
// corners by it and keeps them in discCorners_. The edit frame is drawn from those same corners,
// so it follows the picture and must come after it.
constexpr std::string_view kName = "RenderDiscReelDisabledLamping";
constexpr double kPi = 3.14159265358979;

}  // namespace

// Divides by ReelSteps, so the caller runs FixSteps first. At 200 steps, position 3 without
// offsets gives 5.4, rounded to 5 degrees; reversed it reads as step 196, which gives 353.
double DiscAngleDegrees(const ReelRecord& reel) {
    const int64_t n = reel.ReelSteps;
    // Bounce and rest offsets count whole steps here, not tenths.
    const int64_t base =
        reel.ReelReverse == 0 ? int64_t(reel.ReelPosition) : n - 1 - int64_t(reel.ReelPosition);
    // Added in 64 bits so that large offsets cannot overflow; the next line keeps the low 32 bits.
    // The sum may be negative or beyond a full turn, which sine and cosine accept.
    const int64_t sum = base + reel.ReelOffset + reel.ReelBounceOffset + reel.ReelRestOffset;
    const int32_t q = int32_t(uint32_t(uint64_t(sum)));
    return std::nearbyint((360.0 / double(n)) * double(q));
}

void DisplayRenderers::RenderDiscReelDisabledLamping(int32_t reel) {
    if (reel < 0 || reel >= kReelCount) return;
    ReelRecord& r = ctx_.Layout.Reels[size_t(reel)];
    Guard(kName, [&] { SetStates({Blend::SrcAlpha, Blend::DestColor, true, false}); });
    FixSteps(r);
    Guard(kName, [&] {
        const double theta = DiscAngleDegrees(r) * (kPi / 180.0);
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const double scale = ctx_.View.Scale;
        // ReelX and ReelY are the disc's centre here, not its top left corner.
        const double cx = (r.ReelX - double(ctx_.View.ScrollX)) * scale;
        const double cy = (r.ReelY - double(ctx_.View.ScrollY)) * scale;
        const double hw = double(r.ReelW) * scale / 2.0;
        const double hh = double(r.ReelH) * scale / 2.0;
        const std::array<std::array<double, 2>, 4> offsets = {
            {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}}};
        for (size_t i = 0; i < offsets.size(); ++i) {
            const double dx = offsets[i][0];
            const double dy = offsets[i][1];
            // Screen y grows downwards, so a positive angle turns the disc clockwise: at 90
            // degrees the top left corner lands at the top right.
            discCorners_[i] = {float(cx + dx * c - dy * s), float(cy + dx * s + dy * c)};
        }
        const D3DColor grey = Grey(r.ReelBackBright);
        const std::array<std::array<float, 2>, 4> uv = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
        for (size_t i = 0; i < 4; ++i) {
            bandQuad_[i] = TLVertex{
                discCorners_[i][0], discCorners_[i][1], 0.0f, 1.0f, grey, 0, uv[i][0], uv[i][1]};
        }
        Bind(ctx_.Textures.Layout.ReelMaskTextures[size_t(reel)]);
        DrawStrip(bandQuad_);
    });

    if (!EditingKind(EditKind::Reel)) return;
    Guard(kName, [&] {
        const D3DColor colour = r.ReelSelected != 0 ? 0xFFFFFFFFu : 0xFFFF0000u;
        SetStates({Blend::Zero, Blend::Zero, false, true});
        auto corner = [&](size_t i) {
            return TLVertex{discCorners_[i][0], discCorners_[i][1], 0.0f, 1.0f, colour, 0, 0, 0};
        };
        // Each pair of vertices is one line: first the top and bottom edges, then the left and
        // right ones.
        reelFrame_ = {corner(0), corner(1), corner(2), corner(3)};
        Bind(ctx_.Textures.Components.AlphaPicture);
        DrawLines(reelFrame_);
        reelFrame_ = {corner(0), corner(2), corner(3), corner(1)};
        Bind(ctx_.Textures.Components.AlphaPicture);
        DrawLines(reelFrame_);
    });
}

}  // namespace orvex::render
