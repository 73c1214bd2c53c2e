#pragma once
// Pictures of the artwork tools: 32-bit ARGB, rows numbered from the bottom
// as the image library numbers them. FreeImage decodes and encodes; the
// pixels themselves live in our own buffer, so every access is bounds-checked
// and a picture is a value that its operation owns and frees on every path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvex::artwork {

// A = bits 24-31, R 16-23, G 8-15, B 0-7.
using Argb = uint32_t;

inline constexpr Argb kKeyColour = 0xFF000000u;  // opaque black: keyed out by every texture
inline constexpr int32_t kCanvasSize = 2048;
// The largest side and file the tools take; bigger pictures are refused.
inline constexpr int32_t kMaxPictureSide = 8192;
inline constexpr uintmax_t kMaxPictureFileBytes = 256u << 20;

constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (Argb(a) << 24) | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}
constexpr uint8_t AlphaOf(Argb c) {
    return uint8_t(c >> 24);
}
constexpr uint8_t RedOf(Argb c) {
    return uint8_t(c >> 16);
}
constexpr uint8_t GreenOf(Argb c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t BlueOf(Argb c) {
    return uint8_t(c);
}
constexpr Argb RgbOf(Argb c) {
    return c & 0x00FFFFFFu;
}
// "Black" in the artwork tools: red, green and blue 0, whatever the alpha.
constexpr bool IsBlack(Argb c) {
    return RgbOf(c) == 0;
}

class Picture {
  public:
    Picture() = default;
    Picture(int32_t width, int32_t height, Argb fill = kKeyColour);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int32_t x, int32_t row) const {
        return x >= 0 && row >= 0 && x < width_ && row < height_;
    }

    // `row` counts from the bottom. Outside the picture a read gives 0 and
    // false, a write does nothing and gives false.
    bool GetPixelARGB(int32_t x, int32_t row, Argb& out) const;
    bool SetPixelARGB(int32_t x, int32_t row, Argb colour);
    Argb At(int32_t x, int32_t row) const {
        Argb c = 0;
        GetPixelARGB(x, row, c);
        return c;
    }
    // Top-down addressing: layout row r of the picture is pixel row H - 1 - r.
    Argb AtTop(int32_t x, int32_t r) const { return At(x, height_ - 1 - r); }
    bool SetTop(int32_t x, int32_t r, Argb c) { return SetPixelARGB(x, height_ - 1 - r, c); }

    const std::vector<Argb>& Pixels() const { return pixels_; }
    // Pixel row `row` (0 <= row < Height()), for whole-row work.
    Argb* Row(int32_t row) { return pixels_.data() + size_t(row) * size_t(width_); }
    const Argb* Row(int32_t row) const { return pixels_.data() + size_t(row) * size_t(width_); }
    bool operator==(const Picture&) const = default;

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<Argb> pixels_;  // bottom row first
};

// The formats the tools take, by FreeImage's numbers.
enum class PictureFormat : int32_t { Unknown = -1, Bmp = 0, Png = 13, Psd = 20 };

struct DecodedPicture {
    enum class Status { Loaded, Refused, NotConverted };
    Status status = Status::Refused;
    PictureFormat format = PictureFormat::Unknown;
    Picture picture;
};

// Decodes a BMP, PNG or PSD picture to 32 bits per pixel. Anything else, a
// damaged picture, or one beyond kMaxPictureSide is Refused.
DecodedPicture DecodePicture(std::span<const uint8_t> bytes);

// Reads at most kMaxPictureFileBytes; nullopt when the file is missing,
// unreadable or larger.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Writes through a temporary file in the same folder and a rename, so a
// failed write leaves the old file whole. False on failure.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// 32-bit PNG / Windows bitmap encodings; empty on failure.
std::vector<uint8_t> EncodePng(const Picture& picture);
std::vector<uint8_t> EncodeBmp(const Picture& picture);
bool SavePng(const Picture& picture, const std::filesystem::path& path);
bool SaveBmp(const Picture& picture, const std::filesystem::path& path);

// The width and height fields of a PNG's header held in memory: bytes 1-3
// "PNG", then big-endian words at 16 and 20. 0 x 0 for anything else.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};
PictureSize ProbePngSize(std::span<const uint8_t> bytes);

}  // namespace orvex::artwork
