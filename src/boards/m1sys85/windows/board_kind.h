#pragma once
// Which of the two 6809 boards a window of the family serves.

#include <string_view>

namespace orvex::m1sys85 {

enum class Board6809 { M1, System85 };

}  // namespace orvex::m1sys85
