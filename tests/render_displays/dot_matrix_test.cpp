// The dot-matrix component: glass, lit dots with their border, the edit
// outline and the states it always leaves.

#include "render_displays/displays_fixture.h"

namespace orvex::render::test {
namespace {

namespace RS = gfx::RS;
namespace Blend = gfx::Blend;

// A grid of 65 x 21 dots at a pitch of 4 x 5 from (100, 200). The border of 1 leaves each dot 3 x
// 4. The glass reaches 3 and 2 beyond the grid at the left and top.
class DotMatrixTest : public DisplaysFixture {
  protected:
    DotMatrixTest() {
        DotMatRecord& d = layout.DotMat;
        d.DotMatX = 100.0f;
        d.DotMatY = 200.0f;
        d.DotMatW = 4;
        d.DotMatH = 5;
        d.DotMatBorder = 1;
        d.DotMatVisible = 1;
        d.DotMatColourR = 255;
        d.DotMatColourG = 128;
        d.DotMatGlassColourB = 64;
        d.DotMatGlassW = 3;
        d.DotMatGlassH = 2;
        renderers.SetDotMatrix(&board);
    }

    // These states hold after every path through the renderer, drawn or hidden, so whatever is
    // drawn next can count on them.
    void ExpectFinalStates() const {
        EXPECT_EQ(RenderState(RS::SrcBlend), Blend::SrcColor);
        EXPECT_EQ(RenderState(RS::DestBlend), Blend::DestColor);
        EXPECT_EQ(RenderState(RS::AlphaBlendEnable), 0u);
        EXPECT_EQ(RenderState(RS::AlphaTestEnable), 1u);
    }

    DotMatrixView board;
};

TEST_F(DotMatrixTest, HiddenDrawsNothingEvenInEditModeButLeavesItsStates) {
    layout.DotMat.DotMatVisible = 0;
    // All dots are lit and editing is on, so only the visible flag can be what keeps the log
    // empty.
    board.DotMatrixDots.fill(1);
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::DM);
    renderers.RenderDotMatrix();
    EXPECT_TRUE(Draws().empty());
    ExpectFinalStates();
}

TEST_F(DotMatrixTest, DarkBoardDrawsOnlyTheGlassOnePitchBeyondTheGrid) {
    // A null board counts as one with no dot lit; the glass does not depend on it.
    renderers.SetDotMatrix(nullptr);
    renderers.RenderDotMatrix();
    ASSERT_EQ(Described(), std::vector<std::string>{"SegGlass SRCALPHA/SRCALPHA B1 T0 #00000040"});
    const auto& glass = Draws()[0];
    EXPECT_FLOAT_EQ(glass.vertices[0].x, 97.0f);
    EXPECT_FLOAT_EQ(glass.vertices[0].y, 198.0f);
    // The right edge counts 66 pitches for 65 columns and the bottom 22 for 21 rows: 100 + 264 + 3
    // - 1 = 366 and 200 + 110 + 2 - 1 = 311.
    EXPECT_FLOAT_EQ(glass.vertices[3].x, 100.0f + 66.0f * 4.0f + 3.0f - 1.0f);
    EXPECT_FLOAT_EQ(glass.vertices[3].y, 200.0f + 22.0f * 5.0f + 2.0f - 1.0f);
    ExpectFinalStates();
}

TEST_F(DotMatrixTest, LitDotsInRowOrderEachItsCellLessTheBorder) {
    // Dots are stored row by row, 65 to a row, and any nonzero value is lit, 7 and -1 included.
    // They are set out of order here to show that the draws follow the array.
    board.DotMatrixDots[2 * 65 + 10] = 1;
    board.DotMatrixDots[0 * 65 + 64] = 7;
    board.DotMatrixDots[20 * 65 + 0] = -1;
    view.Scale = 2.0f;
    view.ScrollX = 100;
    renderers.RenderDotMatrix();
    ASSERT_EQ(Textures(), (std::vector<std::string>{"SegGlass", "Plain", "Plain", "Plain"}));
    EXPECT_EQ(Describe(Draws()[1]), "Plain SRCALPHA/SRCALPHA B1 T0 #00FF8000");
    struct Expect {
        size_t draw;
        float left, top, right, bottom;  // canvas
    };
    // Column 10 of row 2 starts at 100 + 10 x 4 = 140 and 200 + 2 x 5 = 210. On screen its left
    // edge is (140 - 100) x 2 = 80.
    for (Expect e : {Expect{1, 356, 200, 359, 204}, Expect{2, 140, 210, 143, 214},
                     Expect{3, 100, 300, 103, 304}}) {
        const auto& v = Draws()[e.draw].vertices;
        EXPECT_FLOAT_EQ(v[0].x, (e.left - 100.0f) * 2.0f) << e.draw;
        EXPECT_FLOAT_EQ(v[0].y, e.top * 2.0f) << e.draw;
        EXPECT_FLOAT_EQ(v[3].x, (e.right - 100.0f) * 2.0f) << e.draw;
        EXPECT_FLOAT_EQ(v[3].y, e.bottom * 2.0f) << e.draw;
    }
}

TEST_F(DotMatrixTest, BorderSetsTheGapBetweenNeighbours) {
    board.DotMatrixDots[0] = 1;
    board.DotMatrixDots[1] = 1;
    // A border of 0 makes neighbours touch at 104. A border of 4 uses up the whole pitch, and the
    // dots are still submitted with zero width.
    for (auto [border, width] : {std::pair{0, 4.0f}, {4, 0.0f}}) {
        layout.DotMat.DotMatBorder = border;
        device.ClearLog();
        renderers.RenderDotMatrix();
        const auto& first = Draws()[1].vertices;
        const auto& second = Draws()[2].vertices;
        EXPECT_FLOAT_EQ(first[3].x - first[0].x, width) << "border " << border;
        if (border == 0) {
            EXPECT_FLOAT_EQ(first[3].x, second[0].x);
        }
    }
}

TEST_F(DotMatrixTest, EditOutlineAroundTheGridOnly) {
    edit.EditMode = 1;
    edit.EditKind = int32_t(EditKind::DM);
    for (auto [selected, colour] : {std::pair{0, 0xFFFF0000u}, {1, 0xFFFFFFFFu}}) {
        layout.DotMat.DotMatSelected = selected;
        device.ClearLog();
        renderers.RenderDotMatrix();
        ASSERT_EQ(Textures(), (std::vector<std::string>{"SegGlass", "lines:Plain", "lines:Plain"}));
        const auto& top = Draws()[1];
        // Unlike the frame of the MPU4 alpha display, this one is drawn with the alpha test on.
        EXPECT_EQ(Describe(top),
                  std::string("Plain ZERO/ZERO B0 T1 #") + (selected ? "FFFFFFFF" : "FFFF0000"));
        EXPECT_EQ(top.vertices[0].diffuse, colour);
        // The outline ends at 359 and 304, the same edges the last column and row of dots reach
        // with a border of 1.
        EXPECT_FLOAT_EQ(top.vertices[1].x, 100.0f + 65.0f * 4.0f - 1.0f);
        EXPECT_FLOAT_EQ(top.vertices[2].y, 200.0f + 21.0f * 5.0f - 1.0f);
        ExpectFinalStates();
    }
}

}  // namespace
}  // namespace orvex::render::test
