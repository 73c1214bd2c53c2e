#pragma once
// The step function: fetch, decode, cycle accounting and the debugger checks.
// Included by m6809.h.

#include <array>
#include <string>
#include <utility>

#include "core/common/helpers.h"

namespace orvex::cpu6809 {

// The opcodes whose handlers add to ExtraCycles: the indexed forms, the
// register-list pushes and pulls, RTI, CWAI, and the prefix pages.
template <M6809Bus Bus, class Traits>
constexpr bool M6809<Bus, Traits>::AddsExtraCycles(int32_t op) {
    const int32_t row = op & 0xF0;
    return row == 0x60 || row == 0xA0 || row == 0xE0 || (op >= 0x30 && op <= 0x37) || op == 0x3B ||
           op == 0x3C || op == 0x10 || op == 0x11;
}

template <M6809Bus Bus, class Traits>
template <size_t... Ops>
constexpr std::array<typename M6809<Bus, Traits>::StepFunction, 256> M6809<Bus, Traits>::StepTable(
    std::index_sequence<Ops...>) {
    return {&Step<static_cast<int32_t>(Ops)>...};
}

// The step of one page-0 opcode after its fetch. Only the opcodes that can add
// cycles of their own read ExtraCycles back; the rest know their count here.
template <M6809Bus Bus, class Traits>
template <int32_t Op>
void M6809<Bus, Traits>::Step(M6809& cpu) {
    M6809Registers& r = cpu.regs;
    int32_t cycles = kOpCycles[0][Op];
    if constexpr (AddsExtraCycles(Op)) {
        r.ExtraCycles = 0;
        cycles += cpu.template Dispatch<Op>();
        cycles += r.ExtraCycles;
    } else {
        cycles += cpu.template Dispatch<Op>();
        r.ExtraCycles = 0;
    }
    r.InstrCycles = cycles;
    int32_t total = r.TotalCycles + cycles;
    if (total > kTotalCyclesWrap) total -= kTotalCyclesWrap;
    r.TotalCycles = total;
    if constexpr (Traits::kDebugChecks) {
        if (cpu.DecoderChecksWanted() && cpu.services_.debug.MainDebugState.AnyInstructionCheck())
            [[unlikely]] {
            cpu.Page0Checks(Op);
        }
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Execute6809() {
    ExecuteFetched(Immediate8());
}

template <M6809Bus Bus, class Traits>
inline void M6809<Bus, Traits>::ExecuteFetched(int32_t opcode) {
    static constexpr std::array<StepFunction, 256> kSteps =
        StepTable(std::make_index_sequence<256>{});
    kSteps[static_cast<size_t>(opcode & 0xFF)](*this);
}

// Runs the opcode's handler; returns the cycles a prefix page or a run of
// repeats adds to the opcode's own.
template <M6809Bus Bus, class Traits>
template <int32_t Op>
inline int32_t M6809<Bus, Traits>::Dispatch() {
    if constexpr (Op == 0x00) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x01) ReportUndefined("Undocumented Opcode:", 0x01, Procedure::Step);
    if constexpr (Op == 0x02) ReportUndefined("Undocumented Opcode:", 0x02, Procedure::Step);
    if constexpr (Op == 0x03) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x04) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x05) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x06) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x07) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x08) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x09) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x0A) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x0B) ReportUndefined("Undocumented Opcode:", 0x0B, Procedure::Step);
    if constexpr (Op == 0x0C) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x0D) {
        const int32_t ea = DirectAddress();
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x0E) {
        const int32_t ea = DirectAddress();
        regs.pc = ea;
    }
    if constexpr (Op == 0x0F) {
        const int32_t ea = DirectAddress();
        CLRMem(ea);
    }
    if constexpr (Op == 0x10) return OpcodesPage2();
    if constexpr (Op == 0x11) return OpcodesPage3();
    if constexpr (Op == 0x12) {
        if constexpr (Traits::kRepeatRuns) return RepeatRun(Op, 5, [] {});
    }
    if constexpr (Op == 0x13) {
        if constexpr (Traits::kEmulatesSync) {
            regs.SyncWait = 1;
        } else {
            ReportUndefined("Unemulated Opcode! SYNC:", 0x13, Procedure::Step);
        }
    }
    if constexpr (Op == 0x14) ReportUndefined("Undocumented Opcode:", 0x14, Procedure::Step);
    if constexpr (Op == 0x15) ReportUndefined("Undocumented Opcode:", 0x15, Procedure::Step);
    if constexpr (Op == 0x16) {
        const int32_t offset = Immediate16();
        regs.pc = (regs.pc + offset) & 0xFFFF;
    }
    if constexpr (Op == 0x17) LBSR();
    if constexpr (Op == 0x18) ReportUndefined("Undocumented Opcode:", 0x18, Procedure::Step);
    if constexpr (Op == 0x19) DAA();
    if constexpr (Op == 0x1A) ORCC();
    if constexpr (Op == 0x1B) ReportUndefined("Undocumented Opcode:", 0x1B, Procedure::Step);
    if constexpr (Op == 0x1C) ANDCC();
    if constexpr (Op == 0x1D) SEX();
    if constexpr (Op == 0x1E) EXG();
    if constexpr (Op == 0x1F) TFR();
    if constexpr (Op == 0x20) Branch(0x0);
    if constexpr (Op == 0x21) regs.pc = (regs.pc + 1) & 0xFFFF;
    if constexpr (Op == 0x22) Branch(0x2);
    if constexpr (Op == 0x23) Branch(0x3);
    if constexpr (Op == 0x24) Branch(0x4);
    if constexpr (Op == 0x25) Branch(0x5);
    if constexpr (Op == 0x26) Branch(0x6);
    if constexpr (Op == 0x27) Branch(0x7);
    if constexpr (Op == 0x28) Branch(0x8);
    if constexpr (Op == 0x29) Branch(0x9);
    if constexpr (Op == 0x2A) Branch(0xA);
    if constexpr (Op == 0x2B) Branch(0xB);
    if constexpr (Op == 0x2C) Branch(0xC);
    if constexpr (Op == 0x2D) Branch(0xD);
    if constexpr (Op == 0x2E) Branch(0xE);
    if constexpr (Op == 0x2F) Branch(0xF);
    if constexpr (Op == 0x30) LEAXY(regs.X);
    if constexpr (Op == 0x31) LEAXY(regs.Y);
    if constexpr (Op == 0x32) regs.S = EA();
    if constexpr (Op == 0x33) regs.U = EA();
    if constexpr (Op == 0x34) Push(regs.S, regs.U);
    if constexpr (Op == 0x35) Pull(regs.S, regs.U);
    if constexpr (Op == 0x36) Push(regs.U, regs.S);
    if constexpr (Op == 0x37) Pull(regs.U, regs.S);
    if constexpr (Op == 0x38) ReportUndefined("Undocumented Opcode:", 0x38, Procedure::Step);
    if constexpr (Op == 0x39) RTS();
    if constexpr (Op == 0x3A) regs.X = (regs.X + regs.B) & 0xFFFF;
    if constexpr (Op == 0x3B) RTI();
    if constexpr (Op == 0x3C) CWAI();
    if constexpr (Op == 0x3D) MUL();
    if constexpr (Op == 0x3E)
        ReportUndefined("System Called Undocumented Opcode RESET:", 0x3E, Procedure::Step);
    if constexpr (Op == 0x3F) SoftwareInterrupt(Vector::SWI, true);
    if constexpr (Op == 0x40) regs.A = Neg(regs.A);
    if constexpr (Op == 0x41) ReportUndefined("Undocumented Opcode:", 0x41, Procedure::Step);
    if constexpr (Op == 0x42) ReportUndefined("Undocumented Opcode:", 0x42, Procedure::Step);
    if constexpr (Op == 0x43) regs.A = Com(regs.A);
    if constexpr (Op == 0x44) {
        regs.A = Lsr(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Lsr(regs.A); });
    }
    if constexpr (Op == 0x45) ReportUndefined("Undocumented Opcode:", 0x45, Procedure::Step);
    if constexpr (Op == 0x46) {
        regs.A = Ror(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Ror(regs.A); });
    }
    if constexpr (Op == 0x47) {
        regs.A = Asr(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Asr(regs.A); });
    }
    if constexpr (Op == 0x48) {
        regs.A = Asl(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Asl(regs.A); });
    }
    if constexpr (Op == 0x49) {
        regs.A = Rol(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Rol(regs.A); });
    }
    if constexpr (Op == 0x4A) {
        regs.A = Dec(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Dec(regs.A); });
    }
    if constexpr (Op == 0x4B) ReportUndefined("Undocumented Opcode:", 0x4B, Procedure::Step);
    if constexpr (Op == 0x4C) {
        regs.A = Inc(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Inc(regs.A); });
    }
    if constexpr (Op == 0x4D) Tst(regs.A);
    if constexpr (Op == 0x4E) ReportUndefined("Undocumented Opcode:", 0x4E, Procedure::Step);
    if constexpr (Op == 0x4F) Clr(regs.A);
    if constexpr (Op == 0x50) regs.B = Neg(regs.B);
    if constexpr (Op == 0x51) ReportUndefined("Undocumented Opcode:", 0x51, Procedure::Step);
    if constexpr (Op == 0x52) ReportUndefined("Undocumented Opcode:", 0x52, Procedure::Step);
    if constexpr (Op == 0x53) regs.B = Com(regs.B);
    if constexpr (Op == 0x54) {
        regs.B = Lsr(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Lsr(regs.B); });
    }
    if constexpr (Op == 0x55) ReportUndefined("Undocumented Opcode:", 0x55, Procedure::Step);
    if constexpr (Op == 0x56) {
        regs.B = Ror(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Ror(regs.B); });
    }
    if constexpr (Op == 0x57) {
        regs.B = Asr(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Asr(regs.B); });
    }
    if constexpr (Op == 0x58) {
        regs.B = Asl(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Asl(regs.B); });
    }
    if constexpr (Op == 0x59) {
        regs.B = Rol(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Rol(regs.B); });
    }
    if constexpr (Op == 0x5A) regs.B = Dec(regs.B);
    if constexpr (Op == 0x5B) ReportUndefined("Undocumented Opcode:", 0x5B, Procedure::Step);
    if constexpr (Op == 0x5C) regs.B = Inc(regs.B);
    if constexpr (Op == 0x5D) Tst(regs.B);
    if constexpr (Op == 0x5E) ReportUndefined("Undocumented Opcode:", 0x5E, Procedure::Step);
    if constexpr (Op == 0x5F) Clr(regs.B);
    if constexpr (Op == 0x60) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x61) ReportUndefined("Undocumented Opcode:", 0x61, Procedure::Step);
    if constexpr (Op == 0x62) ReportUndefined("Undocumented Opcode:", 0x62, Procedure::Step);
    if constexpr (Op == 0x63) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x64) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x65) ReportUndefined("Undocumented Opcode:", 0x65, Procedure::Step);
    if constexpr (Op == 0x66) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x67) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x68) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x69) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x6A) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x6B) ReportUndefined("Undocumented Opcode:", 0x6B, Procedure::Step);
    if constexpr (Op == 0x6C) {
        const int32_t ea = EA();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x6D) {
        const int32_t ea = EA();
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x6E) {
        const int32_t ea = EA();
        regs.pc = ea;
    }
    if constexpr (Op == 0x6F) {
        const int32_t ea = EA();
        CLRMem(ea);
    }
    if constexpr (Op == 0x70) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x71) ReportUndefined("Undocumented Opcode:", 0x71, Procedure::Step);
    if constexpr (Op == 0x72) ReportUndefined("Undocumented Opcode:", 0x72, Procedure::Step);
    if constexpr (Op == 0x73) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x74) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x75) ReportUndefined("Undocumented Opcode:", 0x75, Procedure::Step);
    if constexpr (Op == 0x76) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x77) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x78) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x79) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x7A) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x7B) ReportUndefined("Undocumented Opcode:", 0x7B, Procedure::Step);
    if constexpr (Op == 0x7C) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x7D) {
        const int32_t ea = Immediate16();
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x7E) {
        const int32_t ea = Immediate16();
        regs.pc = ea;
    }
    if constexpr (Op == 0x7F) {
        const int32_t ea = Immediate16();
        CLRMem(ea);
    }
    if constexpr (Op == 0x80) {
        const int32_t ea = ImmAddr8();
        regs.A = Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x81) {
        const int32_t ea = ImmAddr8();
        Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x82) {
        const int32_t ea = ImmAddr8();
        regs.A = Sub8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0x83) {
        const int32_t ea = ImmAddr16();
        regs.SetD(Sub16(regs.GetD(), ea));
    }
    if constexpr (Op == 0x84) {
        const int32_t ea = ImmAddr8();
        And8(regs.A, ea);
    }
    if constexpr (Op == 0x85) {
        const int32_t ea = ImmAddr8();
        Bit8(regs.A, ea);
    }
    if constexpr (Op == 0x86) {
        const int32_t ea = ImmAddr8();
        Ld8(regs.A, ea);
    }
    if constexpr (Op == 0x87) ReportUndefined("Undocumented Opcode:", 0x87, Procedure::Step);
    if constexpr (Op == 0x88) {
        const int32_t ea = ImmAddr8();
        Eor8(regs.A, ea);
    }
    if constexpr (Op == 0x89) {
        const int32_t ea = ImmAddr8();
        Add8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0x8A) {
        const int32_t ea = ImmAddr8();
        Or8(regs.A, ea);
    }
    if constexpr (Op == 0x8B) {
        const int32_t ea = ImmAddr8();
        Add8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x8C) {
        const int32_t ea = ImmAddr16();
        Sub16(regs.X, ea);
    }
    if constexpr (Op == 0x8D) BSR();
    if constexpr (Op == 0x8E) {
        const int32_t ea = ImmAddr16();
        Ld16(regs.X, ea);
    }
    if constexpr (Op == 0x8F) ReportUndefined("Undocumented Opcode:", 0x8F, Procedure::Step);
    if constexpr (Op == 0x90) {
        const int32_t ea = DirectAddress();
        regs.A = Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x91) {
        const int32_t ea = DirectAddress();
        Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x92) {
        const int32_t ea = DirectAddress();
        regs.A = Sub8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0x93) {
        const int32_t ea = DirectAddress();
        regs.SetD(Sub16(regs.GetD(), ea));
    }
    if constexpr (Op == 0x94) {
        const int32_t ea = DirectAddress();
        And8(regs.A, ea);
    }
    if constexpr (Op == 0x95) {
        const int32_t ea = DirectAddress();
        Bit8(regs.A, ea);
    }
    if constexpr (Op == 0x96) {
        const int32_t ea = DirectAddress();
        Ld8(regs.A, ea);
    }
    if constexpr (Op == 0x97) {
        const int32_t ea = DirectAddress();
        St8(regs.A, ea);
    }
    if constexpr (Op == 0x98) {
        const int32_t ea = DirectAddress();
        Eor8(regs.A, ea);
    }
    if constexpr (Op == 0x99) {
        const int32_t ea = DirectAddress();
        Add8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0x9A) {
        const int32_t ea = DirectAddress();
        Or8(regs.A, ea);
    }
    if constexpr (Op == 0x9B) {
        const int32_t ea = DirectAddress();
        Add8(regs.A, ea, 0);
    }
    if constexpr (Op == 0x9C) {
        const int32_t ea = DirectAddress();
        Sub16(regs.X, ea);
    }
    if constexpr (Op == 0x9D) {
        const int32_t ea = DirectAddress();
        JSR(ea);
    }
    if constexpr (Op == 0x9E) {
        const int32_t ea = DirectAddress();
        Ld16(regs.X, ea);
    }
    if constexpr (Op == 0x9F) {
        const int32_t ea = DirectAddress();
        St16(regs.X, ea);
    }
    if constexpr (Op == 0xA0) {
        const int32_t ea = EA();
        regs.A = Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xA1) {
        const int32_t ea = EA();
        Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xA2) {
        const int32_t ea = EA();
        regs.A = Sub8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0xA3) {
        const int32_t ea = EA();
        regs.SetD(Sub16(regs.GetD(), ea));
    }
    if constexpr (Op == 0xA4) {
        const int32_t ea = EA();
        And8(regs.A, ea);
    }
    if constexpr (Op == 0xA5) {
        const int32_t ea = EA();
        Bit8(regs.A, ea);
    }
    if constexpr (Op == 0xA6) {
        const int32_t ea = EA();
        Ld8(regs.A, ea);
    }
    if constexpr (Op == 0xA7) {
        const int32_t ea = EA();
        St8(regs.A, ea);
    }
    if constexpr (Op == 0xA8) {
        const int32_t ea = EA();
        Eor8(regs.A, ea);
    }
    if constexpr (Op == 0xA9) {
        const int32_t ea = EA();
        Add8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0xAA) {
        const int32_t ea = EA();
        Or8(regs.A, ea);
    }
    if constexpr (Op == 0xAB) {
        const int32_t ea = EA();
        Add8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xAC) {
        const int32_t ea = EA();
        Sub16(regs.X, ea);
    }
    if constexpr (Op == 0xAD) {
        const int32_t ea = EA();
        JSR(ea);
    }
    if constexpr (Op == 0xAE) {
        const int32_t ea = EA();
        Ld16(regs.X, ea);
    }
    if constexpr (Op == 0xAF) {
        const int32_t ea = EA();
        St16(regs.X, ea);
    }
    if constexpr (Op == 0xB0) {
        const int32_t ea = Immediate16();
        regs.A = Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xB1) {
        const int32_t ea = Immediate16();
        Sub8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xB2) {
        const int32_t ea = Immediate16();
        regs.A = Sub8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0xB3) {
        const int32_t ea = Immediate16();
        regs.SetD(Sub16(regs.GetD(), ea));
    }
    if constexpr (Op == 0xB4) {
        const int32_t ea = Immediate16();
        And8(regs.A, ea);
    }
    if constexpr (Op == 0xB5) {
        const int32_t ea = Immediate16();
        Bit8(regs.A, ea);
    }
    if constexpr (Op == 0xB6) {
        const int32_t ea = Immediate16();
        Ld8(regs.A, ea);
    }
    if constexpr (Op == 0xB7) {
        const int32_t ea = Immediate16();
        St8(regs.A, ea);
    }
    if constexpr (Op == 0xB8) {
        const int32_t ea = Immediate16();
        Eor8(regs.A, ea);
    }
    if constexpr (Op == 0xB9) {
        const int32_t ea = Immediate16();
        Add8(regs.A, ea, regs.C);
    }
    if constexpr (Op == 0xBA) {
        const int32_t ea = Immediate16();
        Or8(regs.A, ea);
    }
    if constexpr (Op == 0xBB) {
        const int32_t ea = Immediate16();
        Add8(regs.A, ea, 0);
    }
    if constexpr (Op == 0xBC) {
        const int32_t ea = Immediate16();
        Sub16(regs.X, ea);
    }
    if constexpr (Op == 0xBD) {
        const int32_t ea = Immediate16();
        JSR(ea);
    }
    if constexpr (Op == 0xBE) {
        const int32_t ea = Immediate16();
        Ld16(regs.X, ea);
    }
    if constexpr (Op == 0xBF) {
        const int32_t ea = Immediate16();
        St16(regs.X, ea);
    }
    if constexpr (Op == 0xC0) {
        const int32_t ea = ImmAddr8();
        regs.B = Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xC1) {
        const int32_t ea = ImmAddr8();
        Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xC2) {
        const int32_t ea = ImmAddr8();
        regs.B = Sub8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xC3) {
        const int32_t ea = ImmAddr16();
        ADDD(ea);
    }
    if constexpr (Op == 0xC4) {
        const int32_t ea = ImmAddr8();
        And8(regs.B, ea);
    }
    if constexpr (Op == 0xC5) {
        const int32_t ea = ImmAddr8();
        Bit8(regs.B, ea);
    }
    if constexpr (Op == 0xC6) {
        const int32_t ea = ImmAddr8();
        Ld8(regs.B, ea);
    }
    if constexpr (Op == 0xC7) ReportUndefined("Undocumented Opcode:", 0xC7, Procedure::Step);
    if constexpr (Op == 0xC8) {
        const int32_t ea = ImmAddr8();
        Eor8(regs.B, ea);
    }
    if constexpr (Op == 0xC9) {
        const int32_t ea = ImmAddr8();
        Add8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xCA) {
        const int32_t ea = ImmAddr8();
        Or8(regs.B, ea);
    }
    if constexpr (Op == 0xCB) {
        const int32_t ea = ImmAddr8();
        Add8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xCC) {
        const int32_t ea = ImmAddr16();
        LDD(ea);
    }
    if constexpr (Op == 0xCD) ReportUndefined("Undocumented Opcode:", 0xCD, Procedure::Step);
    if constexpr (Op == 0xCE) {
        const int32_t ea = ImmAddr16();
        Ld16(regs.U, ea);
    }
    if constexpr (Op == 0xCF) ReportUndefined("Undocumented Opcode:", 0xCF, Procedure::Step);
    if constexpr (Op == 0xD0) {
        const int32_t ea = DirectAddress();
        regs.B = Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xD1) {
        const int32_t ea = DirectAddress();
        Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xD2) {
        const int32_t ea = DirectAddress();
        regs.B = Sub8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xD3) {
        const int32_t ea = DirectAddress();
        ADDD(ea);
    }
    if constexpr (Op == 0xD4) {
        const int32_t ea = DirectAddress();
        And8(regs.B, ea);
    }
    if constexpr (Op == 0xD5) {
        const int32_t ea = DirectAddress();
        Bit8(regs.B, ea);
    }
    if constexpr (Op == 0xD6) {
        const int32_t ea = DirectAddress();
        Ld8(regs.B, ea);
    }
    if constexpr (Op == 0xD7) {
        const int32_t ea = DirectAddress();
        St8(regs.B, ea);
    }
    if constexpr (Op == 0xD8) {
        const int32_t ea = DirectAddress();
        Eor8(regs.B, ea);
    }
    if constexpr (Op == 0xD9) {
        const int32_t ea = DirectAddress();
        Add8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xDA) {
        const int32_t ea = DirectAddress();
        Or8(regs.B, ea);
    }
    if constexpr (Op == 0xDB) {
        const int32_t ea = DirectAddress();
        Add8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xDC) {
        const int32_t ea = DirectAddress();
        LDD(ea);
    }
    if constexpr (Op == 0xDD) {
        const int32_t ea = DirectAddress();
        St16(regs.GetD(), ea);
    }
    if constexpr (Op == 0xDE) {
        const int32_t ea = DirectAddress();
        Ld16(regs.U, ea);
    }
    if constexpr (Op == 0xDF) {
        const int32_t ea = DirectAddress();
        St16(regs.U, ea);
    }
    if constexpr (Op == 0xE0) {
        const int32_t ea = EA();
        regs.B = Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xE1) {
        const int32_t ea = EA();
        Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xE2) {
        const int32_t ea = EA();
        regs.B = Sub8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xE3) {
        const int32_t ea = EA();
        ADDD(ea);
    }
    if constexpr (Op == 0xE4) {
        const int32_t ea = EA();
        And8(regs.B, ea);
    }
    if constexpr (Op == 0xE5) {
        const int32_t ea = EA();
        Bit8(regs.B, ea);
    }
    if constexpr (Op == 0xE6) {
        const int32_t ea = EA();
        Ld8(regs.B, ea);
    }
    if constexpr (Op == 0xE7) {
        const int32_t ea = EA();
        St8(regs.B, ea);
    }
    if constexpr (Op == 0xE8) {
        const int32_t ea = EA();
        Eor8(regs.B, ea);
    }
    if constexpr (Op == 0xE9) {
        const int32_t ea = EA();
        Add8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xEA) {
        const int32_t ea = EA();
        Or8(regs.B, ea);
    }
    if constexpr (Op == 0xEB) {
        const int32_t ea = EA();
        Add8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xEC) {
        const int32_t ea = EA();
        LDD(ea);
    }
    if constexpr (Op == 0xED) {
        const int32_t ea = EA();
        St16(regs.GetD(), ea);
    }
    if constexpr (Op == 0xEE) {
        const int32_t ea = EA();
        Ld16(regs.U, ea);
    }
    if constexpr (Op == 0xEF) {
        const int32_t ea = EA();
        St16(regs.U, ea);
    }
    if constexpr (Op == 0xF0) {
        const int32_t ea = Immediate16();
        regs.B = Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xF1) {
        const int32_t ea = Immediate16();
        Sub8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xF2) {
        const int32_t ea = Immediate16();
        regs.B = Sub8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xF3) {
        const int32_t ea = Immediate16();
        ADDD(ea);
    }
    if constexpr (Op == 0xF4) {
        const int32_t ea = Immediate16();
        And8(regs.B, ea);
    }
    if constexpr (Op == 0xF5) {
        const int32_t ea = Immediate16();
        Bit8(regs.B, ea);
    }
    if constexpr (Op == 0xF6) {
        const int32_t ea = Immediate16();
        Ld8(regs.B, ea);
    }
    if constexpr (Op == 0xF7) {
        const int32_t ea = Immediate16();
        St8(regs.B, ea);
    }
    if constexpr (Op == 0xF8) {
        const int32_t ea = Immediate16();
        Eor8(regs.B, ea);
    }
    if constexpr (Op == 0xF9) {
        const int32_t ea = Immediate16();
        Add8(regs.B, ea, regs.C);
    }
    if constexpr (Op == 0xFA) {
        const int32_t ea = Immediate16();
        Or8(regs.B, ea);
    }
    if constexpr (Op == 0xFB) {
        const int32_t ea = Immediate16();
        Add8(regs.B, ea, 0);
    }
    if constexpr (Op == 0xFC) {
        const int32_t ea = Immediate16();
        LDD(ea);
    }
    if constexpr (Op == 0xFD) {
        const int32_t ea = Immediate16();
        St16(regs.GetD(), ea);
    }
    if constexpr (Op == 0xFE) {
        const int32_t ea = Immediate16();
        Ld16(regs.U, ea);
    }
    if constexpr (Op == 0xFF) {
        const int32_t ea = Immediate16();
        St16(regs.U, ea);
    }
    return 0;
}

// The prefix pages return the base cycles of their second byte.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::OpcodesPage2() {
    const int32_t opcode = Immediate8();
    switch (opcode) {
        case 0x21: regs.pc = (regs.pc + 2) & 0xFFFF; break;
        case 0x22: LongBranch(0x2); break;
        case 0x23: LongBranch(0x3); break;
        case 0x24: LongBranch(0x4); break;
        case 0x25: LongBranch(0x5); break;
        case 0x26: LongBranch(0x6); break;
        case 0x27: LongBranch(0x7); break;
        case 0x28: LongBranch(0x8); break;
        case 0x29: LongBranch(0x9); break;
        case 0x2A: LongBranch(0xA); break;
        case 0x2B: LongBranch(0xB); break;
        case 0x2C: LongBranch(0xC); break;
        case 0x2D: LongBranch(0xD); break;
        case 0x2E: LongBranch(0xE); break;
        case 0x2F: LongBranch(0xF); break;
        case 0x3F: SoftwareInterrupt(Vector::SWI2, false); break;
        case 0x83: {
            const int32_t ea = ImmAddr16();
            Sub16(regs.GetD(), ea);
        } break;
        case 0x8C: {
            const int32_t ea = ImmAddr16();
            Sub16(regs.Y, ea);
        } break;
        case 0x8E: {
            const int32_t ea = ImmAddr16();
            Ld16(regs.Y, ea);
        } break;
        case 0x93: {
            const int32_t ea = DirectAddress();
            Sub16(regs.GetD(), ea);
        } break;
        case 0x9C: {
            const int32_t ea = DirectAddress();
            Sub16(regs.Y, ea);
        } break;
        case 0x9E: {
            const int32_t ea = DirectAddress();
            Ld16(regs.Y, ea);
        } break;
        case 0x9F: {
            const int32_t ea = DirectAddress();
            St16(regs.Y, ea);
        } break;
        case 0xA3: {
            const int32_t ea = EA();
            Sub16(regs.GetD(), ea);
        } break;
        case 0xAC: {
            const int32_t ea = EA();
            Sub16(regs.Y, ea);
        } break;
        case 0xAE: {
            const int32_t ea = EA();
            Ld16(regs.Y, ea);
        } break;
        case 0xAF: {
            const int32_t ea = EA();
            St16(regs.Y, ea);
        } break;
        case 0xB3: {
            const int32_t ea = Immediate16();
            Sub16(regs.GetD(), ea);
        } break;
        case 0xBC: {
            const int32_t ea = Immediate16();
            Sub16(regs.Y, ea);
        } break;
        case 0xBE: {
            const int32_t ea = Immediate16();
            Ld16(regs.Y, ea);
        } break;
        case 0xBF: {
            const int32_t ea = Immediate16();
            St16(regs.Y, ea);
        } break;
        case 0xCE: {
            const int32_t ea = ImmAddr16();
            Ld16(regs.S, ea);
        } break;
        case 0xDE: {
            const int32_t ea = DirectAddress();
            Ld16(regs.S, ea);
        } break;
        case 0xDF: {
            const int32_t ea = DirectAddress();
            St16(regs.S, ea);
        } break;
        case 0xEE: {
            const int32_t ea = EA();
            Ld16(regs.S, ea);
        } break;
        case 0xEF: {
            const int32_t ea = EA();
            St16(regs.S, ea);
        } break;
        case 0xFE: {
            const int32_t ea = Immediate16();
            Ld16(regs.S, ea);
        } break;
        case 0xFF: {
            const int32_t ea = Immediate16();
            St16(regs.S, ea);
        } break;
        default: ReportUndefined("Undocumented Opcode: 10", opcode, Procedure::Page2); break;
    }
    if constexpr (Traits::kDebugChecks) {
        const debugger::DebuggerSettings& debug = services_.debug;
        const int32_t firstUse = Traits::kSecondProcessorUsage
                                     ? debug.SecondDebugState.OpcodeFirstUse
                                     : debug.MainDebugState.OpcodeFirstUse;
        if (DecoderChecksWanted() && (debug.MainDebugState.BreakOpcodeEnabled | firstUse) != 0)
            [[unlikely]] {
            PageChecks(1, opcode);
        }
    }
    return kOpCycles[1][opcode];
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::OpcodesPage3() {
    const int32_t opcode = Immediate8();
    switch (opcode) {
        case 0x3F: SoftwareInterrupt(Vector::SWI3, false); break;
        case 0x83: {
            const int32_t ea = ImmAddr16();
            Sub16(regs.U, ea);
        } break;
        case 0x8C: {
            const int32_t ea = ImmAddr16();
            Sub16(regs.S, ea);
        } break;
        case 0x93: {
            const int32_t ea = DirectAddress();
            Sub16(regs.U, ea);
        } break;
        case 0x9C: {
            const int32_t ea = DirectAddress();
            Sub16(regs.S, ea);
        } break;
        case 0xA3: {
            const int32_t ea = EA();
            Sub16(regs.U, ea);
        } break;
        case 0xAC: {
            const int32_t ea = EA();
            Sub16(regs.S, ea);
        } break;
        case 0xB3: {
            const int32_t ea = Immediate16();
            Sub16(regs.U, ea);
        } break;
        case 0xBC: {
            const int32_t ea = Immediate16();
            Sub16(regs.S, ea);
        } break;
        default: ReportUndefined("Undocumented Opcode: 11", opcode, Procedure::Page3); break;
    }
    if constexpr (Traits::kDebugChecks) {
        const debugger::DebuggerState& state = services_.debug.MainDebugState;
        if (DecoderChecksWanted() && (state.BreakOpcodeEnabled | state.OpcodeFirstUse) != 0)
            [[unlikely]] {
            PageChecks(2, opcode);
        }
    }
    return kOpCycles[2][opcode];
}

// MPU4: repeats of the opcode just executed run within the same step while
// the ROM holds the same byte at pc. The peek reads the ROM image, so the run
// ends below the ROM window, where the next fetch would not come from ROM.
// Returns the repeats' cycles: the repeated opcodes have no extra cycles.
template <M6809Bus Bus, class Traits>
template <class Op>
int32_t M6809<Bus, Traits>::RepeatRun(int32_t opcode, int32_t maxMore, Op op) {
    static_assert(Mpu4Bus<Bus>, "runs peek at the MPU4 ROM image");
    int32_t cycles = 0;
    for (int32_t more = 0; more < maxMore; ++more) {
        if (regs.pc < 0x1000) break;
        if (bus_.PeekROM(static_cast<uint16_t>(regs.pc)) != opcode) break;
        op();
        regs.pc = (regs.pc + 1) & 0xFFFF;
        cycles += kOpCycles[0][opcode];
    }
    return cycles;
}

template <M6809Bus Bus, class Traits>
bool M6809<Bus, Traits>::DecoderChecksWanted() const {
    if constexpr (Traits::kHonoursDebugDisabled) return services_.debug.DebugDisabled[0] == 0;
    return true;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ResetRegisters(int32_t resetVector) {
    regs.DecomposeCC(Flag::F | Flag::I);
    regs.A = regs.B = regs.dp = 0;
    regs.X = regs.Y = regs.U = regs.S = 0;
    regs.pc = resetVector & 0xFFFF;
    regs.TotalCycles = 0;
    regs.InstrCycles = 0;
    regs.CwaiWait = 0;
    regs.SyncWait = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::EnterInterrupt(Interrupt kind) {
    if (regs.CwaiWait == 0) {
        if (kind == Interrupt::FIRQ) {
            regs.E = 0;
            regs.S = (regs.S - 2) & 0xFFFF;
            Write16(regs.S, regs.pc);
            regs.S = (regs.S - 1) & 0xFFFF;
            Write8(regs.S, regs.ComposeCC());
        } else {
            regs.E = Flag::E;
            StackEntireState();
        }
    }
    regs.CwaiWait = 0;
    regs.I = Flag::I;
    if (kind != Interrupt::IRQ) regs.F = Flag::F;
    const uint16_t vector = kind == Interrupt::NMI   ? Vector::NMI
                            : kind == Interrupt::IRQ ? Vector::IRQ
                                                     : Vector::FIRQ;
    regs.pc = Read16(vector);
}

// Debugger checks. Texts are built only here, once a check fires.

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Page0Checks(int32_t opcode) {
    const debugger::DebuggerSettings& debug = services_.debug;
    const debugger::DebuggerState& state = debug.MainDebugState;
    core::MessageLog& log = services_.log;
    constexpr Procedure step = Procedure::Step;
    if (state.BreakOpcodeEnabled != 0 && state.BreakOpcodePage == 0 &&
        state.BreakOpcodeValue == opcode) {
        Report(step, [&] { log.OutBoxMSG("OpCode = " + core::DecToHex(opcode), 1); });
    }
    if (state.BreakCyclesEnabled != 0 && regs.TotalCycles >= state.BreakCyclesValue) {
        Report(step,
               [&] { log.OutBoxMSG("Total Cycles >= " + std::to_string(regs.TotalCycles), 1); });
    }
    if (state.BreakPCEnabled != 0 && state.BreakPCAddress == regs.pc) {
        bool bankMatches = true;
        if constexpr (Traits::kPCBreakBankTest) {
            bankMatches = state.BreakPCBank == debugger::DebuggerState::kAnyBank ||
                          state.BreakPCBank == bus_.CurrentBank();
        }
        if (bankMatches) {
            Report(step, [&] {
                std::string text(Traits::kName);
                text.append(".pc = ").append(core::DecToHex(regs.pc));
                log.OutBoxMSG(text, 1);
            });
        }
    }
    debugger::OpcodeUsageEntry& usage =
        services_.debug.MainOpcodeUsage[static_cast<size_t>(opcode)];
    if (state.OpcodeFirstUse != 0 && usage.Page0 == 0) {
        Report(step, [&] {
            std::string text = "Opcode " + core::DecToHex(opcode) + "  ";
            text.append(kMnemonics[0][static_cast<size_t>(opcode)])
                .append(" Used for the first time - Page0");
            log.OutBoxMSG(text, 1);
        });
        usage.Page0 = 1;
    }
}

// The checks of a prefix page (1 for 0x10, 2 for 0x11). Page 0x10 breaks
// before its first-use line, page 0x11 after it.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::PageChecks(int32_t page, int32_t opcode) {
    debugger::DebuggerSettings& debug = services_.debug;
    const debugger::DebuggerState& state = debug.MainDebugState;
    core::MessageLog& log = services_.log;
    const Procedure procedure = page == 1 ? Procedure::Page2 : Procedure::Page3;
    const auto opcodeBreak = [&] {
        if (state.BreakOpcodeEnabled != 0 && state.BreakOpcodePage == page &&
            state.BreakOpcodeValue == opcode) {
            Report(procedure, [&] { log.OutBoxMSG("OpCode = " + core::DecToHex(opcode), 1); });
        }
    };
    const auto firstUse = [&] {
        debugger::OpcodeUsage& table =
            Traits::kSecondProcessorUsage ? debug.SecondOpcodeUsage : debug.MainOpcodeUsage;
        int32_t& flag = page == 1 ? table[static_cast<size_t>(opcode)].Page10
                                  : table[static_cast<size_t>(opcode)].Page11;
        const int32_t enabled = Traits::kSecondProcessorUsage && page == 1
                                    ? debug.SecondDebugState.OpcodeFirstUse
                                    : state.OpcodeFirstUse;
        if (enabled == 0 || flag != 0) return;
        Report(procedure, [&] {
            std::string text = "Opcode " + core::DecToHex(opcode) + "  ";
            text.append(kMnemonics[static_cast<size_t>(page)][static_cast<size_t>(opcode)])
                .append(" Used for the first time - Page")
                .append(1, page == 1 ? '2' : Traits::kPage11Digit);
            log.OutBoxMSG(text, 1);
        });
        flag = 1;
    };
    if (page == 1) {
        opcodeBreak();
        firstUse();
    } else {
        firstUse();
        opcodeBreak();
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ReportPostbyteFirstUse(int32_t postbyte) {
    debugger::DebuggerSettings& debug = services_.debug;
    debugger::OpcodeUsage& table =
        Traits::kSecondProcessorUsage ? debug.SecondOpcodeUsage : debug.MainOpcodeUsage;
    Report(Procedure::Indexing, [&] {
        services_.log.OutBoxMSG(
            "Adddress Mode " + core::DecToHex(postbyte) + " Used for the first time", 1);
    });
    table[static_cast<size_t>(postbyte)].Postbyte = 1;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ReportUndefined(std::string_view text, int32_t code, Procedure procedure) {
    Report(procedure, [&] {
        std::string line(text);
        line.append(core::DoDecHex8(code)).append(" was called. CPU Halted");
        services_.log.OutMSG(line, 1);
    });
}

// Building a line can only fail for lack of memory; the step itself never
// throws. Board instances then write their fatal line and halt, the
// dot-matrix instance logs the failure and goes on.
template <M6809Bus Bus, class Traits>
template <class Build>
void M6809<Bus, Traits>::Report(Procedure procedure, Build build) noexcept {
    try {
        build();
    } catch (...) {
        try {
            if constexpr (Traits::kFailures == FailurePolicy::LogAndContinue) {
                const std::string_view name = procedure == Procedure::Step    ? Traits::kStepName
                                              : procedure == Procedure::Page2 ? "OpcodesPage2"
                                              : procedure == Procedure::Page3 ? "OpcodesPage3"
                                                                              : Traits::kIndexName;
                if (services_.errors != nullptr) services_.errors->LogCurrentException(name);
            } else {
                const std::string_view text = procedure == Procedure::Step    ? " Error in Core1"
                                              : procedure == Procedure::Page2 ? " Error in Core2"
                                              : procedure == Procedure::Page3
                                                  ? " Error in Core3"
                                                  : " Error in Indexing";
                services_.log.OutMSG(core::StatusLine(core::LogLevel::Fatal, text), 1);
            }
        } catch (...) {
            // Nothing further can be reported without memory.
        }
    }
}

}  // namespace orvex::cpu6809
