/*
 * Converts between one typed record element and a number or text, whichever type the FieldRef
 * holds. Text bound for a numeric element is parsed first and then passes through WriteNumber, so
 * both routes share its rounding and range rules. A refused write returns false and leaves the
 * element as it was.
 */
#include "machine/record_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orvex::machine {
namespace {

// The whole text as a decimal number in the C locale, blanks around it
// allowed; nullopt for anything else.
std::optional<double> ParseWholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with end refuses trailing characters, so "12abc" fails instead of giving 12.
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// Precision 0 selects the shortest text that reads back to the same value; a positive one limits
// the significant digits.
template <class T>
std::string NumberText(T value, int precision) {
    std::array<char, 64> buffer{};
    const auto result = precision > 0
                            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::general, precision)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::optional<double> ReadNumber(const FieldRef& ref) {
    if (auto* l = std::get_if<int32_t*>(&ref)) return **l;
    if (auto* s = std::get_if<float*>(&ref)) return **s;
    if (auto* d = std::get_if<double*>(&ref)) return **d;
    return std::nullopt;
}

bool WriteNumber(const FieldRef& ref, double value) {
    if (auto* l = std::get_if<int32_t*>(&ref)) {
        // The stored forms round halves to the even neighbour; nearbyint does
        // so in the default rounding mode.
        const double rounded = std::nearbyint(value);
        // The test is written as a negated range so that NaN, which fails every comparison, is
        // refused before the integer cast, where it would be undefined. In range, 2.5 stores 2 and
        // 3.5 stores 4.
        if (!(rounded >= std::numeric_limits<int32_t>::min() &&
              rounded <= std::numeric_limits<int32_t>::max()))
            return false;
        **l = static_cast<int32_t>(rounded);
        return true;
    }
    if (auto* s = std::get_if<float*>(&ref)) {
        if (std::isnan(value)) return false;
        const float single = static_cast<float>(value);
        // A finite value such as 1e39 that overflows to infinity is refused, while an infinity
        // passed in is stored.
        if (std::isinf(single) && !std::isinf(value)) return false;
        **s = single;
        return true;
    }
    if (auto* d = std::get_if<double*>(&ref)) {
        **d = value;
        return true;
    }
    return false;
}

std::string ReadText(const FieldRef& ref) {
    if (auto* l = std::get_if<int32_t*>(&ref)) return std::to_string(**l);
    // Seven digits hide the float's binary tail: 0.1f gives "0.1", not 0.100000001.
    if (auto* s = std::get_if<float*>(&ref)) return NumberText(**s, 7);
    if (auto* d = std::get_if<double*>(&ref)) return NumberText(**d, 0);
    return *std::get<std::string*>(ref);
}

bool WriteText(const FieldRef& ref, std::string_view text) {
    if (auto* t = std::get_if<std::string*>(&ref)) {
        (*t)->assign(text);
        return true;
    }
    const auto number = ParseWholeNumber(text);
    // "3.7" written to a Long stores 4; "abc" stores nothing.
    return number && WriteNumber(ref, *number);
}

void ZeroElement(const FieldRef& ref) {
    std::visit(
        [](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            // Text is split off because clear() empties the string in place, while the numeric
            // types share one zero assignment.
            if constexpr (std::is_same_v<T, std::string>) {
                p->clear();
            } else {
                *p = T{};
            }
        },
        ref);
}

}  // namespace orvex::machine
