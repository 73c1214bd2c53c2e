/*
 * Serves the debugger from a 6809's registers, which it only reads: one step pushes an entry to
 * the instruction trace, one logs warnings for values out of range, and one copies registers and
 * trace texts into a view. The first and last meet in the debugger's instruction ring, where
 * entries wait until a refresh prints them. The range check stands apart and changes neither the
 * ring nor the view.
 */
#include "boards/common/debug6809.h"

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "debugger/state/debugger_state.h"

namespace orvex::boards {

namespace {

using core::DecToHex;
using core::DoDecHex16;
using core::DoDecHex8;

}  // namespace

// The entry is filled by position, in the order of the columns RefreshProcessor prints. The mask
// keeps the index into the mnemonic table within 0 to 255.
void RecordTrace(const cpu6809::M6809Registers& r, int32_t opcode,
                 debugger::DebuggerSettings& debug) {
    debug.MainTraces.Instructions.Push({debug.Tables.Mnemonic[static_cast<size_t>(opcode & 0xFF)],
                                        r.pc, r.X, r.Y, r.U, r.S, r.A, r.B, r.dp, r.ComposeCC(),
                                        r.TotalCycles});
}

void CheckRegisters(const cpu6809::M6809Registers& r, std::string_view cpuName,
                    const debugger::DebuggerSettings& debug, core::MessageLog& log) {
    const int32_t halt = debug.MainDebugState.CoreErrors;
    const std::string p(cpuName);
    auto warn = [&](const std::string& label, std::string_view flag = {}, int32_t value = 0) {
        std::string text = label + DecToHex(r.pc);
        if (!flag.empty()) text += std::string(flag) + std::to_string(value);
        log.OutMSG(core::StatusLine(core::LogLevel::Warning, text), halt);
    };
    // A value can fail only one of the two tests, so each call gives at most one warning: 0x10000
    // in X is an overflow, -1 an underflow.
    auto range = [&](int32_t v, int32_t max, const std::string& name) {
        if (v > max) warn(name + " Overflow PC:");
        if (v < 0) warn(name + " Underflow PC:");
    };
    range(r.pc, 0xFFFF, "PC");
    range(r.X, 0xFFFF, p + ".X");
    range(r.Y, 0xFFFF, p + ".Y");
    range(r.U, 0xFFFF, p + ".U");
    range(r.S, 0xFFFF, p + ".S");
    range(r.A, 255, p + ".A");
    range(r.B, 255, p + ".B");
    range(r.dp, 255, p + ".dp");
    range(r.ComposeCC(), 255, "CC");
    const struct {
        int32_t value;
        int32_t weight;
        char name;
    } flags[] = {{r.E, 128, 'E'}, {r.F, 64, 'F'}, {r.H, 32, 'H'}, {r.I, 16, 'I'},
                 {r.N, 8, 'N'},   {r.Z, 4, 'Z'},  {r.V, 2, 'V'},  {r.C, 1, 'C'}};
    // A flag is held as 0 or as its own weight in CC, not as 0 or 1. Z must be 0 or 4, so a Z of 1
    // at PC C000 is reported as "M1CPU.Z Out Of Bounds PC:C000 Z:1".
    for (const auto& f : flags) {
        if (f.value != 0 && f.value != f.weight)
            warn(p + "." + f.name + " Out Of Bounds PC:", std::string(" ") + f.name + ":",
                 f.value);
    }
}

bool RefreshProcessor(ProcessorView6809& view, const cpu6809::M6809Registers& r,
                      const debugger::DebuggerSettings& debug,
                      const std::function<std::string(int32_t)>& readName,
                      const std::function<std::string(int32_t)>& writeName) {
    if (debug.DebugDisabled[0] != 0) return false;
    const debugger::DebuggerState& state = debug.MainDebugState;
    const debugger::ProcessorTraces& traces = debug.MainTraces;
    // A pane whose switch is off is not formatted and keeps the text of its last refresh.
    if (state.STrace) {
        view.SuperTrace = TraceText(
            "Name\tPC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles", traces.Instructions, state.STraceLen,
            [](const debugger::InstructionTrace& e) {
                return std::string(e.Mnemonic) + "\t" + DoDecHex16(e.PC) + "\t" + DoDecHex16(e.X) +
                       "\t" + DoDecHex16(e.Y) + "\t" + DoDecHex16(e.U) + "\t" + DoDecHex16(e.S) +
                       "\t" + DoDecHex8(e.A) + "\t" + DoDecHex8(e.B) + "\t" + DoDecHex8(e.DP) +
                       "\t" + DoDecHex8(e.CC) + "\t" + std::to_string(e.TotalCycles);
            });
    }
    // A nonzero Kind prints the value as a word, so 5 becomes 0005 instead of 05. The name is
    // passed in because reads and writes take theirs from different callbacks.
    auto accessLine = [](const debugger::TraceEntry& e, const std::string& name) {
        return DoDecHex16(e.PC) + "\t" + (e.Kind != 0 ? DoDecHex16(e.Value) : DoDecHex8(e.Value)) +
               "\t" + DoDecHex16(e.Address) + "\t" + name + "\t" + std::to_string(e.TotalCycles);
    };
    if (state.RTrace) {
        // readName runs once for each printed line, during the refresh, so the ring needs to hold
        // only addresses.
        view.MemRdTrace = TraceText(
            "PC\tVAL\tADDR\tDESC\t\tCycles", traces.Reads, state.RTraceLen,
            [&](const debugger::TraceEntry& e) { return accessLine(e, readName(e.Address)); });
    }
    if (state.WTrace) {
        view.MemWrTrace = TraceText(
            "PC\tVAL\tADDR\tDESC\t\tCycles", traces.Writes, state.WTraceLen,
            [&](const debugger::TraceEntry& e) { return accessLine(e, writeName(e.Address)); });
    }
    // The registers are copied whatever the trace switches say, with CC put together from the
    // separate flags.
    view.TotalCyclesOut = r.TotalCycles;
    view.InstructionCyclesOut = r.InstrCycles;
    view.RegA = r.A;
    view.RegB = r.B;
    view.RegDP = r.dp;
    view.RegPC = r.pc;
    view.RegX = r.X;
    view.RegY = r.Y;
    view.RegU = r.U;
    view.RegS = r.S;
    view.CC = r.ComposeCC();
    return true;
}

}  // namespace orvex::boards
