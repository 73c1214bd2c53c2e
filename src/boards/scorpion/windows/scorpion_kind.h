#pragma once
// Which Scorpion board a window serves. The two boards' windows are twins.

namespace orvex::scorpion {

enum class ScorpKind { Scorpion2, Scorpion1 };

}  // namespace orvex::scorpion
