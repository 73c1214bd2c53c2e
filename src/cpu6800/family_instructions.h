#pragma once
// The instruction procedures: what each instruction does to the registers,
// the flags and memory. Every flag is stored as 0 or its bit weight; where
// C enters arithmetic it counts as 0 or 1. No procedure adds cycles: the
// step charges the table's. Included by family_core.h.

#include "core/common/branch_conditions.h"

namespace orvex::cpu6800 {

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Ld8(int32_t& r, int32_t ea) {
    r = Read8(ea);
    Logic(r);
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Ld16(int32_t& r, int32_t ea) {
    r = Read16(ea);
    SetNZ16(r);
    V() = 0;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::St8(int32_t r, int32_t ea) {
    Write8(ea, r);
    Logic(r);
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::St16(int32_t r, int32_t ea) {
    Write16(ea, r);
    SetNZ16(r);
    V() = 0;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::LDD(int32_t ea) {
    const int32_t w = Read16(ea);
    regs.SetD(w);
    SetNZ16(w);
    V() = 0;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::STD(int32_t ea) {
    St16(regs.D(), ea);
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Add8(int32_t& r, int32_t m, int32_t carry) {
    const int32_t t = r + m + carry;
    H() = (((r & 15) + (m & 15) + carry) & 0x10) << 1;
    C() = (t >> 8) & 1;
    V() = (((r ^ t) & (m ^ t)) >> 6) & Flag::V;
    r = t & 0xFF;
    SetNZ8(r);
}

// Returns the difference cut to 8 bits; H is left alone.
template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Sub8(int32_t r, int32_t m, int32_t borrow) {
    const int32_t d = r - borrow - m;
    C() = (d >> 8) & 1;
    V() = (((r ^ m) & (r ^ d)) >> 6) & Flag::V;
    const int32_t result = d & 0xFF;
    SetNZ8(result);
    return result;
}

// ADDD and SUBD: D plus or minus the word at ea, C and V from the 16-bit
// result; H is left alone.
template <M6800Bus Bus, class Traits>
template <bool Subtract>
inline void FamilyCore<Bus, Traits>::ArithD(int32_t ea) {
    const int32_t d = regs.D();
    const int32_t m = Read16(ea);
    const int32_t t = Subtract ? d - m : d + m;
    const int32_t overflow = Subtract ? (d ^ m) & (d ^ t) : (d ^ t) & (m ^ t);
    C() = (t >> 16) & 1;
    V() = (overflow >> 14) & Flag::V;
    regs.SetD(t & 0xFFFF);
    SetNZ16(t & 0xFFFF);
}

// N, Z and V follow the whole 16-bit difference; C is left alone.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::CPX(int32_t ea) {
    const int32_t w = Read16(ea);
    const int32_t d = regs.X - w;
    SetNZ16(d & 0xFFFF);
    V() = (((regs.X ^ w) & (regs.X ^ d)) >> 14) & Flag::V;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Logic(int32_t r) {
    SetNZ8(r);
    V() = 0;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Neg(int32_t v) {
    const int32_t r = (0 - v) & 0xFF;
    V() = r == 0x80 ? Flag::V : 0;
    C() = r != 0 ? Flag::C : 0;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Com(int32_t v) {
    const int32_t r = v ^ 0xFF;
    C() = Flag::C;
    Logic(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Inc(int32_t v) {
    V() = v == 0x7F ? Flag::V : 0;
    const int32_t r = (v + 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Dec(int32_t v) {
    V() = v == 0x80 ? Flag::V : 0;
    const int32_t r = (v - 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Asl(int32_t v) {
    C() = (v >> 7) & 1;
    const int32_t r = (v << 1) & 0xFF;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Asr(int32_t v) {
    C() = v & 1;
    const int32_t r = (v & 0x80) | (v >> 1);
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Lsr(int32_t v) {
    C() = v & 1;
    const int32_t r = v >> 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Rol(int32_t v) {
    const int32_t r = ((v << 1) | C()) & 0xFF;
    C() = (v >> 7) & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Ror(int32_t v) {
    const int32_t r = (v >> 1) | (C() << 7);
    C() = v & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Tst(int32_t v) {
    Logic(v);
    C() = 0;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Clr(int32_t& r) {
    r = 0;
    N() = 0;
    Z() = Flag::Z;
    V() = 0;
    C() = 0;
}

// CLR writes without reading the byte first.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::ClrMemory(int32_t ea) {
    Write8(ea, 0);
    int32_t zero = 0;
    Clr(zero);
}

// One read, the flags, then one write of the result at the same address.
template <M6800Bus Bus, class Traits>
template <class Op>
inline void FamilyCore<Bus, Traits>::Modify(int32_t ea, Op op) {
    Write8(ea, op(Read8(ea)));
}

// The mask byte, then the offset (indexed) or the address (direct), each
// fetched through the bus; then one read of the byte and, but for TIM, one
// write of the result. C and H are left alone.
template <M6800Bus Bus, class Traits>
template <bool Indexed, bool WriteBack, class Op>
inline void FamilyCore<Bus, Traits>::BitOperation(Op op) {
    const int32_t mask = Read8(ImmAddr8());
    int32_t ea = Read8(ImmAddr8());
    if constexpr (Indexed) ea = (ea + regs.X) & 0xFFFF;
    const int32_t r = op(Read8(ea), mask);
    if constexpr (WriteBack) Write8(ea, r);
    Logic(r);
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::ASLD() {
    C() = (regs.A >> 7) & 1;
    regs.A = ((regs.A << 1) & 0xFF) | (regs.B >> 7);
    regs.B = (regs.B << 1) & 0xFF;
    N() = (regs.A >> 4) & Flag::N;
    Z() = static_cast<int32_t>(regs.A == 0 && regs.B == 0) << 2;
    SetShiftV();
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::LSRD() {
    C() = regs.B & 1;
    regs.B = (regs.B >> 1) | ((regs.A & 1) << 7);
    regs.A >>= 1;
    N() = 0;
    Z() = static_cast<int32_t>(regs.A == 0 && regs.B == 0) << 2;
    V() = C() << 1;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::MUL() {
    regs.SetD(regs.A * regs.B);
    C() = (regs.B >> 7) & 1;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::XGDX() {
    const int32_t d = regs.D();
    regs.SetD(regs.X);
    regs.X = d;
}

// C is set by a high correction and otherwise kept, never cleared; H is
// left alone.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::DAA() {
    const int32_t lo = regs.A & 0x0F;
    const int32_t hi = regs.A & 0xF0;
    const int32_t low = (H() != 0 || lo > 9) ? 0x06 : 0;
    const int32_t high = (C() != 0 || hi > 0x90 || (hi > 0x80 && lo > 9)) ? 0x60 : 0;
    if (high != 0) C() = Flag::C;
    regs.A = (regs.A + high + low) & 0xFF;
    Logic(regs.A);
}

template <M6800Bus Bus, class Traits>
inline bool FamilyCore<Bus, Traits>::Condition(int32_t code) {
    return core::BranchTaken(code, N(), Z(), V(), C());
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Branch(int32_t code) {
    const int32_t offset = static_cast<int8_t>(Read8(ImmAddr8()));
    if (Condition(code)) regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Push(int32_t value) {
    Write8(regs.S, value);
    regs.S = (regs.S - 1) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline int32_t FamilyCore<Bus, Traits>::Pull() {
    regs.S = (regs.S + 1) & 0xFFFF;
    return Read8(regs.S);
}

// Both forms leave the high byte at s - 1, the low byte at s and S = s - 2;
// they differ in the order of the writes the bus sees.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::StackReturnAddress() {
    if constexpr (Traits::kByteStacking) {
        Push(regs.PC & 0xFF);
        Push(regs.PC >> 8);
    } else {
        regs.S = (regs.S - 1) & 0xFFFF;
        Write16(regs.S, regs.PC);
        regs.S = (regs.S - 1) & 0xFFFF;
    }
}

// The seven-byte frame of SWI, WAI and the interrupt entries: from s down,
// PC low, PC high, X low, X high, A, B, condition byte; S ends at s - 7.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::StackState() {
    const int32_t cc = regs.ComposeCC() + Traits::kStackedCCHighBits;
    if constexpr (Traits::kByteStacking) {
        Push(regs.PC & 0xFF);
        Push(regs.PC >> 8);
        Push(regs.X & 0xFF);
        Push(regs.X >> 8);
        Push(regs.A);
        Push(regs.B);
        Push(cc);
    } else {
        regs.S = (regs.S - 1) & 0xFFFF;
        Write16(regs.S, regs.PC);
        regs.S = (regs.S - 2) & 0xFFFF;
        Write16(regs.S, regs.X);
        regs.S = (regs.S - 1) & 0xFFFF;
        Write8(regs.S, regs.A);
        regs.S = (regs.S - 1) & 0xFFFF;
        Write8(regs.S, regs.B);
        regs.S = (regs.S - 1) & 0xFFFF;
        Write8(regs.S, cc);
        regs.S = (regs.S - 1) & 0xFFFF;
    }
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::BSR() {
    const int32_t offset = static_cast<int8_t>(Read8(ImmAddr8()));
    StackReturnAddress();
    regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::JSR(int32_t ea) {
    StackReturnAddress();
    regs.PC = ea;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::RTS() {
    regs.S = (regs.S + 1) & 0xFFFF;
    regs.PC = Read16(regs.S);
    regs.S = (regs.S + 1) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::RTI() {
    regs.DecomposeCC(Pull());
    regs.B = Pull();
    regs.A = Pull();
    regs.S = (regs.S + 1) & 0xFFFF;
    regs.X = Read16(regs.S);
    regs.S = (regs.S + 2) & 0xFFFF;
    regs.PC = Read16(regs.S);
    regs.S = (regs.S + 1) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::SWI() {
    StackState();
    I() = Flag::I;
    regs.PC = Read16(Vector::SWI);
}

template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::WAI() {
    if constexpr (Traits::kWai == Wai::StacksAndWaits) {
        if (regs.WaiWait != 0) return;
        regs.WaiWait = 1;
        StackState();
    } else if constexpr (Traits::kWai == Wai::LogsAndHalts) {
        services_.log.OutMSG("WAI was used", 1);
    }
}

// The board has nothing to wake a sleeping processor: the line halts it,
// and running it again continues after the SLP.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::SLP() {
    services_.log.OutMSG(Traits::kSleepLine, 1);
}

}  // namespace orvex::cpu6800
