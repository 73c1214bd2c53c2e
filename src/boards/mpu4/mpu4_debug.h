#pragma once
// The values the MPU4's debug refresh copies into the hardware window's
// model and the debugger's trace panes. The watches, traces and halts it
// applies are the debugger's settings (debugger/state).

#include <cstdint>
#include <string>

namespace orvex::mpu4 {

// What the debug refresh writes for the hardware window and the debugger.
struct MPU4HardwareView {
    int32_t TotalCyclesOut = 0;
    int32_t InstructionCyclesOut = 0;
    int32_t RegA = 0, RegB = 0, RegDP = 0, RegPC = 0, RegX = 0, RegY = 0, RegU = 0, RegS = 0;
    int32_t CC = 0;
    int32_t BankSw1 = 0, BankSw2 = 0, BankVal = 0;
    int32_t MuXVal = 0;
    int32_t PointerValue = 0, DigitCount = 0, SerialCounter = 0, Character = 0, BrightLevel = 0;
    int32_t Hz50Current = 0;
    int32_t NECSByte = 0, NECSReset = 0, NECSData = 0, NECSClock = 0;
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    int64_t Refreshes = 0;
};

}  // namespace orvex::mpu4
