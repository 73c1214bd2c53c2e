#pragma once
// The number texts of the listings: two and four upper-case hex digits of
// the low bits, decimal with a sign only when negative.

#include <cstdint>
#include <string>

namespace orvex::debugger::listing {

inline std::string H2(int32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}
inline std::string H4(int32_t v) {
    return H2(v >> 8) + H2(v);
}
inline int32_t S8(int32_t v) {
    v &= 0xFF;
    return v >= 0x80 ? v - 0x100 : v;
}
inline int32_t S16(int32_t v) {
    v &= 0xFFFF;
    return v >= 0x8000 ? v - 0x10000 : v;
}

}  // namespace orvex::debugger::listing
