#pragma once
// What every core of the 6800 family (the 6800 and the HD6303Y) shares
// beside its instruction body: the flag weights, the vectors, the cycle
// counter's limit and the services a core reports to.

#include <array>
#include <cstdint>

#include "core/common/status_log.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6800 {

// Each flag cell holds 0 or its own weight, so the condition byte is their sum.
namespace Flag {
inline constexpr int32_t H = 0x20;
inline constexpr int32_t I = 0x10;
inline constexpr int32_t N = 0x08;
inline constexpr int32_t Z = 0x04;
inline constexpr int32_t V = 0x02;
inline constexpr int32_t C = 0x01;
}  // namespace Flag

// Spreads a condition byte over the six flag cells (bits 7 and 6 are dropped).
inline void SplitCC(int32_t cc, int32_t& h, int32_t& i, int32_t& n, int32_t& z, int32_t& v,
                    int32_t& c) {
    h = cc & Flag::H;
    i = cc & Flag::I;
    n = cc & Flag::N;
    z = cc & Flag::Z;
    v = cc & Flag::V;
    c = cc & Flag::C;
}

// A register record's six flag cells, in condition-byte order: H I N Z V C.
template <class Registers>
using FlagCells = std::array<int32_t Registers::*, 6>;

namespace Vector {
inline constexpr uint16_t IRQ = 0xFFF8;
inline constexpr uint16_t SWI = 0xFFFA;
inline constexpr uint16_t NMI = 0xFFFC;
inline constexpr uint16_t Reset = 0xFFFE;
}  // namespace Vector

// TotalCycles is set to 0 once it passes this.
inline constexpr int32_t kTotalCyclesLimit = 999'999'999;

// What WAI does on a board.
enum class Wai {
    StacksAndWaits,  // stacks the frame; the board skips the processor until an interrupt
    LogsAndHalts,    // "WAI was used" halts the board
    Ignored,         // a no-op: the board's interrupt entries stack their own frame
};

struct CoreServices {
    core::MessageLog& log;
    debugger::DebuggerSettings& debug;
};

}  // namespace orvex::cpu6800
