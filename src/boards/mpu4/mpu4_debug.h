#pragma once
// The values the MPU4's debug refresh copies into the hardware window's
// model and the debugger's trace panes. The watches, traces and halts it
// applies are the debugger's settings (debugger/state).

#include <cstdint>
#include <string>

#include "boards/common/debug6809.h"

namespace orvex::mpu4 {

// What the debug refresh writes for the hardware window and the debugger:
// the processor's values and trace texts every 6809 board shows, and the
// MPU4's own.
struct MPU4HardwareView : boards::ProcessorView6809 {
    int32_t BankSw1 = 0, BankSw2 = 0, BankVal = 0;
    int32_t MuXVal = 0;
    int32_t PointerValue = 0, DigitCount = 0, SerialCounter = 0, Character = 0, BrightLevel = 0;
    int32_t Hz50Current = 0;
    int32_t NECSByte = 0, NECSReset = 0, NECSData = 0, NECSClock = 0;
};

}  // namespace orvex::mpu4
