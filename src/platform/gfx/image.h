#pragma once
// Pictures as the graphics layer handles them: decoded from files or memory
// (through FreeImage), scaled and colour-keyed the way textures are made, and
// written back as PNG for screenshots and reference pictures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/d3d_types.h"

namespace orvex::platform::gfx {

// Top row first; each pixel an ARGB colour.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<D3DColor> pixels;

    D3DColor Pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// The largest texture side accepted; pictures and asked sizes beyond it fail.
inline constexpr uint32_t kMaxTextureSize = 8192;

// Decodes any picture FreeImage reads (PNG, BMP, PSD, ...) to 32-bit ARGB,
// once the size it states has been read and found within kMaxTextureSize;
// a picture whose size cannot be read before its pixels are decoded is
// refused. A picture without alpha reads as opaque. Throws
// GfxError(InvalidData).
Image DecodePicture(std::span<const uint8_t> bytes);

// The width and height a picture states in its header, read without decoding
// its pixels; nothing for a header that cannot be read (DecodePicture
// refuses such a picture).
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes);

// What a texture is made of: the decoded picture, colour-keyed (texels equal
// to a non-zero key become transparent black), then brought to the asked size
// (0 or the default marker: the picture's own) with the image filter.
Image MakeTextureImage(std::span<const uint8_t> bytes, uint32_t width, uint32_t height,
                       uint32_t filter, D3DColor colorKey);

// Writes a 32-bit PNG. Throws GfxError(InvalidCall) when the file cannot be
// written.
void WritePng(const Image& image, const std::string& path);

// Reads a whole file; throws GfxError(InvalidData) naming the file when it
// cannot be read.
std::vector<uint8_t> ReadPictureFile(const std::string& path);

}  // namespace orvex::platform::gfx
