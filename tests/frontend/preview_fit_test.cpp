#include "frontend/preview_fit.h"

#include <gtest/gtest.h>

namespace orvex::frontend::test {
namespace {

// The layout information screen's frame: 644 x 480 units.
constexpr float kLeft = 1107, kTop = 17, kRight = 1751, kBottom = 497;

TEST(PreviewFit, ShowsTheMachinesPartAsLargeAsTheFrameAllowsCentred) {
    struct Case {
        const char* what;
        PreviewSize size;
        float left, top, right, bottom, u1, v1;
    };
    const float unit = float(1.0 / 2047.0);
    const Case cases[] = {
        // 4:3 in a frame a little wider than 4:3: full height, 2 units each side.
        {"native 4:3", {1024, 768, 0, 0}, 1109, 17, 1749, 497, 1024 * unit, 768 * unit},
        {"native wins over machine", {1024, 768, 500, 900}, 1109, 17, 1749, 497, 1024 * unit,
         768 * unit},
        {"machine without native", {0, 768, 1000, 500}, 1107, 96, 1751, 418, 1000 * unit,
         500 * unit},
        {"tall", {500, 1000, 0, 0}, 1309, 17, 1549, 497, 500 * unit, 1000 * unit},
        {"no size: the whole square canvas", {0, 0, -5, 10}, 1189, 17, 1669, 497, 1, 1},
        {"past the canvas: the picture's full side", {4094, 1000, 0, 0}, 1107, 99.7f, 1751, 414.3f,
         1, 1000 * unit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewPlace p = FitPreview(c.size, kLeft, kTop, kRight, kBottom);
        EXPECT_NEAR(p.Left, c.left, 0.05f);
        EXPECT_NEAR(p.Top, c.top, 0.05f);
        EXPECT_NEAR(p.Right, c.right, 0.05f);
        EXPECT_NEAR(p.Bottom, c.bottom, 0.05f);
        EXPECT_FLOAT_EQ(p.U1, c.u1);
        EXPECT_FLOAT_EQ(p.V1, c.v1);
    }
}

}  // namespace
}  // namespace orvex::frontend::test
