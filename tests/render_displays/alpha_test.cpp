// The alphanumeric displays: the character table, the colour word, the
// order and place of the cells, punctuation, fast rotation, glass, the edit
// frame, and the Scorpion controller's blank, flash and dot flags.

#include <algorithm>

#include "render_displays/displays_fixture.h"

namespace orvex::render::test {
namespace {

// Codes outside 0 to 63 give an empty mask instead of reading past the table. Comma (44) and point
// (46) are empty as well, because those marks are drawn from AlphaPunct and not as segments.
TEST(AlphaTables, CharacterCodesToSegmentMasks) {
    struct Case {
        int32_t code;
        uint16_t mask;
    };
    for (Case c : {Case{0, 0x209F},
                   {1, 0x2237},
                   {26, 0x1109},
                   {32, 0x0000},
                   {37, 0x3BA5},
                   {44, 0x0000},
                   {46, 0x0000},
                   {48, 0x113F},
                   {57, 0x222F},
                   {63, 0x0A03},
                   {-1, 0x0000},
                   {64, 0x0000},
                   {0x7FFFFFFF, 0x0000}})
        EXPECT_EQ(MPU4AlphaConvert(c.code), c.mask) << "code " << c.code;
}

// Each setting is divided by 63 and rounded, then multiplied by the level and held to 0 to 255:
// 255 gives 4, and 4 x 63 = 252 = 0xFC. The top byte is not held but wraps: 0xFF x 63 = 0x3EC1
// leaves 0xC1, which is why the expected alpha changes with the level.
TEST(AlphaTables, ColourWordTimesLevelKeepsEachChannelInItsByte) {
    struct Case {
        int32_t r, g, b, level;
        uint32_t diffuse;
    };
    for (Case c : {
             Case{255, 0, 0, 63, 0xC10000FCu},  // the setting named red tints blue
             Case{0, 0, 255, 63, 0xC1FC0000u},
             Case{0, 255, 0, 1, 0xFF000400u},
             Case{63, 63, 63, 0, 0x00000000u},
             Case{31, 32, 94, 5, 0xFB050500u},   // 31/63 rounds to 0, 32/63 and 94/63 up
             Case{1000, 0, 0, 63, 0xC10000FFu},  // 16 x 63 stops at 255
             Case{-500, 0, 0, 63, 0xC1000000u},
             Case{255, 255, 255, 255, 0x01FFFFFFu},
         }) {
        const int32_t word = AlphaColourWord(c.r, c.g, c.b);
        EXPECT_EQ(AlphaDiffuse(word, c.level), c.diffuse)
            << c.r << "," << c.g << "," << c.b << " x " << c.level;
    }
    EXPECT_EQ(uint32_t(AlphaColourWord(255, 0, 0)), 0xFF000004u);
}

// Record 0 is a visible row of 10 x 20 cells, with blank characters and no marks, so a test sees
// just the segments it adds. Brightness code 31 stands for level 63, while the back brightness of
// 10 is used as a level directly.
class AlphaTest : public DisplaysFixture {
  protected:
    AlphaTest() {
        AlphaRecord& a = layout.Alphas[0];
        a.AlphaX = 100.0f;
        a.AlphaY = 50.0f;
        a.AlphaW = 10;
        a.AlphaH = 20;
        a.AlphaVisible = 1;
        a.AlphaColourR = 255;
        a.AlphaBackBright = 10;
        a.AlphaBrightness = 31;
        a.AlphaChars.fill(32);
        a.AlphaPunct.fill(kAlphaNoMark);
    }
};

TEST_F(AlphaTest, DrawsBacksThenSegmentsInBitOrderThenGlass) {
    // Bit n of the mask draws picture n + 1, since picture 0 is the back: bit 13 gives A0.14.
    layout.Alphas[0].AlphaChars[0] = 1;  // "A": bits 0 1 2 4 5 9 13
    renderers.RenderMPU4AlphaDisplay_2D(0);

    // Character 0 is drawn last, so the backs of the 15 blank characters come first and its own
    // back is draw 15. Its segments follow from draw 16 on, which is why other tests look there.
    std::vector<std::string> expected(15, "A0.0");
    for (const char* t :
         {"A0.0", "A0.1", "A0.2", "A0.3", "A0.5", "A0.6", "A0.10", "A0.14", "AGlass0"})
        expected.push_back(t);
    EXPECT_EQ(Textures(), expected);

    const auto described = Described();
    EXPECT_EQ(described[15], "A0.0 SRCCOLOR/DESTCOLOR B0 T1 #F6000028");  // 4 x 10 = 0x28
    // A segment is blended without an alpha test, while the back before it is tested and not
    // blended. The low byte is 4 x 63 = 0xFC.
    EXPECT_EQ(described[16], "A0.1 SRCALPHA/DESTALPHA B1 T0 #C10000FC");
    EXPECT_EQ(described.back(), "AGlass0 SRCALPHA/DESTALPHA B1 T0 #00000000");
    // The renderer writes the computed colour word back into the record.
    EXPECT_EQ(uint32_t(layout.Alphas[0].AlphaColour), 0xFF000004u);
}

// The 16 cells start one cell left of AlphaX, so they run from 90 to 250. Character 0 takes the
// last one, 100 + 14 x 10 = 240, or the first, 90, when reversed. Scroll is taken off before
// scaling: (240 - 50) x 2 = 380.
TEST_F(AlphaTest, CharacterZeroIsRightmostUnlessReversed) {
    struct Case {
        int32_t reverse;
        float scale;
        int32_t scrollX;
        float left, right;
    };
    for (Case c : {Case{0, 1.0f, 0, 240.0f, 250.0f}, Case{1, 1.0f, 0, 90.0f, 100.0f},
                   Case{0, 2.0f, 50, 380.0f, 400.0f}}) {
        layout.Alphas[0].AlphaReverse = c.reverse;
        layout.Alphas[0].AlphaChars[0] = 49;  // "1": one segment draw
        view.Scale = c.scale;
        view.ScrollX = c.scrollX;
        device.ClearLog();
        renderers.RenderMPU4AlphaDisplay_2D(0);
        // Code 49 has bits 7 and 11, so this is the first of its two segment pictures, right after
        // the sixteenth back.
        const auto& seg = Draws()[16];
        EXPECT_FLOAT_EQ(seg.vertices[0].x, c.left) << "reverse " << c.reverse;
        EXPECT_FLOAT_EQ(seg.vertices[1].x, c.right) << "reverse " << c.reverse;
        EXPECT_FLOAT_EQ(seg.vertices[0].y, (50.0f - 0.0f) * c.scale);
    }
}

TEST_F(AlphaTest, GlassSpansSixteenCellsAndHalfItsExtensions) {
    layout.Alphas[0].AlphaGlassExtW = 5;
    layout.Alphas[0].AlphaGlassExtH = 3;
    layout.Alphas[0].AlphaGlassBright = 2;
    renderers.RenderMPU4AlphaDisplay_2D(0);
    const auto& glass = Draws().back();
    // Half of each extension goes on either side: 5 wide adds 2.5 left and right, 3 high adds 1.5
    // above and below.
    EXPECT_FLOAT_EQ(glass.vertices[0].x, 100.0f - 10.0f - 2.5f);
    EXPECT_FLOAT_EQ(glass.vertices[3].x, 100.0f + 150.0f + 2.5f);
    EXPECT_FLOAT_EQ(glass.vertices[0].y, 48.5f);
    EXPECT_FLOAT_EQ(glass.vertices[3].y, 71.5f);
    // The colour word is read after the render, which is what fills it in.
    EXPECT_EQ(glass.vertices[0].diffuse, AlphaDiffuse(layout.Alphas[0].AlphaColour, 2));
}

TEST_F(AlphaTest, PointAndCommaMarksOverAnyCharacter) {
    AlphaRecord& a = layout.Alphas[0];
    a.AlphaPunct[0] = kAlphaPoint;
    a.AlphaPunct[1] = kAlphaComma;
    a.AlphaChars[1] = 49;  // "1": bits 7 and 11
    a.AlphaChars[2] = 44;  // comma and point codes draw no segments
    a.AlphaChars[3] = 46;
    renderers.RenderMPU4AlphaDisplay_2D(0);
    // Characters 15 to 2 give just their backs, the comma and point codes included. Character 1
    // then draws its back, two segments and the comma picture 16, and character 0 its back and the
    // point picture 15.
    std::vector<std::string> expected(14, "A0.0");
    for (const char* t : {"A0.0", "A0.8", "A0.12", "A0.16", "A0.0", "A0.15", "AGlass0"})
        expected.push_back(t);
    EXPECT_EQ(Textures(), expected);
}

TEST_F(AlphaTest, BrightnessCodesPickTheirLevel) {
    layout.Alphas[0].AlphaChars[0] = 49;
    // Code 0 is dim but not dark (level 5), and codes outside the range give level 0. The segments
    // are still drawn then, which is why draw 16 exists in all four cases.
    for (auto [code, blue] : {std::pair{0, 4 * 5}, {31, 4 * 63}, {40, 0}, {-1, 0}}) {
        layout.Alphas[0].AlphaBrightness = code;
        device.ClearLog();
        renderers.RenderMPU4AlphaDisplay_2D(0);
        EXPECT_EQ(Draws()[16].vertices[0].diffuse & 0xFF, uint32_t(blue)) << "code " << code;
    }
}

// Rotation and colour are updated whether or not the record is visible, so hiding a display does
// not stop the picture set from advancing.
TEST_F(AlphaTest, HiddenRecordDrawsNothingButStillAdvancesAndRecolours) {
    AlphaRecord& a = layout.Alphas[0];
    a.AlphaVisible = 0;
    a.AlphaGfxType = int32_t(AlphaGfxType::FastRotate);
    a.AlphaColour = 12345;
    renderers.RenderMPU4AlphaDisplay_2D(0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(renderers.AlphaGfxSet(), 1);
    EXPECT_EQ(uint32_t(a.AlphaColour), 0xFF000004u);
}

TEST_F(AlphaTest, FastRotationCyclesSetsOneToThreeTwiceAFrameWithoutBackOrGlass) {
    layout.Alphas[0].AlphaGfxType = int32_t(AlphaGfxType::FastRotate);
    layout.Alphas[0].AlphaChars.fill(55);  // "7": bits 0 1 2
    // The second record needs the rotating type as well, because the set advances on each render
    // call and not once per frame. Two records over three frames make six steps: 1 2 3 1 2 3.
    layout.Alphas[1] = layout.Alphas[0];
    std::vector<int16_t> sets;
    for (int frame = 0; frame < 3; ++frame) {
        for (int32_t record : {0, 1}) {
            device.ClearLog();
            renderers.RenderMPU4AlphaDisplay_2D(record);
            // The set is read after the call, and the textures just drawn must belong to it, so
            // the advance comes before the drawing.
            sets.push_back(renderers.AlphaGfxSet());
            std::string set = "A";
            set += std::to_string(renderers.AlphaGfxSet());
            set += ".";
            for (const std::string& t : Textures())
                EXPECT_TRUE(t == set + "1" || t == set + "2" || t == set + "3") << t;
        }
    }
    EXPECT_EQ(sets, (std::vector<int16_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Draws().size(), 16u * 3u);

    // A plain type number selects its set directly, whatever the rotation left behind (3 at this
    // point).
    layout.Alphas[0].AlphaGfxType = 2;
    renderers.RenderMPU4AlphaDisplay_2D(0);
    EXPECT_EQ(renderers.AlphaGfxSet(), 2);
}

// An unknown type leaves out the backs and the glass too, and it is not reported as an error.
TEST_F(AlphaTest, UnknownGraphicsTypeDrawsNoPictures) {
    layout.Alphas[0].AlphaGfxType = 9;
    layout.Alphas[0].AlphaChars[0] = 1;
    renderers.RenderMPU4AlphaDisplay_2D(0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(errors.Lines().empty());
}

// The characters, their order, the colour and the brightness come from record 0, while place and
// cell size come from the record drawn. Character 0 therefore stands at 500 + 14 x 8 = 612, and
// the 1s filled into the second record do not show.
TEST_F(AlphaTest, RecordOneShowsRecordZerosCharactersAtItsOwnPlace) {
    AlphaRecord& second = layout.Alphas[1];
    second.AlphaX = 500.0f;
    second.AlphaY = 400.0f;
    second.AlphaW = 8;
    second.AlphaH = 16;
    second.AlphaVisible = 1;
    second.AlphaReverse = 1;  // record 0's order governs
    second.AlphaChars.fill(1);
    layout.Alphas[0].AlphaChars[0] = 49;
    renderers.RenderMPU4AlphaDisplay_2D(1);
    std::vector<std::string> expected(16, "A0.0");
    expected.insert(expected.end(), {"A0.8", "A0.12", "AGlass0"});
    EXPECT_EQ(Textures(), expected);
    EXPECT_FLOAT_EQ(Draws()[16].vertices[0].x, 500.0f + 14.0f * 8.0f);
    EXPECT_FLOAT_EQ(Draws()[16].vertices[3].y, 416.0f);
    EXPECT_EQ(Draws()[16].vertices[0].diffuse, 0xC10000FCu);
}

TEST_F(AlphaTest, EditFrameOnlyWhenEditingDisplaysWithEachRenderersTestState) {
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::Reel);
    renderers.RenderMPU4AlphaDisplay_2D(0);
    EXPECT_EQ(Textures().back(), "AGlass0");

    edit.EditKind = int32_t(EditKind::Disp);
    struct Case {
        bool scorpion;
        int32_t selected;
        const char* line;
    };
    // The two renderers frame the display alike but for the alpha test, off in the first and on in
    // the Scorpion one. Selection turns the colour from 00FF0000 to white.
    for (Case c : {Case{false, 0, "Plain ZERO/ZERO B0 T0 #00FF0000"},
                   Case{false, 1, "Plain ZERO/ZERO B0 T0 #FFFFFFFF"},
                   Case{true, 0, "Plain ZERO/ZERO B0 T1 #00FF0000"}}) {
        layout.Alphas[0].AlphaSelected = c.selected;
        device.ClearLog();
        c.scorpion ? renderers.RenderScorp2AlphaDisplay_2D(0)
                   : renderers.RenderMPU4AlphaDisplay_2D(0);
        const auto& draws = Draws();
        ASSERT_GE(draws.size(), 2u);
        // The frame is the last two draws, after the glass: one line list for top and bottom, one
        // for the sides.
        const auto& top = draws[draws.size() - 2];
        const auto& sides = draws.back();
        EXPECT_EQ(top.type, gfx::PrimitiveType::LineList);
        EXPECT_EQ(Describe(top), c.line);
        // Top and bottom edges, then the sides, around cells -1 to 15.
        EXPECT_FLOAT_EQ(top.vertices[0].x, 90.0f);
        EXPECT_FLOAT_EQ(top.vertices[1].x, 250.0f);
        EXPECT_FLOAT_EQ(top.vertices[2].y, 70.0f);
        EXPECT_FLOAT_EQ(sides.vertices[1].x, 90.0f);
        EXPECT_FLOAT_EQ(sides.vertices[1].y, 70.0f);
    }
}

class ScorpAlphaTest : public AlphaTest {
  protected:
    // The renderer keeps the pointer and reads the view at render time, so a test can change the
    // controller's fields between calls.
    ScorpAlphaTest() { renderers.SetScorpDisplay(&controller); }
    ScorpDisplayView controller;
};

TEST_F(ScorpAlphaTest, BlankFlashAndDotFlags) {
    struct Case {
        const char* what;
        int32_t pattern, blank, flash, dot, flashOn;
        std::vector<std::string> draws;  // of character 0, after its back
    };
    // DisplayChar holds a segment mask, not a character code, and bits 0 to 13 are drawn. Blank
    // wins over everything; a flashing character shows its segments and dot only while FlashOn is
    // set. Dot values 1 and 2 both draw picture 15.
    const std::vector<Case> cases = {
        {"plain", 0x0003, 0, 0, 0, 0, {"A0.1", "A0.2"}},
        {"blank beats flash and dot", 0x0003, 1, 1, 2, 1, {}},
        {"flash, dark phase", 0x0003, 0, 1, 2, 0, {}},
        {"flash, lit phase", 0x0003, 0, 1, 2, 1, {"A0.1", "A0.2", "A0.15"}},
        {"comma dot shows as point", 0x0000, 0, 0, 1, 0, {"A0.15"}},
        {"bits 14 and 15 not drawn", 0xC001, 0, 0, 0, 0, {"A0.1"}},
    };
    for (const Case& c : cases) {
        controller.DisplayChar[0] = c.pattern;
        controller.BlankChar[0] = c.blank;
        controller.FlashChar[0] = c.flash;
        controller.DotChar[0] = c.dot;
        controller.FlashOn = c.flashOn;
        device.ClearLog();
        renderers.RenderScorp2AlphaDisplay_2D(0);
        auto textures = Textures();
        ASSERT_EQ(textures[15], "A0.0") << c.what;
        // Skips the sixteen backs, the last of them character 0's, and the closing glass. What is
        // left belongs to character 0, as the other positions have no segments.
        std::vector<std::string> got(textures.begin() + 16, textures.end() - 1);
        EXPECT_EQ(got, c.draws) << c.what;
    }
}

// A null view is allowed: the backs and the glass are still drawn, just without segments.
TEST_F(ScorpAlphaTest, WithoutABoardViewEveryPositionIsDark) {
    renderers.SetScorpDisplay(nullptr);
    layout.Alphas[0].AlphaChars.fill(1);  // not read by this renderer
    renderers.RenderScorp2AlphaDisplay_2D(0);
    std::vector<std::string> expected(16, "A0.0");
    expected.push_back("AGlass0");
    EXPECT_EQ(Textures(), expected);
}

}  // namespace
}  // namespace orvex::render::test
