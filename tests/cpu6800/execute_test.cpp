// The step: addressing, branches, cycle counts, undefined opcodes, the stack
// frames of the two variants, WAI, the debugger's breaks and the tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/opcode_tables.h"
#include "cpu6800/cpu_fixture.h"

namespace orvex::cpu6800::test {
namespace {

// Runs single 6800 instructions on a fresh machine and checks what each leaves behind. The usual
// path is to poke opcode bytes into flat memory, set registers, call Execute6800 once per
// instruction, then compare registers, memory, cycle counts, log and halts. Where the order of bus
// traffic matters, recording is switched on just before the step and the access list is compared
// too. Variant differences are checked by running one setup on both the Mpu3 and Sys83 traits. The
// last two tests cover the register names and the opcode tables without running an instruction.
TEST(Addressing, OperandsWrapAtTheTopOfMemory) {
    {  // LDAA indexed: X + unsigned offset, masked to 16 bits.
        Machine<> m;
        m.Load(0x1000, {0xA6, 0x20});
        // FFF0 + 20 is 10010, so the masked address is 0010, where the expected byte waits.
        m.cpu.regs.X = 0xFFF0;
        m.bus.memory[0x0010] = 0x5A;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.A, 0x5A);
    }
    {  // An instruction at FFFF takes its operand from 0000 on.
        Machine<> m;
        m.Load(0xFFFF, {0x86});
        m.bus.memory[0x0000] = 0x42;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.A, 0x42);
        // PC wraps with the operand fetch: FFFF holds the opcode, 0000 the operand, and 0001 is
        // the next instruction.
        EXPECT_EQ(m.cpu.regs.PC, 0x0001);
    }
    {  // Direct addresses the first page.
        Machine<> m;
        m.Load(0x1000, {0xD6, 0x80});
        m.bus.memory[0x0080] = 0x99;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.B, 0x99);
    }
}

// A taken branch goes to the opcode address plus 2 plus the signed offset, in 16 bits. From 0010
// with offset 80 that is 0012 - 80, or FF92; from FFF0 with 7F it is FFF2 + 7F, or 0071.
TEST(Branches, OffsetsAreSignedFromTheNextInstructionAndWrap) {
    struct Row {
        uint16_t at;
        std::vector<int> code;
        int cc;
        int pc;
    };
    // The conditional rows all use offset 10, so 1012 means taken and 1002 means the branch fell
    // through.
    const Row rows[] = {
        {0x0010, {0x20, 0x80}, 0, 0xFF92},                  // BRA -128 below 0000
        {0xFFF0, {0x20, 0x7F}, 0, 0x0071},                  // BRA +127 past FFFF
        {0x1000, {0x26, 0x10}, Flag::Z, 0x1002},            // BNE not taken
        {0x1000, {0x2C, 0x10}, Flag::N | Flag::V, 0x1012},  // BGE: N and V agree
        {0x1000, {0x2E, 0x10}, Flag::Z, 0x1002},            // BGT: Z set
        {0x1000, {0x22, 0x10}, 0, 0x1012},                  // BHI: C and Z clear
        {0x1000, {0x23, 0x10}, Flag::C, 0x1012},            // BLS: C set
        {0x1000, {0x2F, 0x10}, Flag::N, 0x1012},            // BLE: N and V differ
    };
    for (const Row& row : rows) {
        Machine<> m;
        uint16_t a = row.at;
        // The 16-bit address wraps by itself, so code placed near FFFF would continue at 0000.
        for (int b : row.code) m.bus.memory[a++] = static_cast<uint8_t>(b);
        m.cpu.regs.PC = row.at;
        m.cpu.regs.DecomposeCC(row.cc);
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.PC, row.pc) << std::hex << row.at;
        // The charge is the same whether or not the branch is taken, so one expectation serves
        // every row.
        EXPECT_EQ(m.cpu.regs.InstrCycles, 4);
    }
}

TEST(Cycles, EachOpcodeChargesItsTableCountWhateverHappens) {
    struct Row {
        int op;
        int cycles;
    };
    // The three counts that differ from the published timing, and some others.
    const Row rows[] = {{0x66, 5},  {0xBE, 4},  {0x21, 4}, {0x8D, 8}, {0xBD, 9}, {0xAD, 8},
                        {0x3F, 12}, {0x3B, 10}, {0x39, 5}, {0x01, 2}, {0x7E, 3}, {0xFF, 6}};
    for (const Row& row : rows) {
        Machine<> m;
        m.Load(0x1000, {row.op, 0x00, 0x00});
        // Gives the stacking opcodes room well away from the code: SWI writes its seven bytes at
        // 00FA to 0100, and RTI pulls from 0101 upward.
        m.cpu.regs.S = 0x0100;
        // Starting from a nonzero total shows that the step adds its cycles to the total and does
        // not overwrite it.
        m.cpu.regs.TotalCycles = 100;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.InstrCycles, row.cycles) << std::hex << row.op;
        EXPECT_EQ(m.cpu.regs.TotalCycles, 100 + row.cycles) << std::hex << row.op;
    }
}

TEST(Cycles, TheTotalWrapsToZeroPastItsLimit) {
    struct Row {
        int before, after;
    };
    // Both rows run a 2-cycle NOP. From 999999998 the sum reaches 1000000000 and the total becomes
    // 0; from 999999997 it reaches 999999999, the largest value that is kept.
    for (const Row row : {Row{999'999'998, 0}, Row{999'999'997, 999'999'999}}) {
        Machine<> m;
        m.Load(0x1000, {0x01});
        m.cpu.regs.TotalCycles = row.before;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.TotalCycles, row.after);
    }
}

// The step reports nothing for an undefined opcode: it moves PC by one and
// charges 0 cycles, which the board loop's zero-cycle check reports.
TEST(Undefined, OpcodesMovePCByOneAndCostNothingButOpcode21) {
    struct Row {
        int op;
        int cycles;
    };
    // Opcode 21 is the one undefined opcode here that is charged, and the defined NOP 01 is a
    // control row: it too moves PC by one but costs 2.
    for (const Row row : {Row{0x00, 0}, Row{0x02, 0}, Row{0x87, 0}, Row{0xFD, 0}, Row{0xCF, 0},
                          Row{0x21, 4}, Row{0x01, 2}}) {
        Machine<> m;
        m.Load(0x1000, {row.op, 0x86, 0x00});
        const M6800Registers before = m.cpu.regs;
        m.cpu.regs.TotalCycles = 50;
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.PC, 0x1001) << std::hex << row.op;
        EXPECT_EQ(m.cpu.regs.InstrCycles, row.cycles) << std::hex << row.op;
        EXPECT_EQ(m.cpu.regs.TotalCycles, 50 + row.cycles);
        EXPECT_EQ(m.cpu.regs.A, before.A);
        EXPECT_TRUE(m.log.OutPutList().empty());
        EXPECT_EQ(m.halts, 0);
    }
}

// S names the next free byte. A push writes at S and then decrements, so 0000 is written and S
// becomes FFFF; a pull increments first, which brings S back to 0000 before the read.
TEST(Stack, PushAtZeroWrapsTheStackPointer) {
    Machine<> m;
    m.Load(0x1000, {0x36, 0x33});  // PSHA, PULB
    m.cpu.regs.A = 0x77;
    m.cpu.regs.S = 0x0000;
    m.cpu.Execute6800();
    EXPECT_EQ(m.Mem(0x0000), 0x77);
    EXPECT_EQ(m.cpu.regs.S, 0xFFFF);
    m.cpu.Execute6800();
    EXPECT_EQ(m.cpu.regs.B, 0x77);
    EXPECT_EQ(m.cpu.regs.S, 0x0000);
}

// Shared setup for both variants. It runs only the SWI and leaves PC at the RTI in 2000, so a
// caller that wants the return must step once more. Every register holds a different value, so a
// swapped byte in the frame would show.
template <class Traits>
void RunSwiAndRti(Machine<Traits>& m) {
    m.bus.memory[0xFFFA] = 0x20;
    m.bus.memory[0xFFFB] = 0x00;
    m.bus.memory[0x2000] = 0x3B;  // RTI
    // SWI sits at 1233 so that the stacked return address, 1234, has two different bytes.
    m.Load(0x1233, {0x3F});
    M6800Registers& r = m.cpu.regs;
    r.S = 0x01FF;
    r.X = 0xABCD;
    r.A = 0x11;
    r.B = 0x22;
    r.DecomposeCC(Flag::C | Flag::N);
    // Recording begins here so that the access list starts with the SWI opcode fetch.
    m.bus.recording = true;
    m.cpu.Execute6800();
}

// SWI's frame, as the MPU3 stacks it: seven byte writes from S down, the
// condition byte with bits 7 and 6 set; RTI restores everything.
TEST(Interrupts, Mpu3SwiFrameAndRti) {
    Machine<Mpu3Traits> m;
    RunSwiAndRti(m);
    // The range is 01F9 to 01FF, its end being exclusive. Lowest address first means last pushed
    // first: condition byte, B, A, X high, X low, PC high, PC low.
    const std::vector<uint8_t> frame(m.bus.memory.begin() + 0x01F9, m.bus.memory.begin() + 0x0200);
    EXPECT_EQ(frame, (std::vector<uint8_t>{0xC9, 0x22, 0x11, 0xAB, 0xCD, 0x12, 0x34}));
    const std::vector<Access> expected = {{'r', 0x1233}, {'w', 0x01FF}, {'w', 0x01FE},
                                          {'w', 0x01FD}, {'w', 0x01FC}, {'w', 0x01FB},
                                          {'w', 0x01FA}, {'w', 0x01F9}, {'R', 0xFFFA}};
    EXPECT_EQ(m.bus.accesses, expected);
    M6800Registers& r = m.cpu.regs;
    EXPECT_EQ(r.S, 0x01F8);
    // A flag cell holds its mask from the condition byte, not 1, so it is compared with Flag::I.
    EXPECT_EQ(r.IFlag, Flag::I);
    EXPECT_EQ(r.PC, 0x2000);
    EXPECT_EQ(r.InstrCycles, 12);
    // Wipes the registers so that the values checked after RTI can only have come from the stack.
    r.A = r.B = r.X = 0;
    m.cpu.Execute6800();
    EXPECT_EQ(r.S, 0x01FF);
    EXPECT_EQ(r.PC, 0x1234);
    EXPECT_EQ(r.X, 0xABCD);
    EXPECT_EQ(r.A, 0x11);
    EXPECT_EQ(r.B, 0x22);
    EXPECT_EQ(r.ComposeCC(), Flag::C | Flag::N);
}

// The System 83 variant leaves the same bytes but bits 7 and 6 of the
// condition byte, with PC and X as high-byte-first word writes.
TEST(Interrupts, Sys83SwiFrame) {
    Machine<Sys83Traits> m;
    RunSwiAndRti(m);
    const std::vector<uint8_t> frame(m.bus.memory.begin() + 0x01F9, m.bus.memory.begin() + 0x0200);
    EXPECT_EQ(frame, (std::vector<uint8_t>{0x09, 0x22, 0x11, 0xAB, 0xCD, 0x12, 0x34}));
    // A word write is recorded at its lower address: W at 01FE covers 01FE and 01FF, so the three
    // bytes that follow start at 01FB.
    const std::vector<Access> expected = {{'r', 0x1233}, {'W', 0x01FE}, {'W', 0x01FC},
                                          {'w', 0x01FB}, {'w', 0x01FA}, {'w', 0x01F9},
                                          {'R', 0xFFFA}};
    EXPECT_EQ(m.bus.accesses, expected);
    EXPECT_EQ(m.cpu.regs.S, 0x01F8);
}

TEST(Subroutines, ReturnAddressWritesDifferByVariantButLeaveTheSameBytes) {
    // Takes the machine as auto so that the same steps and byte checks run on either variant's
    // type. The second step executes the RTS, which must find the return address whichever way it
    // was written.
    const auto run = [](auto& m) {
        m.Load(0x1000, {0xBD, 0x30, 0x00});  // JSR $3000
        m.bus.memory[0x3000] = 0x39;         // RTS
        m.cpu.regs.S = 0x0100;
        m.bus.recording = true;
        m.cpu.Execute6800();
        EXPECT_EQ(m.Mem(0x00FF), 0x10);
        EXPECT_EQ(m.Mem(0x0100), 0x03);
        EXPECT_EQ(m.cpu.regs.S, 0x00FE);
        EXPECT_EQ(m.cpu.regs.PC, 0x3000);
        m.cpu.Execute6800();
        EXPECT_EQ(m.cpu.regs.PC, 0x1003);
        EXPECT_EQ(m.cpu.regs.S, 0x0100);
    };
    Machine<Mpu3Traits> mpu3;
    run(mpu3);
    // The opcode and operand fetches come first in the list, so index 2 is the first stack write:
    // the low byte at 0100, then the high byte at 00FF.
    EXPECT_EQ(mpu3.bus.accesses[2], (Access{'w', 0x0100}));
    EXPECT_EQ(mpu3.bus.accesses[3], (Access{'w', 0x00FF}));
    Machine<Sys83Traits> sys83;
    run(sys83);
    EXPECT_EQ(sys83.bus.accesses[2], (Access{'W', 0x00FF}));
    // BSR: the return address follows the offset byte.
    Machine<> bsr;
    // Offset FE is -2, so the target is 1002 - 2 = 1000, the BSR itself, while the stacked return
    // address is 1002.
    bsr.Load(0x1000, {0x8D, 0xFE});
    bsr.cpu.regs.S = 0x0100;
    bsr.cpu.Execute6800();
    EXPECT_EQ(bsr.cpu.regs.PC, 0x1000);
    EXPECT_EQ(bsr.Mem(0x00FF), 0x10);
    EXPECT_EQ(bsr.Mem(0x0100), 0x02);
}

// WaiWait carries the state between the two calls. WAI stacks the frame and sets it;
// EnterInterrupt sees it set, skips the stacking and clears it. If it were not cleared, the next
// interrupt would enter without a frame.
TEST(Wai, Mpu3StacksOnceAndTheInterruptEntryDoesNotStackAgain) {
    Machine<Mpu3Traits> m;
    m.Load(0x1000, {0x3E, 0x3E});
    m.bus.memory[0xFFF8] = 0x40;
    m.bus.memory[0xFFF9] = 0x00;
    M6800Registers& r = m.cpu.regs;
    r.S = 0x01FF;
    r.A = 0x5A;
    m.cpu.Execute6800();
    EXPECT_EQ(r.WaiWait, 1);
    EXPECT_EQ(r.S, 0x01F8);
    EXPECT_EQ(r.PC, 0x1001);
    EXPECT_EQ(r.IFlag, 0);
    EXPECT_EQ(m.Mem(0x01FB), 0x5A);
    EXPECT_EQ(m.Mem(0x01F9), 0xC0);
    EXPECT_EQ(r.InstrCycles, 9);
    // A second WAI while waiting stacks nothing more.
    m.cpu.Execute6800();
    EXPECT_EQ(r.S, 0x01F8);
    m.cpu.EnterInterrupt(Vector::IRQ);
    EXPECT_EQ(r.S, 0x01F8);
    EXPECT_EQ(r.WaiWait, 0);
    EXPECT_EQ(r.IFlag, Flag::I);
    EXPECT_EQ(r.PC, 0x4000);
    // Without a pending WAI the entry stacks the frame.
    m.cpu.EnterInterrupt(Vector::IRQ);
    EXPECT_EQ(r.S, 0x01F1);
}

TEST(Wai, Sys83LogsAndHaltsWithNothingStacked) {
    Machine<Sys83Traits> m;
    m.Load(0x1000, {0x3E});
    m.cpu.regs.S = 0x01FF;
    m.cpu.Execute6800();
    EXPECT_EQ(m.cpu.regs.S, 0x01FF);
    EXPECT_EQ(m.cpu.regs.PC, 0x1001);
    EXPECT_EQ(m.cpu.regs.WaiWait, 0);
    // The fixture's halt handler only counts, and the step still completes, which is why PC has
    // moved past the WAI.
    EXPECT_EQ(m.halts, 1);
    // An ASSERT, because back() on the next line needs a list with at least one entry.
    ASSERT_FALSE(m.log.OutPutList().empty());
    EXPECT_EQ(m.log.OutPutList().back(), "WAI was used");
}

TEST(Breaks, FireAfterTheInstructionOnPageZeroAndBankStarOrZeroOnly) {
    struct Row {
        const char* what;
        int opcodePage, pcBank, cyclesValue;
        bool opcodeOn, pcOn, cyclesOn;
        int halts;
        std::string box;
    };
    // One NOP at 1000 runs in each row, so the breaks are judged with PC at 1001 and 2 cycles
    // counted. A limit of 2 therefore fires and a limit of 3 does not.
    const Row rows[] = {
        {"opcode page 0", 0, 0, 0, true, false, false, 1, "OpCode = 01"},
        {"opcode page 2", 2, 0, 0, true, false, false, 0, ""},
        {"pc bank *", 0, debugger::DebuggerState::kAnyBank, 0, false, true, false, 1, "PC = 1001"},
        {"pc bank 0", 0, 0, 0, false, true, false, 1, "PC = 1001"},
        {"pc bank 5", 0, 5, 0, false, true, false, 0, ""},
        {"cycles reached", 0, 0, 2, false, false, true, 1, "Total Cycles >= 2"},
        {"cycles not reached", 0, 0, 3, false, false, true, 0, ""},
    };
    for (const Row& row : rows) {
        Machine<> m;
        m.Load(0x1000, {0x01});
        debugger::DebuggerState& s = m.debug.MainDebugState;
        s.BreakOpcodeEnabled = row.opcodeOn;
        // The opcode and PC address match in every row, so the switches, page and bank decide the
        // outcome. A disabled cycle limit of 0 is also already passed, and must still stay quiet.
        s.BreakOpcodeValue = 0x01;
        s.BreakOpcodePage = row.opcodePage;
        s.BreakPCEnabled = row.pcOn;
        s.BreakPCAddress = 0x1001;
        s.BreakPCBank = row.pcBank;
        s.BreakCyclesEnabled = row.cyclesOn;
        s.BreakCyclesValue = row.cyclesValue;
        m.cpu.Execute6800();
        EXPECT_EQ(m.halts, row.halts) << row.what;
        EXPECT_EQ(m.log.OutputBox(), row.box) << row.what;
    }
}

TEST(Registers, TheVisitGivesEachCellItsName) {
    M6800Registers r;
    std::vector<std::string> names;
    // The names collected so far count the cells already visited, so this requires numbering from
    // 0 without gaps.
    r.Visit([&](int32_t cell, std::string_view name, int32_t&) {
        EXPECT_EQ(cell, static_cast<int32_t>(names.size()));
        names.emplace_back(name);
    });
    const std::vector<std::string> expected = {
        "Running", "ExtraCycles", "InstrCycles", "TotalCycles", "HFlag",  "IFlag", "NFlag",
        "ZFlag",   "VFlag",       "CFlag",       "X",           "S",      "PC",    "A",
        "B",       "Spare1",      "Spare2",      "Spare3",      "WaiWait"};
    EXPECT_EQ(names, expected);
}

TEST(Tables, Init6800TablesRewritesPageZeroOnly) {
    core::TechType tech = core::TechType::MPU3;
    core::MessageLog log{tech};
    core::OpcodeTables tables;
    // The fills are markers: 99 for cycles and bytes, and 7 for kinds, which lies above the
    // highest kind accepted below. A cell that keeps its marker was not written.
    for (auto& page : tables.OpCycles) page.fill(99);
    for (auto& page : tables.OpTypes) page.fill(7);
    for (auto& page : tables.OpBytes) page.fill(99);
    Init6800Tables(tables, log);
    Init6800Tables(tables, log);
    const auto& cyc = tables.OpCycles[0];
    const auto& bytes = tables.OpBytes[0];
    const auto& kinds = tables.OpTypes[0];
    const auto& names = tables.OpNames[0];
    EXPECT_EQ(cyc[0x66], 5);
    EXPECT_EQ(cyc[0xBE], 4);
    EXPECT_EQ(cyc[0x8D], 8);
    EXPECT_EQ(cyc[0x3F], 12);
    EXPECT_EQ(kinds[0x8D], 2);
    EXPECT_EQ(kinds[0x21], 6);
    EXPECT_EQ(bytes[0x21], 2);
    for (int op : {0x8C, 0x8E, 0xCE}) EXPECT_EQ(bytes[static_cast<size_t>(op)], 3);
    for (int op = 0x70; op <= 0xFF; ++op) {
        const int row = op >> 4;
        // Rows 7, B and F hold the three-byte forms, an opcode and a 16-bit address. Undefined
        // slots are skipped because their length is not 3, as with the 0 expected for opcode 00.
        if ((row == 0x7 || row == 0xB || row == 0xF) && names[static_cast<size_t>(op)] != "???") {
            EXPECT_EQ(bytes[static_cast<size_t>(op)], 3) << std::hex << op;
        }
    }
    EXPECT_EQ(names[0x86], "LDA");
    EXPECT_EQ(names[0xF7], "STB");
    EXPECT_EQ(names[0x60], "NEG");
    EXPECT_EQ(names[0x70], "NEG");
    EXPECT_EQ(names[0x40], "NEGA");
    EXPECT_EQ(names[0x00], "???");
    EXPECT_EQ(names[0x21], "???");
    EXPECT_EQ(cyc[0x00], 0);
    EXPECT_EQ(bytes[0x00], 0);
    EXPECT_TRUE(std::none_of(kinds.begin(), kinds.end(), [](int32_t k) { return k > 6; }));
    // With 59 of the 256 slots unnamed, 197 are named. Opcode 21 counts as unnamed although it has
    // a cycle count.
    EXPECT_EQ(std::count(names.begin(), names.end(), "???"), 59);
    // The prefix pages of a 6809 reset are left as they were.
    EXPECT_EQ(tables.OpCycles[1][0x8E], 99);
    EXPECT_EQ(tables.OpTypes[2][0x3F], 7);
    const auto& lines = log.OutPutList();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "INITIALISE: \tOpcode Tables Loaded"), 2);
}

}  // namespace
}  // namespace orvex::cpu6800::test
