// Bitmap-font text: glyph placement by position mode, the rounded pen, the
// width limit, characters without a glyph, and the states left behind.

#include <gmock/gmock.h>

#include "render/panel_fixture.h"

namespace orvex::render::test {
namespace {

// Font 7, the one these tests pass to RenderText, is looked up in slot 10 + 7, so the white
// texture goes there. The scene is opened here because the device refuses draws outside one.
class TextTest : public PanelFixture {
  protected:
    TextTest() {
        font = Tex(0xFFFFFFFF);
        textures.Components.ReelLampMasksAndFonts[10 + 7] = font;
        device.BeginScene();
    }
    gfx::TexturePtr font;
};

// With a pen of 22, mode 0 leaves the place alone (100 + 22 = 122). Mode 1 scales the place in x
// (200 + 22 = 222), mode 2 in y (40 x 0.5 = 20) and mode 3 in both, while the glyph stays 25.5 x
// 168. Mode 15 scales the pen and the size too: 122 x 2 = 244, 51 wide, 84 high.
struct ModeCase {
    uint8_t mode;
    // Corners of the second glyph ("P" after "C"), scale 0.5 x 2, at
    // (100, 40) on a 4094 x 1023.5 back buffer (sx 2, sy 0.5).
    float x0, x1, y0, y1;
};

class TextModeTest : public TextTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TextModeTest, PositionModesMapThePlaceAndThePen) {
    renderer.Resolution = {4094.0f, 1023.5f};
    renderer.RenderText("CP", 100, 40, GetParam().mode, 7, 0xFF00FF00, 1, 0.5f, 2.0f, 0);
    ASSERT_EQ(Draws().size(), 2u);
    // The second glyph is checked because the first starts at pen zero and could not show whether
    // a mode scales the pen.
    const auto& v = Draws()[1].vertices;
    EXPECT_FLOAT_EQ(v[0].x, GetParam().x0);
    EXPECT_FLOAT_EQ(v[1].x, GetParam().x1);
    EXPECT_FLOAT_EQ(v[0].y, GetParam().y0);
    EXPECT_FLOAT_EQ(v[2].y, GetParam().y1);
    EXPECT_EQ(v[0].diffuse, 0xFF00FF00u);
    // The span is 3177 - 3126 = 51 texels, the unscaled width of "P": the scale changes the quad,
    // not the part of the texture it shows.
    EXPECT_FLOAT_EQ(v[0].tu, 3126.0f / 8192.0f);
    EXPECT_FLOAT_EQ(v[1].tu, 3177.0f / 8192.0f);
    EXPECT_EQ(v[0].tv, 0.0f);
    EXPECT_EQ(v[2].tv, 1.0f);
}

// "C" is 44 wide: at scale 0.5 the pen moves 22; "P" is 51 wide.
INSTANTIATE_TEST_SUITE_P(Modes, TextModeTest,
                         ::testing::Values(ModeCase{0, 122, 147.5f, 40, 208},
                                           ModeCase{1, 222, 247.5f, 40, 208},
                                           ModeCase{2, 122, 147.5f, 20, 188},
                                           ModeCase{3, 222, 247.5f, 20, 188},
                                           ModeCase{15, 244, 295, 20, 104}));

// The width a line's glyphs reach is where the drawn glyphs end: the last
// one's right edge (not the rounded pen after it), after the narrowing to
// the width limit; characters without a glyph add nothing.
TEST_F(TextTest, TextWidthEndsAtTheLastDrawnGlyph) {
    // The third case separates edge from pen: "A" at 0.7 ends at 52 x 0.7 = 36.4, while the pen
    // after it is rounded to 36.
    const struct {
        std::string_view text;
        float scale, maxWidth;
    } cases[] = {{"CPU", 0.6f, 0},
                 {"AAAa", 1.0f, 150},
                 {"A\x01\x01", 0.7f, 0},
                 {"", 1.0f, 0},
                 {"With Special Thanks To", 4.0f, 1648}};
    for (const auto& c : cases) {
        device.ClearLog();
        renderer.RenderText(c.text, 0, 0, TextPosition::WindowPixels, 7, 0xFFFFFFFF, 1, c.scale,
                            c.scale, c.maxWidth);
        // Starting from 0 makes 0 the expected width of the empty text, which draws nothing.
        float right = 0;
        for (const auto& draw : Draws()) right = std::max(right, draw.vertices[1].x);
        EXPECT_FLOAT_EQ(renderer.TextWidth(c.text, c.scale, c.maxWidth), right) << c.text;
    }
}

TEST_F(TextTest, PenIsRoundedAfterEveryGlyph) {
    renderer.RenderText("CPU", 0, 0, TextPosition::WindowPixels, 7, 0xFFFFFFFF, 1, 0.6f, 0.6f, 0);
    ASSERT_EQ(Draws().size(), 3u);
    // This is the telling value: a pen left at 26.4 would also put the third glyph at 57 (26.4 +
    // 30.6).
    EXPECT_FLOAT_EQ(Draws()[1].vertices[0].x, 26.0f);  // 44 x 0.6 = 26.4
    EXPECT_FLOAT_EQ(Draws()[2].vertices[0].x, 57.0f);  // 26 + 30.6
    EXPECT_EQ(Draws()[2].texture, font.get());
}

TEST_F(TextTest, WidthLimitLowersTheHorizontalScaleInHundredths) {
    // Widths 52 + 52 + 52 + 44 = 200.
    renderer.RenderText("AAAa", 0, 0, TextPosition::WindowPixels, 7, 0xFFFFFFFF, 1, 1.0f, 1.0f,
                        100);
    ASSERT_EQ(Draws().size(), 4u);
    // The scale in use is read back from the first glyph, 52 wide at scale 1. The two bounds hold
    // it to the last hundredth that fits: at 0.50 the line is 100 wide, at 0.51 it would be 102.
    const float scale = (Draws()[0].vertices[1].x - Draws()[0].vertices[0].x) / 52.0f;
    EXPECT_LE(scale * 200.0f, 100.0f);
    EXPECT_GT((scale + 0.01f) * 200.0f, 100.0f);
    EXPECT_NEAR(scale, 0.5f, 0.011f);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[2].y, 84.0f);

    device.ClearLog();
    // A negative value counts as a limit, whereas 0 means none. All four glyphs are still
    // submitted, with next to no width.
    renderer.RenderText("AAAa", 0, 0, TextPosition::WindowPixels, 7, 0xFFFFFFFF, 1, 1.0f, 1.0f,
                        -5);  // a limit nothing fits stops at a scale of zero
    ASSERT_EQ(Draws().size(), 4u);
    EXPECT_LE(Draws()[0].vertices[1].x - Draws()[0].vertices[0].x, 0.01f * 52.0f);
}

TEST_F(TextTest, CharactersWithoutGlyphDrawNothingAndKeepThePen) {
    // The text is taken byte by byte: 0xC2 has no glyph and 0xA3 (163) has one, so a UTF-8 pound
    // sign shows as a single glyph.
    renderer.RenderText("A\"`\xC2\xA3", 0, 0, TextPosition::WindowPixels, 7, 0xFFFFFFFF, 1, 1.0f,
                        1.0f, 0);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[0].x, 52.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[0].tu, 3974.0f / 8192.0f);
    EXPECT_FLOAT_EQ(Draws()[1].vertices[1].x, 52.0f + 37.0f);
}

TEST_F(TextTest, StatesAreSetAndLeftEvenForEmptyText) {
    for (int32_t blend : {0, 1}) {
        renderer.RenderText("", 0, 0, 0, 7, 0xFFFFFFFF, blend, 1, 1, 0);
        EXPECT_TRUE(Draws().empty());
        EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaBlendEnable), uint32_t(blend));
        // Blending and alpha testing exclude each other here: blend 1 turns the test off, blend 0
        // turns it on.
        EXPECT_EQ(device.GetRenderState(gfx::RS::AlphaTestEnable), uint32_t(blend ^ 1));
        EXPECT_EQ(device.GetRenderState(gfx::RS::SrcBlend), gfx::Blend::SrcAlpha);
        EXPECT_EQ(device.GetRenderState(gfx::RS::DestBlend), gfx::Blend::DestAlpha);
        EXPECT_EQ(device.GetRenderState(gfx::RS::MultisampleAntialias), 1u);
        EXPECT_EQ(device.GetTextureStageState(0, gfx::TSS::MinFilter), gfx::TexFilter::Anisotropic);
    }
}

TEST(FontMetricsTest, ListedGlyphsOnly) {
    FontMetrics metrics = InitFontMetrics();
    int listed = 0;
    // A width of zero marks a missing glyph. The offset cannot, since "0" is a real glyph at
    // offset 0.
    for (int c = 0; c < 256; ++c) listed += metrics.GlyphWidth[size_t(c)] != 0;
    EXPECT_EQ(listed, 94);
    EXPECT_EQ(metrics.GlyphWidth['"'], 0);
    EXPECT_EQ(metrics.GlyphWidth['`'], 0);
    EXPECT_EQ(metrics.GlyphOffset['0'], 0);
    EXPECT_EQ(metrics.GlyphWidth['0'], 43);
    EXPECT_EQ(metrics.GlyphOffset['~'], 5082);
    EXPECT_EQ(metrics.GlyphOffset[163], 3974);
}

}  // namespace
}  // namespace orvex::render::test
