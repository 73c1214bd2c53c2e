#pragma once
// The views of the 6800 boards' own windows, drawn over the panel inside
// the application's ImGui frame:
//
//   "MPU3HWDebugFrm"   "MPU3 Hardware Debugger"        the hardware window
//   "MPU3ConfigFrm"    "Barcrest MPU3 Configuration"   the board's settings
//   "MPU3IOForm"       "MPU3 IO Viewer"                the switch window
//   "SYS83HWDebugFrm"  "System 83 Hardware Debug"
//   "Sys83ConfigFrm"   "BFM System 83 Configuration"
//   "Sys83IOForm"      "BFM System83 IO"
//
// The configuration models belong to the Emulator, which loads them hidden
// at a layout load. Buttons that drive a board and coin presses are handed
// to `defer`, so the board sees them between slices.

#include <functional>
#include <memory>
#include <string_view>

#include "boards/mpu3sys83/windows/mpu3sys83_hw_debug.h"
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"

namespace orvex::emulator {
class Emulator;
class MPU3Kit;
class SYS83Kit;
}  // namespace orvex::emulator

namespace orvex::app::views {

class SixEightWindowsView {
  public:
    using Command = std::function<void()>;
    struct Hooks {
        std::function<bool()> challengeActive;
        // A coin-taken sound for a coin button.
        std::function<void()> coinSound;
        // While it answers true a coin button only plays a coin-rejected
        // sound.
        std::function<bool()> coinRejected;
        std::function<void()> rejectSound;
    };

    SixEightWindowsView(emulator::Emulator& emu, Hooks hooks, std::function<void(Command)> defer);
    ~SixEightWindowsView();
    SixEightWindowsView(const SixEightWindowsView&) = delete;
    SixEightWindowsView& operator=(const SixEightWindowsView&) = delete;

    static bool Draws(std::string_view window);
    // Loads the window's model on first use; every showing re-reads the
    // values it mirrors.
    void Show(std::string_view window);
    void Hide(std::string_view window);
    bool Shown(std::string_view window) const;
    bool AnyShown() const;
    void Unload(std::string_view window);
    void Draw();
    void ServeRunRequests();
    // The menus, the panel's keys or the wizard changed the MPU3's
    // switches: the switch window loads, hidden, when it is not loaded,
    // which names the DIP switches.
    void RefreshMPU3Switches();

    mpu3sys83::HWDebugModel* HWModel(mpu3sys83::Board6800 kind) {
        return kind == mpu3sys83::Board6800::MPU3 ? mpu3HW_.get() : sys83HW_.get();
    }

  private:
    emulator::MPU3Kit& MPU3();
    emulator::SYS83Kit& SYS83();
    enum class Which { MPU3HW, MPU3Config, MPU3IO, SYS83HW, SYS83Config, SYS83IO, None };
    static Which Parse(std::string_view window);
    bool& ShownFlag(Which which);
    void Later(Command command);
    // Plays the button's sound; false when the coin is refused.
    bool CoinPressed();
    void DrawHW(mpu3sys83::Board6800 kind);
    void DrawMPU3Config();
    void DrawMPU3IO();
    void DrawSYS83Config();
    void DrawSYS83IO();

    emulator::Emulator& emu_;
    Hooks hooks_;
    std::function<void(Command)> defer_;
    std::unique_ptr<mpu3sys83::HWDebugModel> mpu3HW_, sys83HW_;
    std::unique_ptr<mpu3sys83::MPU3IOModel> mpu3IO_;
    std::unique_ptr<mpu3sys83::SYS83IOModel> sys83IO_;
    bool mpu3HWShown_ = false, mpu3ConfigShown_ = false, mpu3IOShown_ = false;
    bool sys83HWShown_ = false, sys83ConfigShown_ = false, sys83IOShown_ = false;
    // Whether each switch window had the focus at its last drawing: gaining
    // it is the window's activation.
    bool mpu3IOFocused_ = false, sys83IOFocused_ = false;
    bool none_ = false;
};

}  // namespace orvex::app::views
