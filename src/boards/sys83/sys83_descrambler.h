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

// The byte the processor reads at each address of 8000-FFFF, into `plain`,
// from the socket image `raw` of the same 32 KB (raw[0] is the byte at
// 8000); the two must not overlap. Each map works line by line, so an
// address's source is its low byte's and its high byte's sources joined:
// small tables in place of 24 bit tests for each of 32 KB. The high byte's
// source is taken once for its 256 addresses, and the low bytes eight a
// step: where every test is counted (the fuzz builds) the steps' own tests
// were most of the cost.
inline void DescrambleSYS83(const uint8_t* raw, uint8_t* plain) {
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
    // The two bytes' lines land on different bits, so their sources join
    // without a carry, and only the high byte's holds bit 15.
    const uint16_t* low = kTables.low.data();
    const uint8_t* data = kTables.data.data();
    for (size_t high = 0x80; high <= 0xFF; ++high) {
        const uint8_t* from = raw + (kTables.high[high] - 0x8000);
        uint8_t* to = plain + (high - 0x80) * 256;
        for (size_t a = 0; a < 256; a += 8) {
            to[a + 0] = data[from[low[a + 0]]];
            to[a + 1] = data[from[low[a + 1]]];
            to[a + 2] = data[from[low[a + 2]]];
            to[a + 3] = data[from[low[a + 3]]];
            to[a + 4] = data[from[low[a + 4]]];
            to[a + 5] = data[from[low[a + 5]]];
            to[a + 6] = data[from[low[a + 6]]];
            to[a + 7] = data[from[low[a + 7]]];
        }
    }
}

template <class Image>
void DescrambleSYS83(Image& image32k) {
    Image plain;
    DescrambleSYS83(image32k.data(), plain.data());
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
