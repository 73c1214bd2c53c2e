// The step function: opcode tables, cycle accounting, undefined opcodes and
// the debugger checks of the common instance.

#include <gtest/gtest.h>

#include "core/common/opcode_tables.h"
#include "cpu6809/opcode_tables.h"
#include "cpu_fixture.h"

namespace orvex::cpu6809::test {
namespace {

// Exercises what surrounds an instruction in Execute6809: table lookup, cycle accounting, the halt
// on undefined opcodes, and the debugger checks. InitTables is tested alone on an OpcodeTables,
// while the remaining tests step a Machine. A step's InstrCycles is its table entry plus
// ExtraCycles, and it is added to TotalCycles. Breaks and first-use reports are switched through
// m.debug, write their text to m.log and raise m.halts. Those records and totals persist between
// steps, so the debugger tests depend on the order of their runs.
TEST(OpcodeTables, InitTablesFillsTheViewAndRestoresPage0) {
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log(tech);
    core::OpcodeTables tables;
    // A 6800 board reset left its own values in page 0.
    tables.OpCycles[0].fill(9);
    tables.OpNames[0][0x86] = "LDAA";
    InitTables(tables, log);
    EXPECT_EQ(log.LastLine(), "INITIALISE: \tm6809 Cycles,Bytes,OpType Loaded");
    struct Entry {
        int page, opcode, cycles, bytes, kind;
    };
    // Page 1 holds the opcodes behind prefix 0x10 and page 2 those behind 0x11. Both prefixes have
    // 0 cycles in page 0, so a prefixed instruction is charged by its own page alone. All-zero
    // rows stand for slots that must stay empty.
    const Entry entries[] = {
        {0, 0x10, 0, 1, 7}, {0, 0x11, 0, 1, 7}, {0, 0x3C, 2, 2, 1},  {0, 0x7E, 4, 3, 4},
        {0, 0x6E, 3, 2, 3}, {0, 0x3E, 2, 1, 1}, {0, 0x01, 2, 2, 0},  {0, 0x02, 2, 2, 8},
        {0, 0x05, 2, 1, 6}, {0, 0xC7, 3, 1, 6}, {0, 0x8D, 7, 2, 2},  {0, 0x3F, 19, 1, 1},
        {0, 0x1E, 8, 2, 1}, {0, 0x1F, 6, 2, 1}, {0, 0x3D, 11, 1, 1}, {0, 0xA6, 4, 2, 3},
        {1, 0x20, 0, 0, 0}, {1, 0x8F, 4, 4, 5}, {1, 0x27, 5, 4, 2},  {1, 0x3F, 20, 2, 1},
        {1, 0xEE, 6, 3, 3}, {1, 0xFF, 7, 4, 4}, {2, 0x3E, 0, 0, 0},  {2, 0xBC, 8, 4, 4},
    };
    for (const Entry& e : entries) {
        const auto p = static_cast<size_t>(e.page);
        const auto o = static_cast<size_t>(e.opcode);
        EXPECT_EQ(tables.OpCycles[p][o], e.cycles) << e.page << ":" << e.opcode;
        EXPECT_EQ(tables.OpBytes[p][o], e.bytes) << e.page << ":" << e.opcode;
        EXPECT_EQ(tables.OpTypes[p][o], e.kind) << e.page << ":" << e.opcode;
    }
    int written10 = 0;
    int written11 = 0;
    for (size_t i = 0; i < 256; ++i) {
        // A slot counts as filled when its byte length is not zero. The two totals catch a missing
        // or stray entry that the sample rows above would not show.
        written10 += tables.OpBytes[1][i] != 0;
        written11 += tables.OpBytes[2][i] != 0;
    }
    EXPECT_EQ(written10, 40);
    EXPECT_EQ(written11, 9);
    // The names belong to the 6800-family resets and are left alone.
    EXPECT_EQ(tables.OpNames[0][0x86], "LDAA");
}

TEST(Execute, CycleTotalOfAKnownLoop) {
    Machine<> m;
    // LDX #$2000; LDB #10; loop: LDA ,X+; DECB; BNE loop
    m.Load(0x0100, {0x8E, 0x20, 0x00, 0xC6, 0x0A, 0xA6, 0x80, 0x5A, 0x26, 0xFB});
    m.cpu.regs.pc = 0x0100;
    // Two setup steps and ten passes of three instructions make 32. The total is 3 + 2 + 10 * 11 =
    // 115 cycles, as BNE costs 3 even on the last pass, when it falls through to 0x010A.
    for (int i = 0; i < 32; ++i) m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.pc, 0x010A);
    EXPECT_EQ(m.cpu.regs.X, 0x200A);
    EXPECT_EQ(m.cpu.regs.TotalCycles, 3 + 2 + 10 * (6 + 2 + 3));
}

TEST(Execute, TotalCyclesWrapsBySubtraction) {
    Machine<> m;
    m.Load(0x1000, {0x12, 0x12, 0x12, 0x3A});  // NOP NOP NOP ABX(3)
    m.cpu.regs.pc = 0x1000;
    // Two NOPs reach the limit exactly, and the third gives 36,400,002, from which the limit is
    // subtracted to leave 2. Keeping the remainder, where a reset to zero would not, means no
    // cycles are lost at the wrap.
    m.cpu.regs.TotalCycles = 36'399'996;
    m.cpu.Execute6809();
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.TotalCycles, 36'400'000);  // exactly the limit stays
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.TotalCycles, 2);
    // An instruction can also jump over the limit: ABX takes the total to 36,400,001, which leaves
    // 1.
    m.cpu.regs.TotalCycles = 36'399'998;
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.TotalCycles, 1);
}

TEST(Execute, EachStepStartsItsExtraCyclesAfresh) {
    Machine<> m;
    // LDA [,X] (3 more), NOP, LBEQ taken (1 more), CMPY 2,X (1 more), ABX
    m.Load(0x1000, {0xA6, 0x94, 0x12, 0x10, 0x27, 0x00, 0x00, 0x10, 0xAC, 0x02, 0x3A});
    m.cpu.regs.pc = 0x1000;
    m.cpu.regs.Z = Flag::Z;
    // NOP and ABX follow instructions with extra cycles, so a value left over from the previous
    // step would show up in their rows. LBEQ has offset 0, so the taken branch still lands on the
    // next instruction.
    const int extra[] = {3, 0, 1, 1, 0};
    const int cycles[] = {7, 2, 6, 8, 3};
    for (size_t i = 0; i < 5; ++i) {
        m.cpu.Execute6809();
        EXPECT_EQ(m.cpu.regs.ExtraCycles, extra[i]) << i;
        EXPECT_EQ(m.cpu.regs.InstrCycles, cycles[i]) << i;
    }
}

TEST(Execute, PrefixedInstructionsTakeTheirPageCycles) {
    Machine<> m;
    m.Run(0x1000, {0x10, 0x8E, 0x12, 0x34});  // LDY #
    EXPECT_EQ(m.cpu.regs.Y, 0x1234);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 4);
    m.cpu.regs.X = 0x2000;
    // The 16-bit offset form adds 4 cycles to the page 2 entry of 7, and the 0x11 prefix adds
    // none.
    m.Run(0x1000, {0x11, 0xA3, 0x89, 0x00, 0x10});  // CMPU 16,X: 7 + 4
    EXPECT_EQ(m.cpu.regs.InstrCycles, 11);
}

struct UndefinedCase {
    std::vector<int> code;
    const char* text;
    int pcAdvance;
    int cycles;
};

// Only the opcode bytes are passed, even where the table gives a longer length: 0x01 is listed
// with 2 bytes but pc moves by 1. Cycles still come from the tables, hence 4 for 0x10 0x8F and 0
// for the empty slots.
TEST(Execute, UndefinedOpcodesHaltWithTheirText) {
    const UndefinedCase cases[] = {
        {{0x01}, "Undocumented Opcode:01 was called. CPU Halted", 1, 2},
        {{0x87}, "Undocumented Opcode:87 was called. CPU Halted", 1, 2},
        {{0xC7}, "Undocumented Opcode:C7 was called. CPU Halted", 1, 3},
        {{0x65}, "Undocumented Opcode:65 was called. CPU Halted", 1, 2},
        {{0x75}, "Undocumented Opcode:75 was called. CPU Halted", 1, 2},
        {{0x3E}, "System Called Undocumented Opcode RESET:3E was called. CPU Halted", 1, 2},
        {{0x10, 0x10}, "Undocumented Opcode: 1010 was called. CPU Halted", 2, 0},
        {{0x10, 0x20}, "Undocumented Opcode: 1020 was called. CPU Halted", 2, 0},
        {{0x10, 0x8F}, "Undocumented Opcode: 108F was called. CPU Halted", 2, 4},
        {{0x11, 0x11}, "Undocumented Opcode: 1111 was called. CPU Halted", 2, 0},
        {{0x11, 0x8E}, "Undocumented Opcode: 118E was called. CPU Halted", 2, 0},
    };
    for (const UndefinedCase& c : cases) {
        Machine<> m;
        // A nonzero marker in A shows that the undefined opcode leaves the accumulator unchanged.
        m.cpu.regs.A = 0x12;
        for (size_t i = 0; i < c.code.size(); ++i) m.bus.memory[0x1000 + i] = c.code[i];
        m.cpu.regs.pc = 0x1000;
        m.cpu.Execute6809();
        EXPECT_EQ(m.LastLine(), c.text);
        EXPECT_EQ(m.halts, 1);
        EXPECT_EQ(m.cpu.regs.pc, 0x1000 + c.pcAdvance);
        EXPECT_EQ(m.cpu.regs.InstrCycles, c.cycles);
        EXPECT_EQ(m.cpu.regs.A, 0x12);
    }
}

TEST(DebuggerChecks, BreaksFireAndRepeat) {
    Machine<> m;
    auto& state = m.debug.MainDebugState;
    m.Load(0x1000, {0x12, 0x12, 0x12, 0x86, 0x01});
    m.cpu.regs.pc = 0x1000;
    state.BreakCyclesEnabled = 1;
    // The cycle break tests for at least this value after the step's cycles are added, so it fires
    // again on later steps. Its text shows the running total: 4 after the second NOP, then 6.
    state.BreakCyclesValue = 4;
    m.cpu.Execute6809();
    EXPECT_EQ(m.halts, 0);
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.OutputBox(), "Total Cycles >= 4");
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.OutputBox(), "Total Cycles >= 6");
    EXPECT_EQ(m.halts, 2);
    // Each kind of break is switched off before the next is tried, except the opcode break, which
    // is only given a new page and value. This keeps the halt count readable: two for cycles, one
    // for pc and two for opcodes make 5.
    state.BreakCyclesEnabled = 0;

    state.BreakPCEnabled = 1;
    // The address is compared with pc after the step. LDA at 0x1003 is two bytes long, so the
    // break fires on reaching 0x1005, before anything there has run.
    state.BreakPCAddress = 0x1005;
    state.BreakPCBank = 3;  // only the MPU4 looks at the bank
    m.cpu.Execute6809();
    EXPECT_EQ(m.log.OutputBox(), "M6809.pc = 1005");
    state.BreakPCEnabled = 0;

    state.BreakOpcodeEnabled = 1;
    state.BreakOpcodeValue = 0x86;
    m.Run(0x1003, {0x86, 0x01});
    EXPECT_EQ(m.log.OutputBox(), "OpCode = 86");
    // A break on page 1 compares the byte after the prefix.
    state.BreakOpcodePage = 1;
    state.BreakOpcodeValue = 0x8E;
    m.Run(0x1000, {0x10, 0x8E, 0x00, 0x00});
    EXPECT_EQ(m.log.OutputBox(), "OpCode = 8E");
    EXPECT_EQ(m.halts, 5);
}

TEST(DebuggerChecks, FirstUseReportsEachOpcodeAndPostbyteOnce) {
    Machine<> m;
    m.debug.MainDebugState.OpcodeFirstUse = 1;
    m.Run(0x1000, {0x10, 0x83, 0x00, 0x00});  // CMPD #
    // Page 0x10 reports first, then page 0 with the prefix byte.
    EXPECT_EQ(m.log.OutputBox(), "Opcode 10  PAGE1 Used for the first time - Page0");
    // One prefixed instruction gives two reports, since the opcode and the prefix byte are
    // recorded separately. OutputBox keeps the later one, for the prefix.
    EXPECT_EQ(m.halts, 2);
    // The usage record is indexed by the byte after the prefix, with a separate field for each
    // page.
    EXPECT_EQ(m.debug.MainOpcodeUsage[0x83].Page10, 1);
    m.Run(0x1000, {0x10, 0x83, 0x00, 0x00});
    EXPECT_EQ(m.halts, 2);
    m.Run(0x1000, {0x11, 0x83, 0x00, 0x00});  // CMPU #: page 0x11 and prefix 0x11
    // Opcode 0x83 was already recorded under prefix 0x10, yet it reports again under 0x11 because
    // the pages are tracked apart.
    EXPECT_EQ(m.halts, 4);
    m.Run(0x1000, {0x86, 0x00});
    EXPECT_EQ(m.log.OutputBox(), "Opcode 86  LDA Used for the first time - Page0");

    // Opcode reports are turned off first, because 0xA6 has not run yet and would add a halt of
    // its own to the postbyte's.
    m.debug.MainDebugState.OpcodeFirstUse = 0;
    m.debug.MainDebugState.AddressFirstUse = 1;
    m.Run(0x1000, {0xA6, 0x84});
    EXPECT_EQ(m.log.OutputBox(), "Adddress Mode 84 Used for the first time");
    const int halts = m.halts;
    m.Run(0x1000, {0xA6, 0x84});
    EXPECT_EQ(m.halts, halts);
    // INITDebug forgets which postbytes were seen but leaves AddressFirstUse on, so the same
    // instruction halts once more.
    m.debug.INITDebug();
    m.Run(0x1000, {0xA6, 0x84});
    EXPECT_EQ(m.halts, halts + 1);
}

TEST(DebuggerChecks, PrefixPageLinesCarryTheirPageDigit) {
    Machine<> m;
    m.debug.MainDebugState.OpcodeFirstUse = 1;
    // Marking both prefixes as already used suppresses their page 0 reports, which come second and
    // would replace the page line in OutputBox. The digit is 2 for prefix 0x10 and 3 for prefix
    // 0x11.
    m.debug.MainOpcodeUsage[0x10].Page0 = 1;
    m.debug.MainOpcodeUsage[0x11].Page0 = 1;
    m.Run(0x1000, {0x10, 0x83, 0x00, 0x00});
    EXPECT_EQ(m.log.OutputBox(), "Opcode 83  CMPD Used for the first time - Page2");
    m.Run(0x1000, {0x11, 0x83, 0x00, 0x00});
    EXPECT_EQ(m.log.OutputBox(), "Opcode 83  CMPU Used for the first time - Page3");
}

TEST(DebuggerChecks, CommonInstancesIgnoreDebugDisabled) {
    Machine<> m;
    // Machine<> uses CommonTraits, and with those the opcode break must still halt although both
    // DebugDisabled entries are set.
    m.debug.DebugDisabled = {1, 1};
    m.debug.MainDebugState.BreakOpcodeEnabled = 1;
    m.debug.MainDebugState.BreakOpcodeValue = 0x12;
    m.Run(0x1000, {0x12});
    EXPECT_EQ(m.halts, 1);
}

}  // namespace
}  // namespace orvex::cpu6809::test
