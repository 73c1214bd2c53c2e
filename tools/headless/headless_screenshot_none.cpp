/*
 * Reports screenshots as unavailable and throws instead of making a panel, for a build without GUI
 * libraries.
 */
#include <stdexcept>

#include "headless/headless_screenshot.h"

namespace orvex::tools {

bool ScreenshotsAvailable() {
    return false;
}

std::unique_ptr<ScreenshotPanel> MakeScreenshotPanel(emulator::Emulator&, platform::MessageBoxes&) {
    throw std::runtime_error("this build has no GUI libraries, so it cannot write screenshots");
}

}  // namespace orvex::tools
