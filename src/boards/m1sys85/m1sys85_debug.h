#pragma once
// The M1 and System 85 debug refresh: the shared 6809 refresh
// (boards/common/debug6809.h) with the values these two boards add.

#include <cstdint>

#include "boards/common/debug6809.h"
#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "cpu6809/registers.h"
#include "debugger/state/debugger_state.h"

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

// An instruction that took no cycles, reported under `board` ("M1", "SYS85").
inline void ReportZeroCycles(const cpu6809::M6809Registers& r, core::MessageLog& log,
                             std::string_view board) {
    log.OutMSG(std::string(board) + " CORE ERR\tZERO Cycles detected" + core::DoDecHex16(r.pc), 1);
}

// The checks the debugger asks for after an instruction: an instruction of
// no cycles is reported under `board` ("M1", "SYS85"), the trace takes the
// byte at PC (`peek`), and the register check names the processor `board` +
// "CPU".
template <class Peek>
[[gnu::always_inline]] inline void AfterStep(cpu6809::M6809Registers& r,
                                             debugger::DebuggerSettings& debug,
                                             core::MessageLog& log, std::string_view board,
                                             Peek peek) {
    if (r.InstrCycles == 0) [[unlikely]]
        ReportZeroCycles(r, log, board);
    if (debug.MainDebugState.STrace != 0) [[unlikely]]
        RecordTrace(r, peek(static_cast<uint16_t>(r.pc)), debug);
    if (debug.MainDebugState.CoreErrors != 0) [[unlikely]]
        CheckRegisters(r, std::string(board) + "CPU", debug, log);
}

// One instruction of either board's processor, unless SYNC or CWAI waits,
// with the checks above.
template <class CPU, class Peek>
[[gnu::always_inline]] inline void StepProcessor(CPU& cpu, debugger::DebuggerSettings& debug,
                                                 core::MessageLog& log, std::string_view board,
                                                 Peek peek) {
    if (cpu.IsWaiting()) return;
    cpu.Execute6809();
    AfterStep(cpu.regs, debug, log, board, peek);
}

}  // namespace orvex::m1sys85
