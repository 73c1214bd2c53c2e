/*
 * Composes the two display texts that carry the version, both from EmulatorVersion through
 * VersionText, so they cannot disagree.
 */
#include "core/shell/versions.h"

namespace orvex::shell {

std::string LauncherCaption() {
    return "Orvex - Version: " + VersionText(EmulatorVersion) + " Release Candidate 1";
}

std::string PanelLoadingLabel(int32_t instanceNumber, std::string_view doing) {
    // An empty `doing` still leaves the label ending in a line break.
    return "Orvex - Version: " + VersionText(EmulatorVersion) +
           " Instance: " + std::to_string(instanceNumber) + "\n" + std::string(doing);
}

}  // namespace orvex::shell
