#pragma once
// The component pack draws every screen and the sound pack holds the extra
// sounds: a program folder without them shows a blank window. Before that
// happens the user is told which pack is missing, where the program looked
// and how to install it.

#include <optional>
#include <string>

#include "core/common/paths.h"

namespace orvex::app {

// What to tell the user when a pack is missing from the program folder's
// Components folder; nothing when both are there.
std::optional<std::string> MissingPacksMessage(const core::Paths& paths);

}  // namespace orvex::app
