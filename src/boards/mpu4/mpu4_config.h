#pragma once
// The model of the MPU4 configuration window ("MPU4 Configuration"): its
// controls' values and what a change of each does. Every control writes
// straight into the machine's settings; there is no OK or Cancel. The view
// draws these controls and sets them; other modules call this model.
//
// InitialiseOptionsForm fills the controls from the settings. Setting a
// control runs its handler only when the value changes, so initialising a
// freshly loaded window is also the step that applies the layout's key
// choices to the switch matrix and its lamp times to the lamp records.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/common/price_keys.h"
#include "boards/mpu4/mpu4_board.h"
#include "core/common/control.h"

namespace orvex::mpu4 {

inline constexpr int32_t kNoSelection = -1;

class MPU4ConfigModel {
  public:
    MPU4ConfigModel(MPU4Board& board, boards::PriceKeyChoices& keys);
    MPU4ConfigModel(const MPU4ConfigModel&) = delete;
    MPU4ConfigModel& operator=(const MPU4ConfigModel&) = delete;

    void InitialiseOptionsForm();
    void UpdateMeterKinds(int32_t kind);
    void UpdateSolenoidKinds(int32_t kind);

    // Controls, by frame. Lists hold their index, kNoSelection when none.
    std::array<core::Control<int32_t>, 16> DIPs;
    core::Control<int32_t> MarsOpt;
    std::array<core::Control<std::string>, 12> S10MechIn;
    std::array<core::Control<std::string>, 3> S10DelayIn;
    core::Control<int32_t> PrizeEnable;
    core::Control<int32_t> SideArtEnableChk;
    core::Control<std::string> BackBrightTxt{"0"};
    core::Control<int32_t> HopperSelectCombo{kNoSelection};
    core::Control<int32_t> HopperEnableChk;
    std::array<core::Control<int32_t>, 2> AuxLockChk;
    core::Control<int32_t> FlipBankChk;
    core::Control<int32_t> FlipBank2Chk;
    core::Control<int32_t> AltBankSw;
    core::Control<std::string> DefaultFPSTxt{"24"};
    core::Control<int32_t> AutoSpeedChk;
    core::Control<int32_t> SynthOption;
    core::Control<int32_t> AltDrive;
    // Cash In, Cash Out, Token In, Token Out, Refill, VTP. Index i (1-16)
    // names output i - 1; an index beyond the 17 items assigns nothing.
    std::array<core::Control<int32_t>, 6> MeterLists;
    // 2p, 10p, 20p, 50p, £1, 10p Tok, 20p Tok, 20p Tok 2.
    std::array<core::Control<int32_t>, 8> SolenoidLists;
    core::Control<std::string> MinLevelTxt{"0"};
    core::Control<std::string> GlowTimeTxt{"0"};
    core::Control<std::string> FadeTimeTxt{"0"};
    core::Control<int32_t> LampMuxUpdateChk;
    core::Control<int32_t> LinkedGameCombo{kNoSelection};
    core::Control<int32_t> LinkedGamesEnable;
    core::Control<int32_t> ExtenderCombo{kNoSelection};
    core::Control<std::string> CoinDelayTxt{"130000"};
    core::Control<int32_t> PercentKeyCombo{kNoSelection};
    core::Control<int32_t> GamLink7Check;
    core::Control<int32_t> SegsExtCombo{kNoSelection};
    std::array<core::Control<int32_t>, 2> ReelsExtCombo{core::Control<int32_t>{kNoSelection},
                                                        core::Control<int32_t>{kNoSelection}};
    core::Control<int32_t> StakeKeyCombo{kNoSelection};
    core::Control<int32_t> JPKeyCombo{kNoSelection};

    // Enabled states the handlers change.
    bool FlipBoxesEnabled = true;
    bool SolenoidsFrameEnabled = true;
    bool HopperListEnabled = false;
    bool LinkedGameListEnabled = false;
    bool AltDriveEnabled = false;
    bool ReelsExt1Enabled = false;
    // Redraw requests the key choices send to the switch window.
    int64_t SwitchWindowRefreshes = 0;

  private:
    void InstallHandlers();
    void ApplyKey(int32_t value, int32_t firstSwitch, int32_t bits, bool descending);
    int32_t Profile() const { return m_.CurrentProfile; }

    MPU4Board& board_;
    const MPU4Machine& m_;
    boards::PriceKeyChoices& keys_;
};

// A number typed into a text box: its leading numeric value rounded to the
// nearest integer, halves to the even one; 0 without one.
int32_t TypedNumber(const std::string& text);

}  // namespace orvex::mpu4
