#pragma once
// The platform numbers every per-board choice dispatches on.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvex::core {

enum class TechType : int32_t {
    MPU4 = 0,
    MPU3 = 1,
    System83 = 2,
    Scorpion2 = 3,
    M1 = 4,
    Scorpion1 = 5,
    CastleRev1E = 6,
    CastleRev2A = 7,
    SpAce = 8,
    System85 = 9,
};

inline constexpr int32_t kTechTypeCount = 10;

inline constexpr std::array<std::string_view, kTechTypeCount> PlatformNames = {
    "MPU4",       "MPU3", "System 83",  "Scorpion 2", "M1", "Scorpion 1", "Castle Rev 1E",
    "Castle Rev 2A", "sp-ACE", "System 85",
};

// Display name of a platform number; empty for numbers outside the table.
constexpr std::string_view PlatformName(int32_t tech) {
    return tech >= 0 && tech < kTechTypeCount ? PlatformNames[static_cast<size_t>(tech)]
                                              : std::string_view{};
}

}  // namespace orvex::core
