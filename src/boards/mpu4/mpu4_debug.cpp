#include "boards/mpu4/mpu4_board.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::mpu4 {

namespace {

using core::DecToHex;
using core::DoDecHex16;
using core::DoDecHex8;

// Oldest (index `length`) to newest.
template <class Entry, class Line>
std::string TraceText(std::string_view header, const debugger::TraceRing<Entry>& list,
                      int32_t length, Line line) {
    std::string text(header);
    text += "\r\n";
    for (int32_t i = debugger::ClampTraceLen(length); i >= 0; --i) {
        text += line(list.At(i));
        text += "\r\n";
    }
    return text;
}

}  // namespace

void MPU4Board::RecordTrace() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t pc = r.pc & 0xFFFF;
    int32_t opcode = 0;
    if (pc >= 0x1000)
        opcode = BankedROM(pc);
    else if (pc < 0x0800)
        opcode = m_.Memory.RAMSpace[static_cast<size_t>(pc)];
    m_.Debug.MainTraces.Instructions.Push({m_.Debug.Tables.Mnemonic[static_cast<size_t>(opcode)],
                                           pc, r.X, r.Y, r.U, r.S, r.A, r.B, r.dp, r.ComposeCC(),
                                           r.TotalCycles});
}

void MPU4Board::CheckRegisters() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t halt = m_.Debug.MainDebugState.CoreErrors;
    auto warn = [&](std::string_view message, std::string_view flag = {}, int32_t value = 0) {
        std::string text = std::string(message) + DecToHex(r.pc);
        if (!flag.empty()) text += std::string(flag) + std::to_string(value);
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Warning, text), halt);
    };
    auto range = [&](int32_t v, int32_t max, std::string_view over, std::string_view under) {
        if (v > max) warn(over);
        if (v < 0) warn(under);
    };
    range(r.pc, 0xFFFF, "PC Overflow PC:", "PC Underflow PC:");
    range(r.X, 0xFFFF, "MPU4CPU.X Overflow PC:", "MPU4CPU.X Underflow PC:");
    range(r.Y, 0xFFFF, "MPU4CPU.Y Overflow PC:", "MPU4CPU.Y Underflow PC:");
    range(r.U, 0xFFFF, "MPU4CPU.U Overflow PC:", "MPU4CPU.U Underflow PC:");
    range(r.S, 0xFFFF, "MPU4CPU.S Overflow PC:", "MPU4CPU.S Underflow PC:");
    range(r.A, 255, "MPU4CPU.A Overflow PC:", "MPU4CPU.A Underflow PC:");
    range(r.B, 255, "MPU4CPU.B Overflow PC:", "MPU4CPU.B Underflow PC:");
    range(r.dp, 255, "MPU4CPU.dp Overflow PC:", "MPU4CPU.dp Underflow PC:");
    range(r.ComposeCC(), 255, "CC Overflow PC:", "CC Underflow PC:");
    struct FlagCheck {
        int32_t value;
        int32_t weight;
        std::string_view message;
        std::string_view name;
    };
    const FlagCheck flags[] = {
        {r.E, 128, "MPU4CPU.E Out Of Bounds PC:", " E:"},
        {r.F, 64, "MPU4CPU.F Out Of Bounds PC:", " F:"},
        {r.H, 32, "MPU4CPU.H Out Of Bounds PC:", " H:"},
        {r.I, 16, "MPU4CPU.I Out Of Bounds PC:", " I:"},
        {r.N, 8, "MPU4CPU.N Out Of Bounds PC:", " N:"},
        {r.Z, 4, "MPU4CPU.Z Out Of Bounds PC:", " Z:"},
        {r.V, 2, "MPU4CPU.V Out Of Bounds PC:", " V:"},
        {r.C, 1, "MPU4CPU.C Out Of Bounds PC:", " C:"},
    };
    for (const FlagCheck& f : flags) {
        if (f.value != 0 && f.value != f.weight) warn(f.message, f.name, f.value);
    }
}

void MPU4Board::UpdateDebug() {
    ++view_.Refreshes;
    if (m_.Debug.DebugDisabled[0] != 0) return;
    const cpu6809::M6809Registers& r = cpu_.regs;
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    const debugger::ProcessorTraces& traces = m_.Debug.MainTraces;
    if (state.STrace) {
        view_.SuperTrace = TraceText(
            "Name\tPC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles", traces.Instructions, state.STraceLen,
            [](const debugger::InstructionTrace& e) {
                return std::string(e.Mnemonic) + "\t" + DoDecHex16(e.PC) + "\t" + DoDecHex16(e.X) +
                       "\t" + DoDecHex16(e.Y) + "\t" + DoDecHex16(e.U) + "\t" + DoDecHex16(e.S) +
                       "\t" + DoDecHex8(e.A) + "\t" + DoDecHex8(e.B) + "\t" + DoDecHex8(e.DP) +
                       "\t" + DoDecHex8(e.CC) + "\t" + std::to_string(e.TotalCycles);
            });
    }
    auto accessLine = [](const debugger::TraceEntry& e, const std::string& name) {
        return DoDecHex16(e.PC) + "\t" + (e.Kind == 1 ? DoDecHex16(e.Value) : DoDecHex8(e.Value)) +
               "\t" + DoDecHex16(e.Address) + "\t" + name + "\t" + std::to_string(e.TotalCycles);
    };
    if (state.RTrace) {
        view_.MemRdTrace = TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Reads, state.RTraceLen,
                                     [&](const debugger::TraceEntry& e) {
                                         return accessLine(e, MPU4ReadMemLookup(e.Address));
                                     });
    }
    if (state.WTrace) {
        view_.MemWrTrace = TraceText("PC\tVAL\tADDR\tDESC\t\tCycles", traces.Writes,
                                     state.WTraceLen, [&](const debugger::TraceEntry& e) {
                                         return accessLine(e, MPU4WriteMemLookup(e.Address));
                                     });
    }
    view_.TotalCyclesOut = r.TotalCycles;
    view_.InstructionCyclesOut = r.InstrCycles;
    view_.RegA = r.A;
    view_.RegB = r.B;
    view_.RegDP = r.dp;
    view_.RegPC = r.pc;
    view_.RegX = r.X;
    view_.RegY = r.Y;
    view_.RegU = r.U;
    view_.RegS = r.S;
    view_.CC = r.ComposeCC();
    view_.BankSw1 = bank_.BS0;
    view_.BankSw2 = bank_.BS1;
    view_.BankVal = bank_.Bank;
    view_.MuXVal = m_.Strobe.CurrentStrobe;
    const render::AlphaRecord& a = m_.Layout.Alphas[0];
    view_.PointerValue = a.AlphaCursor;
    view_.DigitCount = a.AlphaDigitCount;
    view_.SerialCounter = a.AlphaBitCount;
    view_.Character = a.AlphaByte;
    view_.BrightLevel = a.AlphaBrightness;
    view_.Hz50Current = loop_.Hz50Cycles;
    const MPU4SoundChips::NecSerialLines nec = s_.SoundChips.NecSerial();
    view_.NECSByte = nec.Byte;
    view_.NECSReset = nec.Reset;
    view_.NECSData = nec.Data;
    view_.NECSClock = nec.Clock;
}


std::vector<boards::NamedValue> MPU4Board::Registers() const {
    const cpu6809::M6809Registers& r = cpu_.regs;
    return {{"A", r.A},   {"B", r.B},   {"DP", r.dp},
            {"X", r.X},   {"Y", r.Y},   {"U", r.U},
            {"S", r.S},   {"PC", r.pc}, {"CC", r.ComposeCC()},
            {"E", r.E},   {"F", r.F},   {"H", r.H},
            {"I", r.I},   {"N", r.N},   {"Z", r.Z},
            {"V", r.V},   {"C", r.C},   {"TotalCycles", r.TotalCycles},
            {"InstrCycles", r.InstrCycles}};
}

}  // namespace orvex::mpu4
