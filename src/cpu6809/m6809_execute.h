/*
 * Runs one emulated 6809 instruction at a time. A fetched opcode byte indexes a table of 256 step
 * functions, each compiled for one opcode, which set regs.pc past the opcode, run the handler and
 * then book the cycles. Handlers fetch their operands at regs.pc and advance it, so the order of
 * fetches inside a handler fixes where the next instruction starts. Cycles reach the step by two
 * paths: the return value carries those of a prefix page or a run of repeats, and regs.ExtraCycles
 * those of the addressing mode. Debugger checks run after the instruction, and interrupt entry is
 * a separate call that belongs between steps.
 */
#pragma once
// The step function: fetch, decode and cycle accounting.
// Included by m6809.h.

#include <array>
#include <string>
#include <utility>

#include "core/common/helpers.h"

namespace orvex::cpu6809 {

// The opcodes whose handlers add to ExtraCycles: the indexed forms, the
// register-list pushes and pulls, RTI, CWAI, and the prefix pages.
template <M6809Bus Bus, class Traits>
constexpr bool M6809<Bus, Traits>::AddsExtraCycles(int32_t op) {
    // An opcode missing from this list still runs, but whatever its handler adds to ExtraCycles is
    // cleared by Step and lost from the count. Example: 0xA6 gives row 0xA0, so its index cycles
    // are read back; 0x96 gives row 0x90 and has only its table count.
    const int32_t row = op & 0xF0;
    return row == 0x60 || row == 0xA0 || row == 0xE0 || (op >= 0x30 && op <= 0x37) || op == 0x3B ||
           op == 0x3C || op == 0x10 || op == 0x11;
}

// Expands the index pack into one Step instance per opcode. The pack has to run from 0 to 255 in
// order, since the position in the array is the opcode it will be called for; a shorter pack would
// leave null entries at the end.
template <M6809Bus Bus, class Traits>
template <bool kChecks, bool kWraps, size_t... Ops>
constexpr std::array<typename M6809<Bus, Traits>::StepFunction, 256> M6809<Bus, Traits>::StepTable(
    std::index_sequence<Ops...>) {
    return {&Step<static_cast<int32_t>(Ops), kChecks, kWraps>...};
}

// The step of one page-0 opcode after its fetch. Only the opcodes that can add
// cycles of their own read ExtraCycles back; the rest know their count here.
template <M6809Bus Bus, class Traits>
template <int32_t Op, bool kChecks, bool kWraps>
int32_t M6809<Bus, Traits>::Step(M6809& cpu, int32_t pc) {
    // Static, with the CPU passed in, so that the table can hold plain function pointers.
    M6809Registers& r = cpu.regs;
    // Has to come before Dispatch: the operand routines read at regs.pc and expect it on the byte
    // after the opcode.
    r.pc = pc;
    int32_t cycles = kOpCycles[0][Op];
    if constexpr (AddsExtraCycles(Op)) {
        // Handlers add to this field rather than set it, so a count left by the previous
        // instruction would be charged again. Example: postbyte 0x99 is a 16-bit offset (4) with
        // indirection (3), and leaves 7 here.
        r.ExtraCycles = 0;
        // For 0x10 and 0x11 the return value is the table count of the second byte, which comes on
        // top of the prefix's own count. ExtraCycles may be read only after this call, because the
        // handler fills it.
        cycles += cpu.template Dispatch<Op, kChecks>();
        cycles += r.ExtraCycles;
    } else {
        // Nonzero here only for the opcodes that can run repeats; the others return 0.
        cycles += cpu.template Dispatch<Op, kChecks>();
        // Leaves the field at 0 after such an opcode, not at the count of an earlier indexed one.
        r.ExtraCycles = 0;
    }
    // Covers everything this step ran, repeats included: a NOP that took three more with it
    // reports the cycles of four.
    r.InstrCycles = cycles;
    // Formed in a local so that the wrap is applied before the register field is written.
    int32_t total = r.TotalCycles + cycles;
    if constexpr (kWraps) {
        // The excess is kept, not dropped: a total 3 past the wrap becomes 3, while a total equal
        // to the wrap stays. One subtraction is enough as long as a single step takes no more
        // cycles than the wrap value.
        if (total > kTotalCyclesWrap) total -= kTotalCyclesWrap;
    }
    r.TotalCycles = total;
    // The checks come after the accounting because the cycle break compares the new TotalCycles,
    // and the PC break compares regs.pc, which by now is the address of the next instruction. An
    // opcode with a prefix passes here too, as 0x10 or 0x11, after its own page has checked the
    // second byte.
    if constexpr (kChecks && Checks::kPresent) {
        if (Checks::Page0Due(cpu.services_.debug)) [[unlikely]] {
            cpu.Page0Checks(Op);
        }
    }
    // The address of the next instruction, so a loop can hand it straight to the next fetch
    // without reloading it from the registers.
    return r.pc;
}

// One complete step including the opcode fetch from the bus. The returned pc is ignored because
// the step has already left it in regs.pc.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
void M6809<Bus, Traits>::Execute6809() {
    const int32_t pc = regs.pc;
    const int32_t opcode = Read8(pc);
    // The mask keeps the index inside the 256 entries, and pc wraps at 16 bits: an opcode at
    // 0xFFFF has its operand at 0x0000.
    kSteps<kChecks>[static_cast<size_t>(opcode & 0xFF)](*this, (pc + 1) & 0xFFFF);
}

// For a caller that has already read the opcode byte. regs.pc must still point at that byte, not
// past it, since the overload below adds the 1.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
inline int32_t M6809<Bus, Traits>::ExecuteFetched(int32_t opcode) {
    return ExecuteFetched<kChecks>(opcode, regs.pc);
}

// Takes the opcode's own address from the caller and does not read regs.pc, which the step
// overwrites first. A loop can therefore keep pc in a local and feed each result into the next
// call.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
inline int32_t M6809<Bus, Traits>::ExecuteFetched(int32_t opcode, int32_t pc) {
    return kSteps<kChecks>[static_cast<size_t>(opcode & 0xFF)](*this, (pc + 1) & 0xFFFF);
}

// A copy of the step table in which the opcodes marked in left are null, so a caller must test an
// entry before calling it and run the marked ones some other way.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
constexpr std::array<typename M6809<Bus, Traits>::FetchedStep, 256>
M6809<Bus, Traits>::FetchedStepTable(const std::array<bool, 256>& left) {
    // Taken from the steps without the wrap, so TotalCycles can pass kTotalCyclesWrap here and
    // bringing it back is up to the code that runs them.
    std::array<FetchedStep, 256> steps = kSteps<kChecks, false>;
    for (size_t op = 0; op < steps.size(); ++op)
        if (left[op]) steps[op] = nullptr;
    return steps;
}

// Tells whether a checked step could have anything to report now. The flags are read at each call,
// so an answer holds only until the debugger's settings change; with the checks compiled out it is
// a constant false.
template <M6809Bus Bus, class Traits>
bool M6809<Bus, Traits>::DecoderChecksWanted() const {
    if constexpr (Checks::kPresent) return Checks::AnyDue(services_.debug);
    return false;
}

// Runs the opcode's handler; returns the cycles a prefix page or a run of
// repeats adds to the opcode's own.
template <M6809Bus Bus, class Traits>
template <int32_t Op, bool kChecks>
inline int32_t M6809<Bus, Traits>::Dispatch() {
    // Op is a template argument, so each instance keeps just the lines of its own opcode and the
    // tests cost nothing at run time. Those that do not return inside their branch fall through to
    // the 0 at the end.
    if constexpr (Op == 0x00) {
        // The address is formed once and kept, as the fetch moves pc. With dp at 0x20 and an
        // operand byte of 0x40 it is 0x2040.
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x01) ReportUndefined("Undocumented Opcode:", 0x01, Procedure::Step);
    if constexpr (Op == 0x02) ReportUndefined("Undocumented Opcode:", 0x02, Procedure::Step);
    if constexpr (Op == 0x03) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x04) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    // Runs the same shift as 0x04 and reports nothing, while 0x45, 0x55, 0x65 and 0x75 are
    // reported as undocumented.
    if constexpr (Op == 0x05) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x06) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x07) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x08) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x09) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x0A) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x0B) ReportUndefined("Undocumented Opcode:", 0x0B, Procedure::Step);
    if constexpr (Op == 0x0C) {
        const int32_t ea = DirectAddress();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x0D) {
        const int32_t ea = DirectAddress();
        // Tst takes a value, not an address, so the memory forms read the byte here and the
        // accumulator forms pass the register.
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x0E) {
        const int32_t ea = DirectAddress();
        // A jump uses the address itself; nothing is read from the target until the next fetch.
        regs.pc = ea;
    }
    if constexpr (Op == 0x0F) {
        const int32_t ea = DirectAddress();
        CLRMem(ea);
    }
    // ExtraCycles was cleared before this call, so an indexed opcode on the page adds its cycles
    // to the same count.
    if constexpr (Op == 0x10) return OpcodesPage2<kChecks>();
    if constexpr (Op == 0x11) return OpcodesPage3<kChecks>();
    if constexpr (Op == 0x12) {
        // Up to five more NOPs, so at most six in one step. They have no work to repeat, hence the
        // empty operation.
        if constexpr (Traits::kRepeatRuns) return RepeatRun(Op, 5, [] {});
    }
    if constexpr (Op == 0x13) {
        if constexpr (Traits::kEmulatesSync) {
            // Only raises the flag; the step then finishes as usual, and the waiting itself is not
            // done here.
            regs.SyncWait = 1;
        } else {
            ReportUndefined("Unemulated Opcode! SYNC:", 0x13, Procedure::Step);
        }
    }
    if constexpr (Op == 0x14) ReportUndefined("Undocumented Opcode:", 0x14, Procedure::Step);
    if constexpr (Op == 0x15) ReportUndefined("Undocumented Opcode:", 0x15, Procedure::Step);
    if constexpr (Op == 0x16) {
        const int32_t offset = Immediate16();
        // Immediate16 has already moved pc past the offset, which is the base the offset counts
        // from. The mask makes the unsigned sum act as a signed one: an instruction at 0x8000 with
        // offset 0xFFFD gives 0x8003 + 0xFFFD = 0x18000, which is 0x8000 again.
        regs.pc = (regs.pc + offset) & 0xFFFF;
    }
    if constexpr (Op == 0x17) LBSR();
    if constexpr (Op == 0x18) ReportUndefined("Undocumented Opcode:", 0x18, Procedure::Step);
    if constexpr (Op == 0x19) DAA();
    if constexpr (Op == 0x1A) ORCC();
    if constexpr (Op == 0x1B) ReportUndefined("Undocumented Opcode:", 0x1B, Procedure::Step);
    if constexpr (Op == 0x1C) ANDCC();
    if constexpr (Op == 0x1D) SEX();
    if constexpr (Op == 0x1E) EXG();
    if constexpr (Op == 0x1F) TFR();
    // The argument is the low nibble of the opcode, which selects the branch condition. The long
    // branches on page 0x10 use the same numbers.
    if constexpr (Op == 0x20) Branch(0x0);
    // Branch never: steps over the offset byte without reading it from the bus.
    if constexpr (Op == 0x21) regs.pc = (regs.pc + 1) & 0xFFFF;
    if constexpr (Op == 0x22) Branch(0x2);
    if constexpr (Op == 0x23) Branch(0x3);
    if constexpr (Op == 0x24) Branch(0x4);
    if constexpr (Op == 0x25) Branch(0x5);
    if constexpr (Op == 0x26) Branch(0x6);
    if constexpr (Op == 0x27) Branch(0x7);
    if constexpr (Op == 0x28) Branch(0x8);
    if constexpr (Op == 0x29) Branch(0x9);
    if constexpr (Op == 0x2A) Branch(0xA);
    if constexpr (Op == 0x2B) Branch(0xB);
    if constexpr (Op == 0x2C) Branch(0xC);
    if constexpr (Op == 0x2D) Branch(0xD);
    if constexpr (Op == 0x2E) Branch(0xE);
    if constexpr (Op == 0x2F) Branch(0xF);
    if constexpr (Op == 0x30) LEAXY<kChecks>(regs.X);
    if constexpr (Op == 0x31) LEAXY<kChecks>(regs.Y);
    // LEAS and LEAU store the address and touch no flags. The store comes after any step of the
    // same register: postbyte 0xE0 raises S by one, but EA returns the old value, so S ends
    // unchanged.
    if constexpr (Op == 0x32) regs.S = EA<kChecks>();
    if constexpr (Op == 0x33) regs.U = EA<kChecks>();
    // The first argument is the stack in use and the second the other pointer, which that stack
    // can save: PSHS can stack U, and PSHU can stack S.
    if constexpr (Op == 0x34) Push(regs.S, regs.U);
    if constexpr (Op == 0x35) Pull(regs.S, regs.U);
    if constexpr (Op == 0x36) Push(regs.U, regs.S);
    if constexpr (Op == 0x37) Pull(regs.U, regs.S);
    if constexpr (Op == 0x38) ReportUndefined("Undocumented Opcode:", 0x38, Procedure::Step);
    if constexpr (Op == 0x39) RTS();
    // B is added unsigned, unlike the B offset of an indexed address: X = 0x1000 and B = 0xFF give
    // 0x10FF, not 0x0FFF. No flags change.
    if constexpr (Op == 0x3A) regs.X = (regs.X + regs.B) & 0xFFFF;
    if constexpr (Op == 0x3B) RTI();
    if constexpr (Op == 0x3C) CWAI();
    if constexpr (Op == 0x3D) MUL();
    if constexpr (Op == 0x3E)
        ReportUndefined("System Called Undocumented Opcode RESET:", 0x3E, Procedure::Step);
    if constexpr (Op == 0x3F) SoftwareInterrupt(Vector::SWI, true);
    if constexpr (Op == 0x40) regs.A = Neg(regs.A);
    if constexpr (Op == 0x41) ReportUndefined("Undocumented Opcode:", 0x41, Procedure::Step);
    if constexpr (Op == 0x42) ReportUndefined("Undocumented Opcode:", 0x42, Procedure::Step);
    if constexpr (Op == 0x43) regs.A = Com(regs.A);
    if constexpr (Op == 0x44) {
        // The first shift is done here and up to six more follow, seven at most in a step. Each
        // goes through Lsr, so the flags are those of the last one. Example: A = 0x80 with two
        // more 0x44 bytes in ROM ends at 0x10.
        regs.A = Lsr(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Lsr(regs.A); });
    }
    if constexpr (Op == 0x45) ReportUndefined("Undocumented Opcode:", 0x45, Procedure::Step);
    if constexpr (Op == 0x46) {
        regs.A = Ror(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Ror(regs.A); });
    }
    if constexpr (Op == 0x47) {
        regs.A = Asr(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Asr(regs.A); });
    }
    if constexpr (Op == 0x48) {
        regs.A = Asl(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Asl(regs.A); });
    }
    if constexpr (Op == 0x49) {
        regs.A = Rol(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Rol(regs.A); });
    }
    if constexpr (Op == 0x4A) {
        regs.A = Dec(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Dec(regs.A); });
    }
    if constexpr (Op == 0x4B) ReportUndefined("Undocumented Opcode:", 0x4B, Procedure::Step);
    if constexpr (Op == 0x4C) {
        regs.A = Inc(regs.A);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.A = Inc(regs.A); });
    }
    if constexpr (Op == 0x4D) Tst(regs.A);
    if constexpr (Op == 0x4E) ReportUndefined("Undocumented Opcode:", 0x4E, Procedure::Step);
    if constexpr (Op == 0x4F) Clr(regs.A);
    if constexpr (Op == 0x50) regs.B = Neg(regs.B);
    if constexpr (Op == 0x51) ReportUndefined("Undocumented Opcode:", 0x51, Procedure::Step);
    if constexpr (Op == 0x52) ReportUndefined("Undocumented Opcode:", 0x52, Procedure::Step);
    if constexpr (Op == 0x53) regs.B = Com(regs.B);
    if constexpr (Op == 0x54) {
        regs.B = Lsr(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Lsr(regs.B); });
    }
    if constexpr (Op == 0x55) ReportUndefined("Undocumented Opcode:", 0x55, Procedure::Step);
    if constexpr (Op == 0x56) {
        regs.B = Ror(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Ror(regs.B); });
    }
    if constexpr (Op == 0x57) {
        regs.B = Asr(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Asr(regs.B); });
    }
    if constexpr (Op == 0x58) {
        regs.B = Asl(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Asl(regs.B); });
    }
    if constexpr (Op == 0x59) {
        regs.B = Rol(regs.B);
        if constexpr (Traits::kRepeatRuns)
            return RepeatRun(Op, 6, [this] { regs.B = Rol(regs.B); });
    }
    // DECB and INCB run one per step, unlike DECA and INCA, which take their repeats along.
    if constexpr (Op == 0x5A) regs.B = Dec(regs.B);
    if constexpr (Op == 0x5B) ReportUndefined("Undocumented Opcode:", 0x5B, Procedure::Step);
    if constexpr (Op == 0x5C) regs.B = Inc(regs.B);
    if constexpr (Op == 0x5D) Tst(regs.B);
    if constexpr (Op == 0x5E) ReportUndefined("Undocumented Opcode:", 0x5E, Procedure::Step);
    if constexpr (Op == 0x5F) Clr(regs.B);
    if constexpr (Op == 0x60) {
        // EA may step the index register and fetch offset bytes, so it is called once and its
        // result is used for the whole read and write back.
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x61) ReportUndefined("Undocumented Opcode:", 0x61, Procedure::Step);
    if constexpr (Op == 0x62) ReportUndefined("Undocumented Opcode:", 0x62, Procedure::Step);
    if constexpr (Op == 0x63) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x64) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x65) ReportUndefined("Undocumented Opcode:", 0x65, Procedure::Step);
    if constexpr (Op == 0x66) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x67) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x68) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x69) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x6A) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x6B) ReportUndefined("Undocumented Opcode:", 0x6B, Procedure::Step);
    if constexpr (Op == 0x6C) {
        const int32_t ea = EA<kChecks>();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x6D) {
        const int32_t ea = EA<kChecks>();
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x6E) {
        const int32_t ea = EA<kChecks>();
        regs.pc = ea;
    }
    if constexpr (Op == 0x6F) {
        const int32_t ea = EA<kChecks>();
        CLRMem(ea);
    }
    if constexpr (Op == 0x70) {
        // In extended addressing the word at pc is the address itself, so fetching it as an
        // immediate already yields the operand's address.
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Neg(v); });
    }
    if constexpr (Op == 0x71) ReportUndefined("Undocumented Opcode:", 0x71, Procedure::Step);
    if constexpr (Op == 0x72) ReportUndefined("Undocumented Opcode:", 0x72, Procedure::Step);
    if constexpr (Op == 0x73) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Com(v); });
    }
    if constexpr (Op == 0x74) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Lsr(v); });
    }
    if constexpr (Op == 0x75) ReportUndefined("Undocumented Opcode:", 0x75, Procedure::Step);
    if constexpr (Op == 0x76) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Ror(v); });
    }
    if constexpr (Op == 0x77) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Asr(v); });
    }
    if constexpr (Op == 0x78) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Asl(v); });
    }
    if constexpr (Op == 0x79) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Rol(v); });
    }
    if constexpr (Op == 0x7A) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Dec(v); });
    }
    if constexpr (Op == 0x7B) ReportUndefined("Undocumented Opcode:", 0x7B, Procedure::Step);
    if constexpr (Op == 0x7C) {
        const int32_t ea = Immediate16();
        Modify(ea, [this](int32_t v) { return Inc(v); });
    }
    if constexpr (Op == 0x7D) {
        const int32_t ea = Immediate16();
        Tst(Read8(ea));
    }
    if constexpr (Op == 0x7E) {
        const int32_t ea = Immediate16();
        regs.pc = ea;
    }
    if constexpr (Op == 0x7F) {
        const int32_t ea = Immediate16();
        CLRMem(ea);
    }
    if constexpr (Op >= 0x80) OperandRow<Op, kChecks>();
    return 0;
}

// Rows 0x80-0xFF: bits 4-5 of the opcode give the operand's addressing
// (immediate, direct, indexed, extended), bit 6 the register side (A, B),
// and the low nibble the operation.
template <M6809Bus Bus, class Traits>
template <int32_t Op, bool kChecks>
[[gnu::always_inline]] inline int32_t M6809<Bus, Traits>::OperandAddress() {
    // Example: 0xA6 and 0xE6 both give 2, indexed, as bit 6 is masked off.
    constexpr int32_t mode = (Op >> 4) & 3;
    constexpr int32_t low = Op & 0x0F;
    if constexpr (mode == 0) {
        // These operations take a 16-bit operand (SUBD, ADDD, CMPX, LDD, LDX, LDU), so pc must
        // move by two, or the second byte would run as an opcode. The result is the operand's
        // address in the instruction stream, which lets the handlers treat immediate like any
        // memory mode: 0x8E at 0x8000 yields 0x8001 and leaves pc at 0x8003.
        if constexpr (low == 0x3 || low == 0xC || low == 0xE) return ImmAddr16();
        return ImmAddr8();
    }
    if constexpr (mode == 1) return DirectAddress();
    if constexpr (mode == 2) return EA<kChecks>();
    return Immediate16();
}

// Decodes the opcode's bits at compile time, so one body serves both accumulators and all four
// addressing modes, and each instance holds a single operation.
template <M6809Bus Bus, class Traits>
template <int32_t Op, bool kChecks>
[[gnu::always_inline]] inline void M6809<Bus, Traits>::OperandRow() {
    constexpr int32_t low = Op & 0x0F;
    constexpr bool sideB = (Op & 0x40) != 0;
    constexpr bool immediate = (Op & 0x30) == 0;
    // A reference, so that a handler can change the register in place. The 16-bit operations do
    // not use it.
    [[maybe_unused]] int32_t& acc = sideB ? regs.B : regs.A;
    // The immediate stores, 0x87, 0x8F, 0xC7, 0xCD and 0xCF, have nowhere to write. They are
    // caught before any operand is fetched, so pc stays on the byte after the opcode.
    if constexpr (immediate && (low == 0x7 || low == 0xF || (sideB && low == 0xD))) {
        ReportUndefined("Undocumented Opcode:", Op, Procedure::Step);
    } else if constexpr (immediate && low == 0xD) {
        BSR();
    } else {
        // Formed before the handler reads its register, which shows when both are the same. STX
        // with postbyte 0x81 and X at 0x1000 gets address 0x1000, but X is 0x1002 by the time it
        // is stored.
        const int32_t ea = OperandAddress<Op, kChecks>();
        if constexpr (low == 0x0) acc = Sub8(acc, ea, 0);                       // SUB
        // Same subtraction as SUB with the result dropped, so only the flags remain. CMPX below
        // does the same with Sub16.
        if constexpr (low == 0x1) Sub8(acc, ea, 0);                             // CMP
        if constexpr (low == 0x2) acc = Sub8(acc, ea, regs.C);                  // SBC
        // D is not a field of its own but is put together from A and B, so it is read and written
        // through GetD and SetD.
        if constexpr (low == 0x3 && !sideB) regs.SetD(Sub16(regs.GetD(), ea));  // SUBD
        if constexpr (low == 0x3 && sideB) ADDD(ea);                            // ADDD
        if constexpr (low == 0x4) And8(acc, ea);                                // AND
        if constexpr (low == 0x5) Bit8(acc, ea);                                // BIT
        if constexpr (low == 0x6) Ld8(acc, ea);                                 // LD
        if constexpr (low == 0x7) St8(acc, ea);                                 // ST
        if constexpr (low == 0x8) Eor8(acc, ea);                                // EOR
        if constexpr (low == 0x9) Add8(acc, ea, regs.C);                        // ADC
        if constexpr (low == 0xA) Or8(acc, ea);                                 // OR
        if constexpr (low == 0xB) Add8(acc, ea, 0);                             // ADD
        if constexpr (low == 0xC && !sideB) Sub16(regs.X, ea);                  // CMPX
        if constexpr (low == 0xC && sideB) LDD(ea);                             // LDD
        if constexpr (low == 0xD && !sideB) JSR(ea);                            // JSR
        if constexpr (low == 0xD && sideB) St16(regs.GetD(), ea);               // STD
        if constexpr (low == 0xE) Ld16(sideB ? regs.U : regs.X, ea);            // LDX, LDU
        if constexpr (low == 0xF) St16(sideB ? regs.U : regs.X, ea);            // STX, STU
    }
}

// The prefix pages return the base cycles of their second byte.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
inline int32_t M6809<Bus, Traits>::OpcodesPage2() {
    // Step left pc on the byte after the prefix, so this fetch takes the real opcode and leaves pc
    // on its operand. The cases below depend on that.
    const int32_t opcode = Immediate8();
    switch (opcode) {
        // Long branch never: skips both offset bytes unread.
        case 0x21: regs.pc = (regs.pc + 2) & 0xFFFF; break;
        case 0x22: LongBranch(0x2); break;
        case 0x23: LongBranch(0x3); break;
        case 0x24: LongBranch(0x4); break;
        case 0x25: LongBranch(0x5); break;
        case 0x26: LongBranch(0x6); break;
        case 0x27: LongBranch(0x7); break;
        case 0x28: LongBranch(0x8); break;
        case 0x29: LongBranch(0x9); break;
        case 0x2A: LongBranch(0xA); break;
        case 0x2B: LongBranch(0xB); break;
        case 0x2C: LongBranch(0xC); break;
        case 0x2D: LongBranch(0xD); break;
        case 0x2E: LongBranch(0xE); break;
        case 0x2F: LongBranch(0xF); break;
        case 0x3F: SoftwareInterrupt(Vector::SWI2, false); break;
        case 0x83: {
            const int32_t ea = ImmAddr16();
            // CMPD: the difference is dropped and D keeps its value.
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
            const int32_t ea = EA<kChecks>();
            Sub16(regs.GetD(), ea);
        } break;
        case 0xAC: {
            const int32_t ea = EA<kChecks>();
            Sub16(regs.Y, ea);
        } break;
        case 0xAE: {
            const int32_t ea = EA<kChecks>();
            Ld16(regs.Y, ea);
        } break;
        case 0xAF: {
            const int32_t ea = EA<kChecks>();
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
            const int32_t ea = EA<kChecks>();
            Ld16(regs.S, ea);
        } break;
        case 0xEF: {
            const int32_t ea = EA<kChecks>();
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
        // Only the prefix and this byte are consumed, so execution goes on at the byte right after
        // them. The table below is still indexed, and needs an entry for each of the 256 values.
        default: ReportUndefined("Undocumented Opcode: 10", opcode, Procedure::Page2); break;
    }
    if constexpr (kChecks && Checks::kPresent) {
        // Runs after the opcode, so a report sees the registers as the instruction left them. The
        // 1 is the page index also used for kOpCycles and kMnemonics.
        if (Checks::PrefixDue(services_.debug, 1)) [[unlikely]] {
            PageChecks(1, opcode);
        }
    }
    // Step has already counted the prefix, so this entry must hold only what the second byte adds.
    // The total is the page-0 entry of 0x10, plus this, plus ExtraCycles.
    return kOpCycles[1][opcode];
}

// Works like the 0x10 page. Apart from SWI3 its defined opcodes are compares of U and S, so they
// drop the difference and leave both pointers as they were, save for an indexed form that steps
// one of them.
template <M6809Bus Bus, class Traits>
template <bool kChecks>
int32_t M6809<Bus, Traits>::OpcodesPage3() {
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
            const int32_t ea = EA<kChecks>();
            Sub16(regs.U, ea);
        } break;
        case 0xAC: {
            const int32_t ea = EA<kChecks>();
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
    if constexpr (kChecks && Checks::kPresent) {
        // The page index is 2 although the procedure is called Page3; PageChecks maps the one to
        // the other.
        if (Checks::PrefixDue(services_.debug, 2)) [[unlikely]] {
            PageChecks(2, opcode);
        }
    }
    return kOpCycles[2][opcode];
}

// MPU4: repeats of the opcode just executed run within the same step while
// the ROM holds the same byte at pc. The peek reads the ROM image, so the run
// ends below the ROM window, where the next fetch would not come from ROM.
// Returns the repeats' cycles: the repeated opcodes have no extra cycles.
template <M6809Bus Bus, class Traits>
template <class Op>
int32_t M6809<Bus, Traits>::RepeatRun(int32_t opcode, int32_t maxMore, Op op) {
    // PeekROM belongs to the MPU4 bus, so traits that ask for repeat runs on another bus are
    // stopped at compile time.
    static_assert(Mpu4Bus<Bus>, "runs peek at the MPU4 ROM image");
    int32_t cycles = 0;
    // The cap bounds how long a step can get, and with it how long the caller waits before it can
    // act between steps.
    for (int32_t more = 0; more < maxMore; ++more) {
        // Tested before each peek, so it also ends a run that wraps: after a repeat at 0xFFFF pc
        // is 0x0000, below the window.
        if (regs.pc < 0x1000) break;
        if (bus_.PeekROM(static_cast<uint16_t>(regs.pc)) != opcode) break;
        op();
        // Consumes the byte just matched; the first byte that differs is left at pc for the next
        // fetch.
        regs.pc = (regs.pc + 1) & 0xFFFF;
        // The first execution is counted by Step from the same table entry, so only the repeats
        // are summed here.
        cycles += kOpCycles[0][opcode];
    }
    return cycles;
}

// Puts the registers in their state after a reset. The argument is the start address itself,
// already read from the vector by the caller, as nothing is fetched here.
template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::ResetRegisters(int32_t resetVector) {
    // Both interrupt masks start set, so IRQ and FIRQ stay blocked until the program clears them.
    regs.DecomposeCC(Flag::F | Flag::I);
    regs.A = regs.B = regs.dp = 0;
    regs.X = regs.Y = regs.U = regs.S = 0;
    regs.pc = resetVector & 0xFFFF;
    regs.TotalCycles = 0;
    regs.InstrCycles = 0;
    // A reset also ends a wait begun by CWAI or SYNC. Left set, CwaiWait would make the next
    // interrupt skip its stacking.
    regs.CwaiWait = 0;
    regs.SyncWait = 0;
}

template <M6809Bus Bus, class Traits>
void M6809<Bus, Traits>::EnterInterrupt(Interrupt kind) {
    // CWAI has stacked the whole state before it waits. Stacking again would leave a second frame
    // that the handler's RTI does not remove.
    if (regs.CwaiWait == 0) {
        if (kind == Interrupt::FIRQ) {
            // E goes into the stacked CC and tells RTI how much to pull, so it must be set before
            // the CC is written. Here it is 0 for the short frame of pc and CC.
            regs.E = 0;
            // The stack grows downward and CC goes last, where RTI pulls it first. With S at
            // 0x2000, pc lands at 0x1FFE and CC at 0x1FFD, where S ends.
            regs.S = (regs.S - 2) & 0xFFFF;
            Write16(regs.S, regs.pc);
            regs.S = (regs.S - 1) & 0xFFFF;
            Write8(regs.S, regs.ComposeCC());
        } else {
            // Marks the full frame for RTI, and so has to precede the stacking.
            regs.E = Flag::E;
            StackEntireState();
        }
    }
    regs.CwaiWait = 0;
    // The masks change only after the stacking, so the saved CC holds the old ones and RTI brings
    // them back.
    regs.I = Flag::I;
    // An IRQ leaves F alone, so a FIRQ can still break into its handler; NMI and FIRQ block both.
    if (kind != Interrupt::IRQ) regs.F = Flag::F;
    const uint16_t vector = kind == Interrupt::NMI   ? Vector::NMI
                            : kind == Interrupt::IRQ ? Vector::IRQ
                                                     : Vector::FIRQ;
    regs.pc = Read16(vector);
}

// The line is put together inside the callback, so a failed allocation is handled by Report and
// does not escape into the step.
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
    // The callback runs before this function returns, which is why callers may capture their
    // locals by reference.
    try {
        build();
    } catch (...) {
        // Building the fallback line can run out of memory too. The function is noexcept, so an
        // exception leaving it would end the program; this inner try stops that.
        try {
            if constexpr (Traits::kFailures == FailurePolicy::LogAndContinue) {
                const std::string_view name = procedure == Procedure::Step    ? Traits::kStepName
                                              : procedure == Procedure::Page2 ? "OpcodesPage2"
                                              : procedure == Procedure::Page3 ? "OpcodesPage3"
                                                                              : Traits::kIndexName;
                // Must be called from within the handler, while the exception is still the current
                // one. Without an error log the failure passes unrecorded.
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
