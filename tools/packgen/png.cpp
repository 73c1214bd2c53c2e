/*
 * Turns a canvas into PNG bytes and picture bytes back into plain RGBA rows. Both directions pass
 * through a 32-bit FreeImage bitmap, and both flip the row order and map the channels, because
 * FreeImage stores rows bottom first and its channel order depends on the platform. Failures are
 * thrown as std::runtime_error, with the handles freed by their owners.
 */
#include "packgen/png.h"

#include <FreeImage.h>

#include <memory>
#include <stdexcept>

namespace orvex::packgen {

namespace {

// Lets unique_ptr free the FreeImage handles on each path out, including the throws; a null handle
// never reaches the deleter.
struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
struct MemoryDeleter {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;
using Memory = std::unique_ptr<FIMEMORY, MemoryDeleter>;

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
    const int width = canvas.Width();
    const int height = canvas.Height();
    Bitmap bitmap(FreeImage_Allocate(width, height, 32));
    if (!bitmap) throw std::runtime_error("cannot allocate a picture");
    const std::vector<uint8_t> bytes = canvas.ToBytes();
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        BYTE* row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            row[x * 4 + FI_RGBA_RED] = p[0];
            row[x * 4 + FI_RGBA_GREEN] = p[1];
            row[x * 4 + FI_RGBA_BLUE] = p[2];
            row[x * 4 + FI_RGBA_ALPHA] = p[3];
        }
    }
    Memory memory(FreeImage_OpenMemory());
    if (!memory || !FreeImage_SaveToMemory(FIF_PNG, bitmap.get(), memory.get(), PNG_DEFAULT)) {
        throw std::runtime_error("cannot encode a PNG");
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    // The pointer refers to the stream's own buffer, so the bytes are copied out before memory
    // closes it.
    FreeImage_AcquireMemory(memory.get(), &data, &size);
    return std::vector<uint8_t>(data, data + size);
}

DecodedPicture DecodePicture(std::span<const uint8_t> bytes) {
    // FreeImage wraps the caller's bytes without copying them, so they must stay alive until
    // loading ends; the cast only satisfies its signature.
    Memory memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    if (!memory) throw std::runtime_error("cannot open picture bytes");
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN) throw std::runtime_error("not a picture");
    Bitmap loaded(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (!loaded) throw std::runtime_error("damaged picture");
    // Palette, grey and 24-bit pictures become 32-bit here, so the loop below can rely on 4 bytes
    // a pixel.
    Bitmap bitmap(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!bitmap) throw std::runtime_error("cannot convert picture");
    DecodedPicture out;
    out.width = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
    out.height = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap.get(), out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            p[0] = row[x * 4 + FI_RGBA_RED];
            p[1] = row[x * 4 + FI_RGBA_GREEN];
            p[2] = row[x * 4 + FI_RGBA_BLUE];
            p[3] = row[x * 4 + FI_RGBA_ALPHA];
        }
    }
    return out;
}

}  // namespace orvex::packgen
