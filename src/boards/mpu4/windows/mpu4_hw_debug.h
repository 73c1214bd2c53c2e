#pragma once
// The model of the MPU4 hardware debug window ("MPU4 Hardware Debugger"):
// the 6809's registers and bank latches, both PTMs, the seven PIAs and the
// alphanumeric display's serial state as the debug refresh leaves them, the
// run buttons, the per-access debug switch and the register editor.
//
// The run buttons never run the machine themselves: each queues a request
// that the application's top-level loop serves between board slices, so no
// run loop ever nests inside a window's handler.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/common/chip_displays.h"
#include "core/common/control.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::mpu4 {

enum class MPU4RunRequest { Go, Step, Reset, Pause };

// Colours of the "Unlock" box (red, green, blue).
struct BoxColour {
    uint8_t r, g, b;
    bool operator==(const BoxColour&) const = default;
};
inline constexpr BoxColour kUnlockedColour{192, 255, 192};
inline constexpr BoxColour kLockedColour{255, 192, 192};

using boards::PIADisplay;
using boards::PTMDisplay;

// The eleven boxes "Unlock" opens for editing.
struct RegisterBoxes {
    std::string RegA = "00", RegB = "00", RegDP = "00";
    std::string RegX = "0000", RegY = "0000", RegU = "0000", RegS = "0000", RegPC = "0000";
    std::string DBugCC = "00000000";
    std::string BankSw1 = "0", BankSw2 = "0";
};

class MPU4HWDebugModel {
  public:
    explicit MPU4HWDebugModel(emulator::Emulator& emu);
    MPU4HWDebugModel(const MPU4HWDebugModel&) = delete;
    MPU4HWDebugModel& operator=(const MPU4HWDebugModel&) = delete;

    // "Pause", "Step", "Go", "Reset": queue their requests.
    void CMDStop_Click() { requests_.push_back(MPU4RunRequest::Pause); }
    void CMDStep_Click() { requests_.push_back(MPU4RunRequest::Step); }
    void CMDGo_Click() { requests_.push_back(MPU4RunRequest::Go); }
    void CMDReset_Click() { requests_.push_back(MPU4RunRequest::Reset); }

    bool RunRequestsPending() const { return !requests_.empty(); }
    // Serves the queued requests in order, on the board between slices:
    // Go starts a stopped machine (a running one goes on as it is); Step
    // executes one instruction and leaves the machine stopped (a running
    // machine is paused first); Reset logs its line and resets the board,
    // which stops it; Pause stops it and runs the loop's stop pass. A
    // machine left stopped is then shown as it stands.
    void ServeRunRequests();

    // "Apply": writes the boxes into the processor and the bank latches.
    // Every box is checked first; when any holds what its register cannot
    // take, nothing is written and ApplyError says which box and why.
    bool RegisterApply_Click();

    // Called once per drawn frame: copies the live values into the boxes
    // when the board made a debug refresh since the last call (and the
    // per-access debug work is not disabled, as the refresh itself skips
    // the window then).
    void Poll();
    // The copy itself.
    void UpdateDisplay();
    // A debug refresh and the copy now, whatever "Disable Debug" says: the
    // user asked to see the machine by opening the window, or by pausing,
    // stepping or resetting it. Serving those requests does this.
    void ShowMachineNow();

    core::Control<int32_t> DisableDbugChk;
    core::Control<int32_t> RegUnlock;
    bool RegistersEditable = false;
    bool ApplyVisible = false;
    BoxColour UnlockColour = kLockedColour;
    std::string ApplyError;

    RegisterBoxes Registers;
    std::string TotalCyclesOut = "0", InstructionCyclesOut = "0";
    std::string BankVal = "0", MuXVal = "0";
    std::string BrightLevel = "0", PointerValue = "0", Character = "0", SerialCounter = "0",
                DigitCount = "0";
    std::string Hz50Input = "17200", Hz50Current = "0";
    std::string NECSByte = "0", NECSReset = "0", NECSData = "0", NECSClock = "0";
    std::array<PTMDisplay, 2> PTMs;
    std::array<PIADisplay, 7> PIAs;

  private:
    emulator::Emulator& emu_;
    std::vector<MPU4RunRequest> requests_;
    int64_t seenRefreshes_ = -1;
};

}  // namespace orvex::mpu4
