#pragma once
// Picture targets decode only pictures whose header states a small size: the
// readers refuse sides over 8192 from the header alone, the same way, and a
// picture of millions of pixels spends the run in the allocator and in
// FreeImage's pixel loops rather than in the code under test.

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace orvex::fuzz {

// `formats` lists the formats the reader takes (none: every format FreeImage
// knows); asking only those spares FreeImage's costly probes of the others.
inline bool SmallPicture(std::span<const uint8_t> bytes,
                         std::initializer_list<FREE_IMAGE_FORMAT> formats = {},
                         unsigned maxPixels = 256 * 256) {
    if (bytes.empty()) return false;
    FIMEMORY* memory =
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (memory == nullptr) return false;
    bool small = false;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    if (formats.size() == 0) format = FreeImage_GetFileTypeFromMemory(memory, 0);
    for (const FREE_IMAGE_FORMAT f : formats) {
        if (FreeImage_ValidateFromMemory(f, memory)) {
            format = f;
            break;
        }
    }
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsNoPixels(format)) {
        if (FIBITMAP* header = FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS)) {
            const uint64_t w = FreeImage_GetWidth(header);
            const uint64_t h = FreeImage_GetHeight(header);
            small = w * h <= maxPixels;
            FreeImage_Unload(header);
        }
    }
    FreeImage_CloseMemory(memory);
    return small;
}

}  // namespace orvex::fuzz
