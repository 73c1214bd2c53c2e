/*
 * Executes 6809 instructions against a register set and a bus, keeping each condition flag in its
 * own field, already placed at its bit in CC. ALU handlers take a byte or an address, set the
 * flags and leave the result in a register or return it, so one body can serve several registers
 * or a memory operand. The flag fields are joined into one byte when CC is stacked, transferred or
 * masked, and split again on the way back. Stack handlers lower the pointer before a write and
 * raise it after a read, so it rests on the last byte pushed. Registers are wider than the chip's,
 * so results are masked to 8 or 16 bits before they are kept.
 */
#pragma once
// The instruction handlers: arithmetic, logic and shifts, data movement and
// control flow. Memory operands arrive as effective addresses and are read
// here, through the bus, immediate operands included. Included by m6809.h.

#include "core/common/branch_conditions.h"
#include "core/common/helpers.h"

namespace orvex::cpu6809 {

// ---- Arithmetic -----------------------------------------------------------

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Add8(int32_t& r, int32_t ea, int32_t carry) {
    // The operand is read once and kept, because the flags need it along with the old r and the
    // unmasked sum.
    const int32_t m = Read8(ea);
    const int32_t t = r + m + carry;
    // The flags straight from the bits, without branches: the carry into
    // bit 4, and a sign change that both operands' signs did not make.
    regs.H = ((r ^ m ^ t) & 0x10) << 1;
    regs.C = (t >> 8) & 1;
    // 0x7F + 0x01 gives 0x80: both operands differ from the sum in bit 7, so 0x80 >> 6 leaves 2,
    // the V bit. H is set as well, C is not.
    regs.V = ((r ^ t) & (m ^ t) & 0x80) >> 6;
    r = t & 0xFF;
    SetNZ8(r);
}

// Returns the masked difference; the compares discard it. H is left alone.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Sub8(int32_t r, int32_t ea, int32_t carry) {
    const int32_t m = Read8(ea);
    const int32_t t = r - m - carry;
    // A borrow makes t negative, and its sign bits reach bit 8: 0x00 - 0x01 is -1, so C becomes 1.
    regs.C = (t >> 8) & 1;
    // Subtraction overflows when the operands' signs differ and the result's sign is not that of
    // r: 0x80 - 0x01 = 0x7F sets V.
    regs.V = ((r ^ m) & (r ^ t) & 0x80) >> 6;
    SetNZ8(t & 0xFF);
    return t & 0xFF;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ADDD(int32_t ea) {
    // D is copied before SetD overwrites it, since V below needs the old value.
    const int32_t d = regs.GetD();
    const int32_t w = Read16(ea);
    const int32_t t = d + w;
    // t goes in unmasked and has bit 16 set on a carry, so this relies on SetD dropping that bit.
    regs.SetD(t);
    regs.C = (t >> 16) & 1;
    regs.V = ((d ^ t) & (w ^ t) & 0x8000) >> 14;
    SetNZ16(t & 0xFFFF);
}

template <M6809Bus Bus, class Traits>
inline int32_t M6809<Bus, Traits>::Sub16(int32_t r, int32_t ea) {
    const int32_t w = Read16(ea);
    const int32_t t = r - w;
    regs.C = (t >> 16) & 1;
    // Same overflow test as in Sub8, one byte higher: 0x8000 >> 14 again lands on 2, the V bit.
    regs.V = ((r ^ w) & (r ^ t) & 0x8000) >> 14;
    SetNZ16(t & 0xFFFF);
    return t & 0xFFFF;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Neg(int32_t v) {
    // Negating is 0 - v, which borrows for all values but 0. 0x80 has no positive counterpart in 8
    // bits, so it stays 0x80 and sets V.
    regs.C = v != 0 ? Flag::C : 0;
    regs.V = v == 0x80 ? Flag::V : 0;
    const int32_t r = (0 - v) & 0xFF;
    SetNZ8(r);
    return r;
}

// C is left untouched here and in Inc, so a loop counter can be stepped between the parts of a
// multi-byte addition without losing the carry.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Dec(int32_t v) {
    regs.V = v == 0x80 ? Flag::V : 0;
    const int32_t r = (v - 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Inc(int32_t v) {
    // 0x7F is the one value that steps over the signed limit, to 0x80.
    regs.V = v == 0x7F ? Flag::V : 0;
    const int32_t r = (v + 1) & 0xFF;
    SetNZ8(r);
    return r;
}

// Corrects A after a BCD addition, using the H and C that the addition left. 0x19 + 0x28 leaves
// 0x41 with H set; adding 0x06 gives 0x47.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::DAA() {
    const int32_t lo = regs.A & 0x0F;
    const int32_t hi = regs.A & 0xF0;
    int32_t correction = regs.H != 0 || lo > 9 ? 0x06 : 0;
    // A high digit of 9 needs correcting too when the low digit will carry into it: 0x9A gets
    // 0x66, giving 0x100, so A is 0x00 with C set.
    if (regs.C != 0 || hi > 0x90 || (hi > 0x80 && lo > 9)) correction |= 0x60;
    const int32_t t = regs.A + correction;
    if (t > 0xFF) regs.C = Flag::C;  // DAA never clears C
    regs.A = t & 0xFF;
    SetNZ8(regs.A);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::MUL() {
    const int32_t p = regs.A * regs.B;
    regs.SetD(p);
    regs.Z = p == 0 ? Flag::Z : 0;
    // B is read after SetD, so this is bit 7 of the product's low byte. Adding C to A then rounds
    // the product to its high byte: 0x0C * 0x20 = 0x0180 sets C, and A goes from 1 to 2. N and V
    // keep their values.
    regs.C = (regs.B & 0x80) != 0 ? Flag::C : 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::SEX() {
    regs.A = (regs.B & 0x80) != 0 ? 0xFF : 0;
    // A is now 0xFF or 0, so masking it yields the N bit or nothing. Z can look at B alone,
    // because A is 0 whenever B is.
    regs.N = regs.A & Flag::N;
    regs.Z = regs.B == 0 ? Flag::Z : 0;
}

// ---- Logic, shifts and condition codes ------------------------------------

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::And8(int32_t& r, int32_t ea) {
    r &= Read8(ea);
    SetNZ8(r);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Or8(int32_t& r, int32_t ea) {
    r |= Read8(ea);
    SetNZ8(r);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Eor8(int32_t& r, int32_t ea) {
    r ^= Read8(ea);
    SetNZ8(r);
    regs.V = 0;
}

// r comes by value and the AND is dropped, so the flags are the sole result. C is kept, as in the
// other logic handlers above.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Bit8(int32_t r, int32_t ea) {
    SetNZ8(r & Read8(ea));
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Tst(int32_t v) {
    SetNZ8(v);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Clr(int32_t& r) {
    r = 0;
    regs.N = 0;
    regs.Z = Flag::Z;
    regs.V = 0;
    regs.C = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::CLRMem(int32_t ea) {
    Write8(ea, 0);  // no read of the location first
    regs.N = 0;
    regs.Z = Flag::Z;
    regs.V = 0;
    regs.C = 0;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Com(int32_t v) {
    const int32_t r = v ^ 0xFF;
    SetNZ8(r);
    regs.V = 0;
    regs.C = Flag::C;
    return r;
}

// Bit 0 falls into C and a 0 enters at bit 7, so N can't be set. V is left alone.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Lsr(int32_t v) {
    regs.C = v & 1;
    const int32_t r = v >> 1;
    regs.N = 0;
    regs.Z = r == 0 ? Flag::Z : 0;
    return r;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Ror(int32_t v) {
    // The old C enters at bit 7, so it must be used before the next line replaces it. The shift by
    // 7 needs C to be exactly 0 or 1. With v = 0x01 and C = 1, r is 0x80 and C stays 1.
    const int32_t r = (v >> 1) | (regs.C << 7);
    regs.C = v & 1;
    SetNZ8(r);
    return r;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Asr(int32_t v) {
    // Bit 7 is put back to keep the sign: 0x81 becomes 0xC0, with C set.
    const int32_t r = (v >> 1) | (v & 0x80);
    regs.C = v & 1;
    SetNZ8(r);
    return r;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Asl(int32_t v) {
    const int32_t r = (v << 1) & 0xFF;
    regs.C = (v >> 7) & 1;
    // V is set when bits 7 and 6 differ, meaning the shift changes the sign: 0x40 becomes 0x80
    // with V set and C clear.
    regs.V = ((v ^ (v << 1)) & 0x80) != 0 ? Flag::V : 0;
    SetNZ8(r);
    return r;
}

template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::Rol(int32_t v) {
    // Uses the old C as the new bit 0, so it has to come before C is reloaded from bit 7.
    const int32_t r = ((v << 1) | regs.C) & 0xFF;
    regs.C = (v >> 7) & 1;
    regs.V = ((v ^ (v << 1)) & 0x80) != 0 ? Flag::V : 0;
    SetNZ8(r);
    return r;
}

// One read, the flags, then one write of the result to the same address.
template <M6809Bus Bus, class Traits>
template <class Op>
void M6809<Bus, Traits>::Modify(int32_t ea, Op op) {
    const int32_t result = op(Read8(ea));
    Write8(ea, result);
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ANDCC() {
    // A 0 bit in the operand clears that flag and a 1 keeps it: 0xFE clears C and nothing else.
    regs.DecomposeCC(regs.ComposeCC() & Immediate8());
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ORCC() {
    regs.DecomposeCC(regs.ComposeCC() | Immediate8());
}

// ---- Loads, stores, transfers and the stacks ------------------------------

template <M6809Bus Bus, class Traits>
inline void M6809<Bus, Traits>::Ld8(int32_t& r, int32_t ea) {
    r = Read8(ea);
    SetNZ8(r);
    regs.V = 0;
}

// For whole 16-bit registers. D is made of A and B and has no field to bind r to, hence the
// separate LDD.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Ld16(int32_t& r, int32_t ea) {
    r = Read16(ea);
    SetNZ16(r);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::LDD(int32_t ea) {
    const int32_t w = Read16(ea);
    regs.SetD(w);
    SetNZ16(w);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
inline void M6809<Bus, Traits>::St8(int32_t r, int32_t ea) {
    Write8(ea, r);
    SetNZ8(r);
    regs.V = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::St16(int32_t r, int32_t ea) {
    Write16(ea, r);
    SetNZ16(r);
    regs.V = 0;
}

// For X and Y: the chip sets Z when loading these, which lets a loop count on them, while LEAS and
// LEAU leave the flags alone.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
void M6809<Bus, Traits>::LEAXY(int32_t& r) {
    r = EA<kChecks>();
    regs.Z = r == 0 ? Flag::Z : 0;
}

// Register codes of the TFR and EXG postbyte; codes naming no register read 0.
template <M6809Bus Bus, class Traits>
int32_t M6809<Bus, Traits>::GetRegister(int32_t code) const {
    switch (code) {
        case 0x0: return regs.GetD();
        case 0x1: return regs.X;
        case 0x2: return regs.Y;
        case 0x3: return regs.U;
        case 0x4: return regs.S;
        case 0x5: return regs.pc;
        // 8-bit registers come back zero-extended, so a transfer from A = 0x12 to X stores 0x0012.
        case 0x8: return regs.A;
        case 0x9: return regs.B;
        case 0xA: return regs.ComposeCC();
        case 0xB: return regs.dp;
        default: return 0;
    }
}

// A 16-bit value moved into an 8-bit register keeps its low byte, as on the
// chip, so A, B and dp never hold more than 8 bits.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::SetRegister(int32_t code, int32_t value) {
    switch (code) {
        case 0x0: regs.SetD(value); break;
        case 0x1: regs.X = value & 0xFFFF; break;
        case 0x2: regs.Y = value & 0xFFFF; break;
        case 0x3: regs.U = value & 0xFFFF; break;
        case 0x4: regs.S = value & 0xFFFF; break;
        case 0x5: regs.pc = value & 0xFFFF; break;
        case 0x8: regs.A = value & 0xFF; break;
        case 0x9: regs.B = value & 0xFF; break;
        case 0xA: regs.DecomposeCC(value); break;
        case 0xB: regs.dp = value & 0xFF; break;
        default: break;
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::TFR() {
    const int32_t postbyte = Immediate8();
    // The high half of the postbyte names the source, the low half the destination: 0x12 copies X
    // to Y.
    SetRegister(postbyte & 0x0F, GetRegister(postbyte >> 4));
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::EXG() {
    const int32_t postbyte = Immediate8();
    int32_t first = postbyte >> 4;
    const int32_t second = postbyte & 0x0F;
    // Both values are read before either register is written, or the second read could see the
    // first write.
    const int32_t firstValue = GetRegister(first);
    const int32_t secondValue = GetRegister(second);
    SetRegister(second, firstValue);
    // A first code naming no register sends the second value to D.
    if (first == 0x6 || first == 0x7 || first >= 0xC) first = 0x0;
    // With postbyte 0x61, X receives 0 and D receives the old X.
    SetRegister(first, secondValue);
}

// PSHS/PSHU: sp is the stack pushed on, otherStack the register that bit 6
// pushes (U for PSHS, S for PSHU).
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Push(int32_t& sp, int32_t otherStack) {
    const int32_t postbyte = Immediate8();
    const auto push16 = [&](int32_t value) {
        sp = (sp - 2) & 0xFFFF;
        Write16(sp, value);
        regs.ExtraCycles += 2;
    };
    const auto push8 = [&](int32_t value) {
        sp = (sp - 1) & 0xFFFF;
        Write8(sp, value);
        regs.ExtraCycles += 1;
    };
    // Runs from bit 7 down to bit 0, so CC ends at the lowest address and Pull can go upward.
    // Postbyte 0x06 with sp = 0x2000 puts B at 0x1FFF and A at 0x1FFE. Each byte pushed costs one
    // extra cycle.
    if (postbyte & 0x80) push16(regs.pc);
    if (postbyte & 0x40) push16(otherStack);
    if (postbyte & 0x20) push16(regs.Y);
    if (postbyte & 0x10) push16(regs.X);
    if (postbyte & 0x08) push8(regs.dp);
    if (postbyte & 0x04) push8(regs.B);
    if (postbyte & 0x02) push8(regs.A);
    if (postbyte & 0x01) push8(regs.ComposeCC());
}

// PULS/PULU: a pulled other stack pointer takes effect at once; the pulls
// that follow still come from sp.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::Pull(int32_t& sp, int32_t& otherStack) {
    const int32_t postbyte = Immediate8();
    const auto pull8 = [&] {
        const int32_t value = Read8(sp);
        regs.ExtraCycles += 1;
        sp = (sp + 1) & 0xFFFF;
        return value;
    };
    const auto pull16 = [&] {
        const int32_t value = Read16(sp);
        regs.ExtraCycles += 2;
        sp = (sp + 2) & 0xFFFF;
        return value;
    };
    // The exact reverse of Push's order; changing one without the other would load registers with
    // each other's bytes.
    if (postbyte & 0x01) regs.DecomposeCC(pull8());
    if (postbyte & 0x02) regs.A = pull8();
    if (postbyte & 0x04) regs.B = pull8();
    if (postbyte & 0x08) regs.dp = pull8();
    if (postbyte & 0x10) regs.X = pull16();
    if (postbyte & 0x20) regs.Y = pull16();
    if (postbyte & 0x40) otherStack = pull16();
    // Pulled last, since pc lies at the top of the frame. This lets a pull that includes pc
    // restore registers and return in one instruction.
    if (postbyte & 0x80) regs.pc = pull16();
}

// ---- Branches, jumps, returns and interrupts ------------------------------

template <M6809Bus Bus, class Traits>
bool M6809<Bus, Traits>::Condition(int32_t code) const {
    return core::BranchTaken(code, regs.N, regs.Z, regs.V, regs.C);
}

// The branches fetch their offset before reading the flags, so that fewer
// registers are kept across the fetch's slow path, and write pc once.
template <M6809Bus Bus, class Traits>
inline void M6809<Bus, Traits>::Branch(int32_t code) {
    const auto offset = static_cast<int8_t>(Read8(regs.pc));
    const int32_t next = (regs.pc + 1) & 0xFFFF;
    // The offset counts from the byte after itself. With the offset 0xFE at 0x1001, next is 0x1002
    // and the target 0x1000, the branch's own opcode.
    regs.pc = Condition(code) ? (next + offset) & 0xFFFF : next;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::LongBranch(int32_t code) {
    const int32_t offset = Immediate16();
    if (Condition(code)) {
        regs.ExtraCycles += 1;
        // The offset needs no sign extension, because the mask wraps the sum: 0x1004 + 0xFFFC =
        // 0x11000 becomes 0x1000. The extra cycle is charged when the branch is taken.
        regs.pc = (regs.pc + offset) & 0xFFFF;
    }
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::BSR() {
    // Fetched before the push, so that the stacked pc is the return address, past the offset.
    const int32_t offset = core::UByteToSByte(Immediate8());
    regs.S = (regs.S - 2) & 0xFFFF;
    Write16(regs.S, regs.pc);
    regs.pc = (regs.pc + offset) & 0xFFFF;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::LBSR() {
    const int32_t offset = Immediate16();
    regs.S = (regs.S - 2) & 0xFFFF;
    Write16(regs.S, regs.pc);
    regs.pc = (regs.pc + offset) & 0xFFFF;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::JSR(int32_t ea) {
    regs.S = (regs.S - 2) & 0xFFFF;
    Write16(regs.S, regs.pc);
    // ea was worked out before S moved, so a target based on S is not disturbed by the push. It is
    // stored unmasked and must already fit 16 bits.
    regs.pc = ea;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::RTS() {
    regs.pc = Read16(regs.S);
    regs.S = (regs.S + 2) & 0xFFFF;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::RTI() {
    // CC comes first because the E bit just pulled, not the one before, tells how much was
    // stacked: the full 12 bytes, or just CC and pc, 3 bytes.
    regs.DecomposeCC(Read8(regs.S));
    regs.S = (regs.S + 1) & 0xFFFF;
    if (regs.E != 0) {
        const auto pull8 = [&] {
            const int32_t value = Read8(regs.S);
            regs.S = (regs.S + 1) & 0xFFFF;
            return value;
        };
        const auto pull16 = [&] {
            const int32_t value = Read16(regs.S);
            regs.S = (regs.S + 2) & 0xFFFF;
            return value;
        };
        regs.A = pull8();
        regs.B = pull8();
        regs.dp = pull8();
        regs.X = pull16();
        regs.Y = pull16();
        regs.U = pull16();
        // One cycle for each of the 9 further bytes: A, B, dp, X, Y and U.
        regs.ExtraCycles += 9;
    }
    regs.pc = Read16(regs.S);
    regs.S = (regs.S + 2) & 0xFFFF;
}

// The 12-byte frame: pc, U, Y, X, dp, B, A, then CC (E as the caller set it).
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::StackEntireState() {
    // S itself is not saved; RTI gets it back by pulling as many bytes as were pushed. The order
    // here must stay the mirror of RTI's.
    for (const int32_t value : {regs.pc, regs.U, regs.Y, regs.X}) {
        regs.S = (regs.S - 2) & 0xFFFF;
        Write16(regs.S, value);
    }
    for (const int32_t value : {regs.dp, regs.B, regs.A}) {
        regs.S = (regs.S - 1) & 0xFFFF;
        Write8(regs.S, value);
    }
    regs.S = (regs.S - 1) & 0xFFFF;
    Write8(regs.S, regs.ComposeCC());
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::SoftwareInterrupt(uint16_t vector, bool masks) {
    // E goes in before stacking, so that the saved CC makes RTI pull the full frame.
    regs.E = Flag::E;
    StackEntireState();
    if (masks) {
        regs.F = Flag::F;
        regs.I = Flag::I;
    }
    regs.pc = Read16(vector);
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::CWAI() {
    // While the wait lasts, running this again does nothing; without the check each pass would
    // stack another frame.
    if (regs.CwaiWait != 0) return;
    regs.CwaiWait = 1;
    const int32_t mask = Read8(regs.pc);
    regs.DecomposeCC(regs.ComposeCC() & mask);
    // pc steps over the mask byte before it is stacked, so RTI resumes at the next instruction.
    regs.pc = (regs.pc + 1) & 0xFFFF;
    // Set after the mask is applied, so a mask with bit 7 clear can't remove E from the saved CC.
    regs.E = Flag::E;
    StackEntireState();
    regs.ExtraCycles += 18;
}

}  // namespace orvex::cpu6809
