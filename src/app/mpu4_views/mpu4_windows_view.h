#pragma once
// The views of the MPU4 board's own windows and of the data capture window,
// drawn over the panel inside the application's ImGui frame:
//
//   "MPU4IOForm"      "MPU4 I/O Viewer"          the switch window
//   "MPU4HWDebugFrm"  "MPU4 Hardware Debugger"   registers, chips, run buttons
//   "MPU4ConfigFrm"   "MPU4 Configuration"       the board's settings
//   "EDCForm"         "Electronic Data Capture"  the data port's lists
//
// Each draws its model and hands every change back as a command: through
// the `defer` hook when one is given (so a handler runs outside the frame),
// otherwise at the end of Draw. The run buttons only queue requests, which
// the top-level loop serves between board slices with ServeRunRequests.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "boards/mpu4/windows/edc_form.h"
#include "boards/mpu4/windows/mpu4_hw_debug.h"
#include "boards/mpu4/windows/mpu4_io_form.h"

namespace orvex::emulator {
class Emulator;
class MPU4Kit;
}  // namespace orvex::emulator

namespace orvex::mpu4 {
class MPU4Board;
}

namespace orvex::app::views {

inline constexpr std::string_view kMPU4IOForm = "MPU4IOForm";
inline constexpr std::string_view kMPU4HWDebugFrm = "MPU4HWDebugFrm";
inline constexpr std::string_view kMPU4ConfigFrm = "MPU4ConfigFrm";
inline constexpr std::string_view kEDCForm = "EDCForm";

// Where an item was last drawn, in window pixels.
struct ItemRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class MPU4WindowsView {
  public:
    using Command = std::function<void()>;

    explicit MPU4WindowsView(emulator::Emulator& emu, std::function<bool()> challengeActive = {},
                             std::function<void(Command)> defer = {});
    ~MPU4WindowsView();
    MPU4WindowsView(const MPU4WindowsView&) = delete;
    MPU4WindowsView& operator=(const MPU4WindowsView&) = delete;

    static bool Draws(std::string_view window);
    // Loads the window's model on first use and shows it; the switch window
    // re-reads the switch matrix each time it is shown or activated.
    void Show(std::string_view window);
    void Hide(std::string_view window);
    bool Shown(std::string_view window) const;
    bool AnyShown() const { return ioShown_ || hwDebugShown_ || configShown_ || edcShown_; }
    // The emulator clear between layouts: hides the window and drops its
    // model, so the next Show starts from a fresh one.
    void Unload(std::string_view window);

    // Draws the shown windows; called every frame inside the ImGui frame.
    void Draw();

    // MPU4IOForm.RefreshSwitches, for the menus, the panel input and the
    // other windows that change the switch matrix; nothing while the switch
    // window is not loaded (it re-reads the matrix when it loads).
    void RefreshSwitches();

    // Go, Step, Reset and Pause of the hardware debug window.
    bool RunRequestsPending() const;
    void ServeRunRequests();

    // The loaded models; nullptr until their window is first shown.
    mpu4::MPU4IOFormModel* IOForm() { return ioForm_.get(); }
    mpu4::MPU4HWDebugModel* HWDebug() { return hwDebug_.get(); }
    mpu4::EDCFormModel* EDC() { return edc_.get(); }
    // Where the switch window last drew switch i's tick box.
    ItemRect SwitchBoxRect(int32_t i) const;

  private:
    emulator::MPU4Kit& Kit();
    void Later(Command command) { pending_.push_back(std::move(command)); }
    mpu4::EDCFormModel& LoadEDC();
    void DrawIOForm();
    void DrawHWDebug();
    void DrawConfig();
    void DrawEDC();

    emulator::Emulator& emu_;
    std::function<bool()> challengeActive_;
    std::function<void(Command)> defer_;
    std::unique_ptr<mpu4::MPU4IOFormModel> ioForm_;
    std::unique_ptr<mpu4::MPU4HWDebugModel> hwDebug_;
    std::unique_ptr<mpu4::EDCFormModel> edc_;
    // The board whose capture lists edc_ works on: the board is rebuilt when
    // the program installs its services.
    const mpu4::MPU4Board* edcBoard_ = nullptr;
    bool ioShown_ = false;
    bool hwDebugShown_ = false;
    bool configShown_ = false;
    bool edcShown_ = false;
    bool ioFocused_ = false;
    bool configFocused_ = false;
    std::vector<ItemRect> switchRects_;
    std::vector<Command> pending_;
};

}  // namespace orvex::app::views
