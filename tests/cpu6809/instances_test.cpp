// The per-instance differences: the MPU4's reset bank, runs, SYNC, bank test
// and DebugDisabled; the dot-matrix board's first-use tables; the resets.

#include <gtest/gtest.h>

#include <memory>

#include "board_buses.h"
#include "cpu6809/reset.h"
#include "cpu_fixture.h"

namespace orvex::cpu6809::test {
namespace {

// Exercises the 6809 core under the traits of particular boards, mostly the MPU4 and the
// dot-matrix board. BoardMachine joins one set of memory images, a log, debugger settings and a
// bus to a core; a test puts code into the images, sets pc, steps with Execute6809 and then reads
// the registers, the halt count and the log. Members are built in declaration order, so the
// images, log and settings must stay above the bus and core that take them. ROMSpace16 is derived
// from ROMSpace and is stale until it is rebuilt.
template <class Traits>
struct BoardMachine {
    std::unique_ptr<core::MemoryImages> images = std::make_unique<core::MemoryImages>();
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    int halts = 0;
    BoardBus bus;
    M6809<BoardBus, Traits> cpu{bus, {log, debug}};

    explicit BoardMachine(BoardMap map) : bus(*images, map) {
        // The handler captures this machine's address to count halts, so the machine must stay
        // where it was built.
        log.SetHaltHandlers([this](core::TechType) { ++halts; }, [] {});
    }
    // Rebuilds the word table after the bytes are in place, so words that span two separate loads
    // also come out right.
    void LoadROM(size_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) images->ROMSpace[at++] = static_cast<uint8_t>(b);
        Build6809ROMSpace16(*images);
    }
    // Writes the byte image only; ROMSpace16 keeps its old words, so code that needs word operands
    // belongs in LoadROM.
    void Fill(size_t at, size_t count, uint8_t byte) {
        for (size_t i = 0; i < count; ++i) images->ROMSpace[at + i] = byte;
    }
};

using Mpu4 = BoardMachine<Mpu4Traits>;

// Each bank ends in a different reset vector, so the pc after the reset tells which bank the
// vector was fetched from.
TEST(Mpu4Reset, StartBankFollowsTheOptions) {
    struct Case {
        int alt, flip, sizeKB;
        MPU4BankState bank;
        int vector;
    };
    // With alt 0 and flip 1, 128 KB starts in bank 1, base 0x10000, whose vector at 0x1FFFE is
    // 0x1111, while 256 KB starts in bank 3, base 0x30000, with 0x3333 at 0x3FFFE. With alt 1 the
    // bank number is 0 although the base is 0x10000, so the two must be checked separately.
    const Case cases[] = {
        {1, 1, 128, {0, 3, 0, 0x10000}, 0x1111},
        {0, 1, 128, {1, 3, 1, 0x10000}, 0x1111},
        {0, 1, 256, {3, 3, 3, 0x30000}, 0x3333},
        {0, 0, 128, {0, 3, 0, 0}, 0x0F0F},
    };
    for (const Case& c : cases) {
        Mpu4 m(kMpu4Map);
        m.LoadROM(0x0FFFE, {0x0F, 0x0F});
        m.LoadROM(0x1FFFE, {0x11, 0x11});
        m.LoadROM(0x3FFFE, {0x33, 0x33});
        // Non-zero values going in, so the zeroes expected below can only come from the reset.
        m.cpu.regs.CwaiWait = 1;
        m.cpu.regs.A = 0x55;
        m.cpu.regs.TotalCycles = 99;
        ResetCPU(m.cpu, m.bus.bank, c.alt, c.flip, c.sizeKB, *m.images, m.log);
        EXPECT_EQ(m.cpu.regs.pc, c.vector);
        EXPECT_EQ(m.bus.bank.BS0, c.bank.BS0);
        EXPECT_EQ(m.bus.bank.BS1, c.bank.BS1);
        EXPECT_EQ(m.bus.bank.Bank, c.bank.Bank);
        EXPECT_EQ(m.bus.bank.BankBase, c.bank.BankBase);
        // 0x50 is the two interrupt masks, I (0x10) and F (0x40), with the other flags clear.
        EXPECT_EQ(m.cpu.regs.ComposeCC(), 0x50);
        EXPECT_EQ(m.cpu.regs.A, 0);
        EXPECT_EQ(m.cpu.regs.TotalCycles, 0);
        EXPECT_EQ(m.cpu.regs.CwaiWait, 0);
        EXPECT_EQ(m.log.LastLine(), "INITIALISE: \tm6809MPU4 CPU Reset Ok");
    }
}

TEST(Resets, CommonResetClearsBothWaitsAndTheRegisters) {
    Machine<> m;
    auto& r = m.cpu.regs;
    r.CwaiWait = 1, r.SyncWait = 1, r.X = 5, r.dp = 7, r.InstrCycles = 9, r.TotalCycles = 11;
    r.ExtraCycles = 4;
    // Sets every flag, so 0x50 afterwards proves that the reset clears the other six as well as
    // keeping the masks.
    r.DecomposeCC(0xFF);
    m.cpu.ResetRegisters(0x1234);
    EXPECT_EQ(r.CwaiWait, 0);
    EXPECT_EQ(r.SyncWait, 0);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.dp, 0);
    EXPECT_EQ(r.GetD(), 0);
    EXPECT_EQ(r.ComposeCC(), 0x50);
    EXPECT_EQ(r.pc, 0x1234);
    EXPECT_EQ(r.InstrCycles, 0);
    EXPECT_EQ(r.TotalCycles, 0);
    // The reset leaves ExtraCycles alone, unlike the other two cycle counts.
    EXPECT_EQ(r.ExtraCycles, 4);
}

// The low byte of a bank's last word comes from RAM address 0, not from the next bank: 0xC3 at
// 0x1FFFF pairs with 0x5A to give 0xC35A, and the 0x99 at 0x20000 is ignored. The RAM byte is set
// before the build because the table is filled at that moment.
TEST(Resets, RomWordAtTheEndOfEachBankPairsWithRamZero) {
    auto images = std::make_unique<core::MemoryImages>();
    images->RAMSpace[0] = 0x5A;
    images->ROMSpace[0x1FFFF] = 0xC3;
    images->ROMSpace[0x20000] = 0x99;
    images->ROMSpace[0x7FFFF] = 0x42;
    images->ROMSpace[0x1234] = 0x12;
    images->ROMSpace[0x1235] = 0x34;
    Build6809ROMSpace16(*images);
    EXPECT_EQ(images->ROMSpace16[0x1FFFF], 0xC35A);
    EXPECT_EQ(images->ROMSpace16[0x7FFFF], 0x425A);
    EXPECT_EQ(images->ROMSpace16[0x1234], 0x1234);
}

// 0x12345 loses its top digit: A takes 0x23 and B takes 0x45.
TEST(Registers, SetDKeepsSixteenBits) {
    M6809Registers r;
    r.SetD(0x12345);
    EXPECT_EQ(r.A, 0x23);
    EXPECT_EQ(r.B, 0x45);
    EXPECT_EQ(r.GetD(), 0x2345);
}

TEST(Mpu4Runs, RepeatedOpcodesRunWithinOneStep) {
    struct Case {
        int opcode, count;
        // Instructions expected in each successive step; they add up to count. Ten ROLB give 7,
        // the first plus six more, and then the remaining 3.
        std::vector<int> stepCounts;
        int cyclesPer;
    };
    const Case cases[] = {
        {0x59, 10, {7, 3}, 2},    // ROLB: up to six more
        {0x12, 8, {6, 2}, 2},     // NOP: up to five more
        {0x4C, 9, {7, 2}, 2},     // INCA
        {0x5C, 3, {1, 1, 1}, 2},  // INCB does not run
    };
    for (const Case& c : cases) {
        Mpu4 m(kMpu4Map);
        m.Fill(0x4000, static_cast<size_t>(c.count), static_cast<uint8_t>(c.opcode));
        m.cpu.regs.pc = 0x4000;
        int pc = 0x4000;
        for (int n : c.stepCounts) {
            m.cpu.Execute6809();
            pc += n;
            EXPECT_EQ(m.cpu.regs.pc, pc) << c.opcode;
            // A run reports the cycles of all its instructions together, so seven ROLB at 2 cycles
            // give 14.
            EXPECT_EQ(m.cpu.regs.InstrCycles, n * c.cyclesPer) << c.opcode;
        }
    }
    Mpu4 m(kMpu4Map);
    // With carry clear, one ROLB turns 1 into 2; a RORB swallowed by the same step would have
    // changed B and moved pc further.
    m.cpu.regs.B = 1;
    m.LoadROM(0x4000, {0x59, 0x56, 0x56});  // ROLB then RORB: the ROLB runs alone
    m.cpu.regs.pc = 0x4000;
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.pc, 0x4001);
    EXPECT_EQ(m.cpu.regs.B, 2);
}

// The indexed load costs 4 cycles plus 3 for ,X++, which makes 7. The run of three DECA must drop
// that 3 and report 6; if it were carried over, the count would be too high.
TEST(Mpu4Runs, ARunAfterAnIndexedStepCountsOnlyItsOwnCycles) {
    Mpu4 m(kMpu4Map);
    m.LoadROM(0x4000, {0xA6, 0x81, 0x4A, 0x4A, 0x4A});  // LDA ,X++ then three DECA
    m.cpu.regs.pc = 0x4000;
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.ExtraCycles, 3);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 7);
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.ExtraCycles, 0);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 6);
    EXPECT_EQ(m.cpu.regs.pc, 0x4005);
}

// Code in RAM advances one instruction per step even when the same opcode repeats. Both images
// hold NOPs here, so a look ahead into either would move pc past 0x0101.
TEST(Mpu4Runs, RunsEndBelowTheRomWindow) {
    Mpu4 m(kMpu4Map);
    for (uint16_t a = 0x100; a < 0x104; ++a) m.images->RAMSpace[a] = 0x12;
    m.Fill(0x0100, 8, 0x12);  // the ROM image under RAM must not be peeked
    m.cpu.regs.pc = 0x0100;
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.pc, 0x0101);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 2);
}

// SYNC on this board logs and halts once without entering the wait state, so SyncWait stays 0.
TEST(Mpu4Variant, SyncHaltsAsUnemulated) {
    Mpu4 m(kMpu4Map);
    m.LoadROM(0x4000, {0x13});
    m.cpu.regs.pc = 0x4000;
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.LastLine(), "Unemulated Opcode! SYNC:13 was called. CPU Halted");
    EXPECT_EQ(m.cpu.regs.SyncWait, 0);
    EXPECT_EQ(m.halts, 1);
}

// The opcode break and the first-use check are both armed on 0x86, which serves as opcode and
// operand alike, so each step is one two-byte LDA. While disabled the instruction still executes
// and costs its 2 cycles.
TEST(Mpu4Variant, DebugDisabledSilencesTheDecoderOnly) {
    Mpu4 m(kMpu4Map);
    m.Fill(0x4000, 4, 0x86);
    m.debug.DebugDisabled[0] = 1;
    m.debug.MainDebugState.BreakOpcodeEnabled = 1;
    m.debug.MainDebugState.BreakOpcodeValue = 0x86;
    m.debug.MainDebugState.OpcodeFirstUse = 1;
    m.cpu.regs.pc = 0x4000;
    m.cpu.Execute6809();
    EXPECT_EQ(m.halts, 0);
    EXPECT_EQ(m.cpu.regs.TotalCycles, 2);
    m.debug.DebugDisabled[0] = 0;
    m.cpu.Execute6809();
    // Both checks fire on the second LDA, one halt each, so the silenced step did not use up the
    // first use of 0x86.
    EXPECT_EQ(m.halts, 2);
}

// A break bank of 9999 matches whatever bank is selected, here 2; any other value must equal the
// current bank, so 1 fires in bank 1 and not in bank 0.
TEST(Mpu4Variant, PcBreakComparesTheBank) {
    struct Case {
        int breakBank, bank;
        bool fires;
    };
    for (const Case& c : {Case{9999, 2, true}, Case{1, 1, true}, Case{1, 0, false}}) {
        Mpu4 m(kMpu4Map);
        m.bus.bank = {0, 3, c.bank, c.bank * 0x10000};
        m.Fill(static_cast<size_t>(c.bank) * 0x10000 + 0x4000, 1, 0x12);
        m.debug.MainDebugState.BreakPCEnabled = 1;
        // The address after the one-byte NOP at 0x4000: the break compares the pc that the
        // instruction leaves behind.
        m.debug.MainDebugState.BreakPCAddress = 0x4001;
        m.debug.MainDebugState.BreakPCBank = c.breakBank;
        m.cpu.regs.pc = 0x4000;
        m.cpu.Execute6809();
        EXPECT_EQ(m.halts, c.fires ? 1 : 0) << c.breakBank << " " << c.bank;
        if (c.fires) {
            EXPECT_EQ(m.log.OutputBox(), "MPU4CPU.pc = 4001");
        }
    }
}

TEST(DotMatrixVariant, FirstUseTablesAndSwitches) {
    BoardMachine<DotMatrixTraits> m(kDotMatrixMap);
    // Three instructions in a row: LDA at 0x4000, LDY with prefix 0x10 at 0x4002 and CMPU with
    // prefix 0x11 at 0x4006.
    m.LoadROM(0x4000, {0x86, 0x00, 0x10, 0x8E, 0x00, 0x00, 0x11, 0x83, 0x00, 0x00});
    m.debug.SecondDebugState.OpcodeFirstUse = 1;
    m.cpu.regs.pc = 0x4000;
    m.cpu.Execute6809();  // LDA: page 0 follows the main switch
    EXPECT_EQ(m.halts, 0);
    m.cpu.Execute6809();  // LDY: page 0x10 follows the second switch
    EXPECT_EQ(m.halts, 1);
    EXPECT_EQ(m.log.OutputBox(), "Opcode 8E  LDY Used for the first time - Page2");
    EXPECT_EQ(m.debug.SecondOpcodeUsage[0x8E].Page10, 1);
    EXPECT_EQ(m.debug.MainOpcodeUsage[0x8E].Page10, 0);
    m.cpu.Execute6809();  // CMPU: page 0x11 follows the main switch
    EXPECT_EQ(m.halts, 1);

    m.debug.MainDebugState.OpcodeFirstUse = 1;
    // Marks the prefix byte itself as seen, so the report read below is the one for 0x83.
    m.debug.MainOpcodeUsage[0x11].Page0 = 1;
    m.cpu.regs.pc = 0x4006;
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.OutputBox(), "Opcode 83  CMPU Used for the first time - Page2");
    // The main switch governs page 0x11, yet its use is recorded in the second table.
    EXPECT_EQ(m.debug.SecondOpcodeUsage[0x83].Page11, 1);

    // Postbytes mark the second table; INITDebug clears only the main one.
    m.debug.MainDebugState.OpcodeFirstUse = 0;
    m.debug.MainDebugState.AddressFirstUse = 1;
    // LDA ,X in RAM; 0x84 is the postbyte whose first use is tracked.
    m.images->RAMSpace[0x100] = 0xA6;
    m.images->RAMSpace[0x101] = 0x84;
    m.cpu.regs.pc = 0x100;
    m.cpu.Execute6809();
    EXPECT_EQ(m.debug.SecondOpcodeUsage[0x84].Postbyte, 1);
    EXPECT_EQ(m.debug.MainOpcodeUsage[0x84].Postbyte, 0);
    m.debug.INITDebug();
    // Taken after the earlier reports, so an unchanged count shows the second table still
    // remembers postbyte 0x84 after INITDebug.
    const int halts = m.halts;
    m.cpu.regs.pc = 0x100;
    m.cpu.Execute6809();
    EXPECT_EQ(m.halts, halts);

    m.debug.MainDebugState.BreakPCEnabled = 1;
    m.debug.MainDebugState.BreakPCAddress = 0x0102;
    // No step here selects bank 5, and the break fires all the same: this board compares the
    // address alone.
    m.debug.MainDebugState.BreakPCBank = 5;
    m.cpu.regs.pc = 0x100;
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.OutputBox(), "DotMatrixCpu.pc = 0102");
}

// A board steps without the decoder's checks only while none could fire:
// each switch a check reads makes them wanted, on the instances it reaches.
TEST(UncheckedSteps, AllowedOnlyWhileNoCheckCouldFire) {
    struct Case {
        const char* name;
        void (*set)(debugger::DebuggerSettings&);
        // Expected answers for the M1 core, the MPU4 with its debug disabled, and the dot-matrix
        // core.
        bool common, mpu4Disabled, dotMatrix;
    };
    const Case cases[] = {
        {"none", [](auto&) {}, false, false, false},
        {"opcode break", [](auto& d) { d.MainDebugState.BreakOpcodeEnabled = 1; }, true, false,
         true},
        {"PC break", [](auto& d) { d.MainDebugState.BreakPCEnabled = 1; }, true, false, true},
        {"cycle break", [](auto& d) { d.MainDebugState.BreakCyclesEnabled = 1; }, true, false,
         true},
        {"opcode first use", [](auto& d) { d.MainDebugState.OpcodeFirstUse = 1; }, true, false,
         true},
        // The postbyte check never looked at "Disable Debug".
        {"postbyte first use", [](auto& d) { d.MainDebugState.AddressFirstUse = 1; }, true, true,
         true},
        {"second processor's first use", [](auto& d) { d.SecondDebugState.OpcodeFirstUse = 1; },
         false, false, true},
        {"memory watch", [](auto& d) { d.MainDebugState.WriteWatches[0].Enabled = 1; }, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardMachine<M1Traits> common(kM1Map);
        Mpu4 mpu4(kMpu4Map);
        BoardMachine<DotMatrixTraits> dotMatrix(kDotMatrixMap);
        mpu4.debug.DebugDisabled[0] = 1;
        for (debugger::DebuggerSettings* d : {&common.debug, &mpu4.debug, &dotMatrix.debug})
            c.set(*d);
        EXPECT_EQ(common.cpu.DecoderChecksWanted(), c.common);
        EXPECT_EQ(mpu4.cpu.DecoderChecksWanted(), c.mpu4Disabled);
        EXPECT_EQ(dotMatrix.cpu.DecoderChecksWanted(), c.dotMatrix);
        mpu4.debug.DebugDisabled[0] = 0;
        // With debug enabled again the MPU4 must answer as the M1 core does, so it shares that
        // column.
        EXPECT_EQ(mpu4.cpu.DecoderChecksWanted(), c.common);
    }
}

}  // namespace
}  // namespace orvex::cpu6809::test
