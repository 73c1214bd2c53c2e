/*
 * Hands the board's state to the debugger. Tracing and register checks pass the processor's
 * registers to the routines shared by the 6809 boards, while the refresh lets the shared code fill
 * the processor part of the view and then adds the bank latches, lamp strobe, alpha display and
 * serial sound lines.
 */
#include "boards/common/debug6809.h"
#include "boards/mpu4/mpu4_board.h"
#include "core/common/helpers.h"
#include "cpu6809/opcode_tables.h"

namespace orvex::mpu4 {

void MPU4Board::RecordTrace() {
    const cpu6809::M6809Registers& r = cpu_.regs;
    const int32_t pc = r.pc & 0xFFFF;
    // The opcode stays 0 for 0x0800 to 0x0FFF: that is device space, where a real read could clear
    // interrupt flags.
    int32_t opcode = 0;
    if (pc >= 0x1000)
        opcode = BankedROM(pc);
    else if (pc < 0x0800)
        opcode = m_.Memory.RAMSpace[static_cast<size_t>(pc)];
    if (pc == r.pc) return boards::RecordTrace(r, opcode, m_.Debug);
    // A PC edited past the address space is traced where it wraps to.
    cpu6809::M6809Registers wrapped = r;
    // For example, a PC of 0x10010 is traced as 0x0010; the processor's own registers keep the
    // unwrapped value.
    wrapped.pc = pc;
    boards::RecordTrace(wrapped, opcode, m_.Debug);
}

void MPU4Board::CheckRegisters() {
    boards::CheckRegisters(cpu_.regs, "MPU4CPU", m_.Debug, m_.Log);
}

void MPU4Board::UpdateDebug() {
    ++view_.Refreshes;
    // When this returns false the board's own fields below keep their earlier values, though the
    // refresh has been counted.
    if (!boards::RefreshProcessor(
            view_, cpu_.regs, m_.Debug,
            [this](int32_t address) { return MPU4ReadMemLookup(address); },
            [this](int32_t address) { return MPU4WriteMemLookup(address); }))
        return;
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
    // CC is composed from the separate flags, which are also listed singly.
    return {{"A", r.A},   {"B", r.B},   {"DP", r.dp},
            {"X", r.X},   {"Y", r.Y},   {"U", r.U},
            {"S", r.S},   {"PC", r.pc}, {"CC", r.ComposeCC()},
            {"E", r.E},   {"F", r.F},   {"H", r.H},
            {"I", r.I},   {"N", r.N},   {"Z", r.Z},
            {"V", r.V},   {"C", r.C},   {"TotalCycles", r.TotalCycles},
            {"InstrCycles", r.InstrCycles}};
}

}  // namespace orvex::mpu4
