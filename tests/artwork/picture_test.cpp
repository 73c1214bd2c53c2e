// The image toolkit: what it loads and refuses, that it never changes the
// user's file, the pixel access bounds, and the in-memory PNG probe.

#include "artwork/picture.h"

#include "artwork_fixture.h"

namespace orvex::artwork::test {
namespace {

// A 24-bit Windows bitmap of 2 x 2: bottom row blue, green; top row red, white.
std::vector<uint8_t> Bmp24() {
    // The size field of 70 is 54 header bytes plus 16 pixel bytes, and 54 is also the offset of
    // the pixels. Changing the rows means changing these fields too.
    std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0,  0, 0, 0, 0,    54,   0, 0, 0,  // file header
                              40,  0,   0,  0, 2, 0,  0, 0, 2, 0,    0,    0, 1, 0,    24,
                              0,   0,   0,  0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B,
                              0,   0,   0,  0, 0, 0,  0, 0, 0, 0};
    // Two pixels take 6 bytes, and each bitmap row is padded to a multiple of 4, so a row here is
    // 8 bytes.
    const uint8_t rows[16] = {255, 0, 0,   0,   255, 0,   0, 0,  // B G R order, padded
                              0,   0, 255, 255, 255, 255, 0, 0};
    b.insert(b.end(), std::begin(rows), std::end(rows));
    return b;
}

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a test reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using ArtworkPictureTest = ArtworkFixture;

// At counts rows from the bottom and AtTop from the top, so row 0 is blue and green in one and red
// and white in the other. The file is compared after each of the two ways of reading it.
TEST_F(ArtworkPictureTest, ABmpLoadsAs32BitsAndItsFileStaysByteIdentical) {
    const fs::path file = root / "user.bmp";
    Write(file, Bmp24());
    const Picture p = Load(file);
    ASSERT_EQ(p.Width(), 2);
    ASSERT_EQ(p.Height(), 2);
    EXPECT_EQ(p.At(0, 0), 0xFF0000FFu);  // bottom-left blue, opaque
    EXPECT_EQ(p.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(p.AtTop(0, 0), 0xFFFF0000u);  // top-left red
    EXPECT_EQ(p.AtTop(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadAll(file), Bmp24());
    EXPECT_EQ(GetPictureWidth(ctx, file), 2);
    EXPECT_EQ(ReadAll(file), Bmp24());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ArtworkPictureTest, OtherFormatsAndDamagedFilesAreRefusedWithTheMessage) {
    const std::vector<std::vector<uint8_t>> refused = {
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},
        // A bitmap header cut short.
        {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0}};
    for (const auto& bytes : refused) {
        const fs::path file = root / "bad.png";
        Write(file, bytes);
        // Clearing the boxes for each case lets the next assert demand exactly one message per
        // refused file.
        boxes.shown.clear();
        EXPECT_FALSE(LoadImageToMemory(ctx, file).has_value());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, kNotValidBitmap);
        EXPECT_EQ(boxes.shown[0].title, "Orvex");
        EXPECT_EQ(ReadAll(file), bytes);
    }
}

// A missing file gives an empty result or a size of 0 without a message, unlike a damaged one.
TEST_F(ArtworkPictureTest, AMissingFileIsNoErrorAndCreatesNothing) {
    EXPECT_FALSE(LoadImageToMemory(ctx, root / "none.png").has_value());
    EXPECT_EQ(GetPictureWidth(ctx, root / "none.png"), 0);
    EXPECT_EQ(GetPictureHeight(ctx, root / "none.png"), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(fs::exists(root / "none.png"));
}

TEST_F(ArtworkPictureTest, PixelAccessStaysInsideThePicture) {
    // Without a fill colour the picture starts out in kKeyColour.
    Picture p(100, 50);
    EXPECT_EQ(p.At(99, 49), kKeyColour);
    // The value starts at 123 so that the reset to 0 on a refused read can be seen.
    Argb c = 123;
    EXPECT_FALSE(p.GetPixelARGB(2047, 2047, c));
    EXPECT_EQ(c, 0u);
    EXPECT_FALSE(p.GetPixelARGB(-1, 0, c));
    EXPECT_FALSE(p.SetPixelARGB(100, 0, 0xFFFFFFFFu));
    // The refused write at column 100, one past the last, must leave the picture as new.
    EXPECT_EQ(p, Picture(100, 50));
}

// Half-transparent 80102030 over a zero fill shows that PNG keeps alpha exactly; for the BMP only
// the width is checked.
TEST_F(ArtworkPictureTest, SavedPngReadsBackEqual) {
    Picture p(3, 2, 0);
    p.SetPixelARGB(0, 0, 0x80102030u);
    p.SetPixelARGB(2, 1, 0xFF000000u);
    ASSERT_TRUE(SavePng(p, root / "p.png"));
    EXPECT_EQ(Load(root / "p.png"), p);
    ASSERT_TRUE(SaveBmp(p, root / "p.bmp"));
    EXPECT_EQ(Load(root / "p.bmp").Width(), 3);
}

TEST_F(ArtworkPictureTest, PngProbeReadsTheHeaderSize) {
    std::vector<uint8_t> element(32, 0);
    element[1] = 'P', element[2] = 'N', element[3] = 'G';
    // Width and height are big-endian numbers at bytes 16 to 19 and 20 to 23, so 08 in byte 18 is
    // 0x0800 = 2048 and 04 in byte 22 is 0x0400 = 1024.
    element[18] = 0x08, element[22] = 0x04;
    EXPECT_EQ(ProbePngSize(element).width, 2048);
    EXPECT_EQ(ProbePngSize(element).height, 1024);
    element[2] = 'X';
    EXPECT_EQ(ProbePngSize(element).width, 0);
    // The signature is right but the data ends before the size fields, so the probe must answer 0
    // and not read on.
    EXPECT_EQ(ProbePngSize(std::vector<uint8_t>{0, 'P', 'N', 'G'}).height, 0);
}

}  // namespace
}  // namespace orvex::artwork::test
