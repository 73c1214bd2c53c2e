/*
 * Puts all four marks of every main-processor opcode back to zero.
 */
#include "debugger/state/debugger_state.h"

namespace orvex::debugger {

void DebuggerSettings::INITDebug() {
    MainOpcodeUsage.fill(OpcodeUsageEntry{});
}

}  // namespace orvex::debugger
