/*
 * Holds 32-bit pictures in memory and turns them into PNG or BMP bytes, or BMP, PNG and PSD bytes
 * into pictures, through FreeImage. Decoding checks type and size before the rows are copied out;
 * saving runs from Encode to WriteWholeFile. FreeImage objects sit in owning pointers, so an early
 * return frees them. The message handler is process-wide and is installed once, ahead of the first
 * decode or encode.
 */
#include "artwork/picture.h"

#include <FreeImage.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace orvex::artwork {

namespace {

struct MemoryCloser {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};
struct BitmapUnloader {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, MemoryCloser>;
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// FreeImage's plugins print to stdout when a picture is damaged; a bad
// picture is reported by our own messages instead.
void QuietOutput(FREE_IMAGE_FORMAT, const char*) {}

void InstallQuietOutput() {
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_SetOutputMessage(QuietOutput); });
}

// The format of a picture the artwork tools take, FIF_UNKNOWN for anything
// else. Only the taken formats are asked: asking every format FreeImage
// knows runs its camera-raw probe, which builds a whole raw decoder for
// each file that is no picture.
FREE_IMAGE_FORMAT TakenFormat(FIMEMORY* memory) {
    for (const FREE_IMAGE_FORMAT f : {FIF_BMP, FIF_PNG, FIF_PSD})
        if (FreeImage_ValidateFromMemory(f, memory)) return f;
    return FIF_UNKNOWN;
}

// Copies the picture into a FreeImage bitmap and has that written to a memory stream. An empty
// vector stands for failure and for an empty picture alike, so the save functions need a single
// test.
std::vector<uint8_t> Encode(const Picture& picture, FREE_IMAGE_FORMAT format, int flags) {
    if (picture.Empty()) return {};
    InstallQuietOutput();
    BitmapPtr bitmap(FreeImage_Allocate(picture.Width(), picture.Height(), 32, FI_RGBA_RED_MASK,
                                        FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap) return {};
    for (int32_t row = 0; row < picture.Height(); ++row) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), row);
        const Argb* from = picture.Row(row);
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const Argb c = from[x];
            // The FI_RGBA_ offsets follow the platform's byte order, so channels are placed one by
            // one instead of copying whole Argb words.
            line[x * 4 + FI_RGBA_RED] = RedOf(c);
            line[x * 4 + FI_RGBA_GREEN] = GreenOf(c);
            line[x * 4 + FI_RGBA_BLUE] = BlueOf(c);
            line[x * 4 + FI_RGBA_ALPHA] = AlphaOf(c);
        }
    }
    MemoryPtr memory(FreeImage_OpenMemory());
    if (!memory || !FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), flags)) return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    // The pointer lies inside the stream and is valid while that is open, so the bytes are copied
    // out before MemoryPtr closes it.
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size) || data == nullptr) return {};
    return std::vector<uint8_t>(data, data + size);
}

}  // namespace

// A side of 0 or less makes the whole picture 0 x 0, as with 5 x -1. The pixel count reads width_
// and height_, so both must stay declared before pixels_.
Picture::Picture(int32_t width, int32_t height, Argb fill)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(size_t(width_) * size_t(height_), fill) {}

bool Picture::GetPixelARGB(int32_t x, int32_t row, Argb& out) const {
    out = 0;
    if (!Contains(x, row)) return false;
    // Rows lie end to end: in a picture 10 wide, x 3 of row 2 is element 2 * 10 + 3 = 23.
    out = pixels_[size_t(row) * size_t(width_) + size_t(x)];
    return true;
}

bool Picture::SetPixelARGB(int32_t x, int32_t row, Argb colour) {
    if (!Contains(x, row)) return false;
    pixels_[size_t(row) * size_t(width_) + size_t(x)] = colour;
    return true;
}

// Early returns leave status at its default, Refused, and Loaded is set after the last row is
// copied, so a half-read picture is not handed out. A refused picture can still carry its format.
DecodedPicture DecodePicture(std::span<const uint8_t> bytes) {
    DecodedPicture result;
    if (bytes.empty() || bytes.size() > kMaxPictureFileBytes) return result;
    InstallQuietOutput();
    // FreeImage only reads the buffer; its memory API wants a mutable pointer.
    MemoryPtr memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    if (!memory) return result;
    const FREE_IMAGE_FORMAT format = TakenFormat(memory.get());
    if (format == FIF_UNKNOWN) return result;
    result.format = static_cast<PictureFormat>(format);
    // The header first, so a picture claiming a huge size is refused before
    // its pixels are allocated.
    {
        // An unreadable header is not refused here: the full load decides, and its result is
        // measured again. A side of 8192 passes, 8193 does not.
        BitmapPtr header(FreeImage_LoadFromMemory(format, memory.get(), FIF_LOAD_NOPIXELS));
        if (header) {
            const unsigned w = FreeImage_GetWidth(header.get());
            const unsigned h = FreeImage_GetHeight(header.get());
            if (w == 0 || h == 0 || w > unsigned(kMaxPictureSide) || h > unsigned(kMaxPictureSide))
                return result;
        }
        // The header load moved the stream position, and the full load starts from wherever that
        // stands.
        FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
    }
    BitmapPtr bitmap(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (!bitmap || !FreeImage_HasPixels(bitmap.get())) return result;
    const unsigned w = FreeImage_GetWidth(bitmap.get());
    const unsigned h = FreeImage_GetHeight(bitmap.get());
    if (w == 0 || h == 0 || w > unsigned(kMaxPictureSide) || h > unsigned(kMaxPictureSide))
        return result;
    // Other depths are brought to one layout so the copy loop can step 4 bytes a pixel. The
    // conversion keeps the size, so w and h stay valid.
    if (FreeImage_GetImageType(bitmap.get()) != FIT_BITMAP ||
        FreeImage_GetBPP(bitmap.get()) != 32) {
        BitmapPtr converted(FreeImage_ConvertTo32Bits(bitmap.get()));
        if (!converted) {
            result.status = DecodedPicture::Status::NotConverted;
            return result;
        }
        bitmap = std::move(converted);
    }
    if (FreeImage_GetBPP(bitmap.get()) != 32) {
        result.status = DecodedPicture::Status::NotConverted;
        return result;
    }
    Picture picture(int32_t(w), int32_t(h), 0);
    for (int32_t row = 0; row < int32_t(h); ++row) {
        const BYTE* line = FreeImage_GetScanLine(bitmap.get(), row);
        if (line == nullptr) return result;
        Argb* to = picture.Row(row);
        for (int32_t x = 0; x < int32_t(w); ++x) {
            const BYTE* p = line + size_t(x) * 4;
            to[x] = MakeArgb(p[FI_RGBA_ALPHA], p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
        }
    }
    result.status = DecodedPicture::Status::Loaded;
    result.picture = std::move(picture);
    return result;
}

// An empty file gives an empty vector, not nullopt. The size is tested before memory is taken, and
// a file that shrinks before the read gives nullopt.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxPictureFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = path;
    temp += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing brings buffered write errors, such as a full disk, into the stream state tested
        // next.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    // The stream was closed at the end of its block, so a finished file is renamed over the old
    // one.
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    // Canvases are large and mostly one colour: the fastest compression keeps
    // a save short and the files small all the same.
    return Encode(picture, FIF_PNG, PNG_Z_BEST_SPEED);
}

std::vector<uint8_t> EncodeBmp(const Picture& picture) {
    return Encode(picture, FIF_BMP, BMP_DEFAULT);
}

bool SavePng(const Picture& picture, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = EncodePng(picture);
    return !bytes.empty() && WriteWholeFile(path, bytes);
}

bool SaveBmp(const Picture& picture, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = EncodeBmp(picture);
    return !bytes.empty() && WriteWholeFile(path, bytes);
}

// 24 bytes are needed because the height word takes bytes 20 to 23.
PictureSize ProbePngSize(std::span<const uint8_t> bytes) {
    if (bytes.size() < 24 || bytes[1] != 0x50 || bytes[2] != 0x4E || bytes[3] != 0x47) return {};
    // Bytes 00 00 08 00 are shifted in one after another and give 0x800 = 2048.
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | bytes[at + i];
        return static_cast<int32_t>(v);
    };
    return {word(16), word(20)};
}

}  // namespace orvex::artwork
