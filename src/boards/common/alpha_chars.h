#pragma once
// The characters the 16-position alphanumeric display shows for its 64
// codes, as plain text for tools, tests and the windows: letters from 0,
// then the ASCII punctuation and digits, with the display's own shapes
// written as their nearest character.

#include <array>
#include <cstdint>

namespace orvex::boards {

constexpr std::array<char, 64> MakeAlphaChars() {
    std::array<char, 64> t{};
    for (int32_t c = 0; c < 32; ++c) t[static_cast<size_t>(c)] = static_cast<char>(64 + c);
    for (int32_t c = 32; c < 64; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
    t[29] = '|';
    t[34] = '\'';
    t[40] = '<';
    t[41] = '>';
    t[44] = ';';
    t[58] = '-';
    t[60] = '{';
    t[62] = '}';
    return t;
}

inline constexpr std::array<char, 64> kAlphaChars = MakeAlphaChars();

}  // namespace orvex::boards
