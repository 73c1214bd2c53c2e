#include "debugger/state/debugger_state.h"

namespace orvex::debugger {

void DebuggerSettings::INITDebug() {
    MainOpcodeUsage.fill(OpcodeUsageEntry{});
}

void DebuggerSettings::ClearMachineSettings() {
    for (DebuggerState* state : {&MainDebugState, &SecondDebugState}) {
        state->ReadWatches = {};
        state->WriteWatches = {};
        state->BreakOpcodeEnabled = state->BreakOpcodeValue = state->BreakOpcodePage = 0;
        state->BreakPCEnabled = state->BreakPCAddress = 0;
        state->BreakCyclesEnabled = state->BreakCyclesValue = 0;
        state->RTrace = state->WTrace = state->STrace = 0;
    }
    for (ProcessorTraces* traces : {&MainTraces, &SecondTraces}) {
        traces->Reads.Clear();
        traces->Writes.Clear();
        traces->Instructions.Clear();
    }
    SingleStepSecond = 0;
}

}  // namespace orvex::debugger
