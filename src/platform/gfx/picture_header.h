#pragma once
// The size a picture states, read from its own bytes for the formats whose
// decoder cannot tell it without decoding the pixels. A picture's size must
// be known before anything of it is decoded: a few bytes of header can ask
// for gigabytes.

#include <cstdint>
#include <optional>
#include <span>

namespace orvex::platform::gfx {

struct HeaderSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The formats read here; the values are the decoder's own format numbers.
enum class HeaderFormat : int {
    Koala = 4,
    Iff = 5,
    Mng = 6,
    Dds = 24,
    Gif = 25,
    Sgi = 28,
    J2k = 30,
    Jp2 = 31,
};

// The largest size any part of the picture claims that the decoder would
// allocate for (every frame, every band header, the codestream); nothing
// when the header is cut short, malformed, or asks for what the decoder
// could allocate without bound (more than four channels, tens of thousands
// of tiles).
std::optional<HeaderSize> ReadHeaderSize(HeaderFormat format, std::span<const uint8_t> bytes);

}  // namespace orvex::platform::gfx
