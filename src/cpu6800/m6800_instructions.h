#pragma once
// The instruction procedures: what each instruction does to the registers,
// the flags and memory. Every flag is stored as 0 or its bit weight; where
// C enters arithmetic it counts as 0 or 1. Included by m6800.h.

#include "core/common/status_log.h"

namespace orvex::cpu6800 {

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Ld8(int32_t& r, int32_t ea) {
    r = Read8(ea);
    SetNZ8(r);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Ld16(int32_t& r, int32_t ea) {
    r = Read16(ea);
    SetNZ16(r);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::St8(int32_t r, int32_t ea) {
    Write8(ea, r);
    SetNZ8(r);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::St16(int32_t r, int32_t ea) {
    Write16(ea, r);
    SetNZ16(r);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Add8(int32_t& r, int32_t m, int32_t carry) {
    const int32_t t = r + m + carry;
    regs.HFlag = (((r & 15) + (m & 15) + carry) & 0x10) << 1;
    regs.CFlag = (t >> 8) & 1;
    regs.VFlag = (((r ^ t) & (m ^ t)) >> 6) & Flag::V;
    r = t & 0xFF;
    SetNZ8(r);
}

// Returns the difference masked to 8 bits; H is left alone.
template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Sub8(int32_t r, int32_t m, int32_t borrow) {
    const int32_t d = r - borrow - m;
    regs.CFlag = (d >> 8) & 1;
    regs.VFlag = (((r ^ m) & (r ^ d)) >> 6) & Flag::V;
    const int32_t result = d & 0xFF;
    SetNZ8(result);
    return result;
}

// N and V follow the whole 16-bit difference; C is left alone.
template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::CPX(int32_t ea) {
    const int32_t w = Read16(ea);
    const int32_t d = regs.X - w;
    SetNZ16(d & 0xFFFF);
    regs.VFlag = (((regs.X ^ w) & (regs.X ^ d)) >> 14) & Flag::V;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Logic(int32_t r) {
    SetNZ8(r);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Neg(int32_t v) {
    const int32_t r = (0 - v) & 0xFF;
    regs.VFlag = r == 0x80 ? Flag::V : 0;
    regs.CFlag = r != 0 ? 1 : 0;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Com(int32_t v) {
    const int32_t r = v ^ 0xFF;
    regs.CFlag = 1;
    regs.VFlag = 0;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Inc(int32_t v) {
    regs.VFlag = v == 0x7F ? Flag::V : 0;
    const int32_t r = (v + 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Dec(int32_t v) {
    regs.VFlag = v == 0x80 ? Flag::V : 0;
    const int32_t r = (v - 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Asl(int32_t v) {
    regs.CFlag = (v >> 7) & 1;
    const int32_t r = (v << 1) & 0xFF;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Asr(int32_t v) {
    regs.CFlag = v & 1;
    const int32_t r = (v & 0x80) | (v >> 1);
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Lsr(int32_t v) {
    regs.CFlag = v & 1;
    const int32_t r = v >> 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Rol(int32_t v) {
    const int32_t r = ((v << 1) | regs.CFlag) & 0xFF;
    regs.CFlag = (v >> 7) & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Ror(int32_t v) {
    const int32_t r = (v >> 1) | (regs.CFlag << 7);
    regs.CFlag = v & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Tst(int32_t v) {
    SetNZ8(v);
    regs.VFlag = 0;
    regs.CFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Clr(int32_t& r) {
    r = 0;
    regs.NFlag = 0;
    regs.ZFlag = Flag::Z;
    regs.VFlag = 0;
    regs.CFlag = 0;
}

// One read, the flags, then one write of the result.
template <M6800Bus Bus, class Traits>
template <class Op>
inline void M6800<Bus, Traits>::Modify(int32_t ea, Op op) {
    Write8(ea, op(Read8(ea)));
}

// C is set by a high correction and otherwise kept, never cleared.
template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::DAA() {
    const int32_t lo = regs.A & 0x0F;
    const int32_t hi = regs.A & 0xF0;
    const int32_t low = (regs.HFlag != 0 || lo > 9) ? 0x06 : 0;
    const int32_t high = (regs.CFlag != 0 || hi > 0x90 || (hi > 0x80 && lo > 9)) ? 0x60 : 0;
    if (high != 0) regs.CFlag = 1;
    regs.A = (regs.A + high + low) & 0xFF;
    SetNZ8(regs.A);
    regs.VFlag = 0;
}

template <M6800Bus Bus, class Traits>
inline bool M6800<Bus, Traits>::Condition(int32_t code) const {
    const bool n = regs.NFlag != 0;
    const bool v = regs.VFlag != 0;
    const bool z = regs.ZFlag != 0;
    const bool c = regs.CFlag != 0;
    switch (code) {
        case 0x0: return true;
        case 0x2: return !c && !z;
        case 0x3: return c || z;
        case 0x4: return !c;
        case 0x5: return c;
        case 0x6: return !z;
        case 0x7: return z;
        case 0x8: return !v;
        case 0x9: return v;
        case 0xA: return !n;
        case 0xB: return n;
        case 0xC: return n == v;
        case 0xD: return n != v;
        case 0xE: return !z && n == v;
        default: return z || n != v;
    }
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Branch(int32_t code) {
    const int32_t offset = static_cast<int8_t>(Read8(ImmAddr8()));
    if (Condition(code)) regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::Push(int32_t value) {
    Write8(regs.S, value);
    regs.S = (regs.S - 1) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline int32_t M6800<Bus, Traits>::Pull() {
    regs.S = (regs.S + 1) & 0xFFFF;
    return Read8(regs.S);
}

// Both forms leave the high byte at s - 1, the low byte at s and S = s - 2;
// they differ in the order of the writes the bus sees.
template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::StackReturnAddress() {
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
inline void M6800<Bus, Traits>::StackState() {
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
inline void M6800<Bus, Traits>::BSR() {
    const int32_t offset = static_cast<int8_t>(Read8(ImmAddr8()));
    StackReturnAddress();
    regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::JSR(int32_t ea) {
    StackReturnAddress();
    regs.PC = ea;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::RTS() {
    regs.S = (regs.S + 1) & 0xFFFF;
    regs.PC = Read16(regs.S);
    regs.S = (regs.S + 1) & 0xFFFF;
}

template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::RTI() {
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
inline void M6800<Bus, Traits>::SWI() {
    StackState();
    regs.IFlag = Flag::I;
    regs.PC = Read16(Vector::SWI);
}

// On the MPU3, WAI stacks the frame and the loop skips the processor until an
// interrupt entry takes its vector; on the System 83 it halts the board.
template <M6800Bus Bus, class Traits>
inline void M6800<Bus, Traits>::WAI() {
    if constexpr (Traits::kWaiWaits) {
        if (regs.WaiWait != 0) return;
        regs.WaiWait = 1;
        StackState();
    } else {
        services_.log.OutMSG("WAI was used", 1);
    }
}

}  // namespace orvex::cpu6800
