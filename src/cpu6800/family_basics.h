#pragma once
// What every core of the 6800 family (the 6800 and the HD6303Y) shares
// beside its instruction body: the flag weights, the vectors and the
// services a core reports to (core/common/cpu_basics.h, as the 6809 has
// them), the cycle counter's limit and what WAI does.

#include <array>
#include <cstdint>

#include "core/common/cpu_basics.h"
#include "core/common/status_log.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6800 {

namespace Flag = core::ConditionFlag;

// A register record's six flag cells, in condition-byte order: H I N Z V C.
template <class Registers>
using FlagCells = std::array<int32_t Registers::*, 6>;

namespace Vector = core::CommonVector;

// TotalCycles is set to 0 once it passes this.
inline constexpr int32_t kTotalCyclesLimit = 999'999'999;

// What WAI does on a board.
enum class Wai {
    StacksAndWaits,  // stacks the frame; the board skips the processor until an interrupt
    LogsAndHalts,    // "WAI was used" halts the board
    Ignored,         // a no-op: the board's interrupt entries stack their own frame
};

using core::CoreServices;

}  // namespace orvex::cpu6800
