#pragma once
// The System 83 board's ROM wiring: some address lines and some data lines
// of the ROM sockets are exchanged. The loader applies the wiring once, so
// the program image holds what the processor reads; our test tools apply the
// inverse to make scrambled images.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::sys83 {

// Bit b of the address being filled takes bit kAddressLines[b] of the
// address read. Bits 13-15 keep their places: the exchange stays within each
// 8 KB block of 8000-FFFF.
inline constexpr std::array<int32_t, 16> kAddressLines = {3, 4, 12, 9, 6,  2,  10, 5,
                                                          7, 0, 1,  8, 11, 13, 14, 15};
// Bit b of the byte read lands at bit kDataLines[b] of the byte stored.
inline constexpr std::array<int32_t, 8> kDataLines = {7, 2, 6, 4, 3, 0, 5, 1};

constexpr int32_t PermuteSYS83Address(int32_t a) {
    int32_t out = 0;
    for (size_t b = 0; b < kAddressLines.size(); ++b)
        if (a & (1 << b)) out |= 1 << kAddressLines[b];
    return out;
}

constexpr int32_t PermuteSYS83Data(int32_t v) {
    int32_t out = 0;
    for (size_t b = 0; b < kDataLines.size(); ++b)
        if (v & (1 << b)) out |= 1 << kDataLines[b];
    return out;
}

// The byte the processor reads at each address of 8000-FFFF, from the
// socket image `raw` of the same 32 KB (raw[0] is the byte at 8000). Each
// map works line by line, so an address's source is its low byte's and its
// high byte's sources joined: small tables in place of 24 bit tests for
// each of 32 KB.
template <class Image>
void DescrambleSYS83(Image& image32k) {
    struct Tables {
        std::array<uint16_t, 256> low{};
        std::array<uint16_t, 256> high{};
        std::array<uint8_t, 256> data{};
    };
    static constexpr Tables kTables = [] {
        Tables t;
        for (int32_t v = 0; v < 256; ++v) {
            t.low[static_cast<size_t>(v)] = static_cast<uint16_t>(PermuteSYS83Address(v));
            t.high[static_cast<size_t>(v)] = static_cast<uint16_t>(PermuteSYS83Address(v << 8));
            t.data[static_cast<size_t>(v)] = static_cast<uint8_t>(PermuteSYS83Data(v));
        }
        return t;
    }();
    Image plain{};
    for (size_t a = 0x8000; a <= 0xFFFF; ++a) {
        const size_t from = size_t{kTables.low[a & 0xFF]} | kTables.high[a >> 8];
        plain[a - 0x8000] = kTables.data[image32k[from - 0x8000]];
    }
    image32k = plain;
}

// Both maps are permutations, so every bit has exactly one source.
constexpr bool SYS83MapsArePermutations() {
    int32_t address = 0;
    int32_t data = 0;
    for (int32_t b : kAddressLines) address |= 1 << b;
    for (int32_t b : kDataLines) data |= 1 << b;
    return address == 0xFFFF && data == 0xFF;
}
static_assert(SYS83MapsArePermutations());

}  // namespace orvex::sys83
