#pragma once
// The debugger's watches and traces on a board's memory access, for the
// boards with one page: a watch names page 0 and matches only "*" or 0, a
// hit shows a box, and the trace records the access with the processor's
// PC and cycle total.

#include <cstdint>

#include "core/common/status_log.h"
#include "debugger/state/debugger_state.h"

namespace orvex::boards {

struct AccessAt {
    int32_t pc = 0;
    int32_t totalCycles = 0;
    int32_t address = 0;
    int32_t value = 0;
};

void WatchRead(debugger::DebuggerSettings& debug, core::MessageLog& log, const AccessAt& access);
void WatchWrite(debugger::DebuggerSettings& debug, core::MessageLog& log, const AccessAt& access);

}  // namespace orvex::boards
