/*
 * Compares one memory access with the debugger's watches, reports the hits, and then records the
 * access if that direction's trace is on. Reads and writes have separate watch lists and trace
 * rings.
 */
#include "boards/common/access_watches.h"

#include "core/common/helpers.h"

namespace orvex::boards {

void WatchRead(debugger::DebuggerSettings& debug, core::MessageLog& log, const AccessAt& a) {
    const debugger::DebuggerState& state = debug.MainDebugState;
    for (const debugger::MemoryWatch& w : state.ReadWatches) {
        // The loop goes on after a hit, so two watches matching the same access show two boxes.
        if (!debugger::WatchHits(w, a.address, 0, a.value)) continue;
        log.OutBoxMSG(core::DecToHex(a.value) + " Was read from address:" +
                          core::DecToHex(a.address) + " Page: 0",
                      1);
    }
    if (state.RTrace != 0) debug.MainTraces.Reads.Push({a.pc, a.value, a.address, a.totalCycles, 0});
}

void WatchWrite(debugger::DebuggerSettings& debug, core::MessageLog& log, const AccessAt& a) {
    const debugger::DebuggerState& state = debug.MainDebugState;
    for (const debugger::MemoryWatch& w : state.WriteWatches) {
        if (!debugger::WatchHits(w, a.address, 0, a.value)) continue;
        log.OutBoxMSG(core::DecToHex(a.value) + " Was Written addrw:" + core::DecToHex(a.address) +
                          " Page: 0",
                      1);
    }
    // Recording does not depend on the watches: an access that hits none is still pushed.
    if (state.WTrace != 0)
        debug.MainTraces.Writes.Push({a.pc, a.value, a.address, a.totalCycles, 0});
}

}  // namespace orvex::boards
