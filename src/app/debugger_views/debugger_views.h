#pragma once
// The views of the debugger windows, drawn over the panel inside the
// application's ImGui frame:
//
//   "MainDebug"          "Main Debug Suite"   the main processor's debugger
//   "MainDebug2"         "Secondary Debug"    the second processor's debugger
//   "PeripheralsViewer"  "Peripherals Viewer" lamps, reels and the board's displays
//   "MPU4SearchFrm"      "Search"             the ROM search
//
// Each draws its model and hands every change back as a command through the
// `defer` hook (so a handler, which may ask a question, runs outside the
// frame), or at the end of Draw when none is given. The run buttons only
// queue requests, which the top-level loop serves between board slices.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/disasm/disassembly_memory.h"
#include "debugger/windows/main_debug_model.h"
#include "debugger/windows/peripherals_viewer.h"
#include "debugger/windows/rom_search.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}
namespace orvex::shell {
class StatusLogWindow;
}

namespace orvex::app::debugger_views {

inline constexpr std::string_view kMainDebug = "MainDebug";
inline constexpr std::string_view kMainDebug2 = "MainDebug2";
inline constexpr std::string_view kPeripheralsViewer = "PeripheralsViewer";
inline constexpr std::string_view kSearch = "MPU4SearchFrm";

class DebuggerViews {
  public:
    using Command = std::function<void()>;

    // The main debugger's shown state and caption are the status log
    // window's: the output list it shows is the program's message log.
    DebuggerViews(emulator::Emulator& emu, platform::MessageBoxes& boxes,
                  shell::StatusLogWindow& mainWindow, std::function<void(Command)> defer = {});
    ~DebuggerViews();
    DebuggerViews(const DebuggerViews&) = delete;
    DebuggerViews& operator=(const DebuggerViews&) = delete;

    static bool Draws(std::string_view window);
    // Loads the window's model on first use and shows it; an empty caption
    // keeps the window's own.
    void Show(std::string_view window, std::string_view caption = {});
    bool Shown(std::string_view window) const;
    // The emulator clear: hides the window and drops its model; the
    // settings it wrote stay with the debugger.
    void Unload(std::string_view window);
    bool AnyShown() const;

    void Draw();
    // The run buttons' requests, served between slices.
    void ServeRunRequests();

    debugger::MainDebugModel& Main();
    debugger::MainDebugModel& Second();
    debugger::RomSearchModel& Search();
    debugger::PeripheralsViewerModel& Peripherals();

  private:
    void Later(Command command) { pending_.push_back(std::move(command)); }
    void DrawDebugger(debugger::MainDebugModel& form, const std::string& title, bool& shown);
    void DrawPeripherals();
    void DrawSearch();
    // Brings the window to the front when it is the one the menu asked for
    // last; already open, it would otherwise stay behind the others.
    void Raise(std::string_view window);

    emulator::Emulator& emu_;
    platform::MessageBoxes& boxes_;
    shell::StatusLogWindow& mainWindow_;
    std::function<void(Command)> defer_;
    debugger::DisassemblyPane pane_;
    std::unique_ptr<debugger::MainDebugModel> main_;
    std::unique_ptr<debugger::MainDebugModel> second_;
    std::unique_ptr<debugger::RomSearchModel> search_;
    std::unique_ptr<debugger::PeripheralsViewerModel> peripherals_;
    std::string secondCaption_ = "Secondary Debug";
    bool secondShown_ = false;
    bool peripheralsShown_ = false;
    bool searchShown_ = false;
    size_t linesSeen_ = 0;
    std::string_view raise_;
    std::vector<Command> pending_;
};

}  // namespace orvex::app::debugger_views
