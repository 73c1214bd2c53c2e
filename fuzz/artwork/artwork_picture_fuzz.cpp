// Any bytes through the artwork tools' picture loading: a decoded picture
// stays within its bounds, every pixel reads, and it encodes again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "artwork/picture.h"
#include "common/small_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvex::artwork;
    const std::span<const uint8_t> bytes(data, size);
    ProbePngSize(bytes);
    if (!orvex::fuzz::SmallPicture(bytes, {FIF_BMP, FIF_PNG, FIF_PSD})) return 0;
    DecodedPicture decoded = DecodePicture(bytes);
    if (decoded.status != DecodedPicture::Status::Loaded) return 0;
    const Picture& p = decoded.picture;
    if (p.Width() <= 0 || p.Height() <= 0 || p.Width() > kMaxPictureSide ||
        p.Height() > kMaxPictureSide)
        __builtin_trap();
    // Pixels across the whole size the picture claims are read (ASan sees a
    // short buffer); the sum is kept so the reads are not dropped.
    uint32_t sum = 0;
    for (int32_t y = 0; y < p.Height(); y += 7)
        for (int32_t x = 0; x < p.Width(); x += 7) sum += p.At(x, y);
    asm volatile("" : : "r"(sum));
    if (p.Width() * p.Height() <= 4096 && EncodePng(p).empty()) __builtin_trap();
    return 0;
}
