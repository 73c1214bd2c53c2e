#pragma once
// The body every core of the 6800 family runs: one template over the board's
// bus type (so every memory access is an inlined call) and a traits type that
// holds what differs between the processors and the boards:
//
//   Registers             the register record, whose Flags() names its six
//                         flag cells
//   kCycles               the base cycles by opcode
//   kHD6301Set            the HD6301 additions: D (A:B), LSRD, ASLD, XGDX,
//                         MUL, ABX, PSHX, PULX, AIM, OIM, EIM, TIM, BRN, SLP
//   kWai                  what WAI does
//   kByteStacking         return addresses and frames as single-byte writes,
//                         low byte first, or as 16-bit writes, high byte first
//   kStackedCCHighBits    added to the condition byte a frame carries
//   kSleepLine            what SLP logs (HD6301 set only)
//   kDebugChecks          whether the debugger's breaks are compiled in
//
// A register record with an ExtraCycles cell has it cleared at each fetch;
// one with a WaiWait cell lets WAI's stacked frame stand for the interrupt
// entry's.
//
// Contents:
//   family_basics.h        flags, vectors, the cycle limit, the services
//   bus.h                  the four bus operations a board provides
//   family_execute.h       Execute: fetch, decode, timing, debugger breaks
//   family_instructions.h  the instruction procedures
//   family_opcodes.h       the opcode tables' shared shape

#include <cstdint>
#include <type_traits>

// A board's quiet run takes the whole decode inline. A sanitizer build
// instruments every inlined copy and spends many minutes compiling one such
// loop, so there the decode stays a call.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_QUIET_DECODE_INLINE
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_QUIET_DECODE_INLINE
#endif
#endif
#ifndef ORVEX_QUIET_DECODE_INLINE
#define ORVEX_QUIET_DECODE_INLINE [[gnu::always_inline]]
#endif

#include "cpu6800/bus.h"
#include "cpu6800/family_basics.h"

namespace orvex::cpu6800 {

// A bus type whose kHeldByValue is declared: the core keeps a copy.
template <class Bus>
inline constexpr bool kBusHeldByValue = requires {
    Bus::kHeldByValue;
};

template <M6800Bus Bus, class Traits>
class FamilyCore {
  public:
    using Registers = typename Traits::Registers;

    FamilyCore(Bus& bus, CoreServices services) : bus_(bus), services_(services) {}

    Registers regs;

    // An interrupt entry as the boards perform it: the seven-byte frame
    // (unless WAI has stacked it already), I set, PC from the vector. No
    // cycles.
    void EnterInterrupt(uint16_t vector);

  protected:
    // One instruction. An undefined opcode runs nothing and leaves
    // InstrCycles at its table count (0 but for the 6800's 21) and
    // TotalCycles moved by it: the board loop reports it.
    void Execute();
    // The instruction whose opcode was fetched from PC: Execute's body.
    // Without kChecks the debugger's breaks are not tested, for a board
    // loop that steps only while none is set. With kInRun the caller has
    // cleared ExtraCycles before its run and ends the run short of the
    // total's wrap, so neither is done here.
    template <bool kChecks, bool kInRun = false>
    ORVEX_QUIET_DECODE_INLINE void Decode(int32_t op);

    // The register step of the processor reset: I set, everything else 0,
    // both cycle counts 0, PC as given.
    void ResetCore(int32_t pc);

    // The operand addresses; each moves PC past the operand.
    [[gnu::always_inline]] int32_t DirectAddress() {
        const int32_t v = Read8(regs.PC);
        regs.PC = (regs.PC + 1) & 0xFFFF;
        return v;
    }
    [[gnu::always_inline]] int32_t ExtendedAddress() {
        const int32_t v = Read16(regs.PC);
        regs.PC = (regs.PC + 2) & 0xFFFF;
        return v;
    }
    [[gnu::always_inline]] int32_t IndexedAddress() {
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

  private:
    // The flag cells, whatever the record calls them.
    static constexpr FlagCells<Registers> kFlags = Registers::Flags();
    int32_t& H() { return regs.*kFlags[0]; }
    int32_t& I() { return regs.*kFlags[1]; }
    int32_t& N() { return regs.*kFlags[2]; }
    int32_t& Z() { return regs.*kFlags[3]; }
    int32_t& V() { return regs.*kFlags[4]; }
    int32_t& C() { return regs.*kFlags[5]; }

    // family_execute.h
    [[gnu::cold, gnu::noinline]] void DebugChecks(int32_t opcode);

    // family_instructions.h
    void SetNZ8(int32_t r) {
        N() = (r >> 4) & Flag::N;
        Z() = static_cast<int32_t>(r == 0) << 2;
    }
    void SetNZ16(int32_t r) {
        N() = (r >> 12) & Flag::N;
        Z() = static_cast<int32_t>(r == 0) << 2;
    }
    // After a shift or rotate: V is N exclusive-or the new C.
    void SetShiftV() { V() = ((N() >> 3) ^ C()) << 1; }

    [[gnu::always_inline]] void Ld8(int32_t& r, int32_t ea);
    [[gnu::always_inline]] void Ld16(int32_t& r, int32_t ea);
    [[gnu::always_inline]] void St8(int32_t r, int32_t ea);
    void St16(int32_t r, int32_t ea);
    void Add8(int32_t& r, int32_t m, int32_t carry);
    int32_t Sub8(int32_t r, int32_t m, int32_t borrow);
    void CPX(int32_t ea);
    [[gnu::always_inline]] void Logic(int32_t r);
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
    [[gnu::always_inline]] void ClrMemory(int32_t ea);
    template <class Op>
    void Modify(int32_t ea, Op op);
    void DAA();
    [[gnu::always_inline]] bool Condition(int32_t code);
    [[gnu::always_inline]] void Branch(int32_t code);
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

    // The HD6301 additions.
    void LDD(int32_t ea);
    void STD(int32_t ea);
    template <bool Subtract>
    void ArithD(int32_t ea);
    void ADDD(int32_t ea) { ArithD<false>(ea); }
    void SUBD(int32_t ea) { ArithD<true>(ea); }
    // AIM, OIM, EIM (write back) and TIM (test only), indexed or direct.
    template <bool Indexed, bool WriteBack, class Op>
    void BitOperation(Op op);
    void ASLD();
    void LSRD();
    void MUL();
    void XGDX();
    void SLP();

    // A bus that says so is held by value: its few pointers then sit inside
    // the core, one load from the memory they lead to, where a reference
    // would add a load to every access.
    std::conditional_t<kBusHeldByValue<Bus>, Bus, Bus&> bus_;
    CoreServices services_;
};

}  // namespace orvex::cpu6800

#include "cpu6800/family_execute.h"
#include "cpu6800/family_instructions.h"
