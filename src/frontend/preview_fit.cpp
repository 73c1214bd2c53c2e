/*
 * Works out where a preview sits in a frame and which part of its texture to show. The native size
 * is preferred, then the machine size, then the full 2047 canvas, and the result is scaled evenly
 * and centred.
 */
#include "frontend/preview_fit.h"

#include <algorithm>

namespace orvex::frontend {

namespace {

constexpr int32_t kCanvas = 2047;
constexpr double kUnit = 0.000488519785051295;  // 1/2047

}  // namespace

PreviewPlace FitPreview(const PreviewSize& size, float left, float top, float right, float bottom) {
    int32_t w = kCanvas;
    int32_t h = kCanvas;
    if (size.NativeWidth > 0 && size.NativeHeight > 0) {
        w = size.NativeWidth;
        h = size.NativeHeight;
    } else if (size.MachineWidth > 0 && size.MachineHeight > 0) {
        w = size.MachineWidth;
        h = size.MachineHeight;
    }
    w = std::min(w, kCanvas);
    h = std::min(h, kCanvas);

    const float frameW = right - left;
    const float frameH = bottom - top;
    // The smaller ratio keeps both sides inside: 1000 by 500 in a 400 by 400 frame gives 0.4,
    // shown as 400 by 200.
    const float scale = std::min(frameW / static_cast<float>(w), frameH / static_cast<float>(h));
    const float shownW = static_cast<float>(w) * scale;
    const float shownH = static_cast<float>(h) * scale;
    PreviewPlace place;
    place.Left = left + (frameW - shownW) / 2;
    place.Top = top + (frameH - shownH) / 2;
    place.Right = place.Left + shownW;
    place.Bottom = place.Top + shownH;
    place.U1 = static_cast<float>(w * kUnit);
    place.V1 = static_cast<float>(h * kUnit);
    return place;
}

}  // namespace orvex::frontend
