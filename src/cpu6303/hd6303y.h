#pragma once
// The HD6303Y interpreter: one template over the board's bus type (so every
// memory access is an inlined call) and a traits type. The 6801 family's set:
// the 6800 instructions plus D (A:B), LSRD, ASLD, XGDX, MUL, ABX, PSHX, PULX,
// the bit instructions AIM, OIM, EIM and TIM, BRN and SLP.
//
// Contents:
//   bus.h                    the four bus operations a board provides
//   traits.h                 the build differences
//   registers.h              the register record and the on-chip cells
//   opcode_tables.h          cycles, lengths, kinds, mnemonics
//   hd6303y_execute.h        the step: fetch, decode, timing, debugger breaks
//   hd6303y_instructions.h   the instruction procedures
//   flat_bus.h               a flat 64 KB bus for tools, tests and benchmarks

#include <cstdint>

#include "core/common/status_log.h"
#include "cpu6303/bus.h"
#include "cpu6303/opcode_tables.h"
#include "cpu6303/registers.h"
#include "cpu6303/traits.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6303 {

// TotalCycles is set to 0 once it passes this.
inline constexpr int32_t kTotalCyclesLimit = 999'999'999;

namespace Vector {
inline constexpr uint16_t IRQ = 0xFFF8;
inline constexpr uint16_t SWI = 0xFFFA;
inline constexpr uint16_t NMI = 0xFFFC;
inline constexpr uint16_t Reset = 0xFFFE;
}  // namespace Vector

inline constexpr std::string_view kSleepLine = "Castle 1 CPU attempted to use SLEEP";

struct CoreServices {
    core::MessageLog& log;
    debugger::DebuggerSettings& debug;
};

template <HD6303YBus Bus, class Traits = CastleTraits>
class HD6303Y {
  public:
    HD6303Y(Bus& bus, CoreServices services) : bus_(bus), services_(services) {}

    HD6303YRegisters regs;

    // Executes the instruction at PC. An undefined opcode runs nothing and
    // leaves InstrCycles 0 and TotalCycles as it was: the board loop reports
    // it. WAI runs as a no-op for its 9 cycles.
    void ExecuteCastle16303Y();

    // The register part of the processor reset: I set, the other flags and
    // registers 0, PC from the reset vector through the bus, both cycle
    // counts 0 and the on-chip cells at their reset values (the kept ones
    // untouched). Running is not touched.
    void ResetRegisters();

    // An interrupt entry: the seven-byte frame, I set, PC from the vector.
    // No cycles are counted.
    void EnterInterrupt(uint16_t vector);

    // The operand-address routines; each moves PC past the operand.
    int32_t Castle1Direct() {
        const int32_t v = Read8(regs.PC);
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return v;
    }
    int32_t Castle1Extended() {
        const int32_t v = Read16(regs.PC);
        regs.PC = (regs.PC + 2) & 0xFFFF;
        return v;
    }
    int32_t Castle1Indexed() {
        const int32_t o = Read8(regs.PC);
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return (regs.X + o) & 0xFFFF;
    }
    int32_t Castle1Immediate8() {
        const int32_t a = regs.PC;
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return a;
    }
    int32_t Castle1Immediate16() {
        const int32_t a = regs.PC;
        regs.PC = (regs.PC + 2) & 0xFFFF;
        return a;
    }

  private:
    int32_t Read8(int32_t address) { return bus_.Read8(static_cast<uint16_t>(address)); }
    int32_t Read16(int32_t address) { return bus_.Read16(static_cast<uint16_t>(address)); }
    void Write8(int32_t address, int32_t value) {
        bus_.Write8(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
    }
    void Write16(int32_t address, int32_t value) {
        bus_.Write16(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
    }

    // hd6303y_execute.h
    [[gnu::cold, gnu::noinline]] void DebugChecks(int32_t opcode);

    // hd6303y_instructions.h
    void SetNZ8(int32_t r) {
        regs.N = (r >> 4) & Flag::N;
        regs.Z = static_cast<int32_t>(r == 0) << 2;
    }
    void SetNZ16(int32_t r) {
        regs.N = (r >> 12) & Flag::N;
        regs.Z = static_cast<int32_t>(r == 0) << 2;
    }
    // After a shift or rotate: V is N exclusive-or the new C.
    void SetShiftV() { regs.V = ((regs.N >> 3) ^ regs.C) << 1; }

    void Ld8(int32_t& r, int32_t ea);
    void Ld16(int32_t& r, int32_t ea);
    void St8(int32_t r, int32_t ea);
    void St16(int32_t r, int32_t ea);
    void LDD(int32_t ea);
    void STD(int32_t ea);
    void Add8(int32_t& r, int32_t m, int32_t carry);
    int32_t Sub8(int32_t r, int32_t m, int32_t borrow);
    void ADDD(int32_t ea);
    void SUBD(int32_t ea);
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
    void ClrMemory(int32_t ea);
    template <class Op>
    void Modify(int32_t ea, Op op);
    // AIM, OIM, EIM (write back) and TIM (test only), indexed or direct.
    template <bool Indexed, bool WriteBack, class Op>
    void BitOperation(Op op);
    void ASLD();
    void LSRD();
    void MUL();
    void XGDX();
    void DAA();
    bool Condition(int32_t code) const;
    void Branch(int32_t code);
    void Push(int32_t value);
    int32_t Pull();
    void PushReturnAddress();
    void StackState();
    void BSR();
    void JSR(int32_t ea);
    void RTS();
    void RTI();
    void SWI();
    void SLP();

    Bus& bus_;
    CoreServices services_;
};

}  // namespace orvex::cpu6303

#include "cpu6303/hd6303y_execute.h"
#include "cpu6303/hd6303y_instructions.h"
