#pragma once
// The number rules the stored texts follow: settings, layout values and
// saved-state fields were written by a program whose conversions read the
// number at the start of a text and round halves to the even neighbour. All
// of them work in the C locale whatever the user's locale is.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvex::core {

class ErrorList;

// The number at the start of `text`, 0 when there is none. Leading blanks are
// skipped; then an optional sign, digits with at most one decimal point and an
// optional exponent (E or D), up to the first other character: "12abc" is 12,
// " 3.5x" is 3.5, "-.5" is -0.5, "1e3" is 1000. "&H1F" (hex) and "&O17" or
// "&17" (octal) read as the classic Val reads them: a value that fits in 16
// bits wraps as a 16-bit integer ("&HFFFF" is -1), a wider one as a 32-bit
// integer; a hex or octal value wider than 32 bits reads as 0. A decimal
// number too large for a double reads as +/-infinity, so a later integer
// conversion reports the overflow.
double Val(std::string_view text);

// The whole of `text` as a number (surrounding blanks allowed), in the forms
// Val accepts; nullopt for empty text, trailing characters or a value beyond
// the double range.
std::optional<double> StrictNumber(std::string_view text);

// Nearest integer, an exact half going to the even neighbour: 2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2. NaN and infinities pass through.
double RoundHalfEven(double value);

// RoundHalfEven, then a range check against [low, high]; nullopt when the
// value is not a number or lies outside.
std::optional<int64_t> RoundToRange(double value, int64_t low, int64_t high);

template <class T>
std::optional<T> RoundTo(double value) {
    auto r = RoundToRange(value, static_cast<int64_t>(std::numeric_limits<T>::min()),
                          static_cast<int64_t>(std::numeric_limits<T>::max()));
    if (!r) return std::nullopt;
    return static_cast<T>(*r);
}

// The whole part of a value, rounded down, as decimal text ("7" for 7.9,
// "-8" for -7.1); "0" for a value that is not finite.
std::string FloorText(double value);

// Shortest decimal text that reads back to the same value, C locale
// ("0.1", "-2", "1e-05").
std::string SingleText(float value);
std::string DoubleText(double value);

// What TypeLong accepts: a number, a text holding a number, or a boolean
// (true is -1, as the classic conversion gives).
using TypeLongValue = std::variant<double, int64_t, bool, std::string_view>;

// The conversion without logging: nullopt for a text that is not a number or a
// value outside the 32-bit range after rounding halves to even.
std::optional<int32_t> TryTypeLong(const TypeLongValue& value);

// To a 32-bit integer, halves to even. A value that is not a number ("Type
// mismatch", 13) or lies outside the 32-bit range ("Overflow", 6) is logged
// under "TypeLong" and gives 0.
int32_t TypeLong(const TypeLongValue& value, ErrorList& errors);

}  // namespace orvex::core
