#include "platform/gfx/image.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/gfx/decode_stop.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/picture_header.h"

namespace orvex::platform::gfx {

namespace {

struct MemoryCloser {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};
struct BitmapUnloader {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, MemoryCloser>;
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapUnloader>;

uint32_t Channel(D3DColor c, int shift) {
    return (c >> shift) & 0xFF;
}

D3DColor SampleBilinear(const Image& src, double sx, double sy) {
    // Texel centres sit at half-integers, as when the picture is filtered.
    sx -= 0.5;
    sy -= 0.5;
    double fx = std::floor(sx), fy = std::floor(sy);
    double ax = sx - fx, ay = sy - fy;
    auto clampX = [&](double v) { return uint32_t(std::clamp(v, 0.0, double(src.width - 1))); };
    auto clampY = [&](double v) { return uint32_t(std::clamp(v, 0.0, double(src.height - 1))); };
    uint32_t x0 = clampX(fx), x1 = clampX(fx + 1), y0 = clampY(fy), y1 = clampY(fy + 1);
    D3DColor c00 = src.Pixel(x0, y0), c10 = src.Pixel(x1, y0);
    D3DColor c01 = src.Pixel(x0, y1), c11 = src.Pixel(x1, y1);
    D3DColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double top = Channel(c00, shift) * (1 - ax) + Channel(c10, shift) * ax;
        double bottom = Channel(c01, shift) * (1 - ax) + Channel(c11, shift) * ax;
        auto v = uint32_t(std::lround(top * (1 - ay) + bottom * ay));
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

Image Scale(const Image& src, uint32_t width, uint32_t height, uint32_t filter) {
    Image dst{width, height, std::vector<D3DColor>(size_t(width) * height, 0)};
    uint32_t kind = filter == ImageFilter::Default ? ImageFilter::Triangle : (filter & 0xFF);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            D3DColor& out = dst.pixels[size_t(y) * width + x];
            if (kind == ImageFilter::None) {
                // No scaling: the picture keeps its texels, the rest is
                // transparent black.
                if (x < src.width && y < src.height) out = src.Pixel(x, y);
            } else if (kind == ImageFilter::Point) {
                auto sx = uint32_t((uint64_t(x) * 2 + 1) * src.width / (uint64_t(width) * 2));
                auto sy = uint32_t((uint64_t(y) * 2 + 1) * src.height / (uint64_t(height) * 2));
                out = src.Pixel(sx, sy);
            } else {
                double sx = (x + 0.5) * src.width / width;
                double sy = (y + 0.5) * src.height / height;
                out = SampleBilinear(src, sx, sy);
            }
        }
    }
    return dst;
}

bool IsOwnSize(uint32_t v) {
    return v == 0 || v == kD3DXDefault || v == kD3DXDefault - 1;
}

uint32_t ReadLE32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// An icon file is a directory of pictures. The decoder reads every entry
// the directory claims and uses what it read, so a directory longer than
// the file, or an entry that points past its end, has it work from bytes
// it never read (seen asking for hundreds of gigabytes). Both are refused
// here, from the file's own bytes.
bool IconDirectoryFits(std::span<const uint8_t> b) {
    constexpr size_t kHeader = 6, kEntry = 16, kLeastPicture = 40;
    if (b.size() < kHeader) return false;
    const size_t count = size_t(b[4]) | size_t(b[5]) << 8;
    if (count == 0 || kHeader + count * kEntry > b.size()) return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeader + i * kEntry;
        const uint64_t bytes = ReadLE32(b, entry + 8), offset = ReadLE32(b, entry + 12);
        if (bytes < kLeastPicture || offset + bytes > b.size()) return false;
    }
    return true;
}

// FreeImage's IFF decoder loops for ever on a body cut short (found by
// fuzzing): no IFF picture is taken.
bool NotTaken(FREE_IMAGE_FORMAT format) {
    return format == FIF_IFF;
}

bool ReadByUs(FREE_IMAGE_FORMAT format) {
    switch (format) {
        case FIF_KOALA:
        case FIF_IFF:
        case FIF_MNG:
        case FIF_DDS:
        case FIF_GIF:
        case FIF_SGI:
        case FIF_J2K:
        case FIF_JP2: return true;
        default: return false;
    }
}

// The size the picture states, known before any of its pixels are: from
// the decoder's header-only load where it has one, else from the file's
// own header. Nothing for a format whose size cannot be read first (the
// picture is then refused: its decoder could ask for any amount of memory).
std::optional<PictureSize> StatedSize(FREE_IMAGE_FORMAT format, FIMEMORY* memory,
                                      std::span<const uint8_t> bytes) {
    if (format == FIF_ICO && !IconDirectoryFits(bytes)) return std::nullopt;
    if (NotTaken(format)) return std::nullopt;
    if (ReadByUs(format)) {
        const auto size = ReadHeaderSize(static_cast<HeaderFormat>(format), bytes);
        if (!size) return std::nullopt;
        return PictureSize{size->width, size->height};
    }
    if (!FreeImage_FIFSupportsNoPixels(format)) return std::nullopt;
    BitmapPtr header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    if (!header) return std::nullopt;
    return PictureSize{FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get())};
}

// The decoding thread's stop flag, while a DecodeStopScope lives on it.
thread_local const std::atomic<bool>* decodeStop = nullptr;

bool DecodeStopped() {
    return decodeStop != nullptr && decodeStop->load(std::memory_order_relaxed);
}

// The picture's bytes as a stream that ends where the decoding is stopped:
// the decoder reads as it decodes, so it gives up within a few rows.
struct StoppableReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

unsigned DLL_CALLCONV ReadStoppable(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* reader = static_cast<StoppableReader*>(handle);
    if (size == 0 || DecodeStopped()) return 0;
    const size_t items = std::min<size_t>(count, (reader->bytes.size() - reader->at) / size);
    std::memcpy(buffer, reader->bytes.data() + reader->at, items * size);
    reader->at += items * size;
    return static_cast<unsigned>(items);
}
unsigned DLL_CALLCONV WriteNothing(void*, unsigned, unsigned, fi_handle) {
    return 0;
}
int DLL_CALLCONV SeekStoppable(fi_handle handle, long offset, int origin) {
    auto* reader = static_cast<StoppableReader*>(handle);
    const long base = origin == SEEK_SET   ? 0
                      : origin == SEEK_CUR ? static_cast<long>(reader->at)
                                           : static_cast<long>(reader->bytes.size());
    const long to = base + offset;
    if (to < 0 || static_cast<size_t>(to) > reader->bytes.size()) return -1;
    reader->at = static_cast<size_t>(to);
    return 0;
}
long DLL_CALLCONV TellStoppable(fi_handle handle) {
    return static_cast<long>(static_cast<StoppableReader*>(handle)->at);
}

[[noreturn]] void ThrowStopped() {
    ThrowGfx(Result::InvalidData, "picture decoding stopped");
}

}  // namespace

DecodeStopScope::DecodeStopScope(const std::atomic<bool>& stop) : outer_(decodeStop) {
    decodeStop = &stop;
}
DecodeStopScope::~DecodeStopScope() {
    decodeStop = outer_;
}

Image DecodePicture(std::span<const uint8_t> bytes) {
    if (bytes.empty()) ThrowGfx(Result::InvalidData, "empty picture");
    if (bytes.size() > 0x7FFFFFFFu) ThrowGfx(Result::InvalidData, "picture file too large");
    // FreeImage reads through a non-const pointer but does not write to it.
    MemoryPtr memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    if (!memory) ThrowGfx(Result::OutOfMemory, "picture buffer");
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        ThrowGfx(Result::InvalidData, "unknown picture format");
    if (format == FIF_ICO && !IconDirectoryFits(bytes))
        ThrowGfx(Result::InvalidData, "icon directory runs past the file");
    if (NotTaken(format)) ThrowGfx(Result::InvalidData, "IFF pictures are not taken");
    auto checkSize = [](uint32_t w, uint32_t h) {
        if (w == 0 || h == 0) ThrowGfx(Result::InvalidData, "picture has no pixels");
        if (w > kMaxTextureSize || h > kMaxTextureSize)
            ThrowGfx(Result::InvalidData, "picture larger than 8192 pixels");
    };
    // The size is known before anything is decoded, so a picture that
    // claims a huge size is refused before its pixels are allocated.
    const std::optional<PictureSize> stated = StatedSize(format, memory.get(), bytes);
    if (!stated) ThrowGfx(Result::InvalidData, "picture size cannot be read from its header");
    checkSize(stated->width, stated->height);
    BitmapPtr loaded;
    if (decodeStop != nullptr) {
        FreeImageIO io{ReadStoppable, WriteNothing, SeekStoppable, TellStoppable};
        StoppableReader reader{bytes};
        loaded.reset(FreeImage_LoadFromHandle(format, &io, &reader, 0));
        if (DecodeStopped()) ThrowStopped();
    } else {
        loaded.reset(FreeImage_LoadFromMemory(format, memory.get(), 0));
    }
    if (!loaded) ThrowGfx(Result::InvalidData, "picture cannot be decoded");
    uint32_t width = FreeImage_GetWidth(loaded.get());
    uint32_t height = FreeImage_GetHeight(loaded.get());
    checkSize(width, height);
    BitmapPtr bits(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!bits) ThrowGfx(Result::InvalidData, "picture cannot be converted");
    Image image{width, height, std::vector<D3DColor>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y) {
        if (y % 256 == 0 && DecodeStopped()) ThrowStopped();
        // FreeImage keeps the bottom row first; 32-bit scan lines hold B, G,
        // R, A bytes, which is an ARGB word on a little-endian machine.
        const BYTE* line = FreeImage_GetScanLine(bits.get(), int(height - 1 - y));
        for (uint32_t x = 0; x < width; ++x) {
            const BYTE* p = line + size_t(x) * 4;
            image.pixels[size_t(y) * width + x] =
                MakeARGB(p[FI_RGBA_ALPHA], p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
        }
    }
    return image;
}

std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFFu) return std::nullopt;
    MemoryPtr memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    if (!memory) return std::nullopt;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return std::nullopt;
    return StatedSize(format, memory.get(), bytes);
}

Image MakeTextureImage(std::span<const uint8_t> bytes, uint32_t width, uint32_t height,
                       uint32_t filter, D3DColor colorKey) {
    Image picture = DecodePicture(bytes);
    if (colorKey != 0) {
        for (D3DColor& p : picture.pixels)
            if (p == colorKey) p = 0;
    }
    uint32_t w = IsOwnSize(width) ? picture.width : width;
    uint32_t h = IsOwnSize(height) ? picture.height : height;
    if (w > kMaxTextureSize || h > kMaxTextureSize)
        ThrowGfx(Result::InvalidCall, "texture size larger than 8192");
    if (w == picture.width && h == picture.height) return picture;
    return Scale(picture, w, h, filter);
}

void WritePng(const Image& image, const std::string& path) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height)
        ThrowGfx(Result::InvalidCall, "no picture to write");
    BitmapPtr bitmap(FreeImage_Allocate(int(image.width), int(image.height), 32, FI_RGBA_RED_MASK,
                                        FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap) ThrowGfx(Result::OutOfMemory, "picture for " + path);
    for (uint32_t y = 0; y < image.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), int(image.height - 1 - y));
        for (uint32_t x = 0; x < image.width; ++x) {
            D3DColor c = image.Pixel(x, y);
            BYTE* p = line + size_t(x) * 4;
            p[FI_RGBA_ALPHA] = BYTE(c >> 24);
            p[FI_RGBA_RED] = BYTE(c >> 16);
            p[FI_RGBA_GREEN] = BYTE(c >> 8);
            p[FI_RGBA_BLUE] = BYTE(c);
        }
    }
    if (!FreeImage_Save(FIF_PNG, bitmap.get(), path.c_str(), PNG_DEFAULT))
        ThrowGfx(Result::InvalidCall, "cannot write " + path);
}

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ThrowGfx(Result::InvalidData, "cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) ThrowGfx(Result::InvalidData, "cannot read " + path);
    return bytes;
}

}  // namespace orvex::platform::gfx
