#pragma once
// The instruction procedures: what each instruction does to the registers,
// the flags and memory. Every flag is stored as 0 or its bit weight; where
// C enters arithmetic it counts as 0 or 1. No procedure adds cycles: the
// step charges the table's. Included by hd6303y.h.

namespace orvex::cpu6303 {

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Ld8(int32_t& r, int32_t ea) {
    r = Read8(ea);
    Logic(r);
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Ld16(int32_t& r, int32_t ea) {
    r = Read16(ea);
    SetNZ16(r);
    regs.V = 0;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::St8(int32_t r, int32_t ea) {
    Write8(ea, r);
    Logic(r);
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::St16(int32_t r, int32_t ea) {
    Write16(ea, r);
    SetNZ16(r);
    regs.V = 0;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::LDD(int32_t ea) {
    const int32_t w = Read16(ea);
    regs.SetD(w);
    SetNZ16(w);
    regs.V = 0;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::STD(int32_t ea) {
    St16(regs.D(), ea);
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Add8(int32_t& r, int32_t m, int32_t carry) {
    const int32_t t = r + m + carry;
    regs.H = (((r & 15) + (m & 15) + carry) & 0x10) << 1;
    regs.C = (t >> 8) & 1;
    regs.V = (((r ^ t) & (m ^ t)) >> 6) & Flag::V;
    r = t & 0xFF;
    SetNZ8(r);
}

// Returns the difference cut to 8 bits; H is left alone.
template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Sub8(int32_t r, int32_t m, int32_t borrow) {
    const int32_t d = r - borrow - m;
    regs.C = (d >> 8) & 1;
    regs.V = (((r ^ m) & (r ^ d)) >> 6) & Flag::V;
    const int32_t result = d & 0xFF;
    SetNZ8(result);
    return result;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::ADDD(int32_t ea) {
    const int32_t d = regs.D();
    const int32_t m = Read16(ea);
    const int32_t t = d + m;
    regs.C = (t >> 16) & 1;
    regs.V = (((d ^ t) & (m ^ t)) >> 14) & Flag::V;
    regs.SetD(t & 0xFFFF);
    SetNZ16(t & 0xFFFF);
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::SUBD(int32_t ea) {
    const int32_t d = regs.D();
    const int32_t m = Read16(ea);
    const int32_t t = d - m;
    regs.C = (t >> 16) & 1;
    regs.V = (((d ^ m) & (d ^ t)) >> 14) & Flag::V;
    regs.SetD(t & 0xFFFF);
    SetNZ16(t & 0xFFFF);
}

// N, Z and V follow the whole 16-bit difference; C is left alone.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::CPX(int32_t ea) {
    const int32_t w = Read16(ea);
    const int32_t d = regs.X - w;
    SetNZ16(d & 0xFFFF);
    regs.V = (((regs.X ^ w) & (regs.X ^ d)) >> 14) & Flag::V;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Logic(int32_t r) {
    SetNZ8(r);
    regs.V = 0;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Neg(int32_t v) {
    const int32_t r = (0 - v) & 0xFF;
    regs.V = r == 0x80 ? Flag::V : 0;
    regs.C = r != 0 ? Flag::C : 0;
    SetNZ8(r);
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Com(int32_t v) {
    const int32_t r = v ^ 0xFF;
    regs.C = Flag::C;
    Logic(r);
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Inc(int32_t v) {
    regs.V = v == 0x7F ? Flag::V : 0;
    const int32_t r = (v + 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Dec(int32_t v) {
    regs.V = v == 0x80 ? Flag::V : 0;
    const int32_t r = (v - 1) & 0xFF;
    SetNZ8(r);
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Asl(int32_t v) {
    regs.C = (v >> 7) & 1;
    const int32_t r = (v << 1) & 0xFF;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Asr(int32_t v) {
    regs.C = v & 1;
    const int32_t r = (v & 0x80) | (v >> 1);
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Lsr(int32_t v) {
    regs.C = v & 1;
    const int32_t r = v >> 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Rol(int32_t v) {
    const int32_t r = ((v << 1) | regs.C) & 0xFF;
    regs.C = (v >> 7) & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Ror(int32_t v) {
    const int32_t r = (v >> 1) | (regs.C << 7);
    regs.C = v & 1;
    SetNZ8(r);
    SetShiftV();
    return r;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Tst(int32_t v) {
    Logic(v);
    regs.C = 0;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Clr(int32_t& r) {
    r = 0;
    regs.N = 0;
    regs.Z = Flag::Z;
    regs.V = 0;
    regs.C = 0;
}

// CLR writes without reading the byte first.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::ClrMemory(int32_t ea) {
    Write8(ea, 0);
    int32_t zero = 0;
    Clr(zero);
}

// One read, the flags, then one write of the result at the same address.
template <HD6303YBus Bus, class Traits>
template <class Op>
inline void HD6303Y<Bus, Traits>::Modify(int32_t ea, Op op) {
    Write8(ea, op(Read8(ea)));
}

// The mask byte, then the offset (indexed) or the address (direct), each
// fetched through the bus; then one read of the byte and, but for TIM, one
// write of the result. C and H are left alone.
template <HD6303YBus Bus, class Traits>
template <bool Indexed, bool WriteBack, class Op>
inline void HD6303Y<Bus, Traits>::BitOperation(Op op) {
    const int32_t mask = Read8(Castle1Immediate8());
    int32_t ea = Read8(Castle1Immediate8());
    if constexpr (Indexed) ea = (ea + regs.X) & 0xFFFF;
    const int32_t r = op(Read8(ea), mask);
    if constexpr (WriteBack) Write8(ea, r);
    Logic(r);
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::ASLD() {
    regs.C = (regs.A >> 7) & 1;
    regs.A = ((regs.A << 1) & 0xFF) | (regs.B >> 7);
    regs.B = (regs.B << 1) & 0xFF;
    regs.N = (regs.A >> 4) & Flag::N;
    regs.Z = static_cast<int32_t>(regs.A == 0 && regs.B == 0) << 2;
    SetShiftV();
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::LSRD() {
    regs.C = regs.B & 1;
    regs.B = (regs.B >> 1) | ((regs.A & 1) << 7);
    regs.A >>= 1;
    regs.N = 0;
    regs.Z = static_cast<int32_t>(regs.A == 0 && regs.B == 0) << 2;
    regs.V = regs.C << 1;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::MUL() {
    regs.SetD(regs.A * regs.B);
    regs.C = (regs.B >> 7) & 1;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::XGDX() {
    const int32_t d = regs.D();
    regs.SetD(regs.X);
    regs.X = d;
}

// C is set by a carry out of the correction and otherwise kept, never
// cleared; H is left alone.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::DAA() {
    const int32_t lo = regs.A & 0x0F;
    const int32_t hi = regs.A & 0xF0;
    const int32_t low = (regs.H != 0 || lo > 9) ? 0x06 : 0;
    const int32_t high = (regs.C != 0 || hi > 0x90 || (hi > 0x80 && lo > 9)) ? 0x60 : 0;
    const int32_t r = regs.A + high + low;
    if (r > 0xFF) regs.C = Flag::C;
    regs.A = r & 0xFF;
    Logic(regs.A);
}

template <HD6303YBus Bus, class Traits>
inline bool HD6303Y<Bus, Traits>::Condition(int32_t code) const {
    const bool n = regs.N != 0;
    const bool v = regs.V != 0;
    const bool z = regs.Z != 0;
    const bool c = regs.C != 0;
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

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Branch(int32_t code) {
    const int32_t offset = static_cast<int8_t>(Read8(Castle1Immediate8()));
    if (Condition(code)) regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::Push(int32_t value) {
    Write8(regs.S, value);
    regs.S = (regs.S - 1) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline int32_t HD6303Y<Bus, Traits>::Pull() {
    regs.S = (regs.S + 1) & 0xFFFF;
    return Read8(regs.S);
}

// The high byte at s - 1, the low byte at s, as one 16-bit write; S = s - 2.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::PushReturnAddress() {
    regs.S = (regs.S - 1) & 0xFFFF;
    Write16(regs.S, regs.PC);
    regs.S = (regs.S - 1) & 0xFFFF;
}

// The seven-byte frame of SWI and the interrupt entries: from s down, PC
// low, PC high, X low, X high, A, B, the condition byte (bits 7 and 6 zero);
// S ends at s - 7.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::StackState() {
    regs.S = (regs.S - 1) & 0xFFFF;
    Write16(regs.S, regs.PC);
    regs.S = (regs.S - 2) & 0xFFFF;
    Write16(regs.S, regs.X);
    regs.S = (regs.S - 1) & 0xFFFF;
    Write8(regs.S, regs.A);
    regs.S = (regs.S - 1) & 0xFFFF;
    Write8(regs.S, regs.B);
    regs.S = (regs.S - 1) & 0xFFFF;
    Write8(regs.S, regs.ComposeCC());
    regs.S = (regs.S - 1) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::BSR() {
    const int32_t offset = static_cast<int8_t>(Read8(Castle1Immediate8()));
    PushReturnAddress();
    regs.PC = (regs.PC + offset) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::JSR(int32_t ea) {
    PushReturnAddress();
    regs.PC = ea;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::RTS() {
    regs.S = (regs.S + 1) & 0xFFFF;
    regs.PC = Read16(regs.S);
    regs.S = (regs.S + 1) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::RTI() {
    regs.DecomposeCC(Pull());
    regs.B = Pull();
    regs.A = Pull();
    regs.S = (regs.S + 1) & 0xFFFF;
    regs.X = Read16(regs.S);
    regs.S = (regs.S + 2) & 0xFFFF;
    regs.PC = Read16(regs.S);
    regs.S = (regs.S + 1) & 0xFFFF;
}

template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::SWI() {
    StackState();
    regs.I = Flag::I;
    regs.PC = Read16(Vector::SWI);
}

// The board has nothing to wake a sleeping processor: the line halts it,
// and running it again continues after the SLP.
template <HD6303YBus Bus, class Traits>
inline void HD6303Y<Bus, Traits>::SLP() {
    services_.log.OutMSG(kSleepLine, 1);
}

}  // namespace orvex::cpu6303
