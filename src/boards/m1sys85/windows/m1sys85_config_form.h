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

#include "boards/common/price_keys.h"
#include "boards/common/windows/board_form_pieces.h"
#include "boards/m1sys85/m1sys85_options.h"
#include "boards/m1sys85/windows/board_kind.h"
#include "core/common/control.h"
#include "machine/io_records.h"
#include "render/model/layout_model.h"

namespace orvex::m1sys85 {

// What the window edits: the board's settings and the layout-wide ones.
struct ConfigTargets {
    const int32_t& CurrentProfile;
    machine::SwitchMatrix& Switches;
    machine::MeterTable& Meters;
    machine::SolenoidTable& Solenoids;
    boards::PriceKeyChoices& Keys;  // the profile's percent key
    // The window's own board's settings; the other board's stays null.
    M1Config* M1 = nullptr;
    SYS85Config* SYS85 = nullptr;
    render::LayoutModel& Layout;
    machine::RunControl& Run;
};

using boards::BoxNumber;
using boards::kNoEntry;

// The meter and coin-output lists (MeterLists, SolenoidLists) are the shared
// kind lists: entry 0-8, kNoEntry while nothing is selected.
class ConfigFormModel : public boards::OutputKindLists {
  public:
    // `refreshSwitchWindow` redraws the M1 switch window after a DIP click.
    ConfigFormModel(Board6809 kind, const ConfigTargets& targets,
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
    ConfigTargets data_;
    std::function<void()> refreshSwitchWindow_;
};

}  // namespace orvex::m1sys85
