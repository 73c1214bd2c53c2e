/*
 * Turns the text of a box into numbers and back, and installs the handlers that tie a box to its
 * field. Text without a number reads as 0 rather than failing. BindNumber and BindComponentNumber
 * depend on Set running the handler again: an entry out of range is first rewritten, and the bound
 * is handled in a second pass.
 */
#include "designer/number_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/vb_numbers.h"

namespace orvex::designer {

double ReadNumber(std::string_view text) {
    return core::Val(text);
}

int32_t ReadWhole(std::string_view text) {
    const double v = core::RoundHalfEven(ReadNumber(text));
    // Rounding gives 2 for 2.5 and 4 for 3.5. NaN has to be caught before the clamp, which would
    // pass it on to an undefined cast.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

float ReadPosition(std::string_view text) {
    const double v = ReadNumber(text);
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -kPositionLimit, kPositionLimit));
}

std::string WholeText(int64_t value) {
    return std::to_string(value);
}

std::string PositionText(float value) {
    return core::FloorText(value);
}

std::string SingleShown(float value) {
    return core::SingleText(value);
}

void BindNumber(TextBox& box, NumberRule rule, std::function<void(double)> store) {
    box.SetHandler([&box, rule, store = std::move(store)] {
        const std::string& text = box.Value();
        double v = 0.0;
        switch (rule.kind) {
            case NumberRule::Whole: v = ReadWhole(text); break;
            case NumberRule::Position: v = ReadPosition(text); break;
            case NumberRule::Single: {
                const double raw = ReadNumber(text);
                // The bound lies just inside the single-precision range, so narrowing the value
                // later still gives a finite number.
                v = std::isnan(raw) ? 0.0 : std::clamp(raw, -3.0e38, 3.0e38);
                break;
            }
        }
        if (rule.range == Range::Rewrite) {
            // Whole entries are checked before rounding: 255.4 would round to 255, yet with a high
            // bound of 255 the box is still rewritten.
            const double raw = rule.kind == NumberRule::Whole ? ReadNumber(text) : v;
            if (raw < rule.low) {
                box.Set(WholeText(static_cast<int64_t>(rule.low)));
                // Nothing is stored in this pass; the handler started by Set does it.
                return;
            }
            if (raw > rule.high) {
                box.Set(WholeText(static_cast<int64_t>(rule.high)));
                return;
            }
        }
        if (rule.range != Range::None) v = std::clamp(v, rule.low, rule.high);
        store(v);
    });
}

void BindComponentNumber(TextBox& box, int32_t low, int32_t high,
                         std::function<void(int32_t)> chosen) {
    box.SetHandler([&box, low, high, chosen = std::move(chosen)] {
        const double raw = ReadNumber(box.Value());
        if (raw < low) {
            box.Set(WholeText(low));
            return;
        }
        if (raw > high) {
            box.Set(WholeText(high));
            return;
        }
        chosen(std::clamp(ReadWhole(box.Value()), low, high));
    });
}

int32_t ComponentNumber(const TextBox& box, int32_t low, int32_t high) {
    return std::clamp(ReadWhole(box.Value()), low, high);
}

std::string EntryText(std::span<const std::string_view> entries, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < entries.size())
        return std::string(entries[static_cast<size_t>(index)]);
    return index == kNoChoice ? std::string() : std::to_string(index);
}

}  // namespace orvex::designer
