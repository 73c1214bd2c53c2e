#pragma once
// The views of the Scorpion 2 and Scorpion 1 windows: the hardware windows
// "Scorp2HWDebugFrm" and "Scorp1HWDebugFrm", the switch windows
// "Scorp2IOForm" and "Scorp1IOForm" and the configuration windows
// "Scorp2ConfigFrm" and "Scorp1ConfigFrm", drawn over the panel inside the
// application's ImGui frame. Buttons that drive the board only queue
// requests, which the top-level loop serves between board slices with
// ServeRunRequests.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "app/views/board_window_set.h"
#include "boards/scorpion/windows/scorpion_config_form.h"
#include "boards/scorpion/windows/scorpion_hw_debug.h"
#include "boards/scorpion/windows/scorpion_io_form.h"
#include "core/common/tech_type.h"

namespace orvex::emulator {
class Emulator;
class ScorpKit;
}  // namespace orvex::emulator

namespace orvex::app::views {

struct ScorpBoardWindows : ShownWindows {
    std::unique_ptr<scorpion::ScorpHWDebugModel> hw;
    std::unique_ptr<scorpion::ScorpIOFormModel> io;
};

class ScorpWindowsView : public BoardWindowSet<scorpion::ScorpKind, ScorpBoardWindows> {
  public:
    ScorpWindowsView(emulator::Emulator& emu, scorpion::ScorpIOFormHooks hooks,
                     std::function<void(Command)> defer);
    ~ScorpWindowsView();
    ScorpWindowsView(const ScorpWindowsView&) = delete;
    ScorpWindowsView& operator=(const ScorpWindowsView&) = delete;

    static bool Draws(std::string_view window);
    void Show(std::string_view window);
    // Hides the window and drops its model; the next Show starts afresh.
    void Unload(std::string_view window);

    void Draw();

    scorpion::ScorpHWDebugModel* HWModel(scorpion::ScorpKind kind) { return SlotOf(kind).hw.get(); }
    scorpion::ScorpIOFormModel* IOModel(scorpion::ScorpKind kind) { return SlotOf(kind).io.get(); }
    // The board kit's configuration model while it is loaded.
    scorpion::ScorpConfigFormModel* ConfigModel(scorpion::ScorpKind kind);

  private:
    emulator::ScorpKit& Kit(scorpion::ScorpKind kind);
    scorpion::ScorpConfigFormModel& Config(scorpion::ScorpKind kind);
    scorpion::ScorpIOFormModel& IO(scorpion::ScorpKind kind);
    void DrawHW(scorpion::ScorpKind kind);
    void DrawIO(scorpion::ScorpKind kind);
    void DrawConfig(scorpion::ScorpKind kind);

    emulator::Emulator& emu_;
    scorpion::ScorpIOFormHooks hooks_;
};

}  // namespace orvex::app::views
