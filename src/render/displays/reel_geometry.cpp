// What every reel procedure shares: the draw position in steps, the part of
// the band a window shows, the band quad and the edit-mode frame.

#include <algorithm>

#include "render/displays/display_renderers.h"

namespace orvex::render {

namespace gfx = platform::gfx;
namespace Blend = gfx::Blend;

namespace {

// Layout values reach these sums unchecked, so they wrap as 32-bit
// registers do instead of overflowing.
int32_t Add(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t Sub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}

}  // namespace

int32_t ReelDrawPositionOf(const ReelRecord& reel, bool turnsBack) {
    const int32_t n = reel.ReelSteps;
    const int32_t last = Sub(n, 1);
    const bool reverse = reel.ReelReverse != 0;
    int32_t p;
    if (reel.ReelDragActive != 0) {
        p = reverse ? Sub(last, reel.ReelDragPosition) : reel.ReelDragPosition;
    } else if (turnsBack) {
        p = reverse ? reel.ReelPosition : Sub(last, reel.ReelStepCount);
    } else {
        p = reverse ? Sub(last, reel.ReelStepCount) : reel.ReelPosition;
    }
    p = Add(p, reel.ReelOffset);
    // One correction each way only: a larger offset still draws right,
    // since the band coordinates wrap.
    if (p > last) p = Sub(p, n);
    if (p < 0) p = Add(p, n);
    return p;
}

BandWindow BandWindowOf(int32_t steps, int32_t position, int32_t bounce, int32_t visibleSteps) {
    const long double n = steps;
    const long double start = (1.0L / n) * position + (1.0L / (n * 10.0L)) * bounce;
    const long double end =
        (1.0L / n) * position + visibleSteps / n + (1.0L / (n * 10.0L)) * bounce;
    return {float(start), float(end)};
}

void DisplayRenderers::GetReelDrawPosition(int32_t reel) {
    if (reel < 0 || reel >= kReelCount) return;
    const bool turnsBack = ctx_.Board && ctx_.Board().ReelsTurnBack;
    reelDrawPosition_ = ReelDrawPositionOf(ctx_.Layout.Reels[size_t(reel)], turnsBack);
}

void DisplayRenderers::BandQuad(const ReelRecord& r, BandAxis axis, D3DColor diffuse) {
    const BandWindow window = BandWindowOf(r.ReelSteps, reelDrawPosition_,
                                           Add(r.ReelBounceOffset, r.ReelRestOffset), r.ReelVisSeg);
    const long double scale = ctx_.View.Scale;
    const long double sx = ctx_.View.ScrollX;
    const long double sy = ctx_.View.ScrollY;
    // One canvas pixel short of the reel each way; the light layers and the
    // frame take the full size.
    const float x0 = float((r.ReelX - sx) * scale);
    const float x1 = float((r.ReelX + (long double)r.ReelW - 1 - sx) * scale);
    const float y0 = float((r.ReelY - sy) * scale);
    const float y1 = float((r.ReelY + (long double)r.ReelH - 1 - sy) * scale);
    if (axis == BandAxis::Vertical) {
        SetQuad(bandQuad_, x0, y0, x1, y1, diffuse, 0.0f, window.start, 1.0f, window.end);
    } else {
        SetQuad(bandQuad_, x0, y0, x1, y1, diffuse, window.start, 0.0f, window.end, 1.0f);
    }
}

DisplayRenderers::ReelRect DisplayRenderers::LightRect(const ReelRecord& r) const {
    return {ScreenX(r.ReelX), ScreenY(r.ReelY), ScreenX(r.ReelX + float(r.ReelW)),
            ScreenY(r.ReelY + float(r.ReelH))};
}

void DisplayRenderers::FixSteps(ReelRecord& r) {
    if (r.ReelSteps == 0) r.ReelSteps = kDefaultReelSteps;
}

void DisplayRenderers::ReelFrame(std::string_view name, const ReelRecord& r, bool setStates) {
    if (!EditingKind(EditKind::Reel)) return;
    Guard(name, [&] {
        // An unselected band reel's frame carries alpha 0, unlike a disc's.
        const D3DColor colour = r.ReelSelected != 0 ? 0xFFFFFFFFu : 0x00FF0000u;
        if (setStates) SetStates({Blend::Zero, Blend::Zero, false, true});
        const ReelRect f = LightRect(r);
        SetQuad(reelFrame_, f.x0, f.y0, f.x1, f.y1, colour);
        Bind(ctx_.Textures.Components.AlphaPicture);
        DrawLines(reelFrame_);
        reelFrame_ = {TLVertex{f.x0, f.y0, 0.0f, 1.0f, colour, 0, 0, 0},
                      TLVertex{f.x0, f.y1, 0.0f, 1.0f, colour, 0, 0, 1},
                      TLVertex{f.x1, f.y0, 0.0f, 1.0f, colour, 0, 1, 0},
                      TLVertex{f.x1, f.y1, 0.0f, 1.0f, colour, 0, 1, 1}};
        Bind(ctx_.Textures.Components.AlphaPicture);
        DrawLines(reelFrame_);
    });
}

}  // namespace orvex::render
