/*
 * Runs one 6800-family instruction at a time against the shared register set, and handles the
 * reset and interrupt entry that set where the next one is fetched. Execute fetches the opcode and
 * hands it to Decode, which steps PC past it, runs the matching instruction procedure, then
 * charges the cycles and, when enabled, calls DebugChecks. Operands are fetched inside each case,
 * so PC must already be past the opcode when a case starts. EnterInterrupt and ResetCore work
 * between instructions: they redirect PC and set the interrupt mask, and they charge no cycles.
 * Traits settle the processor variant at compile time.
 */
#pragma once
// The step: fetch, decode, cycle accounting and the debugger's breaks.
// Included by family_core.h.

#include <string>

#include "core/common/helpers.h"

namespace orvex::cpu6800 {

// One instruction. The decode is a 256-way switch, one case per opcode with
// its operand form fixed, so each case is straight-line code; NOP and the
// undefined opcodes run nothing and take their cycles from the table. Where
// the processor lacks the HD6301 additions their opcodes are undefined, and
// 21 runs as a one-byte no-op.
template <M6800Bus Bus, class Traits>
inline void FamilyCore<Bus, Traits>::Execute() {
    // The opcode is read while PC still points at it; Decode then makes the advance, so Execute
    // must not move PC itself.
    Decode<true>(Read8(regs.PC));
}

// The caller passes in the byte it has read at PC. Decode never rereads it, but assumes PC still
// addresses that byte. kChecks compiles the debugger test in or out, and kInRun leaves out the
// per-step clearing of ExtraCycles and the limit on the total.
template <M6800Bus Bus, class Traits>
template <bool kChecks, bool kInRun>
inline void FamilyCore<Bus, Traits>::Decode(int32_t op) {
    constexpr bool k6301 = Traits::kHD6301Set;
    // Only the opcode is skipped here. The operand helpers move PC over the operand bytes as they
    // are called: BitOperation, for example, calls ImmAddr8 twice to get two successive bytes. The
    // mask wraps 0xFFFF to 0x0000.
    regs.PC = (regs.PC + 1) & 0xFFFF;
    // Register sets without an ExtraCycles member compile this away. Where it exists, a single
    // step clears it before the instruction, so a value left by an earlier step does not carry
    // into this one.
    if constexpr (requires { regs.ExtraCycles; }) {
        if constexpr (!kInRun) regs.ExtraCycles = 0;
    }
    switch (op) {
        case 0x01: break;
        case 0x04:
            // Without the HD6301 set the call is discarded at compile time, yet the case still
            // reaches the cycle accounting. The same pattern guards the other added opcodes. Their
            // operand bytes are then not consumed, so the next step takes the following byte as an
            // opcode.
            if constexpr (k6301) LSRD();
            break;
        case 0x05:
            if constexpr (k6301) ASLD();
            break;
        case 0x06: regs.DecomposeCC(regs.A); break;
        // The added 0xC0 makes the two unused top bits of the condition byte read as ones. The
        // transfer changes no flags.
        case 0x07: regs.A = regs.ComposeCC() + 0xC0; break;
        case 0x08:
            regs.X = (regs.X + 1) & 0xFFFF;
            // INX and DEX touch Z alone. The shift turns the comparison into the bit weight 4 in
            // which Z is stored: X = 0xFFFF steps to 0 and gives Z = 4.
            Z() = static_cast<int32_t>(regs.X == 0) << 2;
            break;
        case 0x09:
            regs.X = (regs.X - 1) & 0xFFFF;
            Z() = static_cast<int32_t>(regs.X == 0) << 2;
            break;
        case 0x0A: V() = 0; break;
        // A set flag is stored as its bit weight and not as 1. C has weight 1, which is why C()
        // can be passed straight to Add8 and Sub8 as a carry or borrow.
        case 0x0B: V() = Flag::V; break;
        case 0x0C: C() = 0; break;
        case 0x0D: C() = Flag::C; break;
        case 0x0E: I() = 0; break;
        case 0x0F: I() = Flag::I; break;
        case 0x10: regs.A = Sub8(regs.A, regs.B, 0); break;
        // The compare runs the same subtraction as the case above and drops the result, so only
        // the flags change. The other compare opcodes use Sub8 the same way.
        case 0x11: Sub8(regs.A, regs.B, 0); break;
        case 0x16:
            regs.B = regs.A;
            Logic(regs.B);
            break;
        case 0x17:
            regs.A = regs.B;
            Logic(regs.A);
            break;
        case 0x18:
            if constexpr (k6301) XGDX();
            break;
        // Depends on the H and C left by a preceding addition; Sub8 does not update H. For 0x19 +
        // 0x28, Add8 gives 0x41 with H set, since 9 + 8 passes 15, and the correction adds 6 to
        // give the decimal result 0x47.
        case 0x19: DAA(); break;
        case 0x1A:
            if constexpr (k6301) SLP();
            break;
        // Add8 writes the sum through its reference argument, so nothing is assigned here, while
        // Sub8 returns its result and leaves the storing to the caller.
        case 0x1B: Add8(regs.A, regs.B, 0); break;
        // The argument of Branch is the low digit of the opcode. The signed offset counts from the
        // byte after the two-byte instruction: at 0x0100 an offset of 0xFC, which is -4, leads to
        // 0x0102 - 4 = 0x00FE.
        case 0x20: Branch(0x0); break;
        case 0x21:
            // This branch is never taken, so its offset byte is stepped over without being read.
            if constexpr (k6301) regs.PC = (regs.PC + 1) & 0xFFFF;
            break;
        case 0x22: Branch(0x2); break;
        case 0x23: Branch(0x3); break;
        case 0x24: Branch(0x4); break;
        case 0x25: Branch(0x5); break;
        case 0x26: Branch(0x6); break;
        case 0x27: Branch(0x7); break;
        case 0x28: Branch(0x8); break;
        case 0x29: Branch(0x9); break;
        case 0x2A: Branch(0xA); break;
        case 0x2B: Branch(0xB); break;
        case 0x2C: Branch(0xC); break;
        case 0x2D: Branch(0xD); break;
        case 0x2E: Branch(0xE); break;
        case 0x2F: Branch(0xF); break;
        // S points at the next free byte, one below the last one pushed, so X receives the address
        // of the top stacked byte: S = 0x01FE gives X = 0x01FF. Opcode 35 subtracts the 1 again.
        // Neither changes a flag.
        case 0x30: regs.X = (regs.S + 1) & 0xFFFF; break;
        case 0x31: regs.S = (regs.S + 1) & 0xFFFF; break;
        case 0x32: regs.A = Pull(); break;
        case 0x33: regs.B = Pull(); break;
        case 0x34: regs.S = (regs.S - 1) & 0xFFFF; break;
        case 0x35: regs.S = (regs.X - 1) & 0xFFFF; break;
        case 0x36: Push(regs.A); break;
        case 0x37: Push(regs.B); break;
        case 0x38:
            if constexpr (k6301) {
                // The high byte lies at the lower address and comes off first, mirroring opcode
                // 3C. The two pulls must stay separate statements: within one expression the
                // compiler could choose their order and swap the bytes.
                regs.X = Pull() << 8;
                regs.X |= Pull();
            }
            break;
        case 0x39: RTS(); break;
        case 0x3A:
            // B is added as an unsigned 0 to 255 and no flag changes, not even on wrap: X = 0xFFF0
            // with B = 0x20 gives 0x0010.
            if constexpr (k6301) regs.X = (regs.X + regs.B) & 0xFFFF;
            break;
        case 0x3B: RTI(); break;
        case 0x3C:
            if constexpr (k6301) {
                // The low byte goes first so that the word ends up high byte first in memory. With
                // X = 0x1234 and S = 0x01FF, 0x34 is written at 0x01FF and 0x12 at 0x01FE, leaving
                // S = 0x01FD.
                Push(regs.X & 0xFF);
                Push(regs.X >> 8);
            }
            break;
        case 0x3D:
            // The product fits 16 bits, as 255 * 255 is 0xFE01. Only C changes, taking bit 7 of
            // the low byte so that adding the carry to A rounds: 0x10 * 0x18 = 0x0180 sets C, and
            // A goes from 1 to 2.
            if constexpr (k6301) MUL();
            break;
        case 0x3E: WAI(); break;
        // PC is already past the opcode when the frame is stacked, so RTI resumes at the
        // instruction after the SWI.
        case 0x3F: SWI(); break;
        case 0x40: regs.A = Neg(regs.A); break;
        case 0x43: regs.A = Com(regs.A); break;
        case 0x44: regs.A = Lsr(regs.A); break;
        case 0x46: regs.A = Ror(regs.A); break;
        case 0x47: regs.A = Asr(regs.A); break;
        case 0x48: regs.A = Asl(regs.A); break;
        case 0x49: regs.A = Rol(regs.A); break;
        case 0x4A: regs.A = Dec(regs.A); break;
        case 0x4C: regs.A = Inc(regs.A); break;
        case 0x4D: Tst(regs.A); break;
        // Clr zeroes the register through its reference and, unlike Inc and Dec, also clears C.
        case 0x4F: Clr(regs.A); break;
        case 0x50: regs.B = Neg(regs.B); break;
        case 0x53: regs.B = Com(regs.B); break;
        case 0x54: regs.B = Lsr(regs.B); break;
        case 0x56: regs.B = Ror(regs.B); break;
        case 0x57: regs.B = Asr(regs.B); break;
        case 0x58: regs.B = Asl(regs.B); break;
        case 0x59: regs.B = Rol(regs.B); break;
        case 0x5A: regs.B = Dec(regs.B); break;
        case 0x5C: regs.B = Inc(regs.B); break;
        case 0x5D: Tst(regs.B); break;
        case 0x5F: Clr(regs.B); break;
        // The address is worked out once and Modify uses it for both the read and the write.
        // Working it out a second time would consume another operand byte.
        case 0x60: Modify(IndexedAddress(), [this](int32_t v) { return Neg(v); }); break;
        case 0x61:
            // The first template argument picks X plus offset as the address, the second writes
            // the result back. The mask byte comes before the offset in the instruction, and
            // BitOperation fetches them in that order.
            if constexpr (k6301)
                BitOperation<true, true>([](int32_t m, int32_t k) { return m & k; });
            break;
        case 0x62:
            if constexpr (k6301)
                BitOperation<true, true>([](int32_t m, int32_t k) { return m | k; });
            break;
        case 0x63: Modify(IndexedAddress(), [this](int32_t v) { return Com(v); }); break;
        case 0x64: Modify(IndexedAddress(), [this](int32_t v) { return Lsr(v); }); break;
        case 0x65:
            if constexpr (k6301)
                BitOperation<true, true>([](int32_t m, int32_t k) { return m ^ k; });
            break;
        case 0x66: Modify(IndexedAddress(), [this](int32_t v) { return Ror(v); }); break;
        case 0x67: Modify(IndexedAddress(), [this](int32_t v) { return Asr(v); }); break;
        case 0x68: Modify(IndexedAddress(), [this](int32_t v) { return Asl(v); }); break;
        case 0x69: Modify(IndexedAddress(), [this](int32_t v) { return Rol(v); }); break;
        case 0x6A: Modify(IndexedAddress(), [this](int32_t v) { return Dec(v); }); break;
        case 0x6B:
            // The false argument leaves out the write: this form only tests the masked byte and
            // sets the flags.
            if constexpr (k6301)
                BitOperation<true, false>([](int32_t m, int32_t k) { return m & k; });
            break;
        case 0x6C: Modify(IndexedAddress(), [this](int32_t v) { return Inc(v); }); break;
        // A test reads the byte but must not write it back, so it does not go through Modify. Tst
        // also clears C.
        case 0x6D: Tst(Read8(IndexedAddress())); break;
        // The jump takes the computed address itself as the new PC; no word is read from it.
        case 0x6E: regs.PC = IndexedAddress(); break;
        case 0x6F: ClrMemory(IndexedAddress()); break;
        case 0x70: Modify(ExtendedAddress(), [this](int32_t v) { return Neg(v); }); break;
        case 0x71:
            // Unlike its neighbours in this row, this form takes a one-byte address in page zero,
            // not a two-byte extended one.
            if constexpr (k6301)
                BitOperation<false, true>([](int32_t m, int32_t k) { return m & k; });
            break;
        case 0x72:
            if constexpr (k6301)
                BitOperation<false, true>([](int32_t m, int32_t k) { return m | k; });
            break;
        case 0x73: Modify(ExtendedAddress(), [this](int32_t v) { return Com(v); }); break;
        case 0x74: Modify(ExtendedAddress(), [this](int32_t v) { return Lsr(v); }); break;
        case 0x75:
            if constexpr (k6301)
                BitOperation<false, true>([](int32_t m, int32_t k) { return m ^ k; });
            break;
        case 0x76: Modify(ExtendedAddress(), [this](int32_t v) { return Ror(v); }); break;
        case 0x77: Modify(ExtendedAddress(), [this](int32_t v) { return Asr(v); }); break;
        case 0x78: Modify(ExtendedAddress(), [this](int32_t v) { return Asl(v); }); break;
        case 0x79: Modify(ExtendedAddress(), [this](int32_t v) { return Rol(v); }); break;
        case 0x7A: Modify(ExtendedAddress(), [this](int32_t v) { return Dec(v); }); break;
        case 0x7B:
            if constexpr (k6301)
                BitOperation<false, false>([](int32_t m, int32_t k) { return m & k; });
            break;
        case 0x7C: Modify(ExtendedAddress(), [this](int32_t v) { return Inc(v); }); break;
        case 0x7D: Tst(Read8(ExtendedAddress())); break;
        case 0x7E: regs.PC = ExtendedAddress(); break;
        case 0x7F: ClrMemory(ExtendedAddress()); break;
        case 0x80: regs.A = Sub8(regs.A, Read8(ImmAddr8()), 0); break;
        // Immediate operands take the same path as memory ones: ImmAddr8 yields the address of the
        // operand byte and Read8 fetches it through the bus.
        case 0x81: Sub8(regs.A, Read8(ImmAddr8()), 0); break;
        // C enters as the borrow and is then replaced by the new one. With A = 0x00, operand 0x00
        // and C = 1 the difference is -1, so A becomes 0xFF and C stays 1.
        case 0x82: regs.A = Sub8(regs.A, Read8(ImmAddr8()), C()); break;
        case 0x83:
            // The 16-bit procedures take an address and read the word themselves, so the immediate
            // form passes the place of the operand in the instruction stream.
            if constexpr (k6301) SUBD(ImmAddr16());
            break;
        case 0x84:
            regs.A &= Read8(ImmAddr8());
            Logic(regs.A);
            break;
        // The AND is used for the flags only; A keeps its value and C is untouched.
        case 0x85: Logic(regs.A & Read8(ImmAddr8())); break;
        case 0x86: Ld8(regs.A, ImmAddr8()); break;
        case 0x88:
            regs.A ^= Read8(ImmAddr8());
            Logic(regs.A);
            break;
        case 0x89: Add8(regs.A, Read8(ImmAddr8()), C()); break;
        case 0x8A:
            regs.A |= Read8(ImmAddr8());
            Logic(regs.A);
            break;
        case 0x8B: Add8(regs.A, Read8(ImmAddr8()), 0); break;
        // Because CPX leaves C alone, a following branch that tests C sees the carry of some
        // earlier instruction.
        case 0x8C: CPX(ImmAddr16()); break;
        // BSR sits in the immediate column but takes a signed offset. It fetches the offset before
        // stacking PC, so the return address is that of the next instruction.
        case 0x8D: BSR(); break;
        case 0x8E: Ld16(regs.S, ImmAddr16()); break;
        case 0x90: regs.A = Sub8(regs.A, Read8(DirectAddress()), 0); break;
        case 0x91: Sub8(regs.A, Read8(DirectAddress()), 0); break;
        case 0x92: regs.A = Sub8(regs.A, Read8(DirectAddress()), C()); break;
        case 0x93:
            if constexpr (k6301) SUBD(DirectAddress());
            break;
        case 0x94:
            regs.A &= Read8(DirectAddress());
            Logic(regs.A);
            break;
        case 0x95: Logic(regs.A & Read8(DirectAddress())); break;
        case 0x96: Ld8(regs.A, DirectAddress()); break;
        case 0x97: St8(regs.A, DirectAddress()); break;
        case 0x98:
            regs.A ^= Read8(DirectAddress());
            Logic(regs.A);
            break;
        case 0x99: Add8(regs.A, Read8(DirectAddress()), C()); break;
        case 0x9A:
            regs.A |= Read8(DirectAddress());
            Logic(regs.A);
            break;
        case 0x9B: Add8(regs.A, Read8(DirectAddress()), 0); break;
        case 0x9C: CPX(DirectAddress()); break;
        case 0x9D:
            // The argument is evaluated before JSR stacks PC, so the operand is already consumed
            // and the return address points past the whole instruction. The indexed and extended
            // calls rely on the same order.
            if constexpr (k6301) JSR(DirectAddress());
            break;
        case 0x9E: Ld16(regs.S, DirectAddress()); break;
        case 0x9F: St16(regs.S, DirectAddress()); break;
        case 0xA0: regs.A = Sub8(regs.A, Read8(IndexedAddress()), 0); break;
        case 0xA1: Sub8(regs.A, Read8(IndexedAddress()), 0); break;
        case 0xA2: regs.A = Sub8(regs.A, Read8(IndexedAddress()), C()); break;
        case 0xA3:
            if constexpr (k6301) SUBD(IndexedAddress());
            break;
        case 0xA4:
            regs.A &= Read8(IndexedAddress());
            Logic(regs.A);
            break;
        case 0xA5: Logic(regs.A & Read8(IndexedAddress())); break;
        case 0xA6: Ld8(regs.A, IndexedAddress()); break;
        case 0xA7: St8(regs.A, IndexedAddress()); break;
        case 0xA8:
            regs.A ^= Read8(IndexedAddress());
            Logic(regs.A);
            break;
        case 0xA9: Add8(regs.A, Read8(IndexedAddress()), C()); break;
        case 0xAA:
            regs.A |= Read8(IndexedAddress());
            Logic(regs.A);
            break;
        case 0xAB: Add8(regs.A, Read8(IndexedAddress()), 0); break;
        case 0xAC: CPX(IndexedAddress()); break;
        case 0xAD: JSR(IndexedAddress()); break;
        case 0xAE: Ld16(regs.S, IndexedAddress()); break;
        case 0xAF: St16(regs.S, IndexedAddress()); break;
        case 0xB0: regs.A = Sub8(regs.A, Read8(ExtendedAddress()), 0); break;
        case 0xB1: Sub8(regs.A, Read8(ExtendedAddress()), 0); break;
        case 0xB2: regs.A = Sub8(regs.A, Read8(ExtendedAddress()), C()); break;
        case 0xB3:
            if constexpr (k6301) SUBD(ExtendedAddress());
            break;
        case 0xB4:
            regs.A &= Read8(ExtendedAddress());
            Logic(regs.A);
            break;
        case 0xB5: Logic(regs.A & Read8(ExtendedAddress())); break;
        case 0xB6: Ld8(regs.A, ExtendedAddress()); break;
        case 0xB7: St8(regs.A, ExtendedAddress()); break;
        case 0xB8:
            regs.A ^= Read8(ExtendedAddress());
            Logic(regs.A);
            break;
        case 0xB9: Add8(regs.A, Read8(ExtendedAddress()), C()); break;
        case 0xBA:
            regs.A |= Read8(ExtendedAddress());
            Logic(regs.A);
            break;
        case 0xBB: Add8(regs.A, Read8(ExtendedAddress()), 0); break;
        case 0xBC: CPX(ExtendedAddress()); break;
        case 0xBD: JSR(ExtendedAddress()); break;
        case 0xBE: Ld16(regs.S, ExtendedAddress()); break;
        case 0xBF: St16(regs.S, ExtendedAddress()); break;
        // From here to FF the columns repeat for B. The 16-bit slots change too: column 3 adds to
        // D instead of subtracting, column C loads D instead of comparing X, and the last two
        // columns serve X instead of S.
        case 0xC0: regs.B = Sub8(regs.B, Read8(ImmAddr8()), 0); break;
        case 0xC1: Sub8(regs.B, Read8(ImmAddr8()), 0); break;
        case 0xC2: regs.B = Sub8(regs.B, Read8(ImmAddr8()), C()); break;
        case 0xC3:
            if constexpr (k6301) ADDD(ImmAddr16());
            break;
        case 0xC4:
            regs.B &= Read8(ImmAddr8());
            Logic(regs.B);
            break;
        case 0xC5: Logic(regs.B & Read8(ImmAddr8())); break;
        case 0xC6: Ld8(regs.B, ImmAddr8()); break;
        case 0xC8:
            regs.B ^= Read8(ImmAddr8());
            Logic(regs.B);
            break;
        case 0xC9: Add8(regs.B, Read8(ImmAddr8()), C()); break;
        case 0xCA:
            regs.B |= Read8(ImmAddr8());
            Logic(regs.B);
            break;
        case 0xCB: Add8(regs.B, Read8(ImmAddr8()), 0); break;
        case 0xCC:
            if constexpr (k6301) LDD(ImmAddr16());
            break;
        case 0xCE: Ld16(regs.X, ImmAddr16()); break;
        case 0xD0: regs.B = Sub8(regs.B, Read8(DirectAddress()), 0); break;
        case 0xD1: Sub8(regs.B, Read8(DirectAddress()), 0); break;
        case 0xD2: regs.B = Sub8(regs.B, Read8(DirectAddress()), C()); break;
        case 0xD3:
            if constexpr (k6301) ADDD(DirectAddress());
            break;
        case 0xD4:
            regs.B &= Read8(DirectAddress());
            Logic(regs.B);
            break;
        case 0xD5: Logic(regs.B & Read8(DirectAddress())); break;
        case 0xD6: Ld8(regs.B, DirectAddress()); break;
        case 0xD7: St8(regs.B, DirectAddress()); break;
        case 0xD8:
            regs.B ^= Read8(DirectAddress());
            Logic(regs.B);
            break;
        case 0xD9: Add8(regs.B, Read8(DirectAddress()), C()); break;
        case 0xDA:
            regs.B |= Read8(DirectAddress());
            Logic(regs.B);
            break;
        case 0xDB: Add8(regs.B, Read8(DirectAddress()), 0); break;
        case 0xDC:
            if constexpr (k6301) LDD(DirectAddress());
            break;
        case 0xDD:
            if constexpr (k6301) STD(DirectAddress());
            break;
        case 0xDE: Ld16(regs.X, DirectAddress()); break;
        case 0xDF: St16(regs.X, DirectAddress()); break;
        case 0xE0: regs.B = Sub8(regs.B, Read8(IndexedAddress()), 0); break;
        case 0xE1: Sub8(regs.B, Read8(IndexedAddress()), 0); break;
        case 0xE2: regs.B = Sub8(regs.B, Read8(IndexedAddress()), C()); break;
        case 0xE3:
            if constexpr (k6301) ADDD(IndexedAddress());
            break;
        case 0xE4:
            regs.B &= Read8(IndexedAddress());
            Logic(regs.B);
            break;
        case 0xE5: Logic(regs.B & Read8(IndexedAddress())); break;
        case 0xE6: Ld8(regs.B, IndexedAddress()); break;
        case 0xE7: St8(regs.B, IndexedAddress()); break;
        case 0xE8:
            regs.B ^= Read8(IndexedAddress());
            Logic(regs.B);
            break;
        case 0xE9: Add8(regs.B, Read8(IndexedAddress()), C()); break;
        case 0xEA:
            regs.B |= Read8(IndexedAddress());
            Logic(regs.B);
            break;
        case 0xEB: Add8(regs.B, Read8(IndexedAddress()), 0); break;
        case 0xEC:
            if constexpr (k6301) LDD(IndexedAddress());
            break;
        case 0xED:
            if constexpr (k6301) STD(IndexedAddress());
            break;
        case 0xEE: Ld16(regs.X, IndexedAddress()); break;
        case 0xEF: St16(regs.X, IndexedAddress()); break;
        case 0xF0: regs.B = Sub8(regs.B, Read8(ExtendedAddress()), 0); break;
        case 0xF1: Sub8(regs.B, Read8(ExtendedAddress()), 0); break;
        case 0xF2: regs.B = Sub8(regs.B, Read8(ExtendedAddress()), C()); break;
        case 0xF3:
            if constexpr (k6301) ADDD(ExtendedAddress());
            break;
        case 0xF4:
            regs.B &= Read8(ExtendedAddress());
            Logic(regs.B);
            break;
        case 0xF5: Logic(regs.B & Read8(ExtendedAddress())); break;
        case 0xF6: Ld8(regs.B, ExtendedAddress()); break;
        case 0xF7: St8(regs.B, ExtendedAddress()); break;
        case 0xF8:
            regs.B ^= Read8(ExtendedAddress());
            Logic(regs.B);
            break;
        case 0xF9: Add8(regs.B, Read8(ExtendedAddress()), C()); break;
        case 0xFA:
            regs.B |= Read8(ExtendedAddress());
            Logic(regs.B);
            break;
        case 0xFB: Add8(regs.B, Read8(ExtendedAddress()), 0); break;
        case 0xFC:
            if constexpr (k6301) LDD(ExtendedAddress());
            break;
        case 0xFD:
            if constexpr (k6301) STD(ExtendedAddress());
            break;
        case 0xFE: Ld16(regs.X, ExtendedAddress()); break;
        case 0xFF: St16(regs.X, ExtendedAddress()); break;
        // The slots where a store would have an immediate operand, 87, 8F, C7, CD and CF, also end
        // here. PC has moved by one byte only.
        default: break;
    }

    // The index must lie within the table, so op has to be a plain byte value. The charge depends
    // on the opcode alone: a branch costs the same whether or not it is taken.
    const int32_t cycles = Traits::kCycles[static_cast<size_t>(op)];
    regs.InstrCycles = cycles;
    int32_t total = regs.TotalCycles + cycles;
    // A single step restarts the total at 0 once it passes the limit, dropping the excess; a total
    // exactly at the limit is kept. With kInRun the total is stored unbounded here.
    if constexpr (!kInRun) {
        if (total > kTotalCyclesLimit) total = 0;
    }
    regs.TotalCycles = total;
    // The test comes after PC and the totals are stored, because DebugChecks reads both. A variant
    // without kDebugChecks carries no test at all, and otherwise one combined check keeps the
    // usual step short.
    if constexpr (Traits::kDebugChecks && kChecks) {
        if (services_.debug.MainDebugState.AnyInstructionCheck()) [[unlikely]] {
            // The opcode is passed along because PC no longer points at it.
            DebugChecks(op);
        }
    }
}

// The breaks, tested after the instruction: an opcode break stops after the
// matching instruction, a PC break with PC at the watched address. These
// boards have no banks and no prefix pages, so only bank "*" or 0 and page 0
// can match. Texts are built only here, once a break fires.
template <M6800Bus Bus, class Traits>
void FamilyCore<Bus, Traits>::DebugChecks(int32_t opcode) {
    const debugger::DebuggerState& state = services_.debug.MainDebugState;
    core::MessageLog& log = services_.log;
    // The three tests are independent, so one instruction can raise several messages.
    if (state.BreakOpcodeEnabled != 0 && state.BreakOpcodePage == 0 &&
        state.BreakOpcodeValue == opcode) {
        log.OutBoxMSG("OpCode = " + core::DecToHex(opcode), 1);
    }
    // A count rises by several cycles at once and could jump over an exact value, hence the >=
    // test. With a break at 1000, a step from 998 by 5 fires and reports 1003. It fires again
    // after each checked instruction while the total stays at or above the value.
    if (state.BreakCyclesEnabled != 0 && regs.TotalCycles >= state.BreakCyclesValue) {
        log.OutBoxMSG("Total Cycles >= " + std::to_string(regs.TotalCycles), 1);
    }
    // PC here addresses the next instruction, so the break fires on arrival, whether by a jump or
    // in sequence, before the instruction at that address has run.
    if (state.BreakPCEnabled != 0 && state.BreakPCAddress == regs.PC &&
        (state.BreakPCBank == debugger::DebuggerState::kAnyBank || state.BreakPCBank == 0)) {
        log.OutBoxMSG("PC = " + core::DecToHex(regs.PC), 1);
    }
}

// The caller supplies the start address; no reset vector is read here. Memory is left as it is,
// and S is 0 until the program loads it.
template <M6800Bus Bus, class Traits>
void FamilyCore<Bus, Traits>::ResetCore(int32_t pc) {
    H() = N() = Z() = V() = C() = 0;
    // Interrupts start masked, which gives the program time to set up its stack before it clears
    // I.
    I() = Flag::I;
    regs.A = regs.B = regs.X = regs.S = 0;
    // The mask keeps PC within 16 bits, the range the other procedures also keep it in.
    regs.PC = pc & 0xFFFF;
    regs.TotalCycles = regs.InstrCycles = 0;
}

template <M6800Bus Bus, class Traits>
void FamilyCore<Bus, Traits>::EnterInterrupt(uint16_t vector) {
    if constexpr (requires { regs.WaiWait; }) {
        // A waiting WAI has already stacked the frame. Stacking it again would leave seven extra
        // bytes behind, since RTI pulls one frame only. Clearing WaiWait then ends the wait, so
        // the next interrupt stacks normally.
        if (regs.WaiWait == 0) StackState();
        regs.WaiWait = 0;
    } else {
        StackState();
    }
    I() = Flag::I;
    regs.PC = Read16(vector);
}

}  // namespace orvex::cpu6800
