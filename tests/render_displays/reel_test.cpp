// The reels: draw position, band window and quad, the passes of every band
// lighting style, the lamp-mask preview, the edit frame, disc turning, and
// the dispatch of the panel renderer reaching these procedures.

#include <cmath>
#include <limits>

#include "core/common/random.h"
#include "machine/io_records.h"
#include "render/panel/panel_renderer.h"
#include "render_displays/displays_fixture.h"

namespace orvex::render::test {
namespace {

namespace RS = gfx::RS;
namespace Blend = gfx::Blend;

// Without turnsBack, a forward reel draws at ReelPosition and a reversed one at steps - 1 -
// ReelStepCount; turnsBack swaps the two readings. An active drag replaces either source with
// ReelDragPosition and is inverted by ReelReverse alone, so 10 becomes 96 - 1 - 10 = 85 when
// reversed. ReelOffset is added last: 10 + 3 = 13.
TEST(ReelPosition, DrawPositionCases) {
    struct Case {
        const char* what;
        bool turnsBack;
        int32_t steps, position, stepCount, reverse, offset, drag, dragPosition;
        int32_t expected;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The result is brought back towards the band by at most one step count: 90 + 10 = 100 becomes
    // 4, and 2 - 5 = -3 becomes 93, but 200 becomes just 104. Callers must therefore accept
    // positions outside 0 to steps - 1. The last case pins wrapping 32-bit sums: the maximum plus
    // 1 is the minimum, and one correction adds 96.
    for (Case c : {
             Case{"forward", false, 96, 7, 50, 0, 0, 0, 0, 7},
             Case{"reverse reads the step counter", false, 96, 7, 0, 1, 0, 0, 0, 95},
             Case{"MPU3 forward is inverted", true, 96, 7, 0, 0, 0, 0, 0, 95},
             Case{"MPU3 reverse reads the position", true, 96, 7, 50, 1, 0, 0, 0, 7},
             Case{"MPU3 drag is not inverted", true, 96, 7, 0, 0, 3, 1, 10, 13},
             Case{"drag reversed", false, 96, 7, 0, 1, 0, 1, 10, 85},
             Case{"one correction down", false, 96, 90, 0, 0, 10, 0, 0, 4},
             Case{"one correction only", false, 96, 0, 0, 0, 200, 0, 0, 104},
             Case{"one correction up", false, 96, 2, 0, 0, -5, 0, 0, 93},
             Case{"no steps yet", false, 0, 5, 0, 0, 0, 0, 0, 5},
             Case{"sums wrap", false, 96, kMax, 0, 0, 1, 0, 0, kMin + 96},
         }) {
        // Position and step counter get different values in the cases where the source matters, so
        // reading the wrong one would change the result, such as 50 instead of 7 in the forward
        // case.
        ReelRecord r;
        r.ReelSteps = c.steps;
        r.ReelPosition = c.position;
        r.ReelStepCount = c.stepCount;
        r.ReelReverse = c.reverse;
        r.ReelOffset = c.offset;
        r.ReelDragActive = c.drag;
        r.ReelDragPosition = c.dragPosition;
        EXPECT_EQ(ReelDrawPositionOf(r, c.turnsBack), c.expected) << c.what;
    }
}

// The start is position / steps plus bounce / (steps x 10), and the end lies a fixed visible share
// further on, here 18 / 96 = 0.1875. Neither end is folded back into 0 to 1: position 90 gives
// 0.9375 to 1.125, and a bounce of -3 starts just below zero.
TEST(ReelPosition, BandWindowWrapsAndShiftsByTenthsOfAStep) {
    struct Case {
        int32_t position, bounce;
        float start, end;
    };
    for (Case c : {Case{0, 0, 0.0f, 0.1875f}, Case{90, 0, 0.9375f, 1.125f},
                   Case{0, -3, float(-3.0L / 960.0L), float(18.0L / 96.0L - 3.0L / 960.0L)},
                   Case{104, 0, float(104.0L / 96.0L), float(122.0L / 96.0L)}}) {
        const BandWindow w = BandWindowOf(96, c.position, c.bounce, 18);
        EXPECT_FLOAT_EQ(w.start, c.start) << c.position << " " << c.bounce;
        EXPECT_FLOAT_EQ(w.end, c.end) << c.position << " " << c.bounce;
    }
}

// The upper limit is applied after the lower one, so it wins when they cross: brightness 10 with
// limits 90 and 60 gives 60. Halves go to the even neighbour, 130.5 to 130 and 131.5 to 132.
// Not-a-number reads as 0, and a huge value must be limited before it could overflow an integer.
TEST(ReelPosition, LitLevelRoundsHalfEvenThenLimits) {
    struct Case {
        double brightness;
        int32_t minOn, maxOn, level;
    };
    for (Case c : {Case{130.5, 0, 255, 130}, Case{131.5, 0, 255, 132}, Case{200.0, 0, 40, 40},
                   Case{10.0, 90, 60, 60}, Case{100.0, 90, 60, 60}, Case{50.0, 80, 255, 80},
                   Case{std::nan(""), 0, 255, 0}, Case{1e300, 0, 255, 255}})
        EXPECT_EQ(ReelLitLevel(c.brightness, c.minOn, c.maxOn), c.level) << c.brightness;
}

// One of 96 steps is 3.75 degrees. Position, rest and bounce are summed before rounding: 1 + 2
// steps give 11.25 and so 11, where rounding each part first would give 4 + 8 = 12. Bounce counts
// whole steps here, not tenths as on a band. Angles are not reduced to one turn, so step 100 gives
// 375.
TEST(ReelPosition, DiscAnglesInWholeDegrees) {
    struct Case {
        int32_t position, reverse, rest, bounce;
        double degrees;
    };
    for (Case c : {Case{1, 0, 0, 0, 4}, Case{2, 0, 0, 0, 8}, Case{3, 0, 0, 0, 11},
                   Case{48, 0, 0, 0, 180}, Case{0, 1, 0, 0, 356}, Case{0, 0, -2, 0, -8},
                   Case{1, 0, 0, 2, 11}, Case{100, 0, 0, 0, 375}}) {
        ReelRecord r;
        r.ReelSteps = 96;
        r.ReelPosition = c.position;
        r.ReelReverse = c.reverse;
        r.ReelRestOffset = c.rest;
        r.ReelBounceOffset = c.bounce;
        EXPECT_EQ(DiscAngleDegrees(r), c.degrees) << c.position << " " << c.rest;
    }
}

// Sets up reel 0 with a different grey for each band pass, 0x11 for the ReelMask0 picture and 0x32
// for the Reel0 picture, so that a described draw shows which brightness it took. Lamps A, B and C
// are lamps 1, 2 and 3, and the upper limit of 255 leaves lit levels uncapped until a test lowers
// it.
class ReelTest : public DisplaysFixture {
  protected:
    ReelTest() {
        ReelRecord& r = Reel();
        r.ReelX = 100.0f;
        r.ReelY = 50.0f;
        r.ReelW = 90;
        r.ReelH = 120;
        r.ReelSteps = 96;
        r.ReelVisSeg = 18;
        r.ReelSymbolBright = 0x11;
        r.ReelBackBright = 0x32;
        r.ReelLampA = 1;
        r.ReelLampB = 2;
        r.ReelLampC = 3;
        r.ReelMaxOnBright = 255;
    }
    ReelRecord& Reel() { return layout.Reels[0]; }
    // The lamp number indexes the table directly, so it must name an existing lamp. Both fields
    // are needed, because a lamp with brightness but without LampLit counts as dark.
    void Light(int32_t lamp, double brightness) {
        layout.Lamps[size_t(lamp)].LampLit = 1;
        layout.Lamps[size_t(lamp)].LampBrightness = brightness;
    }
    // u0 u1 v0 v1 of a draw.
    std::array<float, 4> UV(size_t draw) const {
        const auto& v = Draws()[draw].vertices;
        return {v[0].tu, v[3].tu, v[0].tv, v[3].tv};
    }
};

// Scroll is subtracted before scaling: the top is (50 - 10) x 2 = 80. The quad's width and height
// are each reduced by one before scaling, so the right edge is (100 + 89) x 2 = 378 and the bottom
// (50 + 119 - 10) x 2 = 318.
TEST_F(ReelTest, VerticalBandShowsItsWindowOnAQuadOnePixelShort) {
    Reel().ReelPosition = 90;
    view.Scale = 2.0f;
    view.ScrollY = 10;
    renderers.RenderNormalVerticalReelDisabledLamping(0);
    EXPECT_EQ(Described(), (std::vector<std::string>{"ReelMask0 ZERO/ZERO B0 T1 #00111111",
                                                     "Reel0 ZERO/ZERO B0 T1 #00323232"}));
    EXPECT_EQ(renderers.ReelDrawPosition(), 90);
    // Both passes must share one quad and one window, otherwise the two pictures of the band would
    // slide against each other.
    for (size_t d : {0u, 1u}) {
        const auto& v = Draws()[d].vertices;
        EXPECT_FLOAT_EQ(v[0].x, 200.0f);
        EXPECT_FLOAT_EQ(v[3].x, (100.0f + 89.0f) * 2.0f);
        EXPECT_FLOAT_EQ(v[0].y, 80.0f);
        EXPECT_FLOAT_EQ(v[3].y, (50.0f + 119.0f - 10.0f) * 2.0f);
        EXPECT_EQ(UV(d), (std::array<float, 4>{0.0f, 1.0f, 0.9375f, 1.125f}));
    }
}

// Rest and bounce offsets are added in tenths of a step, 2 - 5 = -3, which moves the start to -3 /
// 960. The window lies on u while v spans the whole picture, the reverse of a vertical reel.
TEST_F(ReelTest, HorizontalBandRunsAlongU) {
    Reel().ReelBounceOffset = -5;
    Reel().ReelRestOffset = 2;
    renderers.RenderNormalHorizontalReelDisabledLamping(0);
    ASSERT_EQ(Draws().size(), 2u);
    const float start = float(-3.0L / 960.0L);
    EXPECT_EQ(UV(0), (std::array<float, 4>{start, float(18.0L / 96.0L - 3.0L / 960.0L), 0, 1}));
}

// The draw position is taken before a step count of zero is replaced by 96, so the first frame
// works out 0 - 1 - 0 = -1. The window is then computed with the corrected count, giving -1 / 96
// to 17 / 96. ReelPosition 5 plays no part, as a reversed reel reads its step counter.
TEST_F(ReelTest, StepsFixFirstFrameUsesZeroStepsForThePosition) {
    Reel().ReelSteps = 0;
    Reel().ReelPosition = 5;
    Reel().ReelReverse = 1;  // N - 1 - 0 computed with N = 0
    renderers.RenderNormalVerticalReelDisabledLamping(0);
    EXPECT_EQ(Reel().ReelSteps, 96);
    EXPECT_EQ(renderers.ReelDrawPosition(), -1);
    EXPECT_FLOAT_EQ(UV(0)[2], float(-1.0L / 96.0L));
    EXPECT_FLOAT_EQ(UV(0)[3], float(17.0L / 96.0L));
}

// Each band takes its lamp in the order A, B, C. A lit lamp draws LampMask0 at its limited level,
// while a dark one draws MaskOff at the back brightness. The layers lie between the two band
// passes, so the order of draws is part of what is checked.
TEST_F(ReelTest, NormalLightingBands) {
    struct Case {
        const char* what;
        int32_t maskSeg;
        std::vector<std::string> layers;
    };
    // Lamp 2 feeds the middle band. Its level of 200 is cut to the limit of 40, which appears as
    // 0x28 in the expected colour.
    Light(2, 200.0);
    Reel().ReelMaxOnBright = 40;
    for (const Case& c : std::vector<Case>{
             {"no bands", 0, {}},
             {"one band from lamp A", 1, {"MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232"}},
             {"three bands",
              3,
              {"MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232",
               "LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00282828",
               "MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232"}},
             {"never beyond three",
              5,
              {"MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232",
               "LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00282828",
               "MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232"}},
         }) {
        Reel().ReelMaskSeg = c.maskSeg;
        // Clearing the log keeps the draws of the previous case out of the comparison; the last
        // case's draws stay for the geometry checks after the loop.
        device.ClearLog();
        renderers.RenderNormalVerticalReelNormalLamping(0);
        std::vector<std::string> expected{"ReelMask0 SRCALPHA/DESTALPHA B1 T0 #00111111"};
        expected.insert(expected.end(), c.layers.begin(), c.layers.end());
        expected.push_back("Reel0 ZERO/ZERO B0 T1 #00323232");
        EXPECT_EQ(Described(), expected) << c.what;
    }
    // The bands of the last case: thirds of the full rectangle and picture.
    for (size_t k = 0; k < 3; ++k) {
        // With ReelMaskSeg at 5, each band is still a fifth of the reel, 120 / 5 = 24 pixels high
        // and 0.2 of the picture, although three are drawn. The layers use the full width up to
        // 190, not the shortened quad of the band passes.
        const auto& v = Draws()[1 + k].vertices;
        EXPECT_FLOAT_EQ(v[0].x, 100.0f);
        EXPECT_FLOAT_EQ(v[3].x, 190.0f);
        EXPECT_FLOAT_EQ(v[0].y, 50.0f + 24.0f * float(k));
        EXPECT_FLOAT_EQ(v[3].y, 50.0f + 24.0f * float(k + 1));
        EXPECT_FLOAT_EQ(v[0].tv, float(k) / 5.0f);
        EXPECT_FLOAT_EQ(v[3].tv, float(k + 1) / 5.0f);
    }
}

// The split runs along x and u: 90 / 3 = 30 pixels and a third of the picture for each band, at
// full height. Lamp 2 stays dark, so the middle layer is MaskOff between two lit ones.
TEST_F(ReelTest, NormalHorizontalBandsSideBySide) {
    Reel().ReelMaskSeg = 3;
    Light(1, 99.0);
    Light(3, 77.0);
    layout.Lamps[3].LampLit = 1;
    Reel().ReelLampC = 3;
    renderers.RenderNormalHorizontalReelNormalLamping(0);
    EXPECT_EQ(Textures(), (std::vector<std::string>{"ReelMask0", "LampMask0", "MaskOff",
                                                    "LampMask0", "Reel0"}));
    EXPECT_EQ(Describe(Draws()[0]), "ReelMask0 SRCALPHA/SRCALPHA B0 T1 #00111111");
    for (size_t k = 0; k < 3; ++k) {
        const auto& v = Draws()[1 + k].vertices;
        EXPECT_FLOAT_EQ(v[0].x, 100.0f + 30.0f * float(k));
        EXPECT_FLOAT_EQ(v[3].x, 130.0f + 30.0f * float(k));
        EXPECT_FLOAT_EQ(v[0].y, 50.0f);
        EXPECT_FLOAT_EQ(v[3].y, 170.0f);
        EXPECT_FLOAT_EQ(v[0].tu, float(k) / 3.0f);
        EXPECT_FLOAT_EQ(v[3].tu, float(k + 1) / 3.0f);
        EXPECT_FLOAT_EQ(v[3].tv, 1.0f);
    }
    // Draw 3 is the third band, since draw 0 is the reel's own picture. Lamp 3's level of 77 is
    // 0x4D in each colour channel.
    EXPECT_EQ(Draws()[3].vertices[0].diffuse, 0x004D4D4Du);
}

// The numbers 256 and -1 have no entry in the lamp table. They must be treated as dark before any
// lookup, so both bands still get their MaskOff layer rather than being left out.
TEST_F(ReelTest, LampNumbersBeyondTheLampsReadAsDark) {
    Reel().ReelMaskSeg = 2;
    Reel().ReelLampA = 256;
    Reel().ReelLampB = -1;
    renderers.RenderNormalVerticalReelNormalLamping(0);
    EXPECT_EQ(Textures(), (std::vector<std::string>{"ReelMask0", "MaskOff", "MaskOff", "Reel0"}));
}

// The two lamps choose halves of one mask picture: lamp A shows v 0.5 to 1 and lamp B v 0 to 0.5.
// With both lit, A is drawn first and B after it; with neither, MaskOff is drawn whole at the back
// brightness.
TEST_F(ReelTest, DualColourHalves) {
    struct Case {
        bool litA, litB;
        std::vector<std::string> layers;
        std::vector<std::array<float, 2>> v;
    };
    for (const Case& c : std::vector<Case>{
             {false, false, {"MaskOff SRCALPHA/INVSRCALPHA B1 T0 #00323232"}, {{0.0f, 1.0f}}},
             {true, false, {"LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00404040"}, {{0.5f, 1.0f}}},
             {false, true, {"LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00808080"}, {{0.0f, 0.5f}}},
             {true,
              true,
              {"LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00404040",
               "LampMask0 SRCALPHA/INVSRCALPHA B1 T0 #00808080"},
              {{0.5f, 1.0f}, {0.0f, 0.5f}}},
         }) {
        // The lamps are written directly instead of through Light, because a case must also be
        // able to switch off a lamp that an earlier case lit.
        layout.Lamps[1].LampLit = c.litA;
        layout.Lamps[1].LampBrightness = 64.0;
        layout.Lamps[2].LampLit = c.litB;
        layout.Lamps[2].LampBrightness = 128.0;
        for (bool horizontal : {false, true}) {
            device.ClearLog();
            horizontal ? renderers.RenderNormalHorizontalReelDualColLamping(0)
                       : renderers.RenderNormalVerticalReelDualColLamping(0);
            std::vector<std::string> expected{
                horizontal ? "ReelMask0 SRCALPHA/SRCALPHA B0 T1 #00111111"
                           : "ReelMask0 SRCALPHA/INVSRCALPHA B0 T1 #00111111"};
            expected.insert(expected.end(), c.layers.begin(), c.layers.end());
            expected.push_back("Reel0 ZERO/ZERO B0 T1 #00323232");
            EXPECT_EQ(Described(), expected) << c.litA << c.litB << horizontal;
            for (size_t i = 0; i < c.v.size(); ++i) {
                // The halves are taken along v for horizontal reels too, with u spanning the whole
                // picture, unlike the bands of normal lamping, which turn with the reel.
                EXPECT_EQ(UV(1 + i), (std::array<float, 4>{0.0f, 1.0f, c.v[i][0], c.v[i][1]}));
                EXPECT_FLOAT_EQ(Draws()[1 + i].vertices[3].y, 170.0f);
            }
        }
    }
}

// The tubes' currents alone draw nothing: a layer also needs ReelFloAbove or ReelFloBelow. The
// current is used directly as the grey, 0x21 above and 0x42 below.
TEST_F(ReelTest, FlourescentTubesLightTheHalvesAndHaveNoBackPass) {
    layout.FloLamp1.Current = 0x21;
    layout.FloLamp2.Current = 0x42;
    renderers.RenderNormalVerticalReelFlourescentLamping(0);
    EXPECT_EQ(Described(), std::vector<std::string>{"ReelMask0 SRCCOLOR/SRCCOLOR B1 T0 #00111111"});

    Reel().ReelFloAbove = 1;
    Reel().ReelFloBelow = 1;
    device.ClearLog();
    renderers.RenderNormalVerticalReelFlourescentLamping(0);
    EXPECT_EQ(Described(), (std::vector<std::string>{
                               "ReelMask0 SRCCOLOR/SRCCOLOR B1 T0 #00111111",
                               "LampMask0 SRCCOLOR/SRCCOLOR B1 T0 #00212121",
                               "LampMask0 SRCCOLOR/SRCCOLOR B1 T0 #00424242",
                           }));
    // The upper tube stretches the first 0.28 of the mask over the top half of the reel, and the
    // lower one the last 0.28 over the bottom half. They meet at 50 + 120 / 2 = 110.
    EXPECT_EQ(UV(1), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.28f}));
    EXPECT_EQ(UV(2), (std::array<float, 4>{0.0f, 1.0f, 0.72f, 1.0f}));
    EXPECT_FLOAT_EQ(Draws()[1].vertices[0].y, 50.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[3].y, 110.0f);
    EXPECT_FLOAT_EQ(Draws()[2].vertices[0].y, 110.0f);
    EXPECT_FLOAT_EQ(Draws()[2].vertices[3].y, 170.0f);
}

// With the preview on, disabled lamping has nothing left to draw, so the log is still empty when
// normal lamping runs. That procedure keeps its lamp layer, here MaskOff because lamp A is dark.
TEST_F(ReelTest, LampMaskPreviewSkipsBothBandPasses) {
    Reel().ReelPreviewLampMask = 1;
    Reel().ReelMaskSeg = 1;
    renderers.RenderNormalVerticalReelDisabledLamping(0);
    EXPECT_TRUE(Draws().empty());
    renderers.RenderNormalVerticalReelNormalLamping(0);
    EXPECT_EQ(Textures(), std::vector<std::string>{"MaskOff"});
}

// Vertical disabled and dual-colour procedures draw the frame with whatever states are current,
// while the horizontal and fluorescent ones set ZERO/ZERO with blending off and alpha test on. A
// selected reel gets a white frame, an unselected one red with zero alpha.
TEST_F(ReelTest, EditFrameAroundTheFullReelWithOrWithoutItsOwnStates) {
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::Reel);
    Reel().ReelPreviewLampMask = 1;  // nothing else drawn: the frame meets the states left before
    struct Case {
        void (DisplayRenderers::*procedure)(int32_t);
        int32_t selected;
        const char* frame;
    };
    for (Case c : {
             Case{&DisplayRenderers::RenderNormalVerticalReelDisabledLamping, 0,
                  "Plain ONE/ONE B1 T0 #00FF0000"},
             // Its dark lamps' layer is the last draw before the frame.
             Case{&DisplayRenderers::RenderNormalVerticalReelDualColLamping, 1,
                  "Plain SRCALPHA/INVSRCALPHA B1 T0 #FFFFFFFF"},
             Case{&DisplayRenderers::RenderNormalHorizontalReelDisabledLamping, 0,
                  "Plain ZERO/ZERO B0 T1 #00FF0000"},
             Case{&DisplayRenderers::RenderNormalVerticalReelFlourescentLamping, 0,
                  "Plain ZERO/ZERO B0 T1 #00FF0000"},
         }) {
        Reel().ReelSelected = c.selected;
        // These states differ from those a procedure sets for its frame, so an inherited state
        // shows up as ONE/ONE B1 T0. They are set again for each case because the previous
        // procedure may have changed them.
        device.SetRenderState(RS::SrcBlend, Blend::One);
        device.SetRenderState(RS::DestBlend, Blend::One);
        device.SetRenderState(RS::AlphaBlendEnable, 1);
        device.SetRenderState(RS::AlphaTestEnable, 0);
        device.ClearLog();
        (renderers.*c.procedure)(0);
        // The frame is the last two draws, the horizontal lines and then the vertical ones.
        // Counting from the end allows for the lamp layer that the dual-colour case leaves in
        // front.
        const size_t first = Draws().size() - 2;
        ASSERT_EQ(Textures()[first], "lines:Plain");
        ASSERT_EQ(Textures()[first + 1], "lines:Plain");
        EXPECT_EQ(Describe(Draws()[first]), c.frame);
        const auto& top = Draws()[first].vertices;
        const auto& sides = Draws()[first + 1].vertices;
        EXPECT_FLOAT_EQ(top[1].x, 190.0f);  // one pixel beyond the band quad
        EXPECT_FLOAT_EQ(top[2].y, 170.0f);
        EXPECT_FLOAT_EQ(sides[1].x, 100.0f);
        EXPECT_FLOAT_EQ(sides[1].y, 170.0f);
    }
}

// For a disc, ReelX and ReelY give the centre rather than the top left corner: 400 and 300 with a
// size of 200 cover 300 to 500 by 200 to 400.
class DiscTest : public ReelTest {
  protected:
    DiscTest() {
        Reel().ReelType = 2;
        Reel().ReelX = 400.0f;
        Reel().ReelY = 300.0f;
        Reel().ReelW = 200;
        Reel().ReelH = 200;
        Reel().ReelPreviewLampMask = 1;  // does not hide a disc
    }
};

// A disc is a single pass at the back brightness, 0x32, and its quad keeps the full size with no
// pixel taken off. A zero step count is replaced by 96 in the record itself, as for a band.
TEST_F(DiscTest, UnturnedDiscCoversItsSquareAroundTheCentre) {
    Reel().ReelSteps = 0;
    renderers.RenderDiscReelDisabledLamping(0);
    EXPECT_EQ(Reel().ReelSteps, 96);
    EXPECT_EQ(Described(),
              std::vector<std::string>{"ReelMask0 SRCALPHA/DESTCOLOR B1 T0 #00323232"});
    const auto& v = Draws()[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x, 300.0f);
    EXPECT_FLOAT_EQ(v[0].y, 200.0f);
    EXPECT_FLOAT_EQ(v[3].x, 500.0f);
    EXPECT_FLOAT_EQ(v[3].y, 400.0f);
    EXPECT_EQ(UV(0), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
}

// Step 24 of 96 is 24 x 3.75 = 90 degrees. With y growing downwards, the corner at (-100, -100)
// from the centre moves to (100, -100), which is (500, 200) on screen.
TEST_F(DiscTest, QuarterTurnIsClockwiseAndTheFrameFollowsIt) {
    Reel().ReelPosition = 24;
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::Reel);
    renderers.RenderDiscReelDisabledLamping(0);
    ASSERT_EQ(Textures(), (std::vector<std::string>{"ReelMask0", "lines:Plain", "lines:Plain"}));
    const auto& v = Draws()[0].vertices;
    // The top-left corner of the picture has gone to the top right.
    EXPECT_NEAR(v[0].x, 500.0f, 1e-3);
    EXPECT_NEAR(v[0].y, 200.0f, 1e-3);
    EXPECT_NEAR(v[3].x, 300.0f, 1e-3);
    EXPECT_NEAR(v[3].y, 400.0f, 1e-3);
    EXPECT_EQ(Describe(Draws()[1]), "Plain ZERO/ZERO B0 T1 #FFFF0000");
    const auto& top = Draws()[1].vertices;
    const auto& sides = Draws()[2].vertices;
    // Each line end is paired with a quad corner, numbered top left, top right, bottom left,
    // bottom right before turning. The second draw runs down the left side and up the right one,
    // hence 0, 2, 3, 1.
    for (auto [line, corner] : {std::pair{&top[0], 0},
                                {&top[1], 1},
                                {&top[2], 2},
                                {&top[3], 3},
                                {&sides[0], 0},
                                {&sides[1], 2},
                                {&sides[2], 3},
                                {&sides[3], 1}}) {
        // Exact equality is intended here, unlike the tolerance for the turned corners above: the
        // frame must use the very same corner values as the disc.
        EXPECT_EQ(line->x, v[size_t(corner)].x);
        EXPECT_EQ(line->y, v[size_t(corner)].y);
    }
}

// The panel renderer's dispatch reaching these procedures, in play and in
// edit mode: only the styles that draw leave any draw.
class ReelDispatchTest : public ReelTest {
  protected:
    ReelDispatchTest() { panel.SetComponentRenderers(&renderers); }
    // The strobe and the random source must be declared before the panel, because members are
    // initialised in order of declaration and the panel's initialiser takes both.
    machine::LampStrobe strobe;
    core::SeededRandom random{7};
    PanelRenderer panel{device, textures,
                        PanelModel{layout, view, edit, strobe,
                                   [] {
                                       return PanelDisplays{AlphaStyle::MPU4, SegStyle::MPU4};
                                   },
                                   errors},
                        random};
};

// Type 1 is a band, with style 0 vertical and style 1 horizontal; type 2 is a disc, whose style is
// ignored and which draws for lighting 0 alone. Lighting 3 draws for vertical bands but not for
// horizontal ones. Other combinations in the table must leave no draw at all.
TEST_F(ReelDispatchTest, TypeStyleAndLightingPickTheProcedure) {
    struct Case {
        int32_t type, style, lighting;
        std::vector<std::string> play;
    };
    // With one tube enabled, the fluorescent procedure leaves a LampMask0 layer, so its list of
    // pictures differs from those of the other lighting styles.
    Reel().ReelFloAbove = 1;
    for (const Case& c : std::vector<Case>{
             {1, 0, 0, {"ReelMask0", "Reel0"}},
             {1, 0, 1, {"ReelMask0", "Reel0"}},
             {1, 0, 2, {"ReelMask0", "MaskOff", "Reel0"}},
             {1, 0, 3, {"ReelMask0", "LampMask0"}},
             {1, 1, 0, {"ReelMask0", "Reel0"}},
             {1, 1, 2, {"ReelMask0", "MaskOff", "Reel0"}},
             {1, 1, 3, {}},
             {1, 2, 0, {}},
             {2, 7, 0, {"ReelMask0"}},
             {2, 0, 1, {}},
             {2, 0, 2, {}},
             {3, 0, 0, {}},
             {3, 1, 1, {}},
             {4, 0, 0, {}},
             {0, 0, 0, {}},
         }) {
        Reel().ReelType = c.type;
        Reel().ReelStyle = c.style;
        Reel().ReelLightingStyle = c.lighting;
        for (int32_t editMode : {0, 1}) {
            edit.EditMode = editMode;
            edit.EditKind = int32_t(EditKind::Reel);
            device.ClearLog();
            panel.RenderReel_2D(0);
            std::vector<std::string> expected = c.play;
            // The frame belongs to the drawing procedures, so a combination that reaches none of
            // them gets no outline in edit mode either.
            if (editMode != 0 && !expected.empty()) {
                expected.push_back("lines:Plain");
                expected.push_back("lines:Plain");
            }
            EXPECT_EQ(Textures(), expected)
                << c.type << " " << c.style << " " << c.lighting << " edit " << editMode;
        }
    }
}

}  // namespace
}  // namespace orvex::render::test
