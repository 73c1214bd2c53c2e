#pragma once
// The model of the configuration windows "Maygay M1 Configuration" and
// "System85 Configuration": the board's machine settings with the DIP and
// percent-key switches, the meter and coin-output kinds of the current
// profile, the speed, lamp and graphic options. Every change takes effect
// at once; nothing is confirmed. A set or selection runs its handling only
// when the value changes, from the user and from the fill alike.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "boards/common/windows/board_form_pieces.h"
#include "boards/m1sys85/windows/board_kind.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::m1sys85 {

using boards::BoxNumber;
using boards::kMeterListLabels;
using boards::kNoEntry;
using boards::kSolenoidListLabels;

class ConfigFormModel : public boards::OutputKindLists {
  public:
    // `refreshSwitchWindow` redraws the M1 switch window after a DIP click.
    ConfigFormModel(Board6809 kind, emulator::Emulator& emu,
                    std::function<void()> refreshSwitchWindow = {});
    ConfigFormModel(const ConfigFormModel&) = delete;
    ConfigFormModel& operator=(const ConfigFormModel&) = delete;

    Board6809 Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == Board6809::M1 ? "Maygay M1 Configuration" : "System85 Configuration";
    }

    // Load and Activate: every filled control from the settings; each
    // change runs its handling, so the fill also re-applies them.
    void FillConfigForm();
    // The layout's set-up: the fill, then "Auto" ticked.
    void SetUp();
    int32_t CoinDelay() const { return BoxNumber(CoinDelayTxt.Value()); }

    core::Control<int32_t> Hopper1Chk, Hoper2Chk;         // M1
    core::Control<int32_t> AvoidDescramChk;               // System 85
    core::Control<int32_t> PercentKeyCombo{kNoEntry};     // M1
    core::Control<std::string> MainSw, CashSw, RefillSw;  // M1
    core::Control<std::string> CoinDelayTxt{"200000"};
    std::array<core::Control<int32_t>, 16> DIPs;
    core::Control<std::string> DefaultFPSTxt{"24"};
    core::Control<int32_t> AutoSpeedChk;
    core::Control<std::string> MinLevelTxt{"0"}, GlowTimeTxt{"0"}, FadeTimeTxt{"0"};
    core::Control<int32_t> SideArtEnableChk;
    core::Control<int32_t> BackBrightScroll;
    core::Control<std::string> BackBrightTxt{"0"};

    // The switch input a DIP box stands for.
    int32_t DIPInput(int32_t box) const;

  private:
    void InstallHandlers();
    int32_t Profile() const;

    Board6809 kind_;
    emulator::Emulator& emu_;
    std::function<void()> refreshSwitchWindow_;
};

}  // namespace orvex::m1sys85
