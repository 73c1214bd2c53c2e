// Seven-segment digits of both styles and LED groups: which pictures are
// drawn at which grey, the glass, the back, the LED blend modes and where an
// LED's picture comes from, and the edit-mode outlines.

#include <cmath>

#include "render_displays/displays_fixture.h"

namespace orvex::render::test {
namespace {

namespace RS = gfx::RS;
namespace Blend = gfx::Blend;

// Prepares digit 3 with a back of 90 and a glass of 70, which appear as 0x5A and 0x46 in the
// expected colours. The machine size of 1000 by 800 matters to the LED tests derived from this
// fixture, where it decides which picture an LED uses.
class SevenSegTest : public DisplaysFixture {
  protected:
    SevenSegTest() {
        Segs7Record& s = layout.Segs7[3];
        s.Segs7X = 200.0f;
        s.Segs7Y = 100.0f;
        s.Segs7W = 40;
        s.Segs7H = 60;
        s.Segs7Visible = int32_t(Segs7Kind::SevenSeg);
        s.Segs7BackBright = 90;
        s.Segs7GlassBright = 70;
        layout.Settings.LayoutMachineW = 1000;
        layout.Settings.LayoutMachineH = 800;
        renderers.SetScorpDisplay(&controller);
    }
    Segs7Record& Digit() { return layout.Segs7[3]; }
    ScorpDisplayView controller;
};

// Slot i selects picture i + 1, since picture 0 is the back, so slot 4 draws Seg5. Any non-zero
// value counts as driven, and the stored brightness is overwritten: 17 becomes 255. The draws run
// back, segments, glass, and the glass brightness goes into red alone.
TEST_F(SevenSegTest, MPU4DigitDrawsDrivenSegmentsAtFullWhite) {
    Digit().Segs7SegLit[0] = 1;  // the point
    Digit().Segs7SegLit[4] = 5;
    Digit().Segs7SegBright[4] = 17;
    renderers.RenderMPU47SegDisplay(3);
    EXPECT_EQ(Described(), (std::vector<std::string>{
                               "Seg0 SRCCOLOR/SRCCOLOR B0 T1 #005A5A5A",
                               "Seg1 SRCALPHA/DESTALPHA B1 T0 #00FFFFFF",
                               "Seg5 SRCALPHA/DESTALPHA B1 T0 #00FFFFFF",
                               "SegGlass SRCALPHA/DESTALPHA B1 T0 #00460000",
                           }));
    EXPECT_EQ(Digit().Segs7SegBright[4], 255);
    EXPECT_EQ(Digit().Segs7SegBright[1], 0);
}

// A brightness of zero leaves the pass out instead of drawing it in black. The four extensions
// enlarge the glass alone: from 200 - 4 = 196 to 240 + 2 = 242 across, and from 100 - 1 = 99 to
// 160 + 3 = 163 down.
TEST_F(SevenSegTest, BackAndGlassOnlyWhenBright) {
    Digit().Segs7BackBright = 0;
    Digit().Segs7GlassBright = 0;
    renderers.RenderMPU47SegDisplay(3);
    EXPECT_TRUE(Draws().empty());

    // Brightness beyond a byte is clamped at the colour.
    Digit().Segs7BackBright = 300;
    Digit().Segs7GlassBright = 999;
    Digit().Segs7GlassExtN = 1;
    Digit().Segs7GlassExtE = 2;
    Digit().Segs7GlassExtS = 3;
    Digit().Segs7GlassExtW = 4;
    renderers.RenderMPU47SegDisplay(3);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0x00FFFFFFu);
    const auto& glass = Draws()[1];
    EXPECT_EQ(glass.vertices[0].diffuse, 0x00FF0000u);
    EXPECT_FLOAT_EQ(glass.vertices[0].x, 196.0f);
    EXPECT_FLOAT_EQ(glass.vertices[0].y, 99.0f);
    EXPECT_FLOAT_EQ(glass.vertices[3].x, 242.0f);
    EXPECT_FLOAT_EQ(glass.vertices[3].y, 163.0f);
}

// The pattern would light segments and the back is bright, so an empty log shows that the kind is
// tested before any pass.
TEST_F(SevenSegTest, ScorpionDigitOfKindZeroDrawsNothing) {
    Digit().Segs7Visible = 0;
    controller.Scorp2OptionUseDisplayPort = 1;
    controller.DisplayChar[3] = 0x3FFF;
    renderers.RenderScorp27SegDisplay(3);
    EXPECT_TRUE(Draws().empty());
}

// Bits 0 to 5 draw Seg8 down to Seg3. Bits 9 and 13 are two halves of the middle bar and share
// Seg2, which must be drawn once even when both are set. The point is Seg1, comes last and follows
// any non-zero DotChar.
TEST_F(SevenSegTest, ScorpionDigitFromTheControllerPattern) {
    controller.Scorp2OptionUseDisplayPort = 1;
    struct Case {
        int32_t pattern, dot, brightness;
        std::vector<std::string> textures;
        uint32_t grey;
    };
    for (const Case& c : std::vector<Case>{
             {0x0001, 0, 31, {"Seg8"}, 252},
             {0x003F, 0, 0, {"Seg8", "Seg7", "Seg6", "Seg5", "Seg4", "Seg3"}, 20},
             {0x2200, 0, 31, {"Seg2"}, 252},  // both middle halves: once
             {0x2000, 0, 31, {"Seg2"}, 252},
             {0x0000, 2, 31, {"Seg1"}, 252},
             {0x0201, 1, 99, {"Seg8", "Seg2", "Seg1"}, 0},  // unknown brightness code
         }) {
        controller.DisplayChar[3] = c.pattern;
        controller.DotChar[3] = c.dot;
        // The grey comes from the first alphanumeric display's brightness code, not from the
        // digit: 31 gives 252, 0 gives 20, and the unknown code 99 gives black while its segments
        // are still drawn.
        layout.Alphas[0].AlphaBrightness = c.brightness;
        device.ClearLog();
        renderers.RenderScorp27SegDisplay(3);
        std::vector<std::string> expected{"Seg0"};
        expected.insert(expected.end(), c.textures.begin(), c.textures.end());
        expected.push_back("SegGlass");
        EXPECT_EQ(Textures(), expected) << std::hex << c.pattern;
        // Draw 0 is the back, so draw 1 is the first segment. Multiplying by 0x010101 copies the
        // grey into all three channels: 20 becomes 0x141414.
        EXPECT_EQ(Draws()[1].vertices[0].diffuse, c.grey * 0x010101u);
    }
}

// The back reaches 200 + 40 = 240 and 100 + 60 = 160, while a segment stops at 239 and 159. The
// single lit lamp in slot 2 leaves one segment between back and glass.
TEST_F(SevenSegTest, ScorpionSegmentsEndOnePixelShortOfTheBack) {
    Digit().Segs7AsLamp[2] = 7;
    layout.Lamps[7].LampLit = 1;
    layout.Lamps[7].LampBrightness = 200.0;
    renderers.RenderScorp27SegDisplay(3);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[3].x, 240.0f);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[3].y, 160.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[0].x, 200.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[3].x, 239.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[3].y, 159.0f);
}

// With the display port off, each slot of Segs7AsLamp names the lamp behind picture slot + 1.
// LampLit decides whether a segment is drawn and the brightness only sets its grey, so a lit lamp
// at 0 still leaves a black draw. Halves round to even: 130.5 gives 0x82 and 131.5 gives 0x84.
TEST_F(SevenSegTest, ScorpionSegmentsFromLamps) {
    controller.Scorp2OptionUseDisplayPort = 0;
    controller.DisplayChar[3] = 0x3FFF;  // not read
    struct Slot {
        int32_t lamp, lit;
        double brightness;
    };
    const std::array<Slot, 8> slots = {{{10, 1, 0.0},    // lit at 0: black
                                        {11, 0, 255.0},  // dark: skipped
                                        {12, 1, 130.5},  // halves to even
                                        {13, 1, 131.5},
                                        {300, 1, 0.0},  // no such lamp: skipped
                                        {-1, 1, 0.0},
                                        {14, 1, 255.0},
                                        {15, 1, std::nan("")}}};  // reads as 0
    for (size_t i = 0; i < slots.size(); ++i) {
        Digit().Segs7AsLamp[i] = slots[i].lamp;
        // Slots with lamp 300 or -1 test the renderer's own range check, so the test must not use
        // them as an index itself.
        if (slots[i].lamp >= 0 && slots[i].lamp < kLampCount) {
            layout.Lamps[size_t(slots[i].lamp)].LampLit = slots[i].lit;
            layout.Lamps[size_t(slots[i].lamp)].LampBrightness = slots[i].brightness;
        }
    }
    renderers.RenderScorp27SegDisplay(3);
    EXPECT_EQ(Described(), (std::vector<std::string>{
                               "Seg0 SRCCOLOR/SRCCOLOR B0 T1 #005A5A5A",
                               "Seg1 SRCALPHA/DESTALPHA B1 T0 #00000000",
                               "Seg3 SRCALPHA/DESTALPHA B1 T0 #00828282",
                               "Seg4 SRCALPHA/DESTALPHA B1 T0 #00848484",
                               "Seg7 SRCALPHA/DESTALPHA B1 T0 #00FFFFFF",
                               "Seg8 SRCALPHA/DESTALPHA B1 T0 #00000000",
                               "SegGlass SRCALPHA/DESTALPHA B1 T0 #00460000",
                           }));
}

// Digit 20 has no cell in the controller's arrays, so its segments must be skipped without a read
// past the end. The back and glass come from the layout record and are still drawn.
TEST_F(SevenSegTest, ScorpionControllerReachesOnlyItsSixteenCells) {
    controller.Scorp2OptionUseDisplayPort = 1;
    layout.Segs7[20] = Digit();
    renderers.RenderScorp27SegDisplay(20);
    EXPECT_EQ(Textures(), (std::vector<std::string>{"Seg0", "SegGlass"}));
}

// Blue needs multi-selection to be active and the digit to be among the first MultiSelSegCount
// entries. Digit 3 is the second entry, so a count of 2 finds it, while a count of 1 stops at
// digit 9 and leaves the white of a selected digit. Otherwise an unselected digit is red.
TEST_F(SevenSegTest, DigitOutlinesWhenEditingSevenSegments) {
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::Segs);
    edit.MultiSelSegs[0] = 9;
    edit.MultiSelSegs[1] = 3;
    struct Case {
        int32_t selected, multiActive, multiCount;
        uint32_t colour;
    };
    for (Case c : {Case{0, 0, 2, 0xFFFF0000u}, Case{1, 0, 2, 0xFFFFFFFFu},
                   Case{0, 1, 2, 0xFF0000FFu}, Case{1, 1, 1, 0xFFFFFFFFu}}) {
        Digit().Segs7Selected = c.selected;
        edit.MultiSelectActive = c.multiActive;
        edit.MultiSelSegCount = c.multiCount;
        device.ClearLog();
        renderers.RenderMPU47SegDisplay(3);
        const auto& lines = Draws().back();
        EXPECT_EQ(lines.type, gfx::PrimitiveType::LineList);
        EXPECT_EQ(lines.vertices[0].diffuse, c.colour);
        // The pass before the outline is the glass, which blends by alpha with the alpha test off,
        // so these values show that the outline sets its own states.
        EXPECT_EQ(lines.states.render[RS::AlphaTestEnable], 1u);
        EXPECT_EQ(lines.states.render[RS::SrcBlend], Blend::Zero);
    }
}

// Places LED 0 of group 5 at (409, 204) with a size of 20 by 10 and takes its picture from layer
// 2. The derived tests then vary one property at a time.
class LedTest : public SevenSegTest {
  protected:
    LedTest() {
        Segs7Record& s = layout.Segs7[5];
        s.Segs7Visible = int32_t(Segs7Kind::SingleLEDs);
        s.Segs7X2[0] = 409;
        s.Segs7Y2[0] = 204;
        s.Segs7W2[0] = 20;
        s.Segs7H2[0] = 10;
        s.Segs7BG[0] = 2;
    }
    Segs7Record& Leds() { return layout.Segs7[5]; }
};

// Modes 0 to 4 each choose their own blend factors, and mode 0 also turns blending off. Any other
// number changes neither factors nor blending.
TEST_F(LedTest, BlendModesOfALitLed) {
    Leds().Segs7SegLit[0] = 1;
    Leds().Segs7Transparency[0] = 1;
    struct Case {
        int32_t mode;
        const char* draw;
    };
    for (Case c : {Case{0, "BackOn2 INVSRCCOLOR/INVDESTCOLOR B0 T1 #00FFFFFF"},
                   Case{1, "BackOn2 SRCCOLOR/DESTCOLOR B1 T1 #00FFFFFF"},
                   Case{2, "BackOn2 SRCCOLOR/INVDESTCOLOR B1 T1 #00FFFFFF"},
                   Case{3, "BackOn2 SRCALPHA/DESTALPHA B1 T1 #00FFFFFF"},
                   Case{4, "BackOn2 SRCALPHA/INVDESTALPHA B1 T1 #00FFFFFF"},
                   // Unknown modes keep what the last drawing left.
                   Case{5, "BackOn2 INVSRCCOLOR/INVDESTCOLOR B1 T1 #00FFFFFF"},
                   Case{-1, "BackOn2 INVSRCCOLOR/INVDESTCOLOR B1 T1 #00FFFFFF"}}) {
        Leds().Segs7Blendable[0] = c.mode;
        // The procedure leaves its own blend states behind, so they must be set again before each
        // case; otherwise the unknown modes would show the leftovers of the previous pass instead
        // of these values.
        device.SetRenderState(RS::SrcBlend, Blend::InvSrcColor);
        device.SetRenderState(RS::DestBlend, Blend::InvDestColor);
        device.SetRenderState(RS::AlphaBlendEnable, 1);
        device.ClearLog();
        renderers.RenderMPU4LEDs(5);
        ASSERT_EQ(Draws().size(), 1u) << "mode " << c.mode;
        EXPECT_EQ(Describe(Draws()[0]), c.draw) << "mode " << c.mode;
    }
    // What every LED group leaves behind.
    EXPECT_EQ(RenderState(RS::SrcBlend), Blend::SrcColor);
    EXPECT_EQ(RenderState(RS::DestBlend), Blend::DestColor);
    EXPECT_EQ(RenderState(RS::AlphaBlendEnable), 0u);
    EXPECT_EQ(RenderState(RS::AlphaTestEnable), 0u);
    EXPECT_EQ(RenderState(RS::AlphaRef), 255u);
}

// An LED cuts its picture out of a layer at its own screen position, dividing pixels by 2047: the
// left edge is 409 / 2047 and the right (409 + 20) / 2047. Drawing also stores 255 as the
// brightness of the lit LED.
TEST_F(LedTest, PictureFromItsLayerInsideTheMachineAreaElsePlain) {
    Leds().Segs7SegLit[0] = 1;
    renderers.RenderMPU4LEDs(5);
    ASSERT_EQ(Draws().size(), 1u);
    const auto& cut = Draws()[0];
    EXPECT_EQ(Textures()[0], "BackOn2");
    EXPECT_FLOAT_EQ(cut.vertices[0].tu, 409.0f / 2047.0f);
    EXPECT_FLOAT_EQ(cut.vertices[0].tv, 204.0f / 2047.0f);
    EXPECT_FLOAT_EQ(cut.vertices[3].tu, 429.0f / 2047.0f);
    EXPECT_FLOAT_EQ(cut.vertices[3].tv, 214.0f / 2047.0f);
    EXPECT_FLOAT_EQ(cut.vertices[3].x, 429.0f);
    EXPECT_EQ(Leds().Segs7SegBright[0], 255);

    // The LED's height, not its top, is held against the machine height.
    struct Case {
        int32_t x, y, h;
        const char* texture;
    };
    // Both limits are inclusive: x of 1000 and a height of 800 still use the layer, 1001 and 801
    // do not. A top of 5000 has no influence. The fallback shows the whole plain picture in white.
    for (Case c :
         {Case{1000, 5000, 800, "BackOn2"}, Case{1001, 0, 10, "Plain"}, Case{0, 0, 801, "Plain"}}) {
        Leds().Segs7X2[0] = c.x;
        Leds().Segs7Y2[0] = c.y;
        Leds().Segs7H2[0] = c.h;
        device.ClearLog();
        renderers.RenderMPU4LEDs(5);
        EXPECT_EQ(Textures(), std::vector<std::string>{c.texture}) << c.x << "," << c.h;
        if (std::string(c.texture) == "Plain") {
            EXPECT_FLOAT_EQ(Draws()[0].vertices[3].tu, 1.0f);
            EXPECT_EQ(Draws()[0].vertices[0].diffuse, 0x00FFFFFFu);
        }
    }

    // A layer number outside the four layers draws nothing.
    Leds().Segs7X2[0] = 0;
    Leds().Segs7H2[0] = 10;
    // Layers are numbered 0 to 3, so 4 is the first invalid one. The LED lies inside the machine
    // area again, which rules out the plain fallback as the reason for the result.
    Leds().Segs7BG[0] = 4;
    device.ClearLog();
    renderers.RenderMPU4LEDs(5);
    EXPECT_TRUE(Draws().empty());
}

// Each of the eight LEDs takes two line draws, which gives the 16 entries. The outlines follow the
// picture of the one lit LED, so LED i starts at draw 1 + 2 x i: LED 0 at 1 in orange and the
// selected LED 2 at 5 in white.
TEST_F(LedTest, EveryLedIsOutlinedInEditModeLitOrNot) {
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::Segs);
    Leds().Segs7SegLit[1] = 1;
    Leds().Segs7LedSelected[2] = 1;
    renderers.RenderMPU4LEDs(5);
    std::vector<std::string> expected{"BackOn0"};
    for (int i = 0; i < 16; ++i) expected.push_back("lines:Plain");
    EXPECT_EQ(Textures(), expected);
    EXPECT_EQ(Draws()[1].vertices[0].diffuse, 0xFFFF8000u);
    EXPECT_EQ(Draws()[5].vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[1].x, 429.0f);

    // Multi-selection names the whole group, here 5, not a single LED. LED 2 is still selected but
    // turns from white to blue, so membership in the group selection outranks the LED's own.
    edit.MultiSelectActive = 1;
    edit.MultiSelSegs[0] = 5;
    edit.MultiSelSegCount = 1;
    device.ClearLog();
    renderers.RenderMPU4LEDs(5);
    EXPECT_EQ(Draws()[5].vertices[0].diffuse, 0xFF0000FFu);
}

}  // namespace
}  // namespace orvex::render::test
