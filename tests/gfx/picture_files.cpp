/*
 * Turns small pictures into file bytes for decoder tests: PNG by a round trip through a temporary
 * file, BMP by laying out header and rows by hand.
 */
#include "gfx/picture_files.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

namespace orvex::platform::gfx::test {

std::vector<uint8_t> PngBytes(const Image& picture) {
    static std::atomic<int> serial{0};
    // Process id and counter keep paths distinct when processes or threads share the temporary
    // directory.
    auto path =
        std::filesystem::path(::testing::TempDir()) /
        ("gfx_fixture_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".png");
    WritePng(picture, path.string());
    std::vector<uint8_t> bytes = ReadPictureFile(path.string());
    std::filesystem::remove(path);
    return bytes;
}

std::vector<uint8_t> Bmp24Bytes(const Image& picture) {
    // Rows are padded to a multiple of 4 bytes: width 2 gives 6 + 3 = 9, masked to 8.
    uint32_t rowBytes = (picture.width * 3 + 3) & ~3u;
    uint32_t dataSize = rowBytes * picture.height;
    // Header fields and row padding not written below stay zero; zero compression means plain
    // pixels.
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, picture.width);
    put32(22, picture.height);
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    for (uint32_t y = 0; y < picture.height; ++y) {
        // Rows are stored bottom first.
        size_t row = 54 + size_t(picture.height - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < picture.width; ++x) {
            D3DColor c = picture.Pixel(x, y);
            // Blue goes first: 0xFF123456 is stored as 56 34 12, its alpha dropped.
            out[row + x * 3] = uint8_t(c);
            out[row + x * 3 + 1] = uint8_t(c >> 8);
            out[row + x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return out;
}

}  // namespace orvex::platform::gfx::test
