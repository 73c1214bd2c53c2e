#pragma once
// The M1 and System 85 debug refresh: the shared 6809 refresh
// (boards/common/debug6809.h) with the values these two boards add.

#include <cstdint>

#include "boards/common/debug6809.h"

namespace orvex::m1sys85 {

struct HardwareView : boards::ProcessorView6809 {
    // M1: the bank bit. System 85: the switch row, the lamp column and the
    // cycles towards the next timer interrupt.
    int32_t ROMPage = 0;
    // M1: the bank bit, kept even while debugging is off (the listing's
    // page follows it).
    int32_t Bank = 0;
    int32_t InMuxVal = 0, OutMuXVal = 0, Hz50Current = 0;
    // The switch window's LED rows, refreshed even while debugging is off.
    int32_t MeterLEDs = 0, TriacLEDs = 0, StatusLEDs = 0;
};

using boards::CheckRegisters;
using boards::RecordTrace;
using boards::RefreshProcessor;

}  // namespace orvex::m1sys85
