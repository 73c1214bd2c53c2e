// The dot-matrix board's side of the secondary debugger: the instruction
// trace after each of its processor's steps and the refresh that writes the
// three trace texts from the second processor's traces.

#include "boards/common/debug6809.h"
#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/helpers.h"
#include "debugger/state/debugger_state.h"

namespace orvex::dotmatrix {

namespace {

using core::DoDecHex16;
using core::DoDecHex8;
using boards::TraceText;

std::string AccessLine(const debugger::TraceEntry& e, const std::string& name) {
    return DoDecHex16(e.PC) + "\t" + (e.Kind != 0 ? DoDecHex16(e.Value) : DoDecHex8(e.Value)) +
           "\t" + DoDecHex16(e.Address) + "\t" + name + "\t" + std::to_string(e.TotalCycles);
}

}  // namespace

// As the main processors record theirs: the registers after the step and
// the mnemonic of the instruction the PC now points at.
void DotMatrixBoard::RecordTrace() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const uint8_t opcode = Peek(r.pc);
    debug_.SecondTraces.Instructions.Push({debug_.Tables.Mnemonic[opcode], r.pc & 0xFFFF, r.X, r.Y,
                                           r.U, r.S, r.A, r.B, r.dp, r.ComposeCC(), r.TotalCycles});
}

void DotMatrixBoard::DisplayDebug() {
    DotMatrixDebugView& v = debugView_;
    ++v.Refreshes;
    if (debug_.DebugDisabled[1] != 0) return;
    const debugger::DebuggerState& state = debug_.SecondDebugState;
    const debugger::ProcessorTraces& traces = debug_.SecondTraces;
    if (state.STrace) {
        // Unlike the main processors' trace, the board's names no mnemonic.
        v.SuperTrace = TraceText(
            "PC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles", traces.Instructions, state.STraceLen,
            [](const debugger::InstructionTrace& e) {
                return DoDecHex16(e.PC) + "\t" + DoDecHex16(e.X) +
                       "\t" + DoDecHex16(e.Y) + "\t" + DoDecHex16(e.U) + "\t" + DoDecHex16(e.S) +
                       "\t" + DoDecHex8(e.A) + "\t" + DoDecHex8(e.B) + "\t" + DoDecHex8(e.DP) +
                       "\t" + DoDecHex8(e.CC) + "\t" + std::to_string(e.TotalCycles);
            });
    }
    if (state.RTrace) {
        v.MemRdTrace = TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Reads, state.RTraceLen,
                                 [](const debugger::TraceEntry& e) {
                                     return AccessLine(e, DotMatrixReadMemLookup(e.Address));
                                 });
    }
    if (state.WTrace) {
        v.MemWrTrace = TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Writes, state.WTraceLen,
                                 [](const debugger::TraceEntry& e) {
                                     return AccessLine(e, DotMatrixWriteMemLookup(e.Address));
                                 });
    }
}

}  // namespace orvex::dotmatrix
