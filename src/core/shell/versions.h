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
// characters: 10914 shows as "1.0914", 0 as "0.". Inline, so that the
// command-line tools tell their version without the shell's library.
inline std::string VersionText(int64_t version) {
    std::string digits = std::to_string(version);
    std::string text(1, digits.front());
    text += '.';
    text.append(digits, 1, 4);
    return text;
}

// "Orvex - Version: 1.0914 Release Candidate 1".
std::string LauncherCaption();

// The panel's loading label: "Orvex - Version: 1.0914 Instance: 1" and,
// on the next line, what is being done.
std::string PanelLoadingLabel(int32_t instanceNumber, std::string_view doing);

}  // namespace orvex::shell
