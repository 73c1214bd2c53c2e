#pragma once
// The model of the switch windows "Scorpion 2 IO Viewer" and "Scorpion 1
// IO Viewer": the switch inputs of the current profile as tick boxes laid
// out like the board's switch matrix, with their names, the coin buttons,
// and, while "Enable" is ticked, the meter and payout outputs as two rows
// of LEDs. Every value lives in the machine; the window keeps only its
// controls.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "boards/common/windows/board_form_pieces.h"
#include "boards/scorpion/windows/scorpion_kind.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::scorpion {

// The Scorpion 2 grid: 12 columns (DIRECT, ST 1 to ST 11) of 5 data lines.
inline constexpr int32_t kScorp2GridColumns = 12;
inline constexpr int32_t kScorp2GridRows = 5;
inline constexpr int32_t kScorp2GridBoxes = kScorp2GridColumns * kScorp2GridRows;
inline constexpr int32_t kScorp1Switches = 64;

// The switch of the Scorpion 2 grid's box at `column` (0 DIRECT), `row`.
// Columns 0-7 hold 8 x column + row; column 8 + j holds 8j + 5 to 8j + 7
// in rows 0-2 and 8(j + 4) + 5, 8(j + 4) + 6 in rows 3 and 4. -1 outside
// the grid.
constexpr int32_t Scorp2GridSwitch(int32_t column, int32_t row) {
    if (column < 0 || column >= kScorp2GridColumns || row < 0 || row >= kScorp2GridRows) return -1;
    if (column < 8) return 8 * column + row;
    const int32_t j = column - 8;
    return row < 3 ? 8 * j + 5 + row : 8 * (j + 4) + 5 + (row - 3);
}

struct ScorpIOFormHooks {
    // True while a challenge game runs: the coin buttons do nothing then.
    std::function<bool()> challengeActive;
    // The configuration window's "Coin Delay" box as a number.
    std::function<int32_t()> coinDelay;
    // One of the coin-taken sounds; one of the coin-rejected sounds.
    std::function<void()> coinSound;
    std::function<void()> rejectSound;
};

class ScorpIOFormModel {
  public:
    ScorpIOFormModel(ScorpKind kind, emulator::Emulator& emu, ScorpIOFormHooks hooks = {});
    ScorpIOFormModel(const ScorpIOFormModel&) = delete;
    ScorpIOFormModel& operator=(const ScorpIOFormModel&) = delete;

    ScorpKind Kind() const { return kind_; }
    const char* Caption() const {
        return kind_ == ScorpKind::Scorpion2 ? "Scorpion 2 IO Viewer" : "Scorpion 1 IO Viewer";
    }
    // Tick boxes on the window: 60 on the Scorpion 2 grid, 64 on the
    // Scorpion 1.
    int32_t BoxCount() const {
        return kind_ == ScorpKind::Scorpion2 ? kScorp2GridBoxes : kScorp1Switches;
    }
    // The switch input of box `box` (Scorpion 2: 12 x row + column).
    int32_t SwitchOfBox(int32_t box) const;

    // Load, Activate and the public refresh: every box from its switch. The
    // Scorpion 2 names its test and DIL inputs; the Scorpion 1 names every
    // unnamed input "Switch" and its number. The names go back into the
    // profile through the name boxes' handling.
    void RefreshSwitches();
    void CoinSwitch_Click(int32_t element);
    // Called once per drawn frame: takes the LEDs from the board's latest
    // debug refresh while "Enable" is ticked.
    void Poll();

    std::array<core::Control<int32_t>, kScorp1Switches> SwitchBox;
    std::array<core::Control<std::string>, kScorp1Switches> SwitchText;
    // Scorpion 2: each box's tool tip names its switch.
    std::array<std::string, kScorp1Switches> ToolTip;
    core::Control<int32_t> IOEnableIn;
    // Scorp2IOEnable / Scorp1IOEnable.
    int32_t IOEnable = 0;
    std::array<bool, 8> MeterLED{};
    std::array<bool, 8> TriacLED{};

  private:
    ScorpKind kind_;
    emulator::Emulator& emu_;
    ScorpIOFormHooks hooks_;
    int64_t seenRefreshes_ = -1;
};

}  // namespace orvex::scorpion
