// The canvas operations: imports onto a canvas, transparency against the off
// picture, black removal, and the cut-outs for the lamp export.

#include "artwork_fixture.h"
#include "render/model/lamp_record.h"

namespace orvex::artwork::test {
namespace {

using ArtworkCanvasTest = ArtworkFixture;

// 100 x 50, each pixel a colour of its own position.
Picture Pattern() {
    // Red holds the column and green the row, so a misplaced pixel names where it came from. The
    // largest values, 99 and 49, fit in a byte.
    Picture p(100, 50);
    for (int32_t x = 0; x < 100; ++x)
        for (int32_t r = 0; r < 50; ++r) p.SetTop(x, r, MakeArgb(200, uint8_t(x), uint8_t(r), 7));
    return p;
}

TEST_F(ArtworkCanvasTest, ImportsPlaceThePictureAtTheirCorner) {
    ASSERT_TRUE(SavePng(Pattern(), root / "src.png"));
    ASSERT_TRUE(ImportOffImageToCanvas(ctx, root / "src.png"));
    ASSERT_TRUE(ImportIntroArtToCanvas(ctx, root / "src.png"));
    const Picture off = Load(ctx.File("0BackOff.png"));
    const Picture intro = Load(ctx.File("IntroArt.png"));
    ASSERT_EQ(off.Width(), 2048);
    ASSERT_EQ(off.Height(), 2048);
    EXPECT_EQ(off.AtTop(37, 21), MakeArgb(200, 37, 21, 7));
    // Column 100 and row 50 are the first ones past the picture, so these two checks catch a copy
    // that runs one too far.
    EXPECT_EQ(off.AtTop(100, 0), kKeyColour);
    EXPECT_EQ(off.AtTop(0, 50), kKeyColour);
    // The intro art sits on layout rows 1998-2047.
    EXPECT_EQ(intro.AtTop(37, 1998 + 21), MakeArgb(200, 37, 21, 7));
    // Outside the picture: black with the alpha of the last pixel read.
    EXPECT_EQ(intro.AtTop(37, 0), 0xC8000000u);
    // The alpha 0xC8 is 200, the alpha that Pattern gives all its pixels. Row 2047 is within the
    // art's rows, but column 1000 is beyond its width.
    EXPECT_EQ(intro.AtTop(1000, 2047), 0xC8000000u);
}

TEST_F(ArtworkCanvasTest, AnImportFromAnUnreadableFileKeepsTheWorkingPicture) {
    // The import below numbers its pictures from 1 while BackOn counts from 0, so number 2 is the
    // file BackOn(1).
    ASSERT_TRUE(SavePng(Pattern(), ctx.BackOn(1)));
    // Comparing the raw bytes shows that the file was left alone, where comparing pixels would
    // miss a rewrite with the same content.
    const std::vector<uint8_t> before = ReadAll(ctx.BackOn(1));
    std::ofstream(root / "bad.png") << "broken";
    EXPECT_FALSE(ImportImageToCanvas(ctx, 2, root / "bad.png"));
    EXPECT_EQ(LastMessage(), kNotValidBitmap);
    EXPECT_EQ(ReadAll(ctx.BackOn(1)), before);
}

TEST_F(ArtworkCanvasTest, TransparencyKeepsOnlyWhatDiffersFromTheOffPicture) {
    // The off picture has alpha 0 and the matching pixels have 255 and 10, so keying them proves
    // that only the colours are compared.
    Picture off(4, 1, MakeArgb(0, 10, 20, 30));
    Picture on(4, 1);
    on.SetPixelARGB(0, 0, MakeArgb(255, 10, 20, 30));  // same colour: keyed
    // One step of blue, 31 against 30, is enough to keep the pixel, and its alpha of 200 stays as
    // well.
    on.SetPixelARGB(1, 0, MakeArgb(200, 10, 20, 31));  // differs: kept whole
    on.SetPixelARGB(2, 0, MakeArgb(10, 10, 20, 30));   // alpha is not compared
    on.SetPixelARGB(3, 0, MakeArgb(255, 0, 0, 0));
    ASSERT_TRUE(SavePng(off, ctx.BackOff()));
    ASSERT_TRUE(SavePng(on, ctx.BackOn(0)));
    ASSERT_TRUE(CreateTransparency(ctx, 1));
    const Picture result = Load(ctx.BackOn(0));
    EXPECT_EQ(result.At(0, 0), kKeyColour);
    EXPECT_EQ(result.At(1, 0), MakeArgb(200, 10, 20, 31));
    EXPECT_EQ(result.At(2, 0), kKeyColour);
    EXPECT_EQ(result.At(3, 0), MakeArgb(255, 0, 0, 0));
}

TEST_F(ArtworkCanvasTest, TransparencyWithoutAnOffPictureMakesOneAndKeysOnlyBlack) {
    Picture on = NewCanvas();
    on.SetTop(5, 5, MakeArgb(255, 1, 2, 3));
    ASSERT_TRUE(SavePng(on, ctx.BackOn(0)));
    ASSERT_TRUE(CreateTransparency(ctx, 1));
    // The missing off picture is written as a blank canvas. Only the pixel at column 5, row 5
    // differs from it, so the on picture comes back unchanged.
    EXPECT_EQ(Load(ctx.BackOff()), NewCanvas());
    EXPECT_EQ(Load(ctx.BackOn(0)), on);
}

TEST_F(ArtworkCanvasTest, TransparencyRefusesPicturesOfDifferentSizes) {
    ASSERT_TRUE(SavePng(Picture(4, 4), ctx.BackOff()));
    // Here only the width differs, 5 against 4. The second picture has the matching width and a
    // height of 5, so each message is tested by itself.
    ASSERT_TRUE(SavePng(Picture(5, 4, 0xFF112233u), ctx.BackOn(2)));
    const std::vector<uint8_t> before = ReadAll(ctx.BackOn(2));
    EXPECT_FALSE(CreateTransparency(ctx, 3));
    EXPECT_EQ(LastMessage(), kWidthsDiffer);
    ASSERT_TRUE(SavePng(Picture(4, 5, 0xFF112233u), ctx.BackOn(2)));
    EXPECT_FALSE(CreateTransparency(ctx, 3));
    EXPECT_EQ(LastMessage(), kHeightsDiffer);
}

TEST_F(ArtworkCanvasTest, BlackRemovalTurnsPureBlackToNearBlack) {
    Picture p(3, 1);
    p.SetPixelARGB(0, 0, MakeArgb(255, 0, 0, 0));
    p.SetPixelARGB(1, 0, MakeArgb(0, 0, 0, 0));
    p.SetPixelARGB(2, 0, MakeArgb(255, 0, 0, 1));
    ASSERT_TRUE(SavePng(p, root / "dark.png"));
    ASSERT_TRUE(RemoveBlackFromFile(ctx, root / "dark.png"));
    const Picture result = Load(root / "dark.png");
    // All three colours go from 0 to 1 and the alpha is kept, even when it is 0. A pixel with any
    // colour above 0, such as blue 1, is not touched.
    EXPECT_EQ(result.At(0, 0), MakeArgb(255, 1, 1, 1));
    EXPECT_EQ(result.At(1, 0), MakeArgb(0, 1, 1, 1));
    EXPECT_EQ(result.At(2, 0), MakeArgb(255, 0, 0, 1));
}

TEST_F(ArtworkCanvasTest, LampExportCutsItsRectangleWithBlackTransparent) {
    Picture back = NewCanvas();
    // The only pixel that is not blank, placed one column and one row inside the lamp's corner at
    // 100, 200.
    back.SetTop(101, 201, MakeArgb(40, 9, 8, 7));
    ASSERT_TRUE(SavePng(back, ctx.BackOn(2)));
    render::LampRecord lamp;
    lamp.LampX = 100.5f;  // rounds half to even: columns 100, 102, 102, 104, ...
    lamp.LampY = 200;
    lamp.LampW = 20;
    lamp.LampH = 10;
    ASSERT_TRUE(ExtractAndSaveBmp(ctx, root / "lamp.png", lamp, 2));
    const Picture cut = Load(root / "lamp.png");
    ASSERT_EQ(cut.Width(), 20);
    ASSERT_EQ(cut.Height(), 10);
    // Column 101 is skipped by the rounding, since 100.5 gives 100 and 101.5 gives 102. The
    // coloured pixel is therefore missing from the cut.
    EXPECT_EQ(cut.AtTop(0, 1), 0u);
    lamp.LampX = 101;
    ASSERT_TRUE(ExtractAndSaveBmp(ctx, root / "lamp.png", lamp, 2));
    const Picture whole = Load(root / "lamp.png");
    // With a whole number the first column reads 101 and the second row reads 201, which hits the
    // pixel. Its alpha of 40 becomes 255, while the black neighbour becomes fully transparent.
    EXPECT_EQ(whole.AtTop(0, 1), MakeArgb(255, 9, 8, 7));
    EXPECT_EQ(whole.AtTop(1, 1), 0u);
    // An index below 0 is refused and leaves no output file behind.
    EXPECT_FALSE(ExtractAndSaveBmp(ctx, root / "none.png", lamp, -1));
    EXPECT_FALSE(fs::exists(root / "none.png"));
}

TEST_F(ArtworkCanvasTest, LampPasteSkipsTheKeyColour) {
    const Argb magenta = MakeArgb(255, 255, 0, 255);
    Picture lamp(2, 2, magenta);
    // The one pixel that is not the key colour. Its alpha of 3 comes out as 255 on the canvas.
    lamp.SetTop(1, 0, MakeArgb(3, 50, 60, 70));
    for (uint8_t mode : {0, 1}) {
        // A fresh canvas for each mode, so pixels that were skipped still show kKeyColour.
        Picture canvas = NewCanvas();
        // Mode 1 is given the key colour. Mode 0 starts from 0 and must find magenta in the
        // picture itself, then store it back in key.
        LampImportKey key{mode, mode == 1 ? RgbOf(magenta) : 0u};
        ImportLampToCanvas(lamp, canvas, 10, 20, key);
        EXPECT_EQ(key.LampImportKeyColour, RgbOf(magenta));
        // Pasting at 10, 20 moves the lamp's pixel at column 1, row 0 to column 11, row 20.
        EXPECT_EQ(canvas.AtTop(11, 20), MakeArgb(255, 50, 60, 70)) << int(mode);
        EXPECT_EQ(canvas.AtTop(10, 20), kKeyColour) << int(mode);
        EXPECT_EQ(canvas.AtTop(10, 21), kKeyColour) << int(mode);
    }
}

}  // namespace
}  // namespace orvex::artwork::test
