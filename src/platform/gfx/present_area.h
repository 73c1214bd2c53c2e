#pragma once
// Where the back buffer lands on the window, and the way back for the
// pointer. Present scales the back buffer onto the area below the menu bar;
// every pointer position the panel, the front end and the edit mode see goes
// through the inverse of that same mapping, so clicks hit what is drawn in
// any window size and in full screen.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvex::platform::gfx {

struct PresentArea {
    int X = 0;
    int Y = 0;
    int Width = 1;
    int Height = 1;
};

// Where a back buffer of `backWidth` x `backHeight` lands in the window's
// client area below `top` pixels of menu bar: as large as fits with its
// shape kept, centred, the rest of the window left black. Every scaling
// choice scales the layout by one factor in both directions, so a window of
// another shape (maximised, full screen) must not stretch it. Never empty,
// so a window squeezed to nothing still maps points somewhere.
inline PresentArea PanelArea(int windowWidth, int windowHeight, int top, uint32_t backWidth,
                             uint32_t backHeight) {
    top = std::clamp(top, 0, std::max(windowHeight - 1, 0));
    const int roomW = std::max(windowWidth, 1);
    const int roomH = std::max(windowHeight - top, 1);
    if (backWidth == 0 || backHeight == 0) return {0, top, roomW, roomH};
    // Widths and heights compared in whole numbers: the window of the back
    // buffer's own size gets exactly its size, with no bar from rounding.
    const int64_t wide = int64_t(roomW) * backHeight;
    const int64_t tall = int64_t(roomH) * backWidth;
    int width = roomW;
    int height = roomH;
    if (wide > tall)
        width = std::max(1, static_cast<int>(std::llround(double(tall) / backHeight)));
    else if (tall > wide)
        height = std::max(1, static_cast<int>(std::llround(double(wide) / backWidth)));
    return {(roomW - width) / 2, top + (roomH - height) / 2, width, height};
}

struct BackBufferPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// A window pixel in back-buffer pixels. Points outside the area map outside
// the back buffer (negative, or past its size), where nothing is hit.
inline BackBufferPoint WindowToBackBuffer(const PresentArea& area, uint32_t backWidth,
                                          uint32_t backHeight, float x, float y) {
    const float sx = static_cast<float>(backWidth) / static_cast<float>(area.Width);
    const float sy = static_cast<float>(backHeight) / static_cast<float>(area.Height);
    return {(x - static_cast<float>(area.X)) * sx, (y - static_cast<float>(area.Y)) * sy};
}

// A rectangle of window pixels in GL's rows (counted from the bottom).
struct WindowRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// The window pixels a back-buffer rectangle (left, top, right, bottom, top
// row first) lands on once the back buffer is scaled onto `area` of a window
// `windowHeight` pixels tall: two pixels wider each side, which takes in the
// filtered edge of a scaled picture, and never outside the area.
inline WindowRect BackBufferRectOnWindow(const PresentArea& area, uint32_t backWidth,
                                         uint32_t backHeight, int windowHeight, int left,
                                         int top, int right, int bottom) {
    if (right <= left || bottom <= top) return {};
    const double sx = static_cast<double>(area.Width) / std::max<uint32_t>(backWidth, 1);
    const double sy = static_cast<double>(area.Height) / std::max<uint32_t>(backHeight, 1);
    auto floorOf = [](double v) { return static_cast<int>(std::floor(v)); };
    auto ceilOf = [](double v) { return static_cast<int>(std::ceil(v)); };
    const int x0 = std::max(floorOf(area.X + left * sx) - 2, area.X);
    const int x1 = std::min(ceilOf(area.X + right * sx) + 2, area.X + area.Width);
    const int y0 = std::max(floorOf(area.Y + top * sy) - 2, area.Y);
    const int y1 = std::min(ceilOf(area.Y + bottom * sy) + 2, area.Y + area.Height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, windowHeight - y1, x1 - x0, y1 - y0};
}

}  // namespace orvex::platform::gfx
