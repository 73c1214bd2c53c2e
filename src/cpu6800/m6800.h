#pragma once
// The MC6800 interpreter: one template over the board's bus type (so every
// memory access is an inlined call) and a traits type for the differences
// between the MPU3 and System 83 instances.
//
// Contents:
//   bus.h                the four bus operations a board provides
//   traits.h             the per-board differences
//   registers.h          the register record (state blocks walk it)
//   opcode_tables.h      base cycles, lengths, kinds, mnemonics
//   m6800_execute.h      Execute6800: fetch, decode, timing, debugger breaks
//   m6800_instructions.h the instruction procedures
//   flat_bus.h           a flat 64 KB bus for tools, tests and benchmarks

#include <cstdint>
#include <string_view>

#include "core/common/status_log.h"
#include "cpu6800/bus.h"
#include "cpu6800/opcode_tables.h"
#include "cpu6800/registers.h"
#include "cpu6800/traits.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6800 {

// TotalCycles wraps to 0 once it passes this.
inline constexpr int32_t kTotalCyclesLimit = 999'999'999;

// Whether a restored register record holds what the processor itself could
// have put there: bytes and words in range, each flag 0 or its weight.
inline bool RegistersFit(const M6800Registers& r) {
    const auto within = [](int32_t value, int32_t top) { return value >= 0 && value <= top; };
    bool fits = within(r.A, 0xFF) && within(r.B, 0xFF) && within(r.X, 0xFFFF) &&
                within(r.S, 0xFFFF) && within(r.PC, 0xFFFF) &&
                within(r.TotalCycles, kTotalCyclesLimit) && within(r.WaiWait, 1);
    const int32_t flags[] = {r.HFlag, r.IFlag, r.NFlag, r.ZFlag, r.VFlag, r.CFlag};
    const int32_t weights[] = {Flag::H, Flag::I, Flag::N, Flag::Z, Flag::V, Flag::C};
    for (size_t i = 0; i < 6; ++i) fits = fits && (flags[i] == 0 || flags[i] == weights[i]);
    return fits;
}

namespace Vector {
inline constexpr uint16_t IRQ = 0xFFF8;
inline constexpr uint16_t SWI = 0xFFFA;
inline constexpr uint16_t NMI = 0xFFFC;
inline constexpr uint16_t Reset = 0xFFFE;
}  // namespace Vector

struct CoreServices {
    core::MessageLog& log;
    debugger::DebuggerSettings& debug;
};

template <M6800Bus Bus, class Traits = Mpu3Traits>
class M6800 {
  public:
    M6800(Bus& bus, CoreServices services) : bus_(bus), services_(services) {}

    M6800Registers regs;

    // Executes the instruction at PC. An undefined opcode (but 21) leaves
    // InstrCycles 0 and TotalCycles as it was: the board loop reports it.
    void Execute6800();

    // The register step of the processor reset: I set, everything else 0,
    // both cycle counts 0, PC from the given reset vector. WaiWait is the
    // board's to settle.
    void ResetRegisters(int32_t resetVector);

    // An interrupt entry as the boards perform it: the seven-byte frame
    // unless WAI has stacked it already, then I set, WaiWait cleared and PC
    // from the vector. No cycles.
    void EnterInterrupt(uint16_t vector);

    // The 8-bit operand addresses; each moves PC past the operand.
    int32_t DirectAddress() {
        const int32_t v = Read8(regs.PC);
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return v;
    }
    int32_t ExtendedAddress() {
        const int32_t v = Read16(regs.PC);
        regs.PC = (regs.PC + 2) & 0xFFFF;
        return v;
    }
    int32_t IndexedAddress() {
        const int32_t o = Read8(regs.PC);
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return (regs.X + o) & 0xFFFF;
    }
    int32_t ImmAddr8() {
        const int32_t a = regs.PC;
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return a;
    }
    int32_t ImmAddr16() {
        const int32_t a = regs.PC;
        regs.PC = (regs.PC + 2) & 0xFFFF;
        return a;
    }

  private:
    [[gnu::always_inline]] int32_t Read8(int32_t address) {
        return bus_.Read8(static_cast<uint16_t>(address));
    }
    [[gnu::always_inline]] int32_t Read16(int32_t address) {
        return bus_.Read16(static_cast<uint16_t>(address));
    }
    [[gnu::always_inline]] void Write8(int32_t address, int32_t value) {
        bus_.Write8(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
    }
    [[gnu::always_inline]] void Write16(int32_t address, int32_t value) {
        bus_.Write16(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
    }

    // m6800_execute.h
    template <int32_t Kind>
    int32_t Operand();
    [[gnu::cold, gnu::noinline]] void DebugChecks(int32_t opcode);

    // m6800_instructions.h
    void SetNZ8(int32_t r) {
        regs.NFlag = (r >> 4) & Flag::N;
        regs.ZFlag = static_cast<int32_t>(r == 0) << 2;
    }
    void SetNZ16(int32_t r) {
        regs.NFlag = (r >> 12) & Flag::N;
        regs.ZFlag = static_cast<int32_t>(r == 0) << 2;
    }
    // After a shift or rotate: V is N exclusive-or the new C.
    void SetShiftV() { regs.VFlag = ((regs.NFlag >> 3) ^ regs.CFlag) << 1; }

    void Ld8(int32_t& r, int32_t ea);
    void Ld16(int32_t& r, int32_t ea);
    void St8(int32_t r, int32_t ea);
    void St16(int32_t r, int32_t ea);
    void Add8(int32_t& r, int32_t m, int32_t carry);
    int32_t Sub8(int32_t r, int32_t m, int32_t borrow);
    void CPX(int32_t ea);
    void Logic(int32_t r);
    int32_t Neg(int32_t v);
    int32_t Com(int32_t v);
    int32_t Inc(int32_t v);
    int32_t Dec(int32_t v);
    int32_t Asl(int32_t v);
    int32_t Asr(int32_t v);
    int32_t Lsr(int32_t v);
    int32_t Rol(int32_t v);
    int32_t Ror(int32_t v);
    void Tst(int32_t v);
    void Clr(int32_t& r);
    template <class Op>
    void Modify(int32_t ea, Op op);
    void DAA();
    bool Condition(int32_t code) const;
    void Branch(int32_t code);
    void Push(int32_t value);
    int32_t Pull();
    void StackReturnAddress();
    void StackState();
    void BSR();
    void JSR(int32_t ea);
    void RTS();
    void RTI();
    void SWI();
    void WAI();

    Bus& bus_;
    CoreServices services_;
};

}  // namespace orvex::cpu6800

#include "cpu6800/m6800_execute.h"
#include "cpu6800/m6800_instructions.h"
