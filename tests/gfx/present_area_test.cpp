#include "platform/gfx/present_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace orvex::platform::gfx {
namespace {

// A 1024 x 768 back buffer shown in windows of several sizes, with and
// without the menu bar's 19 rows above it: each window pixel maps to the
// back-buffer pixel drawn there. A window of another shape shows the panel
// with its shape kept, in the middle, between black bars.
TEST(PresentArea, WindowPixelsMapToTheBackBufferPixelsDrawnThere) {
    struct Case {
        int w, h, top;
        float x, y;
        float bx, by;
    };
    const Case cases[] = {
        {1024, 768, 0, 0, 0, 0, 0},                // the native size, no menu bar
        {1024, 768, 0, 512, 400, 512, 400},
        {1024, 787, 19, 512, 19, 512, 0},          // native size below the menu bar
        {1024, 787, 19, 760, 684, 760, 665},
        {2048, 1555, 19, 1520, 1349, 760, 665},    // twice the size
        {512, 403, 19, 256, 211, 512, 384},        // half the size
        {1280, 1024, 0, 640, 512, 512, 384},       // full screen on 1280 x 1024
        {1280, 1024, 0, 0, 32, 0, 0},              // 32 rows of bar above the panel
        {1280, 1024, 0, 0, 16, 0, -12.8f},         // within the bar
        {1280, 1024, 19, 1280, 1001, 1024, 768},   // the panel's far corner
        {1920, 1080, 19, 252, 19, 0, 0},           // full HD: bars at both sides
        {1920, 1080, 19, 1667, 1080, 1024, 768},
        {1920, 1080, 19, 100, 500, -110, 348.17f}, // the left bar hits nothing
    };
    for (const Case& c : cases) {
        const BackBufferPoint p = WindowToBackBuffer(PanelArea(c.w, c.h, c.top, 1024, 768), 1024, 768,
                                                    c.x, c.y);
        EXPECT_NEAR(p.X, c.bx, 0.01f) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_NEAR(p.Y, c.by, 0.01f) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

TEST(PresentArea, TheMenuBarAndDegenerateWindowsMapOutsideOrSafely) {
    const BackBufferPoint onMenu = WindowToBackBuffer(PanelArea(1024, 787, 19, 1024, 768), 1024, 768, 100, 5);
    EXPECT_LT(onMenu.Y, 0.0f) << "a point on the menu bar hits nothing on the panel";
    // A window no taller than its menu bar, or of no size at all, still gives
    // finite points.
    for (auto [w, h, top] : {std::tuple{0, 0, 19}, {100, 10, 19}, {1, 1, 0}, {640, 19, 19}}) {
        const PresentArea area = PanelArea(w, h, top, 1024, 768);
        EXPECT_GE(area.Width, 1);
        EXPECT_GE(area.Height, 1);
        const BackBufferPoint p = WindowToBackBuffer(area, 1024, 768, 5, 5);
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << w << "x" << h;
    }
}

// A small animation's area of the back buffer, copied alone to the window:
// the window rectangle must cover every window pixel the area lands on
// (with the filtered edge when scaled) and stay inside the panel.
TEST(PresentArea, AnAreaOfTheBackBufferCoversWhereItLandsOnTheWindow) {
    struct Case {
        int w, h, top;
        int left, t, right, bottom;
        WindowRect expected;  // GL rows, from the window's bottom
    };
    const Case cases[] = {
        // The native size below the menu bar: the title's button.
        {1024, 787, 19, 330, 595, 695, 645, {328, 787 - 666, 369, 54}},
        // Twice the size: twice the rectangle, and the margin.
        {2048, 1555, 19, 330, 595, 695, 645, {658, 1555 - 1311, 734, 104}},
        // An area at the panel's corner is cut at the panel's edges.
        {1024, 787, 19, 0, 0, 10, 10, {0, 787 - 31, 12, 12}},
        {1024, 787, 19, 1020, 760, 1024, 768, {1018, 0, 6, 10}},
        // Nothing to copy.
        {1024, 787, 19, 100, 100, 100, 140, {}},
    };
    for (const Case& c : cases) {
        const WindowRect r = BackBufferRectOnWindow(PanelArea(c.w, c.h, c.top, 1024, 768), 1024, 768, c.h,
                                                    c.left, c.t, c.right, c.bottom);
        EXPECT_EQ(r.X, c.expected.X) << c.w << "x" << c.h << " " << c.left << "," << c.t;
        EXPECT_EQ(r.Y, c.expected.Y) << c.w << "x" << c.h << " " << c.left << "," << c.t;
        EXPECT_EQ(r.Width, c.expected.Width) << c.w << "x" << c.h << " " << c.left << "," << c.t;
        EXPECT_EQ(r.Height, c.expected.Height) << c.w << "x" << c.h << " " << c.left << "," << c.t;
    }
}

}  // namespace
}  // namespace orvex::platform::gfx
