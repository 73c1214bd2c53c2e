#pragma once
// The designer's boxes and lists. A box's text is its state: every handler
// reads the number from the text again, leniently (the number at the start,
// 0 when there is none). Filling a control from the program runs its
// handling whenever the shown value changes, so loading a tab passes every
// loaded value through the control's rule once more.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/control.h"

namespace orvex::designer {

using TextBox = core::Control<std::string>;
// A list position (-1 none), a check-box value (0, 1, 2) or the index of the
// chosen button of an option array.
using Choice = core::Control<int32_t>;

inline constexpr int32_t kNoChoice = -1;

// The lenient reading of a box.
double ReadNumber(std::string_view text);
// Rounded to the nearest whole number, halves to the even neighbour, and held
// to the 32-bit range; a text without a finite number reads 0.
int32_t ReadWhole(std::string_view text);
// As a single-precision value. Positions are held to +/- kPositionLimit so
// that no typed value reaches the renderers' integer conversions out of range.
float ReadPosition(std::string_view text);
inline constexpr double kPositionLimit = 1.0e7;

// What a box shows: a whole number as its decimal text, a position as its
// whole part rounded down, other single-precision values in shortest form.
std::string WholeText(int64_t value);
std::string PositionText(float value);
std::string SingleShown(float value);

// How a box keeps a field in its range: not at all, by rewriting its own text
// to the nearer bound (the rewrite then stores the bound), or by holding the
// field alone to the range while the box keeps the typed text.
enum class Range { None, Rewrite, Hold };

struct NumberRule {
    enum Kind { Whole, Position, Single } kind = Whole;
    Range range = Range::None;
    double low = 0.0;
    double high = 0.0;
};

// Installs a number box's change handling: the text is read by the rule and,
// unless rewritten to a bound, `store` receives the value (already rounded
// for whole fields and held for Range::Hold).
void BindNumber(TextBox& box, NumberRule rule, std::function<void(double)> store);

// A number box that names the component a panel edits: below `low` the text
// becomes `low`, above `high` it becomes `high` (and the rewrite runs the
// handling again); within the range `chosen` receives the rounded number.
void BindComponentNumber(TextBox& box, int32_t low, int32_t high,
                         std::function<void(int32_t)> chosen);

// The number a component box names, held to its table whatever the text.
int32_t ComponentNumber(const TextBox& box, int32_t low, int32_t high);

// The text of a list entry, or the stored number when the list has no entry
// for it (a layout may carry values no list offers).
std::string EntryText(std::span<const std::string_view> entries, int32_t index);

}  // namespace orvex::designer
