/*
 * Checks where FitPreview places a layout picture in a fixed frame, and which part of its
 * 2047-unit canvas it shows.
 */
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
        PreviewPlace want;
    };
    const float u = float(1.0 / 2047.0);
    // Sizes are the native width and height, then the machine's. 1000 x 500 fills the width of 644
    // and is 322 high, leaving 79 above and below. 4094 is held to 2047 before fitting, so the
    // height is 644 * 1000 / 2047 = 314.6.
    const Case cases[] = {
        // 4:3 in a frame a little wider than 4:3: full height, 2 units each side.
        {"native 4:3", {1024, 768, 0, 0}, {1109, 17, 1749, 497, 1024 * u, 768 * u}},
        {"native over machine", {1024, 768, 500, 900}, {1109, 17, 1749, 497, 1024 * u, 768 * u}},
        {"machine, no native", {0, 768, 1000, 500}, {1107, 96, 1751, 418, 1000 * u, 500 * u}},
        {"tall", {500, 1000, 0, 0}, {1309, 17, 1549, 497, 500 * u, 1000 * u}},
        {"no size: square canvas", {0, 0, -5, 10}, {1189, 17, 1669, 497, 1, 1}},
        {"past the canvas", {4094, 1000, 0, 0}, {1107, 99.7f, 1751, 414.3f, 1, 1000 * u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewPlace p = FitPreview(c.size, kLeft, kTop, kRight, kBottom);
        // The tolerance allows for wanted places written to a tenth, such as 99.7.
        EXPECT_NEAR(p.Left, c.want.Left, 0.05f);
        EXPECT_NEAR(p.Top, c.want.Top, 0.05f);
        EXPECT_NEAR(p.Right, c.want.Right, 0.05f);
        EXPECT_NEAR(p.Bottom, c.want.Bottom, 0.05f);
        EXPECT_FLOAT_EQ(p.U1, c.want.U1);
        EXPECT_FLOAT_EQ(p.V1, c.want.V1);
    }
}

}  // namespace
}  // namespace orvex::frontend::test
