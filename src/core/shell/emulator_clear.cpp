#include "core/shell/emulator_clear.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/common/check_instances.h"
#include "core/common/paths.h"
#include "core/shell/money_statistics.h"
#include "emulator/emulator.h"

namespace orvex::shell {

const std::array<WindowName, 3> kClearDebuggerWindows = {"PeripheralsViewer", "MainDebug",
                                                         "MainDebug2"};
const std::array<WindowName, 3> kClearSoundChipWindows = {"NEC7759Debug", "OKI6376Debug",
                                                          "YMZ280Debug"};
const std::array<WindowName, 2> kClearSoundWindows = {"VolumeForm", "MainSoundForm"};

void EmulatorClear::ClearEmulator() {
    // Two clears in a row add the spins once: the machine count is 0 after.
    stats_.Session.SpinsBase += stats_.ShortTerm.Spins;
    stats_.Forever.StoredSpins += stats_.ShortTerm.Spins;
    stats_.ShortTerm.Spins = 0;
    stats_.Session.Spins = 0;
    stats_.Forever.Spins = 0;

    emu_.ClearLayoutData();
    Call(hooks_.releaseLayoutTextures);
    Call(hooks_.clearLayoutBuffers);

    auto unload = [&](const auto& windows) {
        for (WindowName window : windows) Call(hooks_.unloadWindow, window);
    };
    // The hardware debug windows close with "Disable Debug" ticked, so the
    // next layout's processor starts without watches or traces.
    emu_.Debug.DebugDisabled[0] = 1;
    // The boards' windows close with the machine. The Castle's close too,
    // so that its Go cannot start a board that has no layout.
    for (const emulator::BoardEntry& entry : emulator::BoardEntries())
        for (WindowName window : entry.Facts->Windows.ClosedByClear())
            if (!window.empty()) Call(hooks_.unloadWindow, window);
    unload(kClearDebuggerWindows);
    unload(kClearSoundChipWindows);
    unload(kClearSoundWindows);
    Call(hooks_.clearSoundTables);
}

void EmulatorClear::CurrentFolderCleanUp(int32_t instanceNumber) {
    auto folder = paths_.Current(instanceNumber);
    if (!folder) return;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        auto status = it->symlink_status(ec);
        if (ec) break;
        if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
            files.push_back(it->path());
    }
    if (files.empty()) return;
    for (const auto& file : files) {
        std::error_code removeError;
        if (!std::filesystem::remove(file, removeError) && removeError)
            errors_.LogError("CurrentFolderCleanUp", core::ErrorNumber::PathFileAccess,
                             "Path/File access error");
    }
    debugList_.Add("Current Folder Cleaned");
}

}  // namespace orvex::shell
