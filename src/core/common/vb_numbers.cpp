/*
 * Reads numbers from text in Basic style, rounds them into integer ranges and writes them back as
 * text. A scanner reports both the value and how many characters it used; the lenient reader takes
 * the value alone, while the strict one also demands that nothing but blanks is left. Conversions
 * to integers go through half-even rounding and a range check, and report failure as an empty
 * optional until the last function logs it and returns 0.
 */
#include "core/common/vb_numbers.h"

#include <charconv>
#include <cmath>

#include "core/common/status_log.h"

namespace orvex::core {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Scan {
    double value = 0.0;
    size_t length = 0;  // characters consumed, 0 when no number was found
};

// "&H..." or "&O..."/"&..." at the start of `text`.
Scan ScanRadix(std::string_view text) {
    // Skips the '&'. Without a letter the digits are octal, so "&17" is 15.
    size_t pos = 1;
    int base = 8;
    if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
        base = 16;
        ++pos;
    } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
        ++pos;
    }
    uint64_t value = 0;
    bool tooWide = false;
    size_t start = pos;
    for (; pos < text.size(); ++pos) {
        int digit = HexValue(text[pos]);
        if (digit < 0 || digit >= base) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFull) {
            tooWide = true;
            // The next step is at most this value times 16 plus 15, which fits easily in 64 bits.
            // The loop goes on so that the remaining digits are still consumed.
            value = 0xFFFFFFFFull + 1;  // keeps the accumulator from wrapping
        }
    }
    if (pos == start) return {};
    if (tooWide) return {0.0, pos};
    // Values of up to 16 bits are taken as signed 16-bit, larger ones as signed 32-bit: &HFFFF is
    // -1, &H10000 is 65536 and &HFFFFFFFF is -1 again.
    if (value <= 0xFFFF) return {static_cast<double>(static_cast<int16_t>(value)), pos};
    return {static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value))), pos};
}

// A decimal number at the start of `text` (no blanks skipped).
Scan ScanDecimal(std::string_view text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The sign is kept apart, since from_chars does not accept a leading '+'.
    std::string digits;  // mantissa and exponent in the form from_chars reads
    // Integer digits counted from the first non-zero one, so "0012.5" gives 2. Used only to tell
    // overflow from underflow below.
    size_t intDigits = 0;
    bool leadingZeros = true;
    bool anyDigit = false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        digits += text[pos];
        anyDigit = true;
        if (text[pos] != '0') leadingZeros = false;
        if (!leadingZeros) ++intDigits;
    }
    if (pos < text.size() && text[pos] == '.') {
        digits += '.';
        ++pos;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            digits += text[pos];
            anyDigit = true;
        }
    }
    // A lone sign or point is no number, but ".5" and "5." are.
    if (!anyDigit) return {};
    long exponent = 0;
    if (pos < text.size() &&
        (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
        size_t e = pos + 1;
        bool expNegative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            expNegative = text[e] == '-';
            ++e;
        }
        // An exponent letter without digits is left unread: "1e" yields 1 with length 1, which the
        // strict reader then refuses because of the leftover "e".
        if (e < text.size() && IsDigit(text[e])) {
            for (; e < text.size() && IsDigit(text[e]); ++e) {
                // Further digits are dropped once the exponent reaches 100000, so it stays at or
                // below 999999 and cannot overflow a long.
                if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
            }
            if (expNegative) exponent = -exponent;
            digits += 'e';
            digits += std::to_string(exponent);
            pos = e;
        }
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars leaves the value untouched when out of range, so the direction is worked out from
    // the magnitude: "1e400" gives 1 + 400 > 0 and becomes infinity, "1e-400" gives -399 and
    // becomes 0.
    if (ec == std::errc::result_out_of_range) {
        value = static_cast<long>(intDigits) + exponent > 0
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return {negative ? -value : value, pos};
}

Scan ScanNumber(std::string_view text) {
    if (!text.empty() && text[0] == '&') return ScanRadix(text);
    return ScanDecimal(text);
}

size_t SkipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

}  // namespace

double Val(std::string_view text) {
    // With no number found the default Scan supplies 0.
    return ScanNumber(text.substr(SkipBlanks(text, 0))).value;
}

std::optional<double> StrictNumber(std::string_view text) {
    size_t start = SkipBlanks(text, 0);
    Scan scan = ScanNumber(text.substr(start));
    // The scanned length is relative to the first non-blank, hence the added start. For " 12 "
    // that is 1 + 2 = 3, and skipping the last blank reaches the size, 4.
    if (scan.length == 0 || SkipBlanks(text, start + scan.length) != text.size())
        return std::nullopt;
    if (!std::isfinite(scan.value)) return std::nullopt;
    return scan.value;
}

double RoundHalfEven(double value) {
    // Infinity and NaN pass through unchanged, leaving the caller's range check to reject them.
    if (!std::isfinite(value)) return value;
    double below = std::floor(value);
    double fraction = value - below;
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1.0;
    // Exactly half way, the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

std::optional<int64_t> RoundToRange(double value, int64_t low, int64_t high) {
    double r = RoundHalfEven(value);
    // NaN compares false with both bounds and would slip past the range check into an undefined
    // cast.
    if (std::isnan(r)) return std::nullopt;
    // Both bounds are exactly representable for the widths used (up to 32 bits).
    if (r < static_cast<double>(low) || r > static_cast<double>(high)) return std::nullopt;
    return static_cast<int64_t>(r);
}

std::string FloorText(double value) {
    if (!std::isfinite(value)) return "0";
    // The largest double has 309 integer digits, so the buffer holds it with its sign.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::floor(value),
                                   std::chars_format::fixed, 0);
    std::string text(buffer, ptr);
    // The floor of negative zero prints as "-0".
    return text == "-0" ? "0" : text;
}

std::string SingleText(float value) {
    char buffer[64];
    // Gives the shortest text that reads back to the same float. Widening to double first would
    // turn 0.1 into 0.10000000149011612.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

std::string DoubleText(double value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

std::optional<int32_t> TryTypeLong(const TypeLongValue& value) {
    struct Visitor {
        std::optional<int32_t> operator()(double v) const { return RoundTo<int32_t>(v); }
        std::optional<int32_t> operator()(int64_t v) const {
            // Compared as integers, with no detour through double and no rounding.
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            return static_cast<int32_t>(v);
        }
        // True is -1, all bits set, as in Basic.
        std::optional<int32_t> operator()(bool v) const { return v ? -1 : 0; }
        std::optional<int32_t> operator()(std::string_view v) const {
            auto number = StrictNumber(v);
            if (!number) return std::nullopt;
            return RoundTo<int32_t>(*number);
        }
    };
    return std::visit(Visitor{}, value);
}

int32_t TypeLong(const TypeLongValue& value, ErrorList& errors) {
    if (auto result = TryTypeLong(value)) return *result;
    const auto* text = std::get_if<std::string_view>(&value);
    // Parses the text again only to choose the error: "abc" is a type mismatch, while "3000000000"
    // is a number too large for 32 bits and logs an overflow.
    if (text && !StrictNumber(*text)) {
        errors.LogError("TypeLong", ErrorNumber::TypeMismatch, "Type mismatch");
    } else {
        errors.LogError("TypeLong", ErrorNumber::Overflow, "Overflow");
    }
    return 0;
}

}  // namespace orvex::core
