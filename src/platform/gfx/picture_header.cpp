#include "platform/gfx/picture_header.h"

#include <algorithm>
#include <cstring>

namespace orvex::platform::gfx {

namespace {

// Reads from a span that refuses to run past its end: every read says
// whether the bytes were there.
class Bytes {
  public:
    explicit Bytes(std::span<const uint8_t> b) : b_(b) {}
    size_t Size() const { return b_.size(); }
    bool Has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    uint8_t U8(size_t at) const { return b_[at]; }
    uint32_t Le16(size_t at) const { return uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8; }
    uint32_t Be16(size_t at) const { return uint32_t(b_[at]) << 8 | uint32_t(b_[at + 1]); }
    uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
    uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
    bool Is(size_t at, const char* tag) const {
        const size_t n = std::strlen(tag);
        return Has(at, n) && std::memcmp(b_.data() + at, tag, n) == 0;
    }
    std::span<const uint8_t> From(size_t at, size_t n) const { return b_.subspan(at, n); }

  private:
    std::span<const uint8_t> b_;
};

HeaderSize Larger(HeaderSize a, HeaderSize b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

// A run of data sub-blocks, each led by its length, ended by an empty one;
// the position after it, or nothing when the file ends first.
std::optional<size_t> SkipSubBlocks(const Bytes& b, size_t at) {
    while (true) {
        if (!b.Has(at, 1)) return std::nullopt;
        const size_t n = b.U8(at);
        at += 1 + n;
        if (n == 0) return at;
    }
}

// The decoder loads the first frame at the size its image descriptor gives.
std::optional<HeaderSize> GifSize(const Bytes& b) {
    if (!b.Has(0, 13) || !(b.Is(0, "GIF87a") || b.Is(0, "GIF89a"))) return std::nullopt;
    size_t at = 13;
    const uint8_t screen = b.U8(10);
    if (screen & 0x80) at += 3u << ((screen & 7) + 1);
    while (b.Has(at, 1)) {
        const uint8_t block = b.U8(at);
        if (block == 0x2C) {
            if (!b.Has(at, 10)) return std::nullopt;
            return HeaderSize{b.Le16(at + 5), b.Le16(at + 7)};
        }
        if (block != 0x21 || !b.Has(at, 2)) return std::nullopt;
        const auto next = SkipSubBlocks(b, at + 2);
        if (!next) return std::nullopt;
        at = *next;
    }
    return std::nullopt;
}

// Every bitmap header of the form counts: the decoder takes the last it
// meets before the body.
std::optional<HeaderSize> IffSize(const Bytes& b) {
    if (!b.Is(0, "FORM") || !b.Has(0, 12)) return std::nullopt;
    const size_t end = std::min<size_t>(b.Size(), size_t{8} + b.Be32(4));
    std::optional<HeaderSize> size;
    for (size_t at = 12; at + 8 <= end;) {
        const size_t length = b.Be32(at + 4);
        if (b.Is(at, "BMHD")) {
            if (length < 4 || !b.Has(at + 8, 4)) return std::nullopt;
            const HeaderSize s{b.Be16(at + 8), b.Be16(at + 10)};
            size = size ? Larger(*size, s) : s;
        }
        if (length > end - at - 8) break;
        at += 8 + length + (length & 1);
    }
    return size;
}

// The animation's frame and every image it embeds.
std::optional<HeaderSize> MngSize(const Bytes& b) {
    static const uint8_t kSignature[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!b.Has(0, 8) || std::memcmp(b.From(0, 8).data(), kSignature, 8) != 0) return std::nullopt;
    std::optional<HeaderSize> size;
    bool image = false;
    for (size_t at = 8; b.Has(at, 8);) {
        const size_t length = b.Be32(at);
        if (b.Is(at + 4, "MHDR") || b.Is(at + 4, "IHDR") || b.Is(at + 4, "JHDR")) {
            if (length < 8 || !b.Has(at + 8, 8)) return std::nullopt;
            const HeaderSize s{b.Be32(at + 8), b.Be32(at + 12)};
            size = size ? Larger(*size, s) : s;
            image = image || !b.Is(at + 4, "MHDR");
        }
        // The decoder sets aside what a chunk states before reading it: a
        // chunk running past the end of the file is refused, not trusted.
        if (!b.Has(at + 8, length + 4)) return std::nullopt;
        at += 12 + length;
    }
    if (!image) return std::nullopt;
    return size;
}

std::optional<HeaderSize> DdsSize(const Bytes& b) {
    if (!b.Is(0, "DDS ") || !b.Has(0, 20)) return std::nullopt;
    return HeaderSize{b.Le32(16), b.Le32(12)};
}

std::optional<HeaderSize> SgiSize(const Bytes& b) {
    if (!b.Has(0, 12) || b.Be16(0) != 474) return std::nullopt;
    const uint32_t dimension = b.Be16(4);
    const uint32_t width = b.Be16(6);
    const uint32_t height = dimension >= 2 ? b.Be16(8) : 1;
    const uint32_t channels = dimension >= 3 ? b.Be16(10) : 1;
    // The run-length table holds a word for each row of each channel.
    if (channels == 0 || channels > 4) return std::nullopt;
    return HeaderSize{width, height};
}

// The codestream's size marker: the image area, its tiles and components.
// The decoder sets up every tile before it decodes one, and each component
// at the full size.
std::optional<HeaderSize> CodestreamSize(const Bytes& b) {
    constexpr uint64_t kMaxTiles = 4096;
    if (!b.Has(0, 42) || b.Be16(0) != 0xFF4F || b.Be16(2) != 0xFF51) return std::nullopt;
    const uint64_t x = b.Be32(8), y = b.Be32(12), x0 = b.Be32(16), y0 = b.Be32(20);
    const uint64_t tileW = b.Be32(24), tileH = b.Be32(28), tileX0 = b.Be32(32),
                   tileY0 = b.Be32(36);
    const uint32_t components = b.Be16(40);
    if (x0 >= x || y0 >= y || tileW == 0 || tileH == 0 || tileX0 > x0 || tileY0 > y0)
        return std::nullopt;
    if (components == 0 || components > 4) return std::nullopt;
    const uint64_t tiles = ((x - tileX0 + tileW - 1) / tileW) * ((y - tileY0 + tileH - 1) / tileH);
    if (tiles > kMaxTiles) return std::nullopt;
    const uint64_t w = x - x0, h = y - y0;
    if (w > UINT32_MAX || h > UINT32_MAX) return std::nullopt;
    return HeaderSize{uint32_t(w), uint32_t(h)};
}

// The box file's codestream: the first contiguous codestream box.
std::optional<HeaderSize> Jp2Size(const Bytes& b) {
    for (size_t at = 0; b.Has(at, 8);) {
        uint64_t length = b.Be32(at);
        size_t header = 8;
        if (length == 1) {
            if (!b.Has(at, 16)) return std::nullopt;
            length = uint64_t{b.Be32(at + 8)} << 32 | b.Be32(at + 12);
            header = 16;
        } else if (length == 0) {
            length = b.Size() - at;
        }
        if (length < header || length > b.Size() - at) return std::nullopt;
        if (b.Is(at + 4, "jp2c"))
            return CodestreamSize(Bytes(b.From(at + header, size_t(length) - header)));
        at += size_t(length);
    }
    return std::nullopt;
}

}  // namespace

std::optional<HeaderSize> ReadHeaderSize(HeaderFormat format, std::span<const uint8_t> bytes) {
    const Bytes b(bytes);
    switch (format) {
        case HeaderFormat::Koala: return HeaderSize{320, 200};
        case HeaderFormat::Iff: return IffSize(b);
        case HeaderFormat::Mng: return MngSize(b);
        case HeaderFormat::Dds: return DdsSize(b);
        case HeaderFormat::Gif: return GifSize(b);
        case HeaderFormat::Sgi: return SgiSize(b);
        case HeaderFormat::J2k: return CodestreamSize(b);
        case HeaderFormat::Jp2: return Jp2Size(b);
    }
    return std::nullopt;
}

}  // namespace orvex::platform::gfx
