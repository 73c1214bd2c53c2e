#pragma once
// Small pictures for the graphics tests, encoded in code.

#include <cstdint>
#include <vector>

#include "platform/gfx/image.h"

namespace orvex::platform::gfx::test {

// The picture as PNG file bytes.
std::vector<uint8_t> PngBytes(const Image& picture);

// A 24-bit BMP (no alpha channel) of the picture's colours.
std::vector<uint8_t> Bmp24Bytes(const Image& picture);

}  // namespace orvex::platform::gfx::test
