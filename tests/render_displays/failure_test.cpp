// A device that refuses to draw: each renderer logs the failure under its
// own name and goes on to its later steps, so the states it ends with are
// still set and the frame goes on.

#include <functional>

#include "render_displays/displays_fixture.h"

namespace orvex::render::test {
namespace {

namespace RS = gfx::RS;
namespace Blend = gfx::Blend;

class FailureTest : public DisplaysFixture {};

TEST_F(FailureTest, DrawsOutsideASceneAreLoggedAndTheRendererGoesOn) {
    layout.Alphas[0].AlphaVisible = 1;
    layout.Segs7[0].Segs7SegLit[0] = 1;
    layout.Segs7[0].Segs7BackBright = 1;
    layout.DotMat.DotMatVisible = 1;
    layout.Reels[0].ReelSteps = 96;
    layout.Reels[0].ReelType = 2;
    device.EndScene();

    struct Case {
        const char* name;
        std::function<void()> draw;
        uint32_t src, dest;  // the blend factors the last step sets
    };
    const std::vector<Case> cases = {
        {"RenderMPU4AlphaDisplay_2D", [&] { renderers.RenderMPU4AlphaDisplay_2D(0); },
         Blend::SrcAlpha, Blend::DestAlpha},
        {"RenderMPU47SegDisplay", [&] { renderers.RenderMPU47SegDisplay(0); }, Blend::SrcAlpha,
         Blend::DestAlpha},
        {"RenderMPU4LEDs", [&] { renderers.RenderMPU4LEDs(0); }, Blend::SrcColor, Blend::DestColor},
        {"RenderDotMatrix", [&] { renderers.RenderDotMatrix(); }, Blend::SrcColor,
         Blend::DestColor},
        {"RenderNormalVerticalReelDisabledLamping",
         [&] { renderers.RenderNormalVerticalReelDisabledLamping(0); }, Blend::Zero, Blend::Zero},
        {"RenderDiscReelDisabledLamping", [&] { renderers.RenderDiscReelDisabledLamping(0); },
         Blend::SrcAlpha, Blend::DestColor},
    };
    for (const Case& c : cases) {
        errors.Clear();
        device.SetRenderState(RS::SrcBlend, Blend::One);
        device.SetRenderState(RS::DestBlend, Blend::One);
        c.draw();
        ASSERT_FALSE(errors.Lines().empty()) << c.name;
        for (const std::string& line : errors.Lines())
            EXPECT_NE(line.find(std::string(": ") + c.name + " "), std::string::npos) << line;
        EXPECT_EQ(RenderState(RS::SrcBlend), c.src) << c.name;
        EXPECT_EQ(RenderState(RS::DestBlend), c.dest) << c.name;
    }
    EXPECT_TRUE(Draws().empty());
    errors.Clear();
}

}  // namespace
}  // namespace orvex::render::test
