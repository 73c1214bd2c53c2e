#pragma once
// The views of the M1 and System 85 windows: the hardware windows
// "M1HWDebugFrm" and "SYS85HWDebugFrm", the switch windows "M1IOForm" and
// "SYS85IOForm" and the configuration windows "M1ConfigFrm" and
// "SYS85ConfigFrm", drawn over the panel inside the application's ImGui
// frame. Buttons that drive the board only queue requests, which the
// top-level loop serves between board slices with ServeRunRequests.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "app/views/board_window_set.h"
#include "boards/m1sys85/windows/m1sys85_config_form.h"
#include "boards/m1sys85/windows/m1sys85_hw_debug.h"
#include "boards/m1sys85/windows/m1sys85_io_form.h"
#include "core/common/tech_type.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::app::views {

struct M1BoardWindows : ShownWindows {
    std::unique_ptr<m1sys85::HWDebugModel> hw;
    std::unique_ptr<m1sys85::IOFormModel> io;
};

class M1WindowsView : public BoardWindowSet<m1sys85::Board6809, M1BoardWindows> {
  public:
    M1WindowsView(emulator::Emulator& emu, m1sys85::IOFormHooks hooks,
                  std::function<void(Command)> defer);
    ~M1WindowsView();
    M1WindowsView(const M1WindowsView&) = delete;
    M1WindowsView& operator=(const M1WindowsView&) = delete;

    static bool Draws(std::string_view window);
    void Show(std::string_view window);
    // Hides the window and drops its model; the next Show starts afresh.
    void Unload(std::string_view window);

    void Draw();

    m1sys85::HWDebugModel* HWModel(m1sys85::Board6809 kind) { return SlotOf(kind).hw.get(); }
    m1sys85::IOFormModel* IOModel(m1sys85::Board6809 kind) { return SlotOf(kind).io.get(); }
    m1sys85::ConfigFormModel* ConfigModel(m1sys85::Board6809 kind) {
        return Kit(kind).ConfigLoaded() ? &Kit(kind).Config() : nullptr;
    }

  private:
    emulator::M1SYS85Kit& Kit(m1sys85::Board6809 kind);
    m1sys85::ConfigFormModel& Config(m1sys85::Board6809 kind);
    void DrawHW(m1sys85::Board6809 kind);
    void DrawIO(m1sys85::Board6809 kind);
    void DrawConfig(m1sys85::Board6809 kind);

    emulator::Emulator& emu_;
    m1sys85::IOFormHooks hooks_;
};

}  // namespace orvex::app::views
