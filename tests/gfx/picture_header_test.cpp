#include <gtest/gtest.h>

#include <FreeImage.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gfx_error.h"
#include "platform/gfx/image.h"

namespace orvex::platform::gfx {
namespace {

using Bytes = std::vector<uint8_t>;

void Be16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Be32(Bytes& b, uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}
void Le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Le32(Bytes& b, uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
void Text(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
}

// The pictures below state a size and carry next to nothing: the decoders
// of these formats cannot say their size without decoding, and would
// allocate what the header asks.

Bytes Gif(uint32_t w, uint32_t h) {
    Bytes b;
    Text(b, "GIF89a");
    Le16(b, w), Le16(b, h);
    b.insert(b.end(), {0, 0, 0});
    b.push_back(0x2C);
    Le16(b, 0), Le16(b, 0), Le16(b, w), Le16(b, h);
    b.insert(b.end(), {0, 2, 2, 0x4C, 1, 0, ';'});
    return b;
}

Bytes Iff(uint32_t w, uint32_t h) {
    Bytes body;
    Text(body, "ILBMBMHD");
    Be32(body, 20);
    Be16(body, w), Be16(body, h), Be16(body, 0), Be16(body, 0);
    body.insert(body.end(), {8, 0, 0, 0, 0, 0, 1, 1});
    Be16(body, w), Be16(body, h);
    Text(body, "BODY");
    const size_t rowBytes = (w + 15) / 16 * 2 * 8;
    const size_t bodyBytes = w <= 64 ? rowBytes * h : 2;
    Be32(body, uint32_t(bodyBytes));
    body.resize(body.size() + bodyBytes, 0x55);
    Bytes b;
    Text(b, "FORM");
    Be32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

void Chunk(Bytes& b, std::string_view kind, const Bytes& data) {
    Be32(b, uint32_t(data.size()));
    Bytes typed(kind.begin(), kind.end());
    typed.insert(typed.end(), data.begin(), data.end());
    b.insert(b.end(), typed.begin(), typed.end());
    Be32(b, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes Mng(uint32_t frameW, uint32_t frameH, uint32_t w, uint32_t h) {
    Bytes b{0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes mhdr;
    Be32(mhdr, frameW), Be32(mhdr, frameH);
    for (uint32_t v : {1u, 0u, 0u, 0u, 1u}) Be32(mhdr, v);
    Chunk(b, "MHDR", mhdr);
    Bytes ihdr;
    Be32(ihdr, w), Be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(b, "IHDR", ihdr);
    Bytes raw;
    for (uint32_t y = 0; y < std::min(h, 64u); ++y) {
        raw.push_back(0);
        raw.resize(raw.size() + std::min(w, 64u), 0x80);
    }
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    Chunk(b, "IDAT", packed);
    Chunk(b, "IEND", {});
    Chunk(b, "MEND", {});
    return b;
}

Bytes Dds(uint32_t w, uint32_t h) {
    Bytes b;
    Text(b, "DDS ");
    Le32(b, 124), Le32(b, 0x100F), Le32(b, h), Le32(b, w), Le32(b, w * 4);
    b.resize(76, 0);
    Le32(b, 32), Le32(b, 0x41), Le32(b, 0), Le32(b, 32);
    Le32(b, 0xFF0000), Le32(b, 0xFF00), Le32(b, 0xFF), Le32(b, 0xFF000000);
    Le32(b, 0x1000);
    b.resize(128, 0);
    b.resize(b.size() + (w <= 64 ? size_t(w) * h * 4 : 16), 0x40);
    return b;
}

Bytes Sgi(uint32_t w, uint32_t h, uint32_t channels = 3) {
    Bytes b;
    Be16(b, 474);
    b.insert(b.end(), {0, 1});
    Be16(b, 3), Be16(b, w), Be16(b, h), Be16(b, channels);
    Be32(b, 0), Be32(b, 255);
    b.resize(512, 0);
    b.resize(b.size() + (w <= 64 ? size_t(w) * h * channels : 16), 0x33);
    return b;
}

Bytes Codestream(uint32_t w, uint32_t h, uint32_t tile) {
    Bytes b{0xFF, 0x4F, 0xFF, 0x51};
    Be16(b, 41);
    Be16(b, 0);
    for (uint32_t v : {w, h, 0u, 0u, tile, tile, 0u, 0u}) Be32(b, v);
    Be16(b, 1);
    b.insert(b.end(), {7, 1, 1});
    b.insert(b.end(), {0xFF, 0x52});
    Be16(b, 12);
    b.insert(b.end(), {0, 0, 0, 1, 0, 5, 4, 4, 0, 0});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

Bytes Jp2(uint32_t w, uint32_t h) {
    Bytes b;
    Be32(b, 12), Text(b, "jP  "), Be32(b, 0x0D0A870A);
    Be32(b, 20), Text(b, "ftypjp2 "), Be32(b, 0), Text(b, "jp2 ");
    Be32(b, 8 + 22 + 15), Text(b, "jp2h");
    Be32(b, 22), Text(b, "ihdr"), Be32(b, h), Be32(b, w), Be16(b, 1);
    b.insert(b.end(), {7, 7, 0, 0});
    Be32(b, 15), Text(b, "colr"), b.insert(b.end(), {1, 0, 0}), Be32(b, 17);
    const Bytes cs = Codestream(w, h, w);
    Be32(b, uint32_t(8 + cs.size())), Text(b, "jp2c");
    b.insert(b.end(), cs.begin(), cs.end());
    return b;
}

Bytes Pict() {
    Bytes b(512, 0);
    Be16(b, 0);
    for (uint32_t v : {0u, 0u, 32767u, 32767u}) Be16(b, v);
    b.insert(b.end(), {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00});
    b.resize(b.size() + 24, 0);
    b.insert(b.end(), {0x00, 0xFF});
    return b;
}

Bytes Xbm() {
    Bytes b;
    Text(b, "#define a_width 65535\n#define a_height 65535\nstatic char a_bits[] = {0x00};\n");
    return b;
}

std::string Refusal(const Bytes& bytes) {
    try {
        DecodePicture(bytes);
    } catch (const GfxError& e) {
        EXPECT_EQ(e.Number(), Result::InvalidData);
        return e.what();
    }
    return "decoded";
}

// Every format whose decoder cannot tell a picture's size without decoding
// it: the header is read here, so a picture stating 65535 x 65535 is refused
// at once, and the size counts where a layout's pictures are added up.
TEST(PictureHeader, APictureStatingAHugeSizeIsRefusedBeforeItIsDecoded) {
    struct Case {
        const char* format;
        Bytes bytes;
    } cases[] = {
        {"GIF", Gif(65535, 65535)},
        {"MNG frame", Mng(65535, 65535, 16, 16)},
        {"MNG image", Mng(16, 16, 65535, 65535)},
        {"DDS", Dds(65535, 65535)},
        {"SGI", Sgi(65535, 65535)},
        {"J2K", Codestream(65535, 65535, 65535)},
        {"JP2", Jp2(65535, 65535)},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto size = ReadPictureSize(c.bytes);
        ASSERT_TRUE(size) << c.format;
        EXPECT_EQ(size->width, 65535u) << c.format;
        EXPECT_EQ(size->height, 65535u) << c.format;
        EXPECT_NE(Refusal(c.bytes).find("larger than 8192"), std::string::npos) << c.format;
        // Well inside what decoding any of them would take, on any machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.format;
    }
}

// What cannot be sized first is refused: formats without a header this
// program reads, headers cut short, and headers that make the decoder set
// up unbounded tables (channels, tiles).
TEST(PictureHeader, APictureWhoseSizeCannotBeReadFirstIsRefused) {
    Bytes cutGif = Gif(16, 16);
    cutGif.resize(14);
    Bytes cutMng = Mng(16, 16, 16, 16);
    cutMng.resize(40);
    // An image chunk that states nearly 4 GiB in a file of a few bytes.
    Bytes overstatedMng = Mng(16, 16, 16, 16);
    overstatedMng[8 + 8 + 28 + 4 + 0] = 0xE9;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"PICT", Pict()},
        {"XBM", Xbm()},
        {"GIF without an image", cutGif},
        {"MNG without an image", cutMng},
        {"MNG whose chunk runs past the file", overstatedMng},
        {"SGI of 9 channels", Sgi(16, 16, 9)},
        {"J2K of 65536 one-pixel tiles", Codestream(256, 256, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Refusal(c.bytes).find("cannot be read from its header"), std::string::npos)
            << c.name;
        EXPECT_FALSE(ReadPictureSize(c.bytes)) << c.name;
    }
}

// The IFF decoder loops for ever on a body cut short (an 8 x 12 picture with
// a 2-byte body, found by fuzzing): IFF is not taken at all.
TEST(PictureHeader, AnIffPictureIsNotTaken) {
    const Bytes cut{0x46, 0x4F, 0x52, 0x4D, 0x00, 0x00, 0x00, 0x2A, 0x49, 0x4C, 0x42, 0x4D,
                    0x42, 0x4D, 0x48, 0x44, 0x00, 0x00, 0x00, 0x14, 0x00, 0x08, 0x00, 0x0C,
                    0x00, 0x31, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                    0x00, 0x00, 0x08, 0x00, 0x08, 0x42, 0x4F, 0x08, 0x00, 0x08, 0x42, 0x4F,
                    0x44, 0x59, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
    for (const Bytes& bytes : {Iff(21, 13), cut}) {
        EXPECT_NE(Refusal(bytes).find("IFF pictures are not taken"), std::string::npos);
        EXPECT_FALSE(ReadPictureSize(bytes));
    }
}

Bytes Saved(FREE_IMAGE_FORMAT format, uint32_t w, uint32_t h, int bpp) {
    FIBITMAP* bitmap = FreeImage_Allocate(int(w), int(h), bpp);
    FIMEMORY* memory = FreeImage_OpenMemory();
    Bytes bytes;
    if (FreeImage_SaveToMemory(format, bitmap, memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes.assign(data, data + size);
    }
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

// The codestream a box file carries (the decoder writes no bare one to
// memory). The encoder wants a picture of 32 pixels or more a side.
Bytes CodestreamOf(const Bytes& jp2) {
    const std::string_view text(reinterpret_cast<const char*>(jp2.data()), jp2.size());
    const size_t at = text.find("jp2c");
    if (at == std::string_view::npos) return {};
    return Bytes(jp2.begin() + std::ptrdiff_t(at + 4), jp2.end());
}

// The sizes read agree with what the decoder makes of ordinary pictures,
// so none is refused or miscounted that decodes.
TEST(PictureHeader, AnOrdinaryPictureDecodesAtTheSizeItsHeaderStates) {
    struct Case {
        const char* format;
        Bytes bytes;
        uint32_t width, height;
    } cases[] = {
        {"GIF", Saved(FIF_GIF, 21, 13, 8), 21, 13},
        {"J2K", CodestreamOf(Saved(FIF_JP2, 70, 40, 24)), 70, 40},
        {"JP2", Saved(FIF_JP2, 70, 40, 24), 70, 40},
        {"MNG", Mng(21, 13, 21, 13), 21, 13},
        {"DDS", Dds(21, 13), 21, 13},
        {"SGI", Sgi(21, 13), 21, 13},
    };
    for (const Case& c : cases) {
        const auto size = ReadPictureSize(c.bytes);
        EXPECT_TRUE(size) << c.format;
        if (size) {
            EXPECT_EQ(size->width, c.width) << c.format;
            EXPECT_EQ(size->height, c.height) << c.format;
        }
        try {
            const Image image = DecodePicture(c.bytes);
            EXPECT_EQ(image.width, c.width) << c.format;
            EXPECT_EQ(image.height, c.height) << c.format;
        } catch (const GfxError& e) {
            ADD_FAILURE() << c.format << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace orvex::platform::gfx
