#pragma once
// How both stores keep a list of ROM names in one text column: the names
// joined by the unit separator, which no ROM file name holds. Databases
// written by either store read the same.

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace orvex::server {

inline constexpr char kRomListSeparator = '\x1f';

inline std::string JoinRomList(std::span<const std::string> names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += kRomListSeparator;
        out += names[i];
    }
    return out;
}

// Names past N are dropped; missing ones stay empty.
template <size_t N>
std::array<std::string, N> SplitRomList(const std::string& text) {
    std::array<std::string, N> out{};
    size_t i = 0, start = 0;
    while (i < N) {
        const size_t end = text.find(kRomListSeparator, start);
        out[i++] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace orvex::server
