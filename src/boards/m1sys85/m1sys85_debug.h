#pragma once
// The debug refresh shared by the two 6809 boards: the instruction trace
// entry after each step, the register check, and the values the debug
// refresh copies for the hardware window, the switch window's LEDs and the
// debugger's trace panes. The boards differ only in the board values they
// add and in their address names.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "cpu6809/registers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::m1sys85 {

struct HardwareView {
    int32_t TotalCyclesOut = 0;
    int32_t InstructionCyclesOut = 0;
    int32_t RegA = 0, RegB = 0, RegDP = 0, RegPC = 0, RegX = 0, RegY = 0, RegU = 0, RegS = 0;
    int32_t CC = 0;
    // M1: the bank bit. System 85: the switch row, the lamp column and the
    // cycles towards the next timer interrupt.
    int32_t ROMPage = 0;
    int32_t InMuxVal = 0, OutMuXVal = 0, Hz50Current = 0;
    std::string SuperTrace;
    std::string MemRdTrace;
    std::string MemWrTrace;
    // The switch window's LED rows, refreshed even while debugging is off.
    int32_t MeterLEDs = 0, TriacLEDs = 0, StatusLEDs = 0;
    int64_t Refreshes = 0;
};

// Adds the processor's state after an instruction as the newest entry;
// `opcode` is the byte at PC as the listing's snapshot holds it.
void RecordTrace(const cpu6809::M6809Registers& r, int32_t opcode,
                 debugger::DebuggerSettings& debug);

// Warns, once per failing test, of a register or flag outside its width;
// `cpuName` prefixes the register labels ("M1CPU", "SYS85CPU"). With the
// debugger's "CPU Errors" switch ticked a warning stops the board.
void CheckRegisters(const cpu6809::M6809Registers& r, std::string_view cpuName,
                    const debugger::DebuggerSettings& debug, core::MessageLog& log);

// Steps 3-8 of the refresh: unless debugging is disabled, the trace texts
// and the processor's fields. The board adds its own values afterwards.
// Returns false when debugging is disabled and nothing was written.
bool RefreshProcessor(HardwareView& view, const cpu6809::M6809Registers& r,
                      const debugger::DebuggerSettings& debug,
                      const std::function<std::string(int32_t)>& readName,
                      const std::function<std::string(int32_t)>& writeName);

// One instruction of either board's processor, unless SYNC or CWAI waits,
// with the checks the debugger asks for: an instruction of no cycles is
// reported under `board` ("M1", "SYS85"), the trace takes the byte at PC
// (`peek`), and the register check names the processor `board` + "CPU".
template <class CPU, class Peek>
[[gnu::always_inline]] inline void StepProcessor(CPU& cpu, debugger::DebuggerSettings& debug,
                                                 core::MessageLog& log, std::string_view board,
                                                 Peek peek) {
    if (cpu.IsWaiting()) return;
    cpu.Execute6809();
    cpu6809::M6809Registers& r = cpu.regs;
    if (r.InstrCycles == 0) [[unlikely]] {
        log.OutMSG(std::string(board) + " CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.pc),
                   1);
    }
    if (debug.MainDebugState.STrace != 0) [[unlikely]]
        RecordTrace(r, peek(static_cast<uint16_t>(r.pc)), debug);
    if (debug.MainDebugState.CoreErrors != 0) [[unlikely]]
        CheckRegisters(r, std::string(board) + "CPU", debug, log);
}

}  // namespace orvex::m1sys85
