#pragma once
// PNG files for the pack pictures, written and read through FreeImage. The
// writer is deterministic: the same pixels always give the same bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "packgen/canvas.h"

namespace orvex::packgen {

// A 32-bit RGBA PNG of the canvas.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 4 bytes a pixel

    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Throws std::runtime_error when the bytes are not a picture FreeImage reads.
DecodedPicture DecodePicture(std::span<const uint8_t> bytes);

}  // namespace orvex::packgen
