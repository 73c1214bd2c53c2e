#pragma once
// The step function: fetch, decode, cycle accounting and the debugger checks.
// Included by m6809.h.

#include <string>

#include "core/common/helpers.h"

namespace orvex::cpu6809 {

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Execute6809() {
    regs.ExtraCycles = 0;
    regs.InstrCycles = 0;
    const int32_t opcode = Immediate8();
    Dispatch(opcode);
    regs.InstrCycles += kOpCycles[0][opcode] + regs.ExtraCycles;
    regs.TotalCycles += regs.InstrCycles;
    if (regs.TotalCycles > kTotalCyclesWrap) regs.TotalCycles -= kTotalCyclesWrap;
    if constexpr (Traits::kDebugChecks) {
        if (DecoderChecksWanted() && services_.debug.MainDebugState.AnyInstructionCheck())
            [[unlikely]] {
            Page0Checks(opcode);
        }
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Dispatch(int32_t opcode) {
    switch (opcode) {
        case 0x00: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Neg(v); });
        } break;
        case 0x01: ReportUndefined("Undocumented Opcode:", 0x01, Procedure::Step); break;
        case 0x02: ReportUndefined("Undocumented Opcode:", 0x02, Procedure::Step); break;
        case 0x03: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Com(v); });
        } break;
        case 0x04: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Lsr(v); });
        } break;
        case 0x05: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Lsr(v); });
        } break;
        case 0x06: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Ror(v); });
        } break;
        case 0x07: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Asr(v); });
        } break;
        case 0x08: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Asl(v); });
        } break;
        case 0x09: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Rol(v); });
        } break;
        case 0x0A: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Dec(v); });
        } break;
        case 0x0B: ReportUndefined("Undocumented Opcode:", 0x0B, Procedure::Step); break;
        case 0x0C: {
            const int32_t ea = DirectAddress();
            Modify(ea, [this](int32_t v) { return Inc(v); });
        } break;
        case 0x0D: {
            const int32_t ea = DirectAddress();
            Tst(Read8(ea));
        } break;
        case 0x0E: {
            const int32_t ea = DirectAddress();
            regs.pc = ea;
        } break;
        case 0x0F: {
            const int32_t ea = DirectAddress();
            CLRMem(ea);
        } break;
        case 0x10: OpcodesPage2(); break;
        case 0x11: OpcodesPage3(); break;
        case 0x12:
            if constexpr (Traits::kRepeatRuns) RepeatRun(opcode, 5, [] {});
            break;
        case 0x13:
            if constexpr (Traits::kEmulatesSync) {
                regs.SyncWait = 1;
            } else {
                ReportUndefined("Unemulated Opcode! SYNC:", 0x13, Procedure::Step);
            }
            break;
        case 0x14: ReportUndefined("Undocumented Opcode:", 0x14, Procedure::Step); break;
        case 0x15: ReportUndefined("Undocumented Opcode:", 0x15, Procedure::Step); break;
        case 0x16: {
            const int32_t offset = Immediate16();
            regs.pc = (regs.pc + offset) & 0xFFFF;
        } break;
        case 0x17: LBSR(); break;
        case 0x18: ReportUndefined("Undocumented Opcode:", 0x18, Procedure::Step); break;
        case 0x19: DAA(); break;
        case 0x1A: ORCC(); break;
        case 0x1B: ReportUndefined("Undocumented Opcode:", 0x1B, Procedure::Step); break;
        case 0x1C: ANDCC(); break;
        case 0x1D: SEX(); break;
        case 0x1E: EXG(); break;
        case 0x1F: TFR(); break;
        case 0x20: Branch(true); break;
        case 0x21: regs.pc = (regs.pc + 1) & 0xFFFF; break;
        case 0x22: Branch(Condition(0x2)); break;
        case 0x23: Branch(Condition(0x3)); break;
        case 0x24: Branch(Condition(0x4)); break;
        case 0x25: Branch(Condition(0x5)); break;
        case 0x26: Branch(Condition(0x6)); break;
        case 0x27: Branch(Condition(0x7)); break;
        case 0x28: Branch(Condition(0x8)); break;
        case 0x29: Branch(Condition(0x9)); break;
        case 0x2A: Branch(Condition(0xA)); break;
        case 0x2B: Branch(Condition(0xB)); break;
        case 0x2C: Branch(Condition(0xC)); break;
        case 0x2D: Branch(Condition(0xD)); break;
        case 0x2E: Branch(Condition(0xE)); break;
        case 0x2F: Branch(Condition(0xF)); break;
        case 0x30: LEAXY(regs.X); break;
        case 0x31: LEAXY(regs.Y); break;
        case 0x32: regs.S = EA(); break;
        case 0x33: regs.U = EA(); break;
        case 0x34: Push(regs.S, regs.U); break;
        case 0x35: Pull(regs.S, regs.U); break;
        case 0x36: Push(regs.U, regs.S); break;
        case 0x37: Pull(regs.U, regs.S); break;
        case 0x38: ReportUndefined("Undocumented Opcode:", 0x38, Procedure::Step); break;
        case 0x39: RTS(); break;
        case 0x3A: regs.X = (regs.X + regs.B) & 0xFFFF; break;
        case 0x3B: RTI(); break;
        case 0x3C: CWAI(); break;
        case 0x3D: MUL(); break;
        case 0x3E:
            ReportUndefined("System Called Undocumented Opcode RESET:", 0x3E, Procedure::Step);
            break;
        case 0x3F: SoftwareInterrupt(Vector::SWI, true); break;
        case 0x40: regs.A = Neg(regs.A); break;
        case 0x41: ReportUndefined("Undocumented Opcode:", 0x41, Procedure::Step); break;
        case 0x42: ReportUndefined("Undocumented Opcode:", 0x42, Procedure::Step); break;
        case 0x43: regs.A = Com(regs.A); break;
        case 0x44:
            regs.A = Lsr(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Lsr(regs.A); });
            break;
        case 0x45: ReportUndefined("Undocumented Opcode:", 0x45, Procedure::Step); break;
        case 0x46:
            regs.A = Ror(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Ror(regs.A); });
            break;
        case 0x47:
            regs.A = Asr(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Asr(regs.A); });
            break;
        case 0x48:
            regs.A = Asl(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Asl(regs.A); });
            break;
        case 0x49:
            regs.A = Rol(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Rol(regs.A); });
            break;
        case 0x4A:
            regs.A = Dec(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Dec(regs.A); });
            break;
        case 0x4B: ReportUndefined("Undocumented Opcode:", 0x4B, Procedure::Step); break;
        case 0x4C:
            regs.A = Inc(regs.A);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.A = Inc(regs.A); });
            break;
        case 0x4D: Tst(regs.A); break;
        case 0x4E: ReportUndefined("Undocumented Opcode:", 0x4E, Procedure::Step); break;
        case 0x4F: Clr(regs.A); break;
        case 0x50: regs.B = Neg(regs.B); break;
        case 0x51: ReportUndefined("Undocumented Opcode:", 0x51, Procedure::Step); break;
        case 0x52: ReportUndefined("Undocumented Opcode:", 0x52, Procedure::Step); break;
        case 0x53: regs.B = Com(regs.B); break;
        case 0x54:
            regs.B = Lsr(regs.B);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.B = Lsr(regs.B); });
            break;
        case 0x55: ReportUndefined("Undocumented Opcode:", 0x55, Procedure::Step); break;
        case 0x56:
            regs.B = Ror(regs.B);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.B = Ror(regs.B); });
            break;
        case 0x57:
            regs.B = Asr(regs.B);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.B = Asr(regs.B); });
            break;
        case 0x58:
            regs.B = Asl(regs.B);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.B = Asl(regs.B); });
            break;
        case 0x59:
            regs.B = Rol(regs.B);
            if constexpr (Traits::kRepeatRuns)
                RepeatRun(opcode, 6, [this] { regs.B = Rol(regs.B); });
            break;
        case 0x5A: regs.B = Dec(regs.B); break;
        case 0x5B: ReportUndefined("Undocumented Opcode:", 0x5B, Procedure::Step); break;
        case 0x5C: regs.B = Inc(regs.B); break;
        case 0x5D: Tst(regs.B); break;
        case 0x5E: ReportUndefined("Undocumented Opcode:", 0x5E, Procedure::Step); break;
        case 0x5F: Clr(regs.B); break;
        case 0x60: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Neg(v); });
        } break;
        case 0x61: ReportUndefined("Undocumented Opcode:", 0x61, Procedure::Step); break;
        case 0x62: ReportUndefined("Undocumented Opcode:", 0x62, Procedure::Step); break;
        case 0x63: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Com(v); });
        } break;
        case 0x64: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Lsr(v); });
        } break;
        case 0x65: ReportUndefined("Undocumented Opcode:", 0x65, Procedure::Step); break;
        case 0x66: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Ror(v); });
        } break;
        case 0x67: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Asr(v); });
        } break;
        case 0x68: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Asl(v); });
        } break;
        case 0x69: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Rol(v); });
        } break;
        case 0x6A: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Dec(v); });
        } break;
        case 0x6B: ReportUndefined("Undocumented Opcode:", 0x6B, Procedure::Step); break;
        case 0x6C: {
            const int32_t ea = EA();
            Modify(ea, [this](int32_t v) { return Inc(v); });
        } break;
        case 0x6D: {
            const int32_t ea = EA();
            Tst(Read8(ea));
        } break;
        case 0x6E: {
            const int32_t ea = EA();
            regs.pc = ea;
        } break;
        case 0x6F: {
            const int32_t ea = EA();
            CLRMem(ea);
        } break;
        case 0x70: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Neg(v); });
        } break;
        case 0x71: ReportUndefined("Undocumented Opcode:", 0x71, Procedure::Step); break;
        case 0x72: ReportUndefined("Undocumented Opcode:", 0x72, Procedure::Step); break;
        case 0x73: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Com(v); });
        } break;
        case 0x74: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Lsr(v); });
        } break;
        case 0x75: ReportUndefined("Undocumented Opcode:", 0x75, Procedure::Step); break;
        case 0x76: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Ror(v); });
        } break;
        case 0x77: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Asr(v); });
        } break;
        case 0x78: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Asl(v); });
        } break;
        case 0x79: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Rol(v); });
        } break;
        case 0x7A: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Dec(v); });
        } break;
        case 0x7B: ReportUndefined("Undocumented Opcode:", 0x7B, Procedure::Step); break;
        case 0x7C: {
            const int32_t ea = Immediate16();
            Modify(ea, [this](int32_t v) { return Inc(v); });
        } break;
        case 0x7D: {
            const int32_t ea = Immediate16();
            Tst(Read8(ea));
        } break;
        case 0x7E: {
            const int32_t ea = Immediate16();
            regs.pc = ea;
        } break;
        case 0x7F: {
            const int32_t ea = Immediate16();
            CLRMem(ea);
        } break;
        case 0x80: {
            const int32_t ea = ImmAddr8();
            regs.A = Sub8(regs.A, ea, 0);
        } break;
        case 0x81: {
            const int32_t ea = ImmAddr8();
            Sub8(regs.A, ea, 0);
        } break;
        case 0x82: {
            const int32_t ea = ImmAddr8();
            regs.A = Sub8(regs.A, ea, regs.C);
        } break;
        case 0x83: {
            const int32_t ea = ImmAddr16();
            regs.SetD(Sub16(regs.GetD(), ea));
        } break;
        case 0x84: {
            const int32_t ea = ImmAddr8();
            And8(regs.A, ea);
        } break;
        case 0x85: {
            const int32_t ea = ImmAddr8();
            Bit8(regs.A, ea);
        } break;
        case 0x86: {
            const int32_t ea = ImmAddr8();
            Ld8(regs.A, ea);
        } break;
        case 0x87: ReportUndefined("Undocumented Opcode:", 0x87, Procedure::Step); break;
        case 0x88: {
            const int32_t ea = ImmAddr8();
            Eor8(regs.A, ea);
        } break;
        case 0x89: {
            const int32_t ea = ImmAddr8();
            Add8(regs.A, ea, regs.C);
        } break;
        case 0x8A: {
            const int32_t ea = ImmAddr8();
            Or8(regs.A, ea);
        } break;
        case 0x8B: {
            const int32_t ea = ImmAddr8();
            Add8(regs.A, ea, 0);
        } break;
        case 0x8C: {
            const int32_t ea = ImmAddr16();
            Sub16(regs.X, ea);
        } break;
        case 0x8D: BSR(); break;
        case 0x8E: {
            const int32_t ea = ImmAddr16();
            Ld16(regs.X, ea);
        } break;
        case 0x8F: ReportUndefined("Undocumented Opcode:", 0x8F, Procedure::Step); break;
        case 0x90: {
            const int32_t ea = DirectAddress();
            regs.A = Sub8(regs.A, ea, 0);
        } break;
        case 0x91: {
            const int32_t ea = DirectAddress();
            Sub8(regs.A, ea, 0);
        } break;
        case 0x92: {
            const int32_t ea = DirectAddress();
            regs.A = Sub8(regs.A, ea, regs.C);
        } break;
        case 0x93: {
            const int32_t ea = DirectAddress();
            regs.SetD(Sub16(regs.GetD(), ea));
        } break;
        case 0x94: {
            const int32_t ea = DirectAddress();
            And8(regs.A, ea);
        } break;
        case 0x95: {
            const int32_t ea = DirectAddress();
            Bit8(regs.A, ea);
        } break;
        case 0x96: {
            const int32_t ea = DirectAddress();
            Ld8(regs.A, ea);
        } break;
        case 0x97: {
            const int32_t ea = DirectAddress();
            St8(regs.A, ea);
        } break;
        case 0x98: {
            const int32_t ea = DirectAddress();
            Eor8(regs.A, ea);
        } break;
        case 0x99: {
            const int32_t ea = DirectAddress();
            Add8(regs.A, ea, regs.C);
        } break;
        case 0x9A: {
            const int32_t ea = DirectAddress();
            Or8(regs.A, ea);
        } break;
        case 0x9B: {
            const int32_t ea = DirectAddress();
            Add8(regs.A, ea, 0);
        } break;
        case 0x9C: {
            const int32_t ea = DirectAddress();
            Sub16(regs.X, ea);
        } break;
        case 0x9D: {
            const int32_t ea = DirectAddress();
            JSR(ea);
        } break;
        case 0x9E: {
            const int32_t ea = DirectAddress();
            Ld16(regs.X, ea);
        } break;
        case 0x9F: {
            const int32_t ea = DirectAddress();
            St16(regs.X, ea);
        } break;
        case 0xA0: {
            const int32_t ea = EA();
            regs.A = Sub8(regs.A, ea, 0);
        } break;
        case 0xA1: {
            const int32_t ea = EA();
            Sub8(regs.A, ea, 0);
        } break;
        case 0xA2: {
            const int32_t ea = EA();
            regs.A = Sub8(regs.A, ea, regs.C);
        } break;
        case 0xA3: {
            const int32_t ea = EA();
            regs.SetD(Sub16(regs.GetD(), ea));
        } break;
        case 0xA4: {
            const int32_t ea = EA();
            And8(regs.A, ea);
        } break;
        case 0xA5: {
            const int32_t ea = EA();
            Bit8(regs.A, ea);
        } break;
        case 0xA6: {
            const int32_t ea = EA();
            Ld8(regs.A, ea);
        } break;
        case 0xA7: {
            const int32_t ea = EA();
            St8(regs.A, ea);
        } break;
        case 0xA8: {
            const int32_t ea = EA();
            Eor8(regs.A, ea);
        } break;
        case 0xA9: {
            const int32_t ea = EA();
            Add8(regs.A, ea, regs.C);
        } break;
        case 0xAA: {
            const int32_t ea = EA();
            Or8(regs.A, ea);
        } break;
        case 0xAB: {
            const int32_t ea = EA();
            Add8(regs.A, ea, 0);
        } break;
        case 0xAC: {
            const int32_t ea = EA();
            Sub16(regs.X, ea);
        } break;
        case 0xAD: {
            const int32_t ea = EA();
            JSR(ea);
        } break;
        case 0xAE: {
            const int32_t ea = EA();
            Ld16(regs.X, ea);
        } break;
        case 0xAF: {
            const int32_t ea = EA();
            St16(regs.X, ea);
        } break;
        case 0xB0: {
            const int32_t ea = Immediate16();
            regs.A = Sub8(regs.A, ea, 0);
        } break;
        case 0xB1: {
            const int32_t ea = Immediate16();
            Sub8(regs.A, ea, 0);
        } break;
        case 0xB2: {
            const int32_t ea = Immediate16();
            regs.A = Sub8(regs.A, ea, regs.C);
        } break;
        case 0xB3: {
            const int32_t ea = Immediate16();
            regs.SetD(Sub16(regs.GetD(), ea));
        } break;
        case 0xB4: {
            const int32_t ea = Immediate16();
            And8(regs.A, ea);
        } break;
        case 0xB5: {
            const int32_t ea = Immediate16();
            Bit8(regs.A, ea);
        } break;
        case 0xB6: {
            const int32_t ea = Immediate16();
            Ld8(regs.A, ea);
        } break;
        case 0xB7: {
            const int32_t ea = Immediate16();
            St8(regs.A, ea);
        } break;
        case 0xB8: {
            const int32_t ea = Immediate16();
            Eor8(regs.A, ea);
        } break;
        case 0xB9: {
            const int32_t ea = Immediate16();
            Add8(regs.A, ea, regs.C);
        } break;
        case 0xBA: {
            const int32_t ea = Immediate16();
            Or8(regs.A, ea);
        } break;
        case 0xBB: {
            const int32_t ea = Immediate16();
            Add8(regs.A, ea, 0);
        } break;
        case 0xBC: {
            const int32_t ea = Immediate16();
            Sub16(regs.X, ea);
        } break;
        case 0xBD: {
            const int32_t ea = Immediate16();
            JSR(ea);
        } break;
        case 0xBE: {
            const int32_t ea = Immediate16();
            Ld16(regs.X, ea);
        } break;
        case 0xBF: {
            const int32_t ea = Immediate16();
            St16(regs.X, ea);
        } break;
        case 0xC0: {
            const int32_t ea = ImmAddr8();
            regs.B = Sub8(regs.B, ea, 0);
        } break;
        case 0xC1: {
            const int32_t ea = ImmAddr8();
            Sub8(regs.B, ea, 0);
        } break;
        case 0xC2: {
            const int32_t ea = ImmAddr8();
            regs.B = Sub8(regs.B, ea, regs.C);
        } break;
        case 0xC3: {
            const int32_t ea = ImmAddr16();
            ADDD(ea);
        } break;
        case 0xC4: {
            const int32_t ea = ImmAddr8();
            And8(regs.B, ea);
        } break;
        case 0xC5: {
            const int32_t ea = ImmAddr8();
            Bit8(regs.B, ea);
        } break;
        case 0xC6: {
            const int32_t ea = ImmAddr8();
            Ld8(regs.B, ea);
        } break;
        case 0xC7: ReportUndefined("Undocumented Opcode:", 0xC7, Procedure::Step); break;
        case 0xC8: {
            const int32_t ea = ImmAddr8();
            Eor8(regs.B, ea);
        } break;
        case 0xC9: {
            const int32_t ea = ImmAddr8();
            Add8(regs.B, ea, regs.C);
        } break;
        case 0xCA: {
            const int32_t ea = ImmAddr8();
            Or8(regs.B, ea);
        } break;
        case 0xCB: {
            const int32_t ea = ImmAddr8();
            Add8(regs.B, ea, 0);
        } break;
        case 0xCC: {
            const int32_t ea = ImmAddr16();
            LDD(ea);
        } break;
        case 0xCD: ReportUndefined("Undocumented Opcode:", 0xCD, Procedure::Step); break;
        case 0xCE: {
            const int32_t ea = ImmAddr16();
            Ld16(regs.U, ea);
        } break;
        case 0xCF: ReportUndefined("Undocumented Opcode:", 0xCF, Procedure::Step); break;
        case 0xD0: {
            const int32_t ea = DirectAddress();
            regs.B = Sub8(regs.B, ea, 0);
        } break;
        case 0xD1: {
            const int32_t ea = DirectAddress();
            Sub8(regs.B, ea, 0);
        } break;
        case 0xD2: {
            const int32_t ea = DirectAddress();
            regs.B = Sub8(regs.B, ea, regs.C);
        } break;
        case 0xD3: {
            const int32_t ea = DirectAddress();
            ADDD(ea);
        } break;
        case 0xD4: {
            const int32_t ea = DirectAddress();
            And8(regs.B, ea);
        } break;
        case 0xD5: {
            const int32_t ea = DirectAddress();
            Bit8(regs.B, ea);
        } break;
        case 0xD6: {
            const int32_t ea = DirectAddress();
            Ld8(regs.B, ea);
        } break;
        case 0xD7: {
            const int32_t ea = DirectAddress();
            St8(regs.B, ea);
        } break;
        case 0xD8: {
            const int32_t ea = DirectAddress();
            Eor8(regs.B, ea);
        } break;
        case 0xD9: {
            const int32_t ea = DirectAddress();
            Add8(regs.B, ea, regs.C);
        } break;
        case 0xDA: {
            const int32_t ea = DirectAddress();
            Or8(regs.B, ea);
        } break;
        case 0xDB: {
            const int32_t ea = DirectAddress();
            Add8(regs.B, ea, 0);
        } break;
        case 0xDC: {
            const int32_t ea = DirectAddress();
            LDD(ea);
        } break;
        case 0xDD: {
            const int32_t ea = DirectAddress();
            St16(regs.GetD(), ea);
        } break;
        case 0xDE: {
            const int32_t ea = DirectAddress();
            Ld16(regs.U, ea);
        } break;
        case 0xDF: {
            const int32_t ea = DirectAddress();
            St16(regs.U, ea);
        } break;
        case 0xE0: {
            const int32_t ea = EA();
            regs.B = Sub8(regs.B, ea, 0);
        } break;
        case 0xE1: {
            const int32_t ea = EA();
            Sub8(regs.B, ea, 0);
        } break;
        case 0xE2: {
            const int32_t ea = EA();
            regs.B = Sub8(regs.B, ea, regs.C);
        } break;
        case 0xE3: {
            const int32_t ea = EA();
            ADDD(ea);
        } break;
        case 0xE4: {
            const int32_t ea = EA();
            And8(regs.B, ea);
        } break;
        case 0xE5: {
            const int32_t ea = EA();
            Bit8(regs.B, ea);
        } break;
        case 0xE6: {
            const int32_t ea = EA();
            Ld8(regs.B, ea);
        } break;
        case 0xE7: {
            const int32_t ea = EA();
            St8(regs.B, ea);
        } break;
        case 0xE8: {
            const int32_t ea = EA();
            Eor8(regs.B, ea);
        } break;
        case 0xE9: {
            const int32_t ea = EA();
            Add8(regs.B, ea, regs.C);
        } break;
        case 0xEA: {
            const int32_t ea = EA();
            Or8(regs.B, ea);
        } break;
        case 0xEB: {
            const int32_t ea = EA();
            Add8(regs.B, ea, 0);
        } break;
        case 0xEC: {
            const int32_t ea = EA();
            LDD(ea);
        } break;
        case 0xED: {
            const int32_t ea = EA();
            St16(regs.GetD(), ea);
        } break;
        case 0xEE: {
            const int32_t ea = EA();
            Ld16(regs.U, ea);
        } break;
        case 0xEF: {
            const int32_t ea = EA();
            St16(regs.U, ea);
        } break;
        case 0xF0: {
            const int32_t ea = Immediate16();
            regs.B = Sub8(regs.B, ea, 0);
        } break;
        case 0xF1: {
            const int32_t ea = Immediate16();
            Sub8(regs.B, ea, 0);
        } break;
        case 0xF2: {
            const int32_t ea = Immediate16();
            regs.B = Sub8(regs.B, ea, regs.C);
        } break;
        case 0xF3: {
            const int32_t ea = Immediate16();
            ADDD(ea);
        } break;
        case 0xF4: {
            const int32_t ea = Immediate16();
            And8(regs.B, ea);
        } break;
        case 0xF5: {
            const int32_t ea = Immediate16();
            Bit8(regs.B, ea);
        } break;
        case 0xF6: {
            const int32_t ea = Immediate16();
            Ld8(regs.B, ea);
        } break;
        case 0xF7: {
            const int32_t ea = Immediate16();
            St8(regs.B, ea);
        } break;
        case 0xF8: {
            const int32_t ea = Immediate16();
            Eor8(regs.B, ea);
        } break;
        case 0xF9: {
            const int32_t ea = Immediate16();
            Add8(regs.B, ea, regs.C);
        } break;
        case 0xFA: {
            const int32_t ea = Immediate16();
            Or8(regs.B, ea);
        } break;
        case 0xFB: {
            const int32_t ea = Immediate16();
            Add8(regs.B, ea, 0);
        } break;
        case 0xFC: {
            const int32_t ea = Immediate16();
            LDD(ea);
        } break;
        case 0xFD: {
            const int32_t ea = Immediate16();
            St16(regs.GetD(), ea);
        } break;
        case 0xFE: {
            const int32_t ea = Immediate16();
            Ld16(regs.U, ea);
        } break;
        case 0xFF: {
            const int32_t ea = Immediate16();
            St16(regs.U, ea);
        } break;
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::OpcodesPage2() {
    const int32_t opcode = Immediate8();
    switch (opcode) {
        case 0x21: regs.pc = (regs.pc + 2) & 0xFFFF; break;
        case 0x22: LongBranch(Condition(0x2)); break;
        case 0x23: LongBranch(Condition(0x3)); break;
        case 0x24: LongBranch(Condition(0x4)); break;
        case 0x25: LongBranch(Condition(0x5)); break;
        case 0x26: LongBranch(Condition(0x6)); break;
        case 0x27: LongBranch(Condition(0x7)); break;
        case 0x28: LongBranch(Condition(0x8)); break;
        case 0x29: LongBranch(Condition(0x9)); break;
        case 0x2A: LongBranch(Condition(0xA)); break;
        case 0x2B: LongBranch(Condition(0xB)); break;
        case 0x2C: LongBranch(Condition(0xC)); break;
        case 0x2D: LongBranch(Condition(0xD)); break;
        case 0x2E: LongBranch(Condition(0xE)); break;
        case 0x2F: LongBranch(Condition(0xF)); break;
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
    regs.InstrCycles += kOpCycles[1][opcode];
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
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::OpcodesPage3() {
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
    regs.InstrCycles += kOpCycles[2][opcode];
    if constexpr (Traits::kDebugChecks) {
        const debugger::DebuggerState& state = services_.debug.MainDebugState;
        if (DecoderChecksWanted() && (state.BreakOpcodeEnabled | state.OpcodeFirstUse) != 0)
            [[unlikely]] {
            PageChecks(2, opcode);
        }
    }
}

// MPU4: repeats of the opcode just executed run within the same step while
// the ROM holds the same byte at pc. The peek reads the ROM image, so the run
// ends below the ROM window, where the next fetch would not come from ROM.
template <M6809Bus Bus, class Traits>
template <class Op>
void M6809<Bus, Traits>::RepeatRun(int32_t opcode, int32_t maxMore, Op op) {
    static_assert(Mpu4Bus<Bus>, "runs peek at the MPU4 ROM image");
    for (int32_t more = 0; more < maxMore; ++more) {
        if (regs.pc < 0x1000) return;
        if (bus_.PeekROM(static_cast<uint16_t>(regs.pc)) != opcode) return;
        op();
        regs.pc = (regs.pc + 1) & 0xFFFF;
        regs.InstrCycles += kOpCycles[0][opcode] + regs.ExtraCycles;
    }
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
