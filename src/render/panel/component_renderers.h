#pragma once
// The display and reel renderers the frame composition hands components to,
// one method per renderer, each drawing into the open scene. The defaults
// draw nothing, so a frame composes whether or not they are plugged in; the
// reel styles that never draw stay empty entry points.

#include <cstdint>

namespace orvex::render {

class PanelComponentRenderers {
  public:
    virtual ~PanelComponentRenderers() = default;

    virtual void RenderMPU4AlphaDisplay_2D(int32_t display) {}
    virtual void RenderScorp2AlphaDisplay_2D(int32_t display) {}
    virtual void RenderMPU47SegDisplay(int32_t digit) {}
    virtual void RenderScorp27SegDisplay(int32_t digit) {}
    virtual void RenderMPU4LEDs(int32_t record) {}
    virtual void RenderDotMatrix() {}

    virtual void RenderNormalVerticalReelDisabledLamping(int32_t reel) {}
    virtual void RenderNormalVerticalReelNormalLamping(int32_t reel) {}
    virtual void RenderNormalVerticalReelDualColLamping(int32_t reel) {}
    virtual void RenderNormalVerticalReelFlourescentLamping(int32_t reel) {}
    virtual void RenderNormalHorizontalReelDisabledLamping(int32_t reel) {}
    virtual void RenderNormalHorizontalReelNormalLamping(int32_t reel) {}
    virtual void RenderNormalHorizontalReelDualColLamping(int32_t reel) {}
    virtual void RenderNormalHorizontalReelFlourescentLamping(int32_t reel) {}
    virtual void RenderDiscReelDisabledLamping(int32_t reel) {}
    virtual void RenderDiscReelSingleLamping(int32_t reel) {}
    virtual void RenderDiscReelDoubleLamping(int32_t reel) {}
    virtual void RenderBeltVerticalReelDisabledLamping(int32_t reel) {}
    virtual void RenderBeltVerticalReelNormalLamping(int32_t reel) {}
    virtual void RenderBeltHorizontalReelDisabledLamping(int32_t reel) {}
    virtual void RenderBeltHorizontalReelNormalLamping(int32_t reel) {}
    virtual void RenderDiceReel(int32_t reel) {}
};

}  // namespace orvex::render
