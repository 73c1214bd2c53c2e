#pragma once
// Where the back buffer lands on the window, and the way back for the
// pointer. Present scales the back buffer onto the area below the menu bar;
// every pointer position the panel, the front end and the edit mode see goes
// through the inverse of that same mapping, so clicks hit what is drawn in
// any window size and in full screen.

#include <algorithm>
#include <cstdint>

namespace orvex::platform::gfx {

struct PresentArea {
    int X = 0;
    int Y = 0;
    int Width = 1;
    int Height = 1;
};

// The window's client area below `top` pixels of menu bar; never empty, so a
// window squeezed to nothing still maps points somewhere.
inline PresentArea PanelArea(int windowWidth, int windowHeight, int top) {
    top = std::clamp(top, 0, std::max(windowHeight - 1, 0));
    return {0, top, std::max(windowWidth, 1), std::max(windowHeight - top, 1)};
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

}  // namespace orvex::platform::gfx
