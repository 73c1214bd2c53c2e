#include "core/shell/versions.h"

namespace orvex::shell {

std::string LauncherCaption() {
    return "Orvex - Version: " + VersionText(EmulatorVersion) + " Release Candidate 1";
}

}  // namespace orvex::shell
