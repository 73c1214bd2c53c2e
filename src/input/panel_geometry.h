#pragma once
// Component rectangles on the canvas and the window tests the panel's mouse
// handlers share. Every test is strict: a point on a bound is outside.

#include <cmath>
#include <cstdint>
#include <limits>

#include "render/model/layout_model.h"
#include "render/model/view_state.h"

namespace orvex::input {

struct CanvasRect {
    float L = 0.0f;
    float T = 0.0f;
    float R = 0.0f;
    float B = 0.0f;
};

// Whether window point (x, y) lies strictly inside a canvas rectangle drawn
// with the view's scale and scroll.
inline bool InsideOnWindow(const render::ViewState& view, const CanvasRect& r, float x, float y) {
    const float s = view.Scale;
    const auto sx = static_cast<float>(view.ScrollX);
    const auto sy = static_cast<float>(view.ScrollY);
    return (r.L - sx) * s < x && x < (r.R - sx) * s && (r.T - sy) * s < y && y < (r.B - sy) * s;
}

// v rounded to the nearest whole number, halves to the even neighbour;
// values beyond the 32-bit range are held at its ends and NaN gives 0.
inline int32_t Nearest(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

inline int32_t FloorToInt(double v) {
    return Nearest(std::floor(v));
}

inline CanvasRect LampRect(const render::LampRecord& lamp) {
    return {lamp.LampX, lamp.LampY, lamp.LampX + static_cast<float>(lamp.LampW),
            lamp.LampY + static_cast<float>(lamp.LampH)};
}

inline CanvasRect DigitRect(const render::Segs7Record& digit) {
    return {digit.Segs7X, digit.Segs7Y, digit.Segs7X + static_cast<float>(digit.Segs7W),
            digit.Segs7Y + static_cast<float>(digit.Segs7H)};
}

inline CanvasRect LedRect(const render::Segs7Record& group, size_t led) {
    const auto x = static_cast<float>(group.Segs7X2[led]);
    const auto y = static_cast<float>(group.Segs7Y2[led]);
    return {x, y, x + static_cast<float>(group.Segs7W2[led]),
            y + static_cast<float>(group.Segs7H2[led])};
}

inline constexpr int32_t kDiscReel = 2;

// A disc reel's rectangle is centred on its position, with halves that drop
// the remainder; other reels start at their position.
inline CanvasRect ReelRect(const render::ReelRecord& reel) {
    if (reel.ReelType == kDiscReel) {
        const auto hw = static_cast<float>(reel.ReelW / 2);
        const auto hh = static_cast<float>(reel.ReelH / 2);
        return {reel.ReelX - hw, reel.ReelY - hh, reel.ReelX + hw, reel.ReelY + hh};
    }
    return {reel.ReelX, reel.ReelY, reel.ReelX + static_cast<float>(reel.ReelW),
            reel.ReelY + static_cast<float>(reel.ReelH)};
}

// Sixteen character cells wide.
inline CanvasRect AlphaRect(const render::AlphaRecord& display) {
    return {display.AlphaX, display.AlphaY, display.AlphaX + 16.0f * float(display.AlphaW),
            display.AlphaY + static_cast<float>(display.AlphaH)};
}

// 65 x 21 dots of the record's pitch.
inline CanvasRect DotMatRect(const render::DotMatRecord& dm) {
    return {dm.DotMatX, dm.DotMatY, dm.DotMatX + 65.0f * float(dm.DotMatW),
            dm.DotMatY + 21.0f * float(dm.DotMatH)};
}

}  // namespace orvex::input
