#pragma once
// The model of the configuration windows "Scorpion 2 Configuration" and
// "Scorpion 1 Configuration": the board's machine settings with the DIP
// and percent-key switches, the meter and coin-output kinds of the current
// profile, the speed, lamp and graphic options. Every change takes effect
// at once; nothing is confirmed. A set or selection runs its handling only
// when the value changes, from the user and from the fill alike, and the
// fill relies on that to pass the values on.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "boards/common/price_keys.h"
#include "boards/common/windows/board_form_pieces.h"
#include "boards/scorpion/scorpion_board_base.h"
#include "boards/scorpion/windows/scorpion_kind.h"
#include "core/common/control.h"
#include "machine/io_records.h"
#include "render/model/layout_model.h"

namespace orvex::scorpion {

inline constexpr int32_t kScorpDIPBoxes = 16;

// The switch input of DIP box `box` (0-7 the first bank, 8-15 the second);
// -1 for the first box of each bank, which is not connected.
constexpr int32_t ScorpDIPSwitch(int32_t box) {
    constexpr int32_t kInputs[kScorpDIPBoxes] = {-1, 14, 15, 45, 46, 21, 22, 23,
                                                 -1, 53, 54, 29, 30, 31, 61, 62};
    return box >= 0 && box < kScorpDIPBoxes ? kInputs[box] : -1;
}

// The percent key's inputs, bit 0 first.
inline constexpr std::array<int32_t, 4> kScorpPercentKeySwitches = {48, 49, 50, 51};

// What the window works on: the board's settings record and the machine
// records of the current profile.
struct ScorpConfigTargets {
    ScorpSettings Settings;
    const int32_t& CurrentProfile;
    machine::SwitchMatrix& Switches;
    machine::MeterTable& Meters;
    machine::SolenoidTable& Solenoids;
    boards::PriceKeyChoices& Keys;  // the profile's percent key
    render::LayoutModel& Layout;
    machine::RunControl& Run;
};

class ScorpConfigFormModel : public boards::OutputKindLists {
  public:
    // `refreshSwitchWindow` brings the switch window up to date after the
    // percent key changed its inputs.
    ScorpConfigFormModel(ScorpKind kind, const ScorpConfigTargets& targets,
                         std::function<void()> refreshSwitchWindow = {});
    ScorpConfigFormModel(const ScorpConfigFormModel&) = delete;
    ScorpConfigFormModel& operator=(const ScorpConfigFormModel&) = delete;

    ScorpKind Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == ScorpKind::Scorpion2 ? "Scorpion 2 Configuration"
                                             : "Scorpion 1 Configuration";
    }

    // Load and Activate: every filled control from the settings.
    void InitialiseOptionsForm();
    // The layout's set-up: a fresh fill, then "Auto" ticked.
    void SetUp();
    int32_t CoinDelay() const { return boards::BoxNumber(CoinDelayTxt.Value()); }

    core::Control<int32_t> Seg7Opt;      // Scorpion 2: 1 "Display Port", 0 "Manual"
    core::Control<int32_t> ScrambleChk;  // Scorpion 2 PCPChk "Disable", Scorpion 1 MDMChk "Enable"
    core::Control<std::string> BackBrightTxt{"0"};
    core::Control<int32_t> BackBrightScroll;
    core::Control<int32_t> SideArtEnableChk;
    core::Control<std::string> FadeTimeTxt{"0"}, GlowTimeTxt{"0"}, MinLevelTxt{"0"};
    core::Control<int32_t> AutoSpeedChk;
    core::Control<std::string> DefaultFPSTxt{"24"};
    std::array<core::Control<int32_t>, kScorpDIPBoxes> DIPs;
    core::Control<std::string> CoinDelayTxt{"200000"};
    // Shown and editable, read by nothing.
    core::Control<std::string> MainSw, CashSw, RefillSw;
    core::Control<int32_t> PercentKeyCombo{boards::kNoEntry};

  private:
    void InstallHandlers();

    ScorpKind kind_;
    ScorpConfigTargets t_;
    ScorpSettings& settings_ = t_.Settings;
    std::function<void()> refreshSwitchWindow_;
};

}  // namespace orvex::scorpion
