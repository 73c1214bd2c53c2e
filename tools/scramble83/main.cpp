// orvex-scramble83 IN OUT: wires a plain 32 KB 6800 program image (8000-FFFF)
// the way the System 83's ROM sockets see it, the inverse of the board's
// descrambler, so that our test programs boot only through the board's
// descrambling.

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "boards/sys83/sys83_descrambler.h"

int main(int argc, char** argv) {
    using orvex::sys83::PermuteSYS83Address;
    using orvex::sys83::PermuteSYS83Data;
    if (argc != 3) {
        std::cerr << "usage: orvex-scramble83 IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (plain.size() != 0x8000) {
        std::cerr << "orvex-scramble83: " << argv[1] << ": not a 32 KB image\n";
        return 1;
    }
    std::array<uint8_t, 256> inverse{};
    for (int32_t v = 0; v < 256; ++v) inverse[static_cast<size_t>(PermuteSYS83Data(v))] = static_cast<uint8_t>(v);
    // The board reads raw[PermuteSYS83Address(a)] through the data wiring
    // for address a; so that byte is the inverse wiring of the plain byte.
    std::vector<uint8_t> raw(0x8000);
    for (int32_t a = 0x8000; a <= 0xFFFF; ++a)
        raw[static_cast<size_t>(PermuteSYS83Address(a) - 0x8000)] =
            inverse[plain[static_cast<size_t>(a - 0x8000)]];
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    return out ? 0 : 1;
}
