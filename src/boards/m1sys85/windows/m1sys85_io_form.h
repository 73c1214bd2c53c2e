#pragma once
// The model of the switch windows "Maygay IO Viewer" and "System85 IO
// Viewer": switches 0-63 of the current profile as tick boxes with their
// names, the coin buttons, and, while "Enable" is ticked, the meter, triac
// and (M1) status outputs as rows of LEDs. Every value lives in the
// machine; the window keeps only its controls.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "boards/common/windows/board_form_pieces.h"
#include "boards/m1sys85/windows/board_kind.h"
#include "boards/m1sys85/windows/switch_names.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::m1sys85 {

inline constexpr int32_t kIOSwitches = 64;
using boards::kCoinCaptions;

struct IOFormHooks {
    // True while a challenge game runs: the coin buttons do nothing then.
    std::function<bool()> challengeActive;
    // The configuration window's "Coin Delay" box as a number.
    std::function<int32_t()> coinDelay;
    // Plays one of the coin-taken sounds.
    std::function<void()> coinSound;
};

class IOFormModel {
  public:
    IOFormModel(Board6809 kind, emulator::Emulator& emu, IOFormHooks hooks = {});
    IOFormModel(const IOFormModel&) = delete;
    IOFormModel& operator=(const IOFormModel&) = delete;

    Board6809 Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == Board6809::M1 ? "Maygay IO Viewer" : "System85 IO Viewer";
    }

    // Load and Activate: the M1 refreshes the switches; the System 85 names
    // its opto and DIP switches, numbers the boxes and refreshes.
    void Activate();
    // M1: every switch named (unnamed ones "Sw: i", the DIL, test and
    // percent switches their fixed labels), and the names written back to
    // the profile. System 85: the boxes from the matrix as they stand.
    void RefreshSwitches();
    void CoinSwitch_Click(int32_t index);
    // Called once per drawn frame: takes the LEDs from the board's latest
    // debug refresh while "Enable" is ticked.
    void Poll();

    std::array<std::string, kIOSwitches> SwitchCaption;
    std::array<core::Control<int32_t>, kIOSwitches> SwitchIn;
    std::array<core::Control<std::string>, kIOSwitches> SwitchText;
    core::Control<int32_t> IOEnableIn;
    int32_t IOViewerEnable = 0;
    std::array<bool, 8> MeterLED{};
    std::array<bool, 8> TriacLED{};
    std::array<bool, 6> StatusLED{};

  private:
    Board6809 kind_;
    emulator::Emulator& emu_;
    IOFormHooks hooks_;
    int64_t seenRefreshes_ = -1;
    int32_t lastCoinBits_ = 0;
};

}  // namespace orvex::m1sys85
