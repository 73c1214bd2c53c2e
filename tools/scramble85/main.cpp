// orvex-scramble85 IN OUT: wires a plain 6809 program image the way the
// System 85's ROM sockets see it, the inverse of the board's descrambler, so
// that our test programs boot only through the board's descrambling. The
// image is at most 64 KB and a power of two of at least 8 KB long.

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "chips/descrambler/rom_descrambler.h"

namespace {

constexpr std::array<uint8_t, 256> InverseData() {
    std::array<uint8_t, 256> inverse{};
    for (int v = 0; v < 256; ++v)
        inverse[orvex::chips::PermuteData(static_cast<uint8_t>(v))] = static_cast<uint8_t>(v);
    return inverse;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: orvex-scramble85 IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "orvex-scramble85: cannot open " << argv[1] << "\n";
        return 1;
    }
    const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const size_t n = plain.size();
    if (n < 0x2000 || n > 0x10000 || (n & (n - 1)) != 0) {
        std::cerr << "orvex-scramble85: " << argv[1]
                  << ": not an image of 8 KB to 64 KB, a power of two long\n";
        return 1;
    }
    static constexpr std::array<uint8_t, 256> kInverse = InverseData();
    // The descrambler moves raw byte i to PermuteAddress(i) and permutes its
    // data lines; raw byte i is therefore the plain byte found there.
    std::vector<uint8_t> raw(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t target = orvex::chips::PermuteAddress(static_cast<uint32_t>(i));
        if (target >= n) {
            std::cerr << "orvex-scramble85: the wiring maps past the image\n";
            return 1;
        }
        raw[i] = kInverse[plain[target]];
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(n));
    return out ? 0 : 1;
}
