#pragma once
// The model of the MPU4 switch window ("MPU4 I/O Viewer"): switches 0-47 of
// the current profile as tick boxes with their names, the coin buttons of
// the Mars and S10 mechanisms, and the meter and triac outputs as two rows
// of eight lamps. It keeps nothing of its own but its controls; every value
// lives in the machine, which the view reaches only through this model.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::mpu4 {

inline constexpr int32_t kIOFormSwitches = 48;
inline constexpr std::array<std::string_view, 6> kCoinSwitchCaptions = {"£1",  "50p", "20p",
                                                                        "10p", "5",   "6"};
inline constexpr std::array<std::string_view, 3> kS10CoinCaptions = {"Coin 1", "Coin 2", "Coin 3"};

class MPU4IOFormModel {
  public:
    // `challengeActive` tells whether a challenge is being played; the coin
    // buttons do nothing then. Without it no challenge is ever active.
    MPU4IOFormModel(emulator::Emulator& emu, std::function<bool()> challengeActive = {});
    MPU4IOFormModel(const MPU4IOFormModel&) = delete;
    MPU4IOFormModel& operator=(const MPU4IOFormModel&) = delete;

    // Load and Activate: numbers the tick boxes and re-reads the switches.
    void InitialiseSwitches();
    // Redraws the 48 switches from the switch matrix; a name reading
    // "NULL" is emptied, in the box and in the matrix.
    void RefreshSwitches();

    void CoinSwitch_Click(int32_t index);
    void S10CoinCmd_Click(int32_t index);

    // Called once per drawn frame: redraws the switches when the coin
    // sequences or the key plugs asked for it, and shows the output ports on
    // every debug refresh the board made since.
    void Poll();
    // The debug refresh's share of this window: while "Enable" is ticked the
    // lamps show bits 0-7 of the meter port (PIA record 5) and of the triac
    // port (PIA record 6).
    void UpdateOutputLamps();

    std::array<std::string, kIOFormSwitches> SwitchCaption;
    std::array<core::Control<int32_t>, kIOFormSwitches> SwitchIn;
    std::array<core::Control<std::string>, kIOFormSwitches> SwitchText;
    core::Control<int32_t> IOEnableIn;
    int32_t IOViewerEnable = 0;
    std::array<bool, 8> MeterLED{};
    std::array<bool, 8> TriacLED{};

  private:
    bool ChallengeActive() const { return challengeActive_ && challengeActive_(); }

    emulator::Emulator& emu_;
    std::function<bool()> challengeActive_;
    int64_t seenBoardRefreshes_ = 0;
    int64_t seenKeyRefreshes_ = 0;
    int64_t seenDebugRefreshes_ = 0;
};

}  // namespace orvex::mpu4
