#pragma once
// The MC6809 interpreter: one template over the board's bus type (so every
// memory access is an inlined call) and a traits type for the per-instance
// differences. Six instances are built from it: MPU4, Scorpion 2, Scorpion 1,
// M1, System 85 and the dot-matrix board.
//
// Contents:
//   bus.h                   the four bus operations a board provides
//   traits.h                the per-instance differences
//   registers.h             the register record (state blocks walk it)
//   opcode_tables.h         base cycles, lengths, kinds, mnemonics
//   m6809_execute.h         Execute6809, the operand rows, the prefix pages
//   m6809_debug_checks.h    the debugger's checks as a traits policy
//   m6809_addressing.h      Immediate8/16, ImmAddr8/16, DirectAddress, EA
//   m6809_instructions.h    arithmetic, logic, data movement, control flow
//   reset.h                 the processor resets and the ROM word view
//   ram_image.h             the non-volatile RAM files
//   flat_bus.h              a flat 64 KB bus for tools, tests and benchmarks

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/common/cpu_basics.h"
#include "core/common/status_log.h"
#include "cpu6809/bus.h"
#include "cpu6809/opcode_tables.h"
#include "cpu6809/registers.h"
#include "cpu6809/traits.h"
#include "debugger/state/debugger_state.h"

namespace orvex::cpu6809 {

// TotalCycles is kept below this by one subtraction per step.
inline constexpr int32_t kTotalCyclesWrap = 36'400'000;

// The vectors, each a big-endian word: the four both families share and
// the 6809's own three.
namespace Vector {
using namespace core::CommonVector;
inline constexpr uint16_t SWI3 = 0xFFF2;
inline constexpr uint16_t SWI2 = 0xFFF4;
inline constexpr uint16_t FIRQ = 0xFFF6;
}  // namespace Vector

enum class Interrupt { NMI, IRQ, FIRQ };

template <class Traits>
struct DecoderChecks;

// The services a core reports to; `errors` receives the failures of an
// instance whose policy is LogAndContinue.
using core::CoreServices;

template <M6809Bus Bus, class Traits = CommonTraits>
class M6809 {
  public:
    M6809(Bus& bus, CoreServices services) : bus_(bus), services_(services) {}
    // A bus held by value may also be made in place.
    M6809(Bus&& bus, CoreServices services)
    requires HeldByValue<Bus> : bus_(std::move(bus)), services_(services) {}

    // The instance's register record, counters and wait flags.
    M6809Registers regs;

    // Executes one instruction (on the MPU4, one run of a repeated opcode).
    // Interrupts and the wait flags are the caller's business. Without
    // kChecks the step leaves out the debugger's decoder checks: a board may
    // step so through a run it starts only while DecoderChecksWanted() is
    // false, which spares every step the test of the debugger's flags.
    template <bool kChecks = true>
    void Execute6809();
    // Execute6809 for a board that fetched the opcode at pc from its own
    // program memory, which it may only do where a fetch through the bus
    // would read the same byte and touch nothing else. The step moves pc
    // past it, and returns the pc it leaves.
    template <bool kChecks = true>
    int32_t ExecuteFetched(int32_t opcode);
    // The same, for a loop that holds pc (0-FFFF) in hand.
    template <bool kChecks = true>
    int32_t ExecuteFetched(int32_t opcode, int32_t pc);
    // ExecuteFetched's steps of the page-0 opcodes, for a board loop that
    // calls the step itself, with none where kLeft holds the opcode (the
    // loop steps those through ExecuteFetched). A step takes the processor
    // and pc past the opcode, 0-FFFF, and returns the pc it leaves: the
    // loop's next fetch need not wait for the store to be read back.
    // These steps add their cycles to TotalCycles without its wrap: kLeft
    // holds at least kWaitOpcodes, and the loop calls one only while the
    // total stands kMostUnwatchedCycles or more short of kTotalCyclesWrap
    // (watched_opcodes.h), so that the wrap cannot fall inside it.
    using FetchedStep = int32_t (*)(M6809&, int32_t pc);

  private:
    template <bool kChecks>
    static constexpr std::array<FetchedStep, 256> FetchedStepTable(
        const std::array<bool, 256>& left);

  public:
    template <bool kChecks, const std::array<bool, 256>& kLeft>
    static constexpr std::array<FetchedStep, 256> kFetchedSteps = FetchedStepTable<kChecks>(kLeft);
    // True while any of the decoder's checks (the opcode, PC and cycle
    // breaks, the first-use lines) could fire. The checks only read the
    // debugger's settings, so the answer holds until the settings change.
    bool DecoderChecksWanted() const;

    // The bus as the processor holds it: for a bus held by value, the copy
    // its board reaches through here.
    Bus& HeldBus() { return bus_; }

    // True while CWAI or SYNC holds the processor: every board loop, the
    // MPU4's included, steps the processor only while this is false.
    bool IsWaiting() const { return (regs.CwaiWait | regs.SyncWait) != 0; }

    // The processor step of a board reset: flags F and I set, everything
    // else 0 (both wait flags included), pc from the given reset vector.
    // ExtraCycles is left alone; the next step clears it.
    void ResetRegisters(int32_t resetVector);

    // An interrupt entry as the boards perform it: the frame (entire state
    // for NMI and IRQ, PC and CC for FIRQ) unless CWAI already stacked it,
    // then CwaiWait 0, the masks, and pc from the vector. No cycles.
    void EnterInterrupt(Interrupt kind);

  private:
    // m6809_execute.h. Each page-0 opcode has its own step function, so the
    // simple ones carry none of the register saves the complex ones need.
    // The step takes pc, already past the opcode, as an argument: it is
    // stored there, so the operand fetches that follow use the value in hand
    // instead of reading back what the fetch just wrote.
    using StepFunction = int32_t (*)(M6809&, int32_t pc);
    template <bool kChecks, bool kWraps, size_t... Ops>
    static constexpr std::array<StepFunction, 256> StepTable(std::index_sequence<Ops...>);
    template <bool kChecks, bool kWraps = true>
    static constexpr std::array<StepFunction, 256> kSteps =
        StepTable<kChecks, kWraps>(std::make_index_sequence<256>{});
    template <int32_t Op, bool kChecks, bool kWraps>
    static int32_t Step(M6809& cpu, int32_t pc);
    static constexpr bool AddsExtraCycles(int32_t op);
    template <int32_t Op, bool kChecks>
    [[gnu::always_inline]] int32_t Dispatch();
    template <int32_t Op, bool kChecks>
    int32_t OperandAddress();
    template <int32_t Op, bool kChecks>
    void OperandRow();
    template <bool kChecks>
    [[gnu::always_inline]] int32_t OpcodesPage2();
    template <bool kChecks>
    int32_t OpcodesPage3();
    template <class Op>
    int32_t RepeatRun(int32_t opcode, int32_t maxMore, Op op);
    // m6809_debug_checks.h. The reporting paths stay out of line so the hot
    // step keeps its shape.
    using Checks = DecoderChecks<Traits>;
    [[gnu::cold, gnu::noinline]] void Page0Checks(int32_t opcode);
    [[gnu::cold, gnu::noinline]] void PageChecks(int32_t page, int32_t opcode);
    // The operation a report comes from, for the failure line or error entry.
    enum class Procedure { Step, Page2, Page3, Indexing };
    [[gnu::cold, gnu::noinline]] void ReportUndefined(std::string_view text, int32_t code,
                                                      Procedure procedure);
    [[gnu::cold, gnu::noinline]] void ReportPostbyteFirstUse(int32_t postbyte);
    template <class Build>
    void Report(Procedure procedure, Build build) noexcept;

    // m6809_addressing.h. The operand fetches are a read and an add: forced
    // inline, or the compiler keeps them out of line once the bus's read is
    // large (a banked board's), and every step pays a call for them.
    [[gnu::always_inline]] int32_t Immediate8();
    [[gnu::always_inline]] int32_t Immediate16();
    [[gnu::always_inline]] int32_t ImmAddr8();
    [[gnu::always_inline]] int32_t ImmAddr16();
    [[gnu::always_inline]] int32_t DirectAddress();
    template <bool kChecks>
    [[gnu::always_inline]] int32_t EA();
    int32_t CheckedEA();
    [[gnu::always_inline]] int32_t IndexedAddress(int32_t postbyte);
    [[gnu::noinline]] int32_t FetchedIndexedAddress(int32_t postbyte);
    [[gnu::always_inline]] bool RegisterForm(int32_t form, int32_t& r, int32_t& address,
                                             int32_t& extra);
    [[gnu::cold, gnu::noinline]] int32_t ReportedEA(int32_t postbyte);
    [[gnu::cold, gnu::noinline]] int32_t UndefinedPostbyte(int32_t postbyte);
    int32_t& IndexRegister(int32_t postbyte);

    // m6809_instructions.h. The handlers of the commonest instructions
    // (branches, byte loads and stores) are forced inline into their steps.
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
    // Each flag holds its own bit weight, taken from the result by shifts.
    // The result is masked to its width, so r - 1 is negative only for 0.
    void SetNZ8(int32_t r) {
        regs.N = (r >> 4) & Flag::N;
        regs.Z = ((r - 1) >> 8) & Flag::Z;
    }
    void SetNZ16(int32_t r) {
        regs.N = (r >> 12) & Flag::N;
        regs.Z = ((r - 1) >> 16) & Flag::Z;
    }

    void Add8(int32_t& r, int32_t ea, int32_t carry);
    int32_t Sub8(int32_t r, int32_t ea, int32_t carry);
    void ADDD(int32_t ea);
    [[gnu::always_inline]] int32_t Sub16(int32_t r, int32_t ea);
    void And8(int32_t& r, int32_t ea);
    void Or8(int32_t& r, int32_t ea);
    void Eor8(int32_t& r, int32_t ea);
    void Bit8(int32_t r, int32_t ea);
    [[gnu::always_inline]] void Ld8(int32_t& r, int32_t ea);
    void Ld16(int32_t& r, int32_t ea);
    void LDD(int32_t ea);
    [[gnu::always_inline]] void St8(int32_t r, int32_t ea);
    void St16(int32_t r, int32_t ea);

    int32_t Neg(int32_t v);
    int32_t Com(int32_t v);
    int32_t Lsr(int32_t v);
    int32_t Ror(int32_t v);
    int32_t Asr(int32_t v);
    int32_t Asl(int32_t v);
    int32_t Rol(int32_t v);
    int32_t Dec(int32_t v);
    int32_t Inc(int32_t v);
    void Tst(int32_t v);
    void Clr(int32_t& r);
    template <class Op>
    void Modify(int32_t ea, Op op);
    void CLRMem(int32_t ea);

    void DAA();
    void MUL();
    void SEX();
    void ANDCC();
    void ORCC();

    int32_t GetRegister(int32_t code) const;
    void SetRegister(int32_t code, int32_t value);
    void TFR();
    void EXG();
    void Push(int32_t& sp, int32_t otherStack);
    void Pull(int32_t& sp, int32_t& otherStack);
    template <bool kChecks>
    void LEAXY(int32_t& r);

    // The branch conditions by the opcode's low nibble: 0x0 always, 0x2-0xF
    // as the datasheet lists them.
    bool Condition(int32_t code) const;
    [[gnu::always_inline]] void Branch(int32_t code);
    void LongBranch(int32_t code);
    void BSR();
    void LBSR();
    void JSR(int32_t ea);
    void RTS();
    void RTI();
    void StackEntireState();
    void SoftwareInterrupt(uint16_t vector, bool masks);
    void CWAI();

    std::conditional_t<HeldByValue<Bus>, Bus, Bus&> bus_;
    CoreServices services_;
};

}  // namespace orvex::cpu6809

#include "cpu6809/m6809_addressing.h"
#include "cpu6809/m6809_debug_checks.h"
#include "cpu6809/m6809_execute.h"
#include "cpu6809/m6809_instructions.h"
