#pragma once
// The front end's names for the state the shell keeps for it, and the item
// numbers and row counts of its screens.

#include <cstdint>

#include "core/shell/front_end_state.h"

namespace orvex::frontend {

namespace Screen = shell::Screen;
using shell::FrontEndState;
using shell::IntroState;
using shell::NavigationState;

// Item numbers beside the rows and menu buttons 1 to 16.
namespace Item {
inline constexpr int32_t None = 0;
// The layout information screen's preview picture, which starts the layout
// as its first profile row does.
inline constexpr int32_t Preview = 17;
inline constexpr int32_t ChallengeButton = 26;
inline constexpr int32_t Back = 28;
inline constexpr int32_t PreviousPage = 29;
inline constexpr int32_t NextPage = 30;
}  // namespace Item

// Rows each list screen shows; each pages by its own row count, except the
// arcade's games, whose pages overlap by one row.
inline constexpr int32_t kLibraryRows = 16;
inline constexpr int32_t kProfileRows = 16;
inline constexpr int32_t kArcadeRows = 15;
inline constexpr int32_t kArcadeGameRows = 9;
inline constexpr int32_t kArcadeGamePage = 8;

}  // namespace orvex::frontend
