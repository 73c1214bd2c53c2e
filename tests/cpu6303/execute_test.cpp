// The step as a whole: fetch and operand addressing at the ends of the
// address space, cycle accounting, the debugger's breaks, the stack frames,
// SLP's halt, the processor reset and the opcode table view.

#include <gtest/gtest.h>

#include <vector>

#include "core/common/opcode_tables.h"
#include "cpu6303/cpu_fixture.h"

namespace orvex::cpu6303::test {
namespace {

TEST(Step, UndefinedOpcodesMoveOnlyPcAndCostNothing) {
    for (int op : {0x00, 0x02, 0x03, 0x12, 0x15, 0x1C, 0x1F, 0x41, 0x42, 0x45, 0x4B,
                   0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x87, 0x8F, 0xC7, 0xCD, 0xCF}) {
        Machine m;
        m.Load(0x2000, {op, 0x12, 0x34});
        auto& r = m.cpu.regs;
        // The values all differ, so a changed or swapped register shows in the comparison below.
        r.A = 1, r.B = 2, r.X = 3, r.S = 0x100, r.TotalCycles = 77;
        r.DecomposeCC(Flag::N | Flag::C);
        m.bus.recording = true;
        m.Step();
        EXPECT_EQ(r.PC, 0x2001) << op;
        EXPECT_EQ(r.InstrCycles, 0);
        EXPECT_EQ(r.TotalCycles, 77);
        EXPECT_EQ((std::vector<int>{r.A, r.B, r.X, r.S, r.ComposeCC()}),
                  (std::vector<int>{1, 2, 3, 0x100, Flag::N | Flag::C}));
        // The one access is the opcode fetch; reading 12 or 34 as an operand would add more.
        EXPECT_EQ(m.bus.accesses.size(), 1u);
    }
}

TEST(Step, AddressesWrapAtTheEndOfTheSpace) {
    Machine fetch;  // LDA immediate fetched at FFFF takes its operand from 0000
    fetch.bus.memory[0xFFFF] = 0x86;
    fetch.bus.memory[0x0000] = 0x42;
    fetch.cpu.regs.PC = 0xFFFF;
    fetch.Step();
    EXPECT_EQ(fetch.cpu.regs.A, 0x42);
    EXPECT_EQ(fetch.cpu.regs.PC, 0x0001);

    Machine ext;  // an extended operand at FFFE leaves PC at 0000
    ext.bus.memory[0xFFFD] = 0xB6;
    ext.bus.memory[0xFFFE] = 0x12;
    ext.bus.memory[0xFFFF] = 0x34;
    ext.bus.memory[0x1234] = 0x99;
    ext.cpu.regs.PC = 0xFFFD;
    ext.Step();
    EXPECT_EQ(ext.cpu.regs.A, 0x99);
    EXPECT_EQ(ext.cpu.regs.PC, 0x0000);

    Machine idx;  // X = FFF0 with offset 20 reaches 0010
    idx.Load(0x1000, {0xA6, 0x20});
    idx.cpu.regs.X = 0xFFF0;
    idx.bus.memory[0x0010] = 0x5A;
    idx.Step();
    EXPECT_EQ(idx.cpu.regs.A, 0x5A);

    // The store must reach the bus memory even though the address belongs to the on-chip
    // registers.
    Machine dir;  // direct 05 is an on-chip register address
    dir.Load(0x1000, {0x97, 0x05});
    dir.cpu.regs.A = 0x77;
    dir.Step();
    EXPECT_EQ(dir.Mem(0x0005), 0x77);
}

TEST(Step, TotalCyclesIsSetToZeroPastItsLimit) {
    struct Row {
        int before, after;
    };
    // The instruction adds 2: 999,999,998 becomes 1,000,000,000, which is past the limit and is
    // set to 0, while 999,999,997 becomes 999,999,999 and is kept.
    for (Row row : {Row{999'999'998, 0}, Row{999'999'997, 999'999'999}}) {
        Machine m;
        m.Load(0x1000, {0x8B, 0x01});  // 2 cycles
        m.cpu.regs.TotalCycles = row.before;
        m.Step();
        EXPECT_EQ(m.cpu.regs.TotalCycles, row.after);
    }
}

TEST(Step, StdWritesHighByteFirstThroughTheWordWrite) {
    Machine m;
    m.Load(0x1000, {0xFD, 0x40, 0x00});
    m.cpu.regs.SetD(0xA55A);
    m.bus.recording = true;
    m.Step();
    // A word write is recorded as a single 'W' access at the lower address; two separate byte
    // writes would each show as 'w'.
    EXPECT_EQ(m.bus.accesses.back(), (Access{'W', 0x4000}));
    EXPECT_EQ(m.Mem(0x4000), 0xA5);
    EXPECT_EQ(m.Mem(0x4001), 0x5A);
}

TEST(Breaks, OpcodeCyclesAndPcBreaksHaltWithTheirTexts) {
    {
        // Each block has its own machine, because the halt count and the box text would carry
        // over.
        Machine m;
        auto& d = m.debug.MainDebugState;
        d.BreakOpcodeEnabled = 1;
        d.BreakOpcodeValue = 0x01;
        d.BreakOpcodePage = 1;  // the "2" page never matches here
        m.Load(0x1000, {0x01, 0x01});
        m.Step();
        EXPECT_EQ(m.halts, 0);
        d.BreakOpcodePage = 0;
        m.Step();
        EXPECT_EQ(m.halts, 1);
        EXPECT_EQ(m.log.OutputBox(), "OpCode = 01");
    }
    {
        Machine m;
        auto& d = m.debug.MainDebugState;
        d.BreakCyclesEnabled = 1;
        // Opcode 01 costs 1 cycle, so the total runs 1, 2, 3. The first step is below the value
        // and the other two halt. The text shows the total reached, 3, and not the value 2 set
        // here.
        d.BreakCyclesValue = 2;
        m.Load(0x1000, {0x01, 0x01, 0x01});
        m.Step();
        EXPECT_EQ(m.halts, 0);
        m.Step();
        m.Step();
        EXPECT_EQ(m.halts, 2);  // every step once the total has reached the value
        EXPECT_EQ(m.log.OutputBox(), "Total Cycles >= 3");
    }
    {
        Machine m;
        auto& d = m.debug.MainDebugState;
        d.BreakPCEnabled = 1;
        d.BreakPCAddress = 0x0040;
        d.BreakPCBank = 1;
        // The break looks at PC after the step: the opcode at 003F leaves PC at 0040. The bank has
        // to match as well, so the same step passes while the bank is 1.
        m.Load(0x003F, {0x01, 0x01});
        m.Step();
        EXPECT_EQ(m.halts, 0);
        d.BreakPCBank = 0;
        m.cpu.regs.PC = 0x003F;
        m.Step();
        EXPECT_EQ(m.halts, 1);
        EXPECT_EQ(m.log.OutputBox(), "PC = 40");
    }
}

TEST(Stack, PshxPulxJsrRtsSwiRtiFrames) {
    Machine m;
    // S points at the next free byte, so a push stores first and then decrements. The low byte 34
    // goes to 0100 and the high byte 12 to 00FF, which leaves S at 00FE.
    m.Load(0x1000, {0x3C, 0x38});
    m.cpu.regs.S = 0x0100;
    m.cpu.regs.X = 0x1234;
    m.Step();
    EXPECT_EQ(m.Mem(0x0100), 0x34);
    EXPECT_EQ(m.Mem(0x00FF), 0x12);
    EXPECT_EQ(m.cpu.regs.S, 0x00FE);
    // X is cleared so that the pull has to bring the value back from the stack.
    m.cpu.regs.X = 0;
    m.Step();
    EXPECT_EQ(m.cpu.regs.X, 0x1234);
    EXPECT_EQ(m.cpu.regs.S, 0x0100);

    Machine j;
    // The call is three bytes long, so the return address is 8003: 03 goes to 47FF and 80 to 47FE.
    // RTS takes both back and leaves S where it was.
    j.Load(0x8000, {0xBD, 0x20, 0x00});
    j.bus.memory[0x2000] = 0x39;
    j.cpu.regs.S = 0x47FF;
    j.Step();
    EXPECT_EQ(j.Mem(0x47FE), 0x80);
    EXPECT_EQ(j.Mem(0x47FF), 0x03);
    EXPECT_EQ(j.cpu.regs.S, 0x47FD);
    EXPECT_EQ(j.cpu.regs.PC, 0x2000);
    j.Step();
    EXPECT_EQ(j.cpu.regs.PC, 0x8003);
    EXPECT_EQ(j.cpu.regs.S, 0x47FF);

    Machine s;
    s.Load(0x1000, {0x3F});
    // SWI takes its target from FFFA and FFFB, high byte first, which gives 3000. The RTI placed
    // there runs on the next step.
    s.bus.memory[0xFFFA] = 0x30;
    s.bus.memory[0xFFFB] = 0x00;
    s.bus.memory[0x3000] = 0x3B;
    auto& r = s.cpu.regs;
    r.S = 0x47FF, r.X = 0xABCD, r.A = 0x11, r.B = 0x22;
    r.DecomposeCC(Flag::H | Flag::N | Flag::C);
    s.Step();
    EXPECT_EQ((std::vector<int>{s.Mem(0x47FF), s.Mem(0x47FE), s.Mem(0x47FD), s.Mem(0x47FC),
                                s.Mem(0x47FB), s.Mem(0x47FA), s.Mem(0x47F9)}),
              (std::vector<int>{0x01, 0x10, 0xCD, 0xAB, 0x11, 0x22, 0x29}));
    EXPECT_EQ(r.S, 0x47F8);
    EXPECT_EQ(r.I, Flag::I);
    EXPECT_EQ(r.PC, 0x3000);
    EXPECT_EQ(r.InstrCycles, 12);
    // Cleared so that the values checked after RTI can only come from the stack.
    r.A = r.B = r.X = 0;
    s.Step();
    EXPECT_EQ((std::vector<int>{r.PC, r.X, r.A, r.B, r.ComposeCC(), r.S}),
              (std::vector<int>{0x1001, 0xABCD, 0x11, 0x22, Flag::H | Flag::N | Flag::C, 0x47FF}));
    EXPECT_EQ(r.InstrCycles, 10);
}

TEST(Sleep, SlpLogsItsLineHaltsAndContinuesAfterwards) {
    Machine m;
    m.Load(0x1000, {0x1A, 0x4C});
    m.Step();
    EXPECT_EQ(m.halts, 1);
    EXPECT_EQ(m.log.LastLine(), kSleepLine);
    // PC has already moved past the SLP when the halt is raised, so the next step runs the 4C that
    // follows and increments A.
    EXPECT_EQ(m.cpu.regs.PC, 0x1001);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 4);
    m.Step();
    EXPECT_EQ(m.cpu.regs.A, 1);
}

TEST(Reset, RegistersVectorAndCellsKeptOrReset) {
    Machine m;
    // The reset vector is stored high byte first, so 80 and 10 make 8010.
    m.bus.memory[0xFFFE] = 0x80;
    m.bus.memory[0xFFFF] = 0x10;
    auto& r = m.cpu.regs;
    r.Running = 1;
    r.A = r.B = 0x55, r.X = r.S = 0x1234, r.TotalCycles = 99, r.InstrCycles = 3;
    r.DecomposeCC(0x3F);
    // A marker that tells a cell left alone by the reset from one that was written.
    r.Cells.fill(0xAA);
    m.cpu.ResetRegisters();
    EXPECT_EQ(r.PC, 0x8010);
    EXPECT_EQ((std::vector<int>{r.A, r.B, r.X, r.S, r.ComposeCC(), r.TotalCycles, r.InstrCycles}),
              (std::vector<int>{0, 0, 0, 0, Flag::I, 0, 0}));
    // Reset leaves the running state alone, so a machine that was running stays so.
    EXPECT_EQ(r.Running, 1);
    for (size_t i = 0; i < kRegisterCells; ++i) {
        // An entry of kKept means that the reset must not write the cell; another entry is the
        // value it must get.
        const int32_t want = kRegisterCellTable[i].resetValue;
        EXPECT_EQ(r.Cells[i], want == kKept ? 0xAA : want) << kRegisterCellTable[i].name;
    }
    // The loop takes its expectations from the same table the program has, so a wrong entry would
    // go unnoticed there. These literals fix a few cells independently of it.
    EXPECT_EQ(r.Cells[0x02], 0xAA);  // PORT1 kept
    EXPECT_EQ(r.Cells[0x1E], 0x28);  // TRCSR2
    EXPECT_EQ(r.Cells[0x21], 0x07);  // P6CSR
}

TEST(OpcodeTables, InitWritesEveryPageZeroEntry) {
    core::TechType tech = core::TechType::CastleRev1E;
    core::MessageLog log{tech};
    core::OpcodeTables t;
    // The 99 and the "OLD" are markers: after the call page zero may hold no "OLD", while the
    // entry sampled from page 1 must still be 99.
    for (auto& page : t.OpCycles) page.fill(99);
    t.OpNames[0].fill("OLD");
    InitCastle16303yTables(t, log);
    EXPECT_EQ(log.LastLine(), "INITIALISE: \tOpcode Tables Loaded");
    EXPECT_EQ(t.OpCycles[1][0], 99);  // prefix pages untouched
    struct Row {
        int op;
        const char* name;
        int cycles, bytes, kind;
    };
    // Undefined opcodes are listed with 0 bytes and 0 cycles, although a step over one still moves
    // PC by 1. The direct and indexed forms of AIM and TIM are separate opcodes, and the indexed
    // one costs a cycle more.
    const Row rows[] = {
        {0x3E, "WAI", 9, 1, 1},  {0x1B, "ABA", 2, 1, 1}, {0x00, "???", 0, 0, 6},
        {0x87, "???", 0, 0, 6},  {0xC7, "???", 0, 0, 6}, {0x8D, "BSR", 5, 2, 2},
        {0x9D, "JSR", 5, 2, 0},  {0x71, "AIM", 6, 3, 0}, {0x61, "AIM", 7, 3, 3},
        {0x7B, "TIM", 4, 3, 0},  {0x6B, "TIM", 5, 3, 3}, {0x83, "SUBD", 3, 3, 5},
        {0xCC, "LDD", 3, 3, 5},  {0x86, "LDA", 2, 2, 5}, {0xFD, "STD", 5, 3, 4},
        {0x18, "XGDX", 2, 1, 1}, {0x1A, "SLP", 4, 1, 1}, {0x21, "BRN", 3, 2, 2},
    };
    for (const Row& row : rows) {
        const size_t op = static_cast<size_t>(row.op);
        EXPECT_EQ(t.OpNames[0][op], row.name) << std::hex << row.op;
        EXPECT_EQ(t.OpCycles[0][op], row.cycles) << std::hex << row.op;
        EXPECT_EQ(t.OpBytes[0][op], row.bytes) << std::hex << row.op;
        EXPECT_EQ(t.OpTypes[0][op], row.kind) << std::hex << row.op;
    }
    for (size_t op = 0; op < 256; ++op) EXPECT_NE(t.OpNames[0][op], "OLD");
}

}  // namespace
}  // namespace orvex::cpu6303::test
