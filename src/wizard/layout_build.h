#pragma once
// The new-layout build: turns the wizard's answers into a new layout in the
// program's layout model, with its ROMs copied into the ROM library, its
// pictures written into the instance's working folder and a default set of
// lamps, digits, display and reels laid out beside the machine area; then
// saves it as a layout package. The build starts from a cleared model and an
// emptied working folder, so nothing of an earlier layout carries over.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/paths.h"
#include "core/common/tech_type.h"
#include "wizard/wizard_lists.h"

namespace orvex::artwork {
class ArtworkTextures;
}
namespace orvex::emulator {
class Emulator;
}
namespace orvex::layoutfiles {
struct LayoutFileData;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::wizard {

struct BuildServices {
    BuildServices(emulator::Emulator& e, layoutfiles::LayoutFileData& d, core::Paths p)
        : emu(e), data(d), paths(std::move(p)) {}

    emulator::Emulator& emu;
    layoutfiles::LayoutFileData& data;
    core::Paths paths;
    int32_t instanceNumber = 1;
    platform::MessageBoxes* boxes = nullptr;
    // Textures the artwork steps make anew; null where no panel exists.
    artwork::ArtworkTextures* textures = nullptr;
    std::function<void(core::TechType)> refreshSwitches;
    std::function<void(std::string_view)> setCaption;
    std::function<void()> enableLayoutMenus;
    // The layout save: true when the package was written.
    std::function<bool()> saveLayout;
};

struct BuildResult {
    bool saved = false;
    std::string why;
};

// Appends its progress lines to `progress`; failures go to the error list
// under "ClassicWizardCommon" and the build goes on, but a layout that could
// not be saved is reported in the result.
BuildResult ClassicWizardCommon(const WizardAnswers& answers, const WizardRomPaths& romPaths,
                                BuildServices& services, std::vector<std::string>& progress);

}  // namespace orvex::wizard
