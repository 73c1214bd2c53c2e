#pragma once
// The sixteen branch conditions the 6800 family and the 6809 share: the low
// nibble of a branch opcode selects one test of the N, Z, V and C flags.

#include <cstdint>

namespace orvex::core {

// Whether the branch with condition `code` (0-15) is taken; a flag counts as
// set when it is not 0. Code 1 (never) is the caller's to leave out.
constexpr bool BranchTaken(int32_t code, int32_t nFlag, int32_t zFlag, int32_t vFlag,
                           int32_t cFlag) {
    const bool n = nFlag != 0;
    const bool v = vFlag != 0;
    const bool z = zFlag != 0;
    const bool c = cFlag != 0;
    switch (code) {
        case 0x0: return true;
        case 0x2: return !c && !z;
        case 0x3: return c || z;
        case 0x4: return !c;
        case 0x5: return c;
        case 0x6: return !z;
        case 0x7: return z;
        case 0x8: return !v;
        case 0x9: return v;
        case 0xA: return !n;
        case 0xB: return n;
        case 0xC: return n == v;
        case 0xD: return n != v;
        case 0xE: return !z && n == v;
        default: return z || n != v;
    }
}

}  // namespace orvex::core
