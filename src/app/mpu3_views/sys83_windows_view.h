#pragma once
// The views of the System 83 board's own windows, drawn over the panel
// inside the application's ImGui frame:
//
//   "Sys83ConfigFrm"  "BFM System 83 Configuration"  the board's settings
//   "Sys83IOForm"     "BFM System83 IO"               the switch window
//
// Coin presses are handed to `defer`, so the board sees them between slices.

#include <functional>
#include <memory>
#include <string_view>

#include "boards/mpu3sys83/windows/six_eight_windows.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::app::views {

inline constexpr std::string_view kSys83ConfigFrm = "Sys83ConfigFrm";
inline constexpr std::string_view kSys83IOForm = "Sys83IOForm";

class SYS83WindowsView {
  public:
    using Command = std::function<void()>;

    SYS83WindowsView(emulator::Emulator& emu, std::function<bool()> challengeActive,
                     std::function<void(Command)> defer);

    static bool Draws(std::string_view window) {
        return window == kSys83ConfigFrm || window == kSys83IOForm;
    }
    // Loads the window's model on first use; every showing re-reads the
    // values it mirrors.
    void Show(std::string_view window);
    void Hide(std::string_view window);
    void Unload(std::string_view window);
    bool AnyShown() const { return configShown_ || ioShown_; }
    void Draw();

  private:
    void DrawConfig();
    void DrawIO();

    emulator::Emulator& emu_;
    std::function<bool()> challengeActive_;
    std::function<void(Command)> defer_;
    std::unique_ptr<mpu3sys83::SYS83ConfigModel> config_;
    std::unique_ptr<mpu3sys83::SYS83IOModel> io_;
    bool configShown_ = false;
    bool ioShown_ = false;
};

}  // namespace orvex::app::views
