#include <gtest/gtest.h>

#include <FreeImage.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "gfx/picture_files.h"
#include "platform/gfx/decode_stop.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/image.h"

namespace orvex::platform::gfx {
namespace {

int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GfxError& e) {
        return e.Number();
    }
    return Result::Ok;
}

const Image kPicture{2, 2, {0xFF000000, 0x80FF0000, 0xFF00FF00, 0x00000000}};

TEST(TexturePicture, ColourKeyTurnsOnlyExactMatchesIntoTransparentBlack) {
    auto bytes = test::PngBytes(kPicture);
    Image keyed = MakeTextureImage(bytes, 0, 0, ImageFilter::Point, 0xFF000000);
    EXPECT_EQ(keyed.pixels, (std::vector<D3DColor>{0, 0x80FF0000, 0xFF00FF00, 0}));
    // Key 0 keys nothing, not even transparent black texels.
    Image unkeyed = MakeTextureImage(bytes, kD3DXDefault, kD3DXDefault, ImageFilter::Point, 0);
    EXPECT_EQ(unkeyed.pixels, kPicture.pixels);
}

TEST(TexturePicture, PictureWithoutAlphaIsOpaqueSoItsBlackIsKeyed) {
    Image rgb{2, 1, {0xFF000000, 0xFF123456}};
    Image keyed = MakeTextureImage(test::Bmp24Bytes(rgb), 0, 0, ImageFilter::Point, 0xFF000000);
    EXPECT_EQ(keyed.pixels, (std::vector<D3DColor>{0, 0xFF123456}));
}

TEST(TexturePicture, AskedSizeScalesByTheImageFilter) {
    Image picture{2, 1, {0xFFFF0000, 0xFF0000FF}};
    auto bytes = test::PngBytes(picture);
    Image point = MakeTextureImage(bytes, 4, 2, ImageFilter::Point, 0);
    EXPECT_EQ(point.pixels,
              (std::vector<D3DColor>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000,
                                     0xFFFF0000, 0xFF0000FF, 0xFF0000FF}));
    // No filter: the picture keeps its texels, the rest is transparent black.
    Image none = MakeTextureImage(bytes, 3, 2, ImageFilter::None, 0);
    EXPECT_EQ(none.pixels, (std::vector<D3DColor>{0xFFFF0000, 0xFF0000FF, 0, 0, 0, 0}));
    Image linear = MakeTextureImage(bytes, 4, 1, ImageFilter::Linear, 0);
    EXPECT_EQ(linear.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(linear.Pixel(1, 0), MakeARGB(255, 191, 0, 64));
    // Point filtering shrinks to the nearest texel.
    Image shrunk =
        MakeTextureImage(test::PngBytes(Image{4, 1, {1, 2, 3, 4}}), 2, 1, ImageFilter::Point, 0);
    EXPECT_EQ(shrunk.pixels, (std::vector<D3DColor>{2, 4}));
}

TEST(TexturePicture, BadInputFailsWithAClearError) {
    std::vector<uint8_t> png = test::PngBytes(kPicture);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
    std::vector<uint8_t> garbage(100, 0x5A);
    // A well-formed header claiming 100000 x 100000 pixels.
    std::vector<uint8_t> huge = png;
    for (size_t at : {16u, 20u}) {
        huge[at] = 0x00, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;
    }
    uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    // An icon whose directory claims 24 pictures in a 59-byte file: the
    // decoder went on to size a buffer from bytes it never read.
    const std::vector<uint8_t> icon{
        0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x0B, 0x00, 0x00,
        0x00, 0x00, 0xFF, 0x3D, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t result;
    } cases[] = {
        {"empty", [] { DecodePicture({}); }, Result::InvalidData},
        {"garbage", [&] { DecodePicture(garbage); }, Result::InvalidData},
        {"truncated", [&] { DecodePicture(truncated); }, Result::InvalidData},
        {"huge", [&] { DecodePicture(huge); }, Result::InvalidData},
        {"icon directory past the end", [&] { DecodePicture(icon); }, Result::InvalidData},
        {"too large", [&] { MakeTextureImage(png, 9000, 4, ImageFilter::Point, 0); },
         Result::InvalidCall},
        {"missing file", [] { ReadPictureFile("/nonexistent/orvex/picture.png"); },
         Result::InvalidData},
        {"empty image", [] { WritePng(Image{}, "/tmp/never.png"); }, Result::InvalidCall},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.result) << c.name;
    // Refused by its header, before its pixels are allocated.
    try {
        DecodePicture(huge);
    } catch (const GfxError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 8192"), std::string::npos) << e.what();
    }
}

// The icon directory's check refuses only what points past the file: an
// icon FreeImage writes itself decodes.
TEST(TexturePicture, AWholeIconDecodes) {
    FIBITMAP* bitmap = FreeImage_Allocate(16, 16, 32);
    ASSERT_NE(bitmap, nullptr);
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_ICO, bitmap, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    const std::vector<uint8_t> icon(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    const Image decoded = DecodePicture(icon);
    EXPECT_EQ(decoded.width, 16u);
    EXPECT_EQ(decoded.height, 16u);
}

// A decoding thread's stop: with the flag clear a picture decodes as it
// does without one (read through the stoppable stream); set, it is refused
// as stopped, and once the scope ends the thread decodes again.
TEST(TexturePicture, ADecodeStopScopeDecodesUntilItsFlagIsSet) {
    const std::vector<uint8_t> png = test::PngBytes(kPicture);
    std::atomic<bool> stop = false;
    {
        const DecodeStopScope scope(stop);
        EXPECT_EQ(DecodePicture(png).pixels, kPicture.pixels);
        stop = true;
        try {
            DecodePicture(png);
            ADD_FAILURE() << "a stopped decode went on";
        } catch (const GfxError& e) {
            EXPECT_EQ(e.Number(), Result::InvalidData);
            EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(DecodePicture(png).pixels, kPicture.pixels);  // the scope is gone
}

}  // namespace
}  // namespace orvex::platform::gfx
