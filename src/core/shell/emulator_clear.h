#pragma once
// Returning the program to its state before a layout is loaded: the working
// folder's clean-up and the emulator clear, in their fixed order.

#include <cstdint>
#include <string_view>

#include "core/shell/shell_state.h"

namespace orvex::core {
class DebugList;
class ErrorList;
class Paths;
}  // namespace orvex::core
namespace orvex::emulator {
class Emulator;
}

namespace orvex::shell {

struct MoneyStatistics;

// The other windows the clear unloads, in its order, after every board's own.
extern const std::array<WindowName, 3> kClearDebuggerWindows;
extern const std::array<WindowName, 3> kClearSoundChipWindows;
extern const std::array<WindowName, 2> kClearSoundWindows;

class EmulatorClear {
  public:
    EmulatorClear(emulator::Emulator& emu, MoneyStatistics& stats, const core::Paths& paths,
                  core::DebugList& debugList, core::ErrorList& errors, const ShellHooks& hooks)
        : emu_(emu),
          stats_(stats),
          paths_(paths),
          debugList_(debugList),
          errors_(errors),
          hooks_(hooks) {}

    void ClearEmulator();
    // Deletes the ordinary files directly in working folder `n`; subfolders
    // and hidden files stay. Adds "Current Folder Cleaned" when there were
    // files.
    void CurrentFolderCleanUp(int32_t instanceNumber);

  private:
    emulator::Emulator& emu_;
    MoneyStatistics& stats_;
    const core::Paths& paths_;
    core::DebugList& debugList_;
    core::ErrorList& errors_;
    const ShellHooks& hooks_;
};

}  // namespace orvex::shell
