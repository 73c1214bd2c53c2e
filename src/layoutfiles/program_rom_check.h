#pragma once
// A layout's program ROM files checked before its machine is started: a
// file that is missing or empty, or a set larger than the board's image,
// would leave a dead machine. The user is told which file, and what the
// board holds. A file of any length is taken.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/common/tech_type.h"
#include "layoutfiles/layout_data.h"

namespace orvex::layoutfiles {

// What a board holds of a profile's program ROM files: the files together
// up to its image, or any set when a longer one is cut to the image.
struct ProgramRomSizes {
    uintmax_t largest = 0;
    bool cut = false;
};

// The sizes of `tech`; nothing for a platform without a board.
std::optional<ProgramRomSizes> ProgramRomSizesOf(core::TechType tech);

// Why the profile's program ROM files `names` (empty or "NULL": no file)
// in `folder` cannot run on `tech`, naming the file and what the board
// holds; nothing when they can, or when the platform has no board.
std::optional<std::string> ProgramRomProblem(core::TechType tech,
                                             const std::filesystem::path& folder,
                                             const std::array<std::string, kRomSlots>& names);

}  // namespace orvex::layoutfiles
