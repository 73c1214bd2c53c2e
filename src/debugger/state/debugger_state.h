#pragma once
// The debugger settings that the processor cores read on every instruction.
// The debugger windows write these plain values between emulation slices;
// the cores only read them and mark the first-use flags.

#include <array>
#include <cstdint>

namespace orvex::debugger {

// Settings of one debugged processor. Flags hold 0 for off, non-zero for on.
struct DebuggerState {
    static constexpr int32_t kAnyBank = 9999;

    int32_t BreakOpcodeEnabled = 0;
    int32_t BreakOpcodeValue = 0;
    int32_t BreakOpcodePage = 0;  // 0 page 0, 1 after prefix 0x10, 2 after prefix 0x11
    int32_t BreakPCEnabled = 0;
    int32_t BreakPCAddress = 0;
    int32_t BreakPCBank = kAnyBank;
    int32_t BreakCyclesEnabled = 0;
    int32_t BreakCyclesValue = 0;
    int32_t OpcodeFirstUse = 0;
    int32_t AddressFirstUse = 0;

    // True when any per-instruction check may fire, so that a core with every
    // box clear pays one well-predicted branch per instruction.
    bool AnyInstructionCheck() const {
        return (BreakOpcodeEnabled | BreakPCEnabled | BreakCyclesEnabled | OpcodeFirstUse) != 0;
    }
};

// First-use flags of one opcode value (three pages) and of the indexed
// postbyte of the same value. 0 = not reported yet.
struct OpcodeUsageEntry {
    int32_t Page0 = 0;
    int32_t Page10 = 0;
    int32_t Page11 = 0;
    int32_t Postbyte = 0;
};

using OpcodeUsage = std::array<OpcodeUsageEntry, 256>;

// Everything the cores consult, one object per emulator.
struct DebuggerSettings {
    DebuggerState MainDebugState;
    // The second window presets no PC bank, so its bank starts at 0.
    DebuggerState SecondDebugState{.BreakPCBank = 0};
    OpcodeUsage MainOpcodeUsage{};
    // The second processor's table is cleared by nothing: it keeps its marks
    // until the program ends.
    OpcodeUsage SecondOpcodeUsage{};
    // Element 0 the main processor, element 1 the dot-matrix processor; the
    // start-up sequence ticks the "Disable Debug" boxes that set them.
    std::array<int32_t, 2> DebugDisabled{};

    // Clears the main processor's first-use flags; every board reset calls it.
    void INITDebug();
};

}  // namespace orvex::debugger
