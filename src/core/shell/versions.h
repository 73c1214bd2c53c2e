#pragma once
// The program's version numbers and their display rule.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::shell {

inline constexpr int32_t EmulatorVersion = 10914;
inline constexpr int32_t RequiredComponentPackVersion = 10032;
inline constexpr int32_t RequiredSoundPackVersion = 10003;
inline constexpr int32_t LayoutFormatVersion = 10009;

inline constexpr std::string_view kProgramTitle = "Orvex";

// The decimal text's first character, a point, then up to four more
// characters: 10914 shows as "1.0914", 0 as "0.".
std::string VersionText(int64_t version);

// "Orvex - Version: 1.0914 Release Candidate 1".
std::string LauncherCaption();

}  // namespace orvex::shell
