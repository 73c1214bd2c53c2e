/*
 * Turns the processor's state and the debugger's trace rings into the values and texts that the
 * debug windows show. Castle1DoSuperTrace pushes one instruction entry into the ring shared
 * through m_.Debug; Castle1DisplayDebug formats the rings whose switches are on and copies
 * registers, display state and PIA 1 into view_. The count it raises in view_ is how the window
 * model's Poll notices a new refresh.
 */
#include <string>

#include "boards/castle/castle_board.h"
#include "core/common/helpers.h"

namespace orvex::castle {

namespace {

using core::DoDecHex16;
using core::DoDecHex8;

// Entries `oldest` down to 0, each line followed by CR LF.
template <class Entry, class Line>
std::string TraceText(std::string_view header, const debugger::TraceRing<Entry>& list,
                      int32_t oldest, Line line) {
    std::string text(header);
    text += "\r\n";
    // The start value is an index, not a count: 14 gives fifteen lines, and a negative one gives
    // the header alone.
    for (int32_t i = oldest; i >= 0; --i) {
        text += line(list.At(i));
        text += "\r\n";
    }
    return text;
}

}  // namespace

void CastleBoard::Castle1DoSuperTrace() {
    const cpu6303::HD6303YRegisters& r = cpu_.regs;
    debugger::InstructionTrace e;
    // Peek reads the opcode without going through ReadWatchesAndTrace, so tracing an instruction
    // neither sets off a read watch nor adds a line to the read trace. Its byte result keeps the
    // table index within 0 to 255.
    e.Mnemonic = m_.Debug.Tables.Mnemonic[Peek(static_cast<uint16_t>(r.PC))];
    e.PC = r.PC;
    e.X = r.X;
    e.S = r.S;
    e.A = r.A;
    e.B = r.B;
    e.CC = r.ComposeCC();
    e.TotalCycles = r.TotalCycles;
    m_.Debug.MainTraces.Instructions.Push(e);
}

// With Disable Debug ticked only the count moves: the windows then keep what
// they show, and the listing alone follows PC.
void CastleBoard::Castle1DisplayDebug() {
    try {
        ++view_.Refreshes;
        if (m_.Debug.DebugDisabled[0] != 0) return;
        const debugger::DebuggerState& state = m_.Debug.MainDebugState;
        const debugger::ProcessorTraces& traces = m_.Debug.MainTraces;
        // Only texts whose trace is on are rebuilt; one switched off keeps its last text in view_.
        if (state.STrace) {
            view_.SuperTrace = TraceText(
                "OP\tPC\tIX\tSP\tA\tB\tCC\tCycles", traces.Instructions,
                debugger::ClampTraceLen(state.STraceLen), [](const debugger::InstructionTrace& e) {
                    return std::string(e.Mnemonic) + "\t" + DoDecHex16(e.PC) + "\t" +
                           DoDecHex16(e.X) + "\t" + DoDecHex16(e.S) + "\t" + DoDecHex8(e.A) + "\t" +
                           DoDecHex8(e.B) + "\t" + DoDecHex8(e.CC) + "\t" +
                           std::to_string(e.TotalCycles);
                });
        }
        auto accessLine = [](const debugger::TraceEntry& e, const std::string& name) {
            // Kind 0 prints the value as a byte, any other kind as a 16-bit word.
            return DoDecHex16(e.PC) + "\t" +
                   (e.Kind == 0 ? DoDecHex8(e.Value) : DoDecHex16(e.Value)) + "\t" +
                   DoDecHex16(e.Address) + "\t" + name + "\t" + std::to_string(e.TotalCycles);
        };
        // An entry holds just the address, so its name is looked up each time the pane's text is
        // built.
        if (state.RTrace) {
            view_.MemRdTrace =
                TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Reads,
                          kCastleMemoryTraceLines - 1, [&](const debugger::TraceEntry& e) {
                              return accessLine(e, Castle1ReadMemLookup(e.Address));
                          });
        }
        // Writes need their own lookup because names differ by direction: 0x9000 is "ROM" when
        // read and "ROM!!!" when written.
        if (state.WTrace) {
            view_.MemWrTrace =
                TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Writes,
                          kCastleMemoryTraceLines - 1, [&](const debugger::TraceEntry& e) {
                              return accessLine(e, Castle1WriteMemLookup(e.Address));
                          });
        }
        const cpu6303::HD6303YRegisters& r = cpu_.regs;
        view_.TotalCyclesOut = r.TotalCycles;
        view_.InstructionCyclesOut = r.InstrCycles;
        view_.RegA = r.A;
        view_.RegB = r.B;
        view_.RegPC = r.PC;
        view_.RegX = r.X;
        view_.RegS = r.S;
        view_.CC = r.ComposeCC();
        view_.MuXVal = m_.Strobe.CurrentStrobe;
        const render::AlphaRecord& a = m_.Layout.Alphas[0];
        view_.PointerValue = a.AlphaCursor;
        view_.DigitCount = a.AlphaDigitCount;
        view_.SerialCounter = a.AlphaBitCount;
        view_.Character = a.AlphaByte;
        view_.BrightLevel = a.AlphaBrightness;
        view_.Cells = r.Cells;
        view_.PIA1 = pia_.PIAs[1];
    } catch (...) {
        // The exception ends here, and fields not yet copied keep their values from the refresh
        // before.
        m_.Errors.LogCurrentException("Castle1DisplayDebug");
    }
}

}  // namespace orvex::castle
