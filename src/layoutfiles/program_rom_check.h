#pragma once
// A layout's program ROM files checked before its machine is started: a
// file that is missing, or of a size its board does not take, would leave
// a dead machine. The user is told which file, and what the board takes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/common/tech_type.h"
#include "layoutfiles/layout_data.h"

namespace orvex::layoutfiles {

// The program ROM sizes a board takes: each file a power of two from 2 KB
// (a 2716) up to the board's image, and the files together no larger.
struct ProgramRomSizes {
    uintmax_t smallest = 0;
    uintmax_t largest = 0;
};

// The sizes of `tech`; nothing for a platform without a board.
std::optional<ProgramRomSizes> ProgramRomSizesOf(core::TechType tech);

// Why the profile's program ROM files `names` (empty or "NULL": no file)
// in `folder` cannot run on `tech`, naming the file and the sizes the board
// takes; nothing when they can, or when the platform has no board.
std::optional<std::string> ProgramRomProblem(core::TechType tech,
                                             const std::filesystem::path& folder,
                                             const std::array<std::string, kRomSlots>& names);

}  // namespace orvex::layoutfiles
