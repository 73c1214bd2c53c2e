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

}  // namespace orvex::shell
