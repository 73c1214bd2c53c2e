#pragma once
// What the Castle debug refresh writes for the hardware window and the
// debugger: the registers, the on-chip cells, PIA 1, the alphanumeric
// display's serial state and the three trace texts.

#include <array>
#include <cstdint>
#include <string>

#include "chips/pia6821/pia_state.h"
#include "cpu6303/registers.h"

namespace orvex::castle {

struct CastleHardwareView {
    int32_t TotalCyclesOut = 0;
    int32_t InstructionCyclesOut = 0;
    int32_t RegA = 0, RegB = 0, RegPC = 0, RegX = 0, RegS = 0;
    int32_t CC = 0;  // H + I + N + Z + V + C: bits 7 and 6 are never set
    int32_t MuXVal = 0;
    int32_t PointerValue = 0, DigitCount = 0, SerialCounter = 0, Character = 0, BrightLevel = 0;
    std::array<int32_t, cpu6303::kRegisterCells> Cells{};
    chips::PIAState PIA1;
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    int64_t Refreshes = 0;
};

// The memory-trace panes show this many entries, oldest first.
inline constexpr int32_t kCastleMemoryTraceLines = 15;

}  // namespace orvex::castle
