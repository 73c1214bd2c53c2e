/*
 * Gives the 6800 boards their debugging aids, working on the registers and settings the caller
 * passes in. A board asks WatchesAccesses whether accesses need checking, and AccessHooks then
 * matches each one against the watches and may trace it. RecordTrace and AccessHooks push entries
 * into the rings in MainTraces, and the two text functions later read those rings back by age,
 * entry 0 being the newest. Messages go to the log with a halt value that decides whether the
 * board stops.
 */
#include "boards/mpu3sys83/mpu3sys83_debug.h"

#include "core/common/helpers.h"
#include "core/common/status_log.h"
#include "debugger/disasm/disassembler_6800.h"
#include "debugger/state/debugger_state.h"

namespace orvex::mpu3sys83 {

void AccessHooks(const cpu6800::M6800Registers& r, int32_t address, int32_t value, bool write,
                 debugger::DebuggerSettings& debug, core::MessageLog& log) {
    const debugger::DebuggerState& state = debug.MainDebugState;
    // Each watch that hits logs its own message, so two watches on one address give two. These
    // boards have no paging, so the page is passed and printed as 0.
    for (const debugger::MemoryWatch& w : write ? state.WriteWatches : state.ReadWatches) {
        if (!debugger::WatchHits(w, address, 0, value)) continue;
        log.OutBoxMSG(core::DecToHex(value) +
                          (write ? " Was Written addrw:" : " Was read from address:") +
                          core::DecToHex(address) + " Page: 0",
                      1);
    }
    // The trace has its own switch and does not depend on a watch having hit.
    if (write ? state.WTrace != 0 : state.RTrace != 0) {
        auto& list = write ? debug.MainTraces.Writes : debug.MainTraces.Reads;
        list.Push({r.PC, value, address, r.TotalCycles, 0});
    }
}

void IRQEntryMessage(int32_t source, bool sourceHalts, const debugger::DebuggerSettings& debug,
                     core::MessageLog& log) {
    // Only the value 1 turns the message on; any other setting keeps the entry silent.
    if (debug.HaltOnIRQ != 1) return;
    static constexpr std::string_view kTexts[] = {
        "IRQ Called by PIA IRQA", "IRQ Called by PIA IRQB", "IRQ Called by PTM IRQ"};
    // Sources count from 1 and the table from 0: source 3 takes kTexts[2], the PTM text. Anything
    // outside 1-3 would index past the table, so it is dropped.
    if (source < 1 || source > 3) return;
    // The message appears even when the source does not halt; only the halt value changes.
    log.OutBoxMSG(kTexts[source - 1], sourceHalts ? 1 : 0);
}

void NMIEntryMessage(const debugger::DebuggerSettings& debug, core::MessageLog& log) {
    if (debug.HaltOnNMI == 1) log.OutBoxMSG("NMI Called", 1);
}

bool WatchesAccesses(const debugger::DebuggerSettings& debug) {
    // The disable flag outranks the individual switches: while it is set, no watch or access trace
    // asks for the hooks.
    return debug.DebugDisabled[0] == 0 && debug.MainDebugState.AnyAccessCheck();
}

using core::DoDecHex16;
using core::DoDecHex8;

namespace {

// The trace names the 6800's own instructions whichever listing the
// debugger last drew.
const debugger::DisassemblyTables& Tables6800() {
    // Built on the first call and kept for the life of the program, so recording an instruction
    // costs only a lookup.
    static const debugger::DisassemblyTables tables = [] {
        debugger::DisassemblyTables t;
        debugger::InitDisassemblyTables6800(t);
        return t;
    }();
    return tables;
}

}  // namespace

void RecordTrace(const cpu6800::M6800Registers& r, int32_t opcode,
                 debugger::DebuggerSettings& debug) {
    debugger::InstructionTrace e;
    // The mask keeps the index within the 256 opcodes whatever the caller passes.
    e.Mnemonic = Tables6800().Mnemonic[static_cast<size_t>(opcode & 0xFF)];
    e.PC = r.PC;
    e.X = r.X;
    e.S = r.S;
    e.A = r.A;
    e.B = r.B;
    e.CC = r.ComposeCC();
    e.TotalCycles = r.TotalCycles;
    debug.MainTraces.Instructions.Push(e);
}

void CheckRegisters(const cpu6800::M6800Registers& r, const debugger::DebuggerSettings& debug,
                    core::MessageLog& log) {
    // The switch's own value is handed on as the halt argument of each warning.
    const int32_t halt = debug.MainDebugState.CoreErrors;
    auto warn = [&](const char* text) {
        log.OutMSG(core::StatusLine(core::LogLevel::Warning, text + core::DecToHex(r.PC)), halt);
    };
    // The registers are held in 32-bit integers, so a value that ran past its width is still
    // visible here: A at 256 warns of overflow, A at -1 of underflow.
    auto range = [&](int32_t v, int32_t top, const char* over, const char* under) {
        if (v > top) warn(over);
        if (v < 0) warn(under);
    };
    range(r.PC, 0xFFFF, "PC Overflow PC:", "PC Underflow PC:");
    range(r.X, 0xFFFF, "X Overflow PC:", "X Underflow PC:");
    // 0x07FF is the last byte of the 2 KB RAM, so S at 0x0800 already warns.
    range(r.S, 0x07FF, "S Overflow PC:", "S Underflow PC:");
    range(r.A, 255, "A Overflow PC:", "A Underflow PC:");
    range(r.B, 255, "B Overflow PC:", "B Underflow PC:");
    // 63 is all six flags set: 32 + 16 + 8 + 4 + 2 + 1.
    range(r.ComposeCC(), 63, "CC Overflow PC:", "CC Underflow PC:");
    // A flag is stored as its weight in the condition codes, not as 0 or 1. ZFlag may be 0 or 4; a
    // 1 there gets a warning.
    const struct {
        int32_t value;
        int32_t weight;
        const char* text;
    } flags[] = {{r.HFlag, 32, "HFlag Out Of Bounds PC:"}, {r.IFlag, 16, "IFlag Out Of Bounds PC:"},
                 {r.NFlag, 8, "NFlag Out Of Bounds PC:"},  {r.ZFlag, 4, "ZFlag Out Of Bounds PC:"},
                 {r.VFlag, 2, "VFlag Out Of Bounds PC:"},  {r.CFlag, 1, "CFlag Out Of Bounds PC:"}};
    for (const auto& f : flags)
        if (f.value != 0 && f.value != f.weight) warn(f.text);
}

std::string InstructionTraceText(const debugger::DebuggerSettings& debug) {
    std::string text = "OP\tPC\tIX\tSP\tA\tB\tCC\tCycles\r\n";
    const debugger::TraceRing<debugger::InstructionTrace>& ring = debug.MainTraces.Instructions;
    // Counts down to the newest entry and includes both ends, so a clamped length of 10 gives 11
    // rows.
    for (int32_t i = debugger::ClampTraceLen(debug.MainDebugState.STraceLen); i >= 0; --i) {
        const debugger::InstructionTrace& e = ring.At(i);
        text += std::string(e.Mnemonic) + "\t" + DoDecHex16(e.PC) + "\t" + DoDecHex16(e.X) + "\t" +
                DoDecHex16(e.S) + "\t" + DoDecHex8(e.A) + "\t" + DoDecHex8(e.B) + "\t" +
                DoDecHex8(e.CC) + "\t" + std::to_string(e.TotalCycles) + "\r\n";
    }
    return text;
}

std::string AccessTraceText(const debugger::DebuggerSettings& debug, bool writes,
                            const std::function<std::string(int32_t)>& name) {
    std::string text = "PC\tVAL\tADDR\tDESC\t\tCycles\r\n";
    const debugger::TraceRing<debugger::TraceEntry>& ring =
        writes ? debug.MainTraces.Writes : debug.MainTraces.Reads;
    // Fifteen rows, whatever length is set for the instruction trace.
    for (int32_t i = 14; i >= 0; --i) {
        const debugger::TraceEntry& e = ring.At(i);
        // An entry with a nonzero Kind shows its value as 16 bits, others as 8. Without a name
        // function the description stays empty but its tabs remain, so the columns still line up.
        text += DoDecHex16(e.PC) + "\t" + (e.Kind != 0 ? DoDecHex16(e.Value) : DoDecHex8(e.Value)) +
                "\t" + DoDecHex16(e.Address) + "\t" + (name ? name(e.Address) : std::string()) +
                "\t" + std::to_string(e.TotalCycles) + "\r\n";
    }
    return text;
}

}  // namespace orvex::mpu3sys83
