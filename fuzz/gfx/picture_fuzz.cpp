// Layout pictures are outside input: decoding, colour keying and resizing
// any byte string must end in a picture or a clean error.

#include <cstddef>
#include <cstdint>
#include <span>

#include <FreeImage.h>

#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // LibRaw's probe builds a decoder of half a megabyte for every byte
    // string no other format claims, which made most of each run. A camera's
    // raw file is no layout picture, and the reader takes the same paths for
    // every format FreeImage decodes: the others keep its coverage.
    static const bool noRaw = [] {
        FreeImage_SetPluginEnabled(FIF_RAW, FALSE);
        return true;
    }();
    (void)noRaw;
    // The first bytes choose the asked size and filter, as texture loads do.
    const uint32_t width = data[0] % 65;
    const uint32_t height = data[1] % 65;
    const uint32_t filter = data[2] % 4;
    const std::span<const uint8_t> picture(data + 3, size - 3);
    // The header read that budgets a layout's pictures comes before any
    // decode, for pictures of any size and in every format taken; only
    // small ones are decoded (a picture of millions of pixels spends the
    // run in FreeImage's pixel loops). A picture whose size cannot be read
    // is refused by the decode at once: it is tried too.
    const auto stated = orvex::platform::gfx::ReadPictureSize(picture);
    if (stated && uint64_t{stated->width} * stated->height > 256 * 256) return 0;
    try {
        orvex::platform::gfx::MakeTextureImage(picture, width, height, filter, 0xFF000000u);
    } catch (const std::exception&) {
    }
    return 0;
}
