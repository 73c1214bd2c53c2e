// The alpha channel editor's rules, its offset box and what it writes.

#include "artwork/alpha_channel.h"
#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// Checks how a rule number turns a pixel's colours into an alpha value, and how the editor applies
// that to a picture file. The first test calls the rule function directly. The others save a small
// picture in the working folder, choose picture and rule through the editor's click methods, and
// read the files back. The editor also reports each changed picture to the recording textures.
TEST(ArtworkAlphaRuleTest, RulesTakeTheAlphaFromTheColours) {
    struct Case {
        int32_t rule;
        Argb pixel;
        int32_t offset;
        uint8_t alpha;
    };
    // Rule 2 is red plus the offset, held at 255: 200 + 100 gives 255. Rule 6 is the inverse, 0.
    // Rules 7 and 8 likewise invert 3 and 4, so blue 5 gives 250, and rule 9 gives 255 - (30 + 5)
    // = 220.
    const Case cases[] = {
        {0, 0x00123456u, 50, 255},
        {1, 0xFF123456u, 50, 0},
        {2, MakeArgb(9, 200, 0, 0), 100, 255},
        {6, MakeArgb(9, 200, 0, 0), 100, 0},
        {3, MakeArgb(0, 0, 17, 0), 1, 18},
        {4, MakeArgb(0, 0, 0, 40), 0, 40},
        {5, MakeArgb(0, 1, 1, 2), 0, 1},
        {9, MakeArgb(0, 30, 30, 30), 5, 220},
        {7, MakeArgb(0, 0, 255, 0), 0, 0},
        {8, MakeArgb(0, 0, 0, 5), 0, 250},
    };
    for (const Case& c : cases) {
        const AlphaResult r = AlphaRuleOf(c.rule, c.pixel, c.offset);
        EXPECT_EQ(r.alpha, c.alpha) << c.rule;
        // From rule 2 on, the preview is the alpha repeated in all four channels. Rules 0 and 1
        // have their previews checked after the loop.
        if (c.rule >= 2) {
            EXPECT_EQ(r.preview, MakeArgb(r.alpha, r.alpha, r.alpha, r.alpha));
        }
    }
    EXPECT_EQ(AlphaRuleOf(0, 0, 0).preview, 0xFFFFFFFFu);
    EXPECT_EQ(AlphaRuleOf(1, 0xFFFFFFFFu, 0).preview, 0u);
}

struct ArtworkAlphaEditorTest : ArtworkFixture {
    AlphaChannelModel editor{&textures};
    Picture source{3, 2, MakeArgb(77, 100, 150, 200)};
    void SetUp() override {
        ArtworkFixture::SetUp();
        // SetUp of the base must run first, as it creates the folder that ctx points to. This one
        // pixel differs from the rest, so a result copied from the wrong position shows up.
        source.SetPixelARGB(1, 1, MakeArgb(1, 0, 10, 20));
        ASSERT_TRUE(SavePng(source, ctx.File("7SegGlass.png")));
    }
};

TEST_F(ArtworkAlphaEditorTest, ApplyingKeepsTheColoursAndReplacesTheAlpha) {
    editor.ImageEditOpt_Click(ctx, 7);
    editor.AlphaOpt_Click(ctx, 4);  // "Copy Blue"
    const Picture once = Load(ctx.File("7SegGlass.png"));
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y) {
            EXPECT_EQ(RgbOf(once.At(x, y)), RgbOf(source.At(x, y)));
            EXPECT_EQ(AlphaOf(once.At(x, y)), BlueOf(source.At(x, y)));
        }
    // Rule 0 overwrites the alpha but leaves the blue values in the file, so rule 4 can produce
    // the same picture again.
    editor.AlphaOpt_Click(ctx, 0);
    editor.AlphaOpt_Click(ctx, 4);
    EXPECT_EQ(Load(ctx.File("7SegGlass.png")), once);
    // 0xC8 is 200, the blue of the source pixel.
    EXPECT_EQ(editor.AlphaPic().At(0, 0), 0xC8C8C8C8u);
    EXPECT_EQ(textures.calls.back(), "Alpha7");
}

// The preview is left in the program folder, beside the working folder, and
// the two boxes show the files as written; the next application overwrites it.
TEST_F(ArtworkAlphaEditorTest, ThePreviewIsLeftAsTempPng) {
    editor.ImageEditOpt_Click(ctx, 7);
    editor.AlphaOpt_Click(ctx, 2);  // "Copy Red"
    const Picture red = Load(root / "Temp.png");
    EXPECT_EQ(red.At(0, 0), MakeArgb(100, 100, 100, 100));
    EXPECT_EQ(editor.AlphaPic(), red);
    EXPECT_EQ(editor.ColoursPic(), Load(ctx.File("7SegGlass.png")));
    EXPECT_FALSE(fs::exists(ctx.File("Temp.png")));
    editor.AlphaOpt_Click(ctx, 1);  // "Transparent"
    EXPECT_EQ(Load(root / "Temp.png").At(0, 0), 0u);
}

TEST_F(ArtworkAlphaEditorTest, AdjustReadsTheOffsetInRange) {
    // Set directly because AlphaOpt_Click would apply the rule at once, before the box is filled.
    editor.SelectedAlphaImage = 7;
    editor.SelectedAlphaRule = 2;  // "Copy Red": 100 + offset
    struct Case {
        const char* text;
        uint8_t alpha;
    };
    // A negative or unreadable offset counts as 0, 2.5 counts as 2, and 300 takes the result to
    // the limit of 255.
    for (const Case c : {Case{"-20", 100}, Case{"300", 255}, Case{"2.5", 102}, Case{"abc", 100}}) {
        // Restores the original alpha of 77, so a case expecting 100 also proves that the file was
        // written.
        ASSERT_TRUE(SavePng(source, ctx.File("7SegGlass.png")));
        editor.OpacityValTxt = c.text;
        editor.Adjust_Click(ctx);
        EXPECT_EQ(AlphaOf(Load(ctx.File("7SegGlass.png")).At(0, 0)), c.alpha) << c.text;
    }
    ASSERT_TRUE(SavePng(source, ctx.File("7SegGlass.png")));
    editor.OpacityValTxt = "50";
    editor.CmdApply_Click(ctx);  // "Apply" ignores the box
    EXPECT_EQ(AlphaOf(Load(ctx.File("7SegGlass.png")).At(0, 0)), 100);
}

TEST_F(ArtworkAlphaEditorTest, AMissingPictureDoesNothing) {
    // Choosing a picture whose file is absent creates no file, reloads no texture and shows no
    // message.
    editor.ImageEditOpt_Click(ctx, 0);
    EXPECT_FALSE(fs::exists(ctx.File("ReelLampMask1.png")));
    EXPECT_TRUE(textures.calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace orvex::artwork::test
