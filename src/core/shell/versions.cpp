#include "core/shell/versions.h"

namespace orvex::shell {

std::string VersionText(int64_t version) {
    std::string digits = std::to_string(version);
    std::string text(1, digits.front());
    text += '.';
    text.append(digits, 1, 4);
    return text;
}

std::string LauncherCaption() {
    return "Orvex - Version: " + VersionText(EmulatorVersion) + " Release Candidate 1";
}

const std::array<std::string_view, kCreditLineCount> CreditLines = {
    "In no particular order",
    "The Orvex team",
    "Layout authors everywhere",
    "Our testers",
    "The machine preservation community",
    "Everyone who shared manuals",
    "Everyone who measured a reel",
    "Everyone who drew a lamp",
    "Everyone who timed a hopper",
    "Everyone who traced a board",
    "Everyone who wrote a test ROM",
    "Everyone who reported a bug",
    "Everyone who fixed a bug",
    "Everyone who asked a good question",
    "Everyone who answered one",
    "Arcade owners who kept the machines",
    "Engineers who repaired them",
    "Players who remember them",
    "Translators and writers",
    "Artists and photographers",
    "Friends and families",
    "You, for playing",
    "https://zlib.net",
    "https://learnopengl.com",
    "https://www.libsdl.org",
};

}  // namespace orvex::shell
