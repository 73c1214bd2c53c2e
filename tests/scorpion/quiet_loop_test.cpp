// The Scorpion boards' quiet-run loop owes an ordinary opcode with no test
// but of its cycles and its passes, and asks everything else only after the
// opcodes that may change the answer (cpu6809/watched_opcodes.h) or when
// something inside an instruction drops its limit. These tests hold the
// watch tables to the processor, and the loop, at each thing it no longer
// asks after every step, to the eager board.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "asm6809/asm6809.h"
#include "core/common/flat_bus.h"
#include "cpu6809/m6809.h"
#include "cpu6809/watched_opcodes.h"
#include "emulator/scorpion_kit.h"
#include "savestate/machine_stream.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

// Every opcode outside the smaller table, with every second byte and the
// masks set or clear, E set or clear: it counts 1 to kMostUnwatchedCycles
// cycles and leaves both wait flags clear, and outside the larger table it
// clears neither mask.
TEST(WatchedOpcodes, EveryOtherOpcodeCountsAFewCyclesAndNeitherWaitsNorUnmasks) {
    core::TechType tech = core::TechType::Scorpion2;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    core::FlatBus bus;
    cpu6809::M6809<core::FlatBus> cpu{bus, {log, debug}};
    int32_t most = 0;
    for (int32_t op = 0; op < 256; ++op) {
        if (cpu6809::kWaitOpcodes[static_cast<size_t>(op)]) continue;
        const bool mayUnmask = cpu6809::kWaitOrUnmaskOpcodes[static_cast<size_t>(op)];
        // The operands' bytes, the stacks and the indirect addresses are
        // the fill's, each opcode's own; what a step writes stays.
        for (size_t a = 0; a < bus.memory.size(); ++a)
            bus.memory[a] = static_cast<uint8_t>(a * 37 + 11 + static_cast<size_t>(op));
        for (int32_t second = 0; second < 256; ++second) {
            for (const int32_t cc : {0x00, 0x50, 0xD0, 0xFF}) {
                bus.memory[0x4000] = static_cast<uint8_t>(op);
                bus.memory[0x4001] = static_cast<uint8_t>(second);
                cpu6809::M6809Registers& r = cpu.regs;
                r.DecomposeCC(cc);
                r.pc = 0x4000;
                r.S = 0x8000;
                r.U = 0x9000;
                r.X = 0xA000;
                r.Y = 0xB000;
                r.CwaiWait = r.SyncWait = 0;
                cpu.Execute6809<false>();
                const auto where = [&] {
                    return "opcode " + std::to_string(op) + ", " + std::to_string(second) +
                           ", CC " + std::to_string(cc);
                };
                ASSERT_GE(r.InstrCycles, 1) << where();
                ASSERT_LE(r.InstrCycles, cpu6809::kMostUnwatchedCycles) << where();
                ASSERT_EQ(r.CwaiWait | r.SyncWait, 0) << where();
                if (!mayUnmask) {
                    ASSERT_EQ(r.I, cc & cpu6809::Flag::I ? cpu6809::Flag::I : r.I) << where();
                    ASSERT_EQ(r.F, cc & cpu6809::Flag::F ? cpu6809::Flag::F : r.F) << where();
                }
                most = std::max(most, r.InstrCycles);
            }
        }
    }
    EXPECT_EQ(most, cpu6809::kMostUnwatchedCycles) << "the bound is reached";
}

// Our programs' frame around each case's body, 64 KB from 0000 (so that the
// paged window shows page 0 on the Scorpion 2 and page 3 on the Scorpion 1):
// a loop whose turns first spin for a count that changes every turn, so
// that the body falls at every place inside the runs; a timer handler that
// acknowledges and counts, and a FIRQ handler that counts. The same routine
// sits in the paged window, in the fixed ROM below 8000 and in RAM.
std::string Program(core::TechType tech, const std::string& body) {
    const bool two = tech == core::TechType::Scorpion2;
    std::string s;
    s += "COUNT   EQU $0100\n"
         "IRQCNT  EQU $0102\n"
         "FIRQCNT EQU $0104\n"
         "RAMSUB  EQU $0400\n"
         "        ORG $0000\n"
         "        LDB #20\n"
         "PSPIN   DECB\n"
         "        BNE PSPIN\n"
         "        RTS\n"
         "        ORG $6000\n"
         "        LDB #20\n"
         "PSPIN3  DECB\n"
         "        BNE PSPIN3\n"
         "        RTS\n"
         "        ORG $4000\n"
         "LOWSUB  LDB #20\n"
         "LSPIN   DECB\n"
         "        BNE LSPIN\n"
         "        RTS\n"
         "LOWEND  EQU *\n"
         "        ORG $C000\n"
         "START   LDS #$1F00\n"
         "        LDX #LOWSUB\n"
         "        LDY #RAMSUB\n"
         "COPY    LDA ,X+\n"
         "        STA ,Y+\n"
         "        CMPX #LOWEND\n"
         "        BNE COPY\n";
    if (two)
        s += "        LDA #1\n"
             "        STA $2328\n"
             "        STA $2329\n";
    s += "        ANDCC #$AF\n"
         "MAIN    LDX COUNT\n"
         "        LEAX 1,X\n"
         "        STX COUNT\n"
         "        TFR X,D\n"
         "        ANDB #$3F\n"
         "        INCB\n"
         "SPIN    DECB\n"
         "        BNE SPIN\n";
    s += body;
    s += "        JMP MAIN\n"
         "IRQ     LDX IRQCNT\n"
         "        LEAX 1,X\n"
         "        STX IRQCNT\n"
         "        STA $8000\n"
         "        RTI\n"
         "FIRQ    INC FIRQCNT\n"
         "        RTI\n"
         // A long wait with the masks as they are.
         "LONG    LDB #250\n"
         "LONG1   DECB\n"
         "        BNE LONG1\n"
         "        LDB #250\n"
         "LONG2   DECB\n"
         "        BNE LONG2\n"
         "        RTS\n"
         "        ORG $FFF6\n"
         "        FDB FIRQ\n"
         "        FDB IRQ\n"
         "        FDB START\n"
         "        FDB START\n"
         "        FDB START\n";
    return s;
}

std::string Nops(int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += "        NOP\n";
    return s;
}

struct LoopCase {
    const char* name;
    std::string body;
    bool scorp1;         // the case runs on the Scorpion 1 too
    bool decoderChecks;  // breaks that never fire keep the decoder's checks on
    bool halts;          // the body halts the board, which the test starts again
};

std::vector<LoopCase> LoopCases() {
    // A timer request stands masked through LONG, and the named
    // instruction lets it in.
    const auto unmask = [](const std::string& how) {
        return "        ORCC #$10\n        BSR LONG\n" + how + "        BSR LONG\n";
    };
    // Every 16th turn: an instruction that halts the board.
    const auto halting = [](const std::string& bytes) {
        return "        LDA COUNT+1\n        ANDA #$0F\n        BNE GOON\n        FCB " + bytes +
               "\nGOON    NOP\n";
    };
    return {
        {"ANDCC unmasks the IRQ", unmask("        ANDCC #$EF\n"), true, false, false},
        {"TFR to CC unmasks the IRQ", unmask("        LDA #$00\n        TFR A,CC\n"), true, false,
         false},
        {"EXG with CC unmasks the IRQ", unmask("        CLRA\n        EXG A,CC\n"), true, false,
         false},
        {"PULS CC unmasks the IRQ", unmask("        CLRA\n        PSHS A\n        PULS CC\n"), true,
         false, false},
        {"PULU CC unmasks the IRQ",
         unmask("        LDU #$1E00\n        CLRA\n        PSHU A\n        PULU CC\n"), true, false,
         false},
        {"RTI unmasks the IRQ",
         unmask("        LDX #BACK\n        PSHS X\n        CLRA\n        PSHS A\n"
                "        RTI\nBACK    NOP\n"),
         true, false, false},
        // The meter's FIRQ stands masked beside the timer's request; ANDCC
        // lets the FIRQ in, and later the IRQ.
        {"ANDCC unmasks the FIRQ",
         "        ORCC #$50\n        LDA #1\n        STA $2333\n        CLR $2333\n"
         "        BSR LONG\n        ANDCC #$BF\n        BSR LONG\n        ANDCC #$EF\n",
         false, false, false},
        // The request stands while the timer is disabled; enabling it lets
        // the request in.
        {"the timer's enable lets the IRQ in",
         "        CLR $2329\n        BSR LONG\n        LDA #1\n        STA $2329\n", false, false,
         false},
        {"CWAI", "        CWAI #$EF\n", true, false, false},
        {"SYNC", "        SYNC\n", true, false, false},
        {"undefined opcode", halting("$01"), true, false, true},
        {"undefined opcode, decoder checks on", halting("$01"), true, true, true},
        {"undefined index form", halting("$A6,$87"), true, false, true},
        {"undefined index form, decoder checks on", halting("$A6,$87"), true, true, true},
        {"undefined prefix opcode", halting("$10,$01"), true, false, true},
        {"prefix opcodes",
         "        LDY #$1234\n        CMPY #$1234\n        LBNE MAIN\n        CMPU #0\n"
         "        LDS #$1F00\n",
         true, false, false},
        {"prefix opcodes, decoder checks on", "        LDY #$1234\n        CMPS #0\n", true, true,
         false},
        // Cheap instructions in their hundreds: runs reach their pass room.
        {"NOPs to the pass room", Nops(400), true, false, false},
        {"code in RAM, low ROM and the paged window",
         "        JSR RAMSUB\n        JSR $4000\n        JSR $6000\n", true, false, false},
    };
}

template <class Board>
Board& BoardOf(ScorpionRig& rig);
template <>
Scorp2Board& BoardOf<Scorp2Board>(ScorpionRig& rig) {
    return Scorp2KitOf(*rig.emu).Board();
}
template <>
Scorp1Board& BoardOf<Scorp1Board>(ScorpionRig& rig) {
    return Scorp1KitOf(*rig.emu).Board();
}

// Runs the case on an eager and a quiet board side by side, slice by slice,
// from a total short of its wrap, the clock moving now and then so that
// speed windows close inside runs, and compares them after every slice. A
// halted board is started again where it stopped.
template <class Board>
void CompareWithEager(core::TechType tech, const LoopCase& c, const std::vector<uint8_t>& image) {
    ScorpionRig eager;
    ScorpionRig quick;
    for (ScorpionRig* rig : {&eager, &quick}) {
        rig->emu->CurrentTech = tech;
        Board& board = BoardOf<Board>(*rig);
        board.SetEager(rig == &eager);
        if (tech == core::TechType::Scorpion2)
            Scorp2KitOf(*rig->emu).Options.MDM = 1;
        else
            Scorp1KitOf(*rig->emu).Options.MDM = 1;
        rig->WriteRom("loop.bin", image);
        board.SetRomFolder(rig->roms.Path());
        board.SetProgramRomNames({"loop.bin", "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        board.CPU().regs.TotalCycles = cpu6809::kTotalCyclesWrap - 1'000'003;
        if (c.decoderChecks) {
            debugger::DebuggerState& d = rig->emu->Debug.MainDebugState;
            d.BreakPCEnabled = 1;
            d.BreakPCAddress = 0x3FFF;
            // Nor does a cycle break past the wrap, unless a step leaves the
            // total over it.
            d.BreakCyclesEnabled = 1;
            d.BreakCyclesValue = cpu6809::kTotalCyclesWrap + 1;
        }
        ASSERT_TRUE(board.Start());
    }
    Board& a = BoardOf<Board>(quick);
    Board& b = BoardOf<Board>(eager);
    int32_t halts = 0;
    // An emulated second.
    for (int64_t slice = 0, cycles = 0; cycles < 2'000'000; ++slice) {
        ASSERT_LT(slice, 5000);
        const int32_t before = a.CPU().regs.TotalCycles;
        for (ScorpionRig* rig : {&eager, &quick}) {
            Board& board = BoardOf<Board>(*rig);
            if (slice % 5 == 0) rig->clock.Advance(std::chrono::milliseconds(slice % 3 * 12));
            if (!board.Running()) {
                if (rig == &quick) ++halts;
                ASSERT_TRUE(board.Start());
            }
            board.RunSlice();
        }
        cycles += (a.CPU().regs.TotalCycles - before + cpu6809::kTotalCyclesWrap) %
                  cpu6809::kTotalCyclesWrap;
        SCOPED_TRACE("slice " + std::to_string(slice));
        ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles);
        ASSERT_EQ(a.CPU().regs.pc, b.CPU().regs.pc);
        ASSERT_EQ(a.Running(), b.Running());
        ASSERT_EQ(a.IrqEntries(), b.IrqEntries());
        ASSERT_EQ(a.FirqEntries(), b.FirqEntries());
        ASSERT_EQ(quick.emu->Log.LastLine(), eager.emu->Log.LastLine());
        ASSERT_EQ(quick.emu->Run.CyclesPerFrame, eager.emu->Run.CyclesPerFrame);
        ASSERT_TRUE(orvex::test::MachineStream(*quick.emu) ==
                    orvex::test::MachineStream(*eager.emu));
    }
    EXPECT_GT(a.IrqEntries(), 200);
    if (c.halts) {
        EXPECT_GT(halts, 50);
    } else {
        EXPECT_EQ(halts, 0) << quick.emu->Log.LastLine();
    }
}

TEST(ScorpQuietLoop, WhatTheLoopAsksOnlyAfterSomeOpcodesEndsRunsWhereTheEagerBoardDoes) {
    for (const LoopCase& c : LoopCases()) {
        const tools::AssemblyResult code =
            tools::Assemble6809(Program(core::TechType::Scorpion2, c.body));
        ASSERT_TRUE(code.errors.empty()) << c.name << ": " << code.errors.front();
        ASSERT_EQ(code.image.size(), 0x10000u);
        {
            SCOPED_TRACE(std::string(c.name) + ", Scorpion 2");
            CompareWithEager<Scorp2Board>(core::TechType::Scorpion2, c, code.image);
        }
        if (!c.scorp1) continue;
        const tools::AssemblyResult code1 =
            tools::Assemble6809(Program(core::TechType::Scorpion1, c.body));
        ASSERT_TRUE(code1.errors.empty()) << c.name << ": " << code1.errors.front();
        SCOPED_TRACE(std::string(c.name) + ", Scorpion 1");
        CompareWithEager<Scorp1Board>(core::TechType::Scorpion1, c, code1.image);
    }
}

}  // namespace
}  // namespace orvex::scorpion::test
