// Branches, subroutine calls, software interrupts, RTI, CWAI, SYNC and the
// interrupt entries.

#include <gtest/gtest.h>

#include <vector>

#include "cpu_fixture.h"

namespace orvex::cpu6809::test {
namespace {

// Executes branches, calls, software interrupts and waits on a Machine, then compares pc, S,
// flags, stacked bytes and cycle counts. Most tests go through Run, which loads the code, sets pc
// and takes one step; others write memory and pc themselves before calling Execute6809. Registers
// and memory carry over between steps on the same Machine, so a return instruction finds the frame
// that the preceding call or interrupt left. Those sequences depend on their order and on S
// staying untouched in between.
struct BranchCase {
    const char* name;
    int opcode;
    int cc;
    bool taken;
};

class BranchTest : public ::testing::TestWithParam<BranchCase> {};

// The long form is the same opcode behind a 0x10 prefix with a 16-bit offset, so one row checks
// the condition in both encodings.
TEST_P(BranchTest, ShortAndLongFormsAgree) {
    const BranchCase& c = GetParam();
    Machine<> shortForm;
    shortForm.cpu.regs.DecomposeCC(c.cc);
    shortForm.Run(0x1000, {c.opcode, 0x10});
    // The offset counts from the end of the two-byte instruction: 0x1002 + 0x10 = 0x1012. The
    // short form costs 3 cycles whether or not it is taken.
    EXPECT_EQ(shortForm.cpu.regs.pc, c.taken ? 0x1012 : 0x1002);
    EXPECT_EQ(shortForm.cpu.regs.InstrCycles, 3);

    Machine<> longForm;
    longForm.cpu.regs.DecomposeCC(c.cc);
    longForm.Run(0x1000, {0x10, c.opcode, 0x01, 0x00});
    EXPECT_EQ(longForm.cpu.regs.pc, c.taken ? 0x1104 : 0x1004);
    // A long branch pays one extra cycle only when taken, unlike the short form.
    EXPECT_EQ(longForm.cpu.regs.InstrCycles, c.taken ? 6 : 5);
}

// N 0x08, Z 0x04, V 0x02, C 0x01.
const BranchCase kBranches[] = {
    {"BhiClear", 0x22, 0x00, true},        {"BhiCarry", 0x22, 0x01, false},
    {"BhiZero", 0x22, 0x04, false},        {"BlsCarry", 0x23, 0x01, true},
    {"BlsZero", 0x23, 0x04, true},         {"BlsClear", 0x23, 0x00, false},
    {"BccClear", 0x24, 0x0E, true},        {"BcsSet", 0x25, 0x01, true},
    {"BneClear", 0x26, 0x0B, true},        {"BeqSet", 0x27, 0x04, true},
    {"BvcSet", 0x28, 0x02, false},         {"BvsSet", 0x29, 0x02, true},
    {"BplSet", 0x2A, 0x08, false},         {"BmiSet", 0x2B, 0x08, true},
    {"BgeBothSet", 0x2C, 0x0A, true},      {"BgeBothClear", 0x2C, 0x00, true},
    {"BgeNOnly", 0x2C, 0x08, false},       {"BltNOnly", 0x2D, 0x08, true},
    {"BltVOnly", 0x2D, 0x02, true},        {"BltBoth", 0x2D, 0x0A, false},
    {"BgtBothSet", 0x2E, 0x0A, true},      {"BgtZeroSet", 0x2E, 0x04, false},
    {"BleZeroWithBoth", 0x2F, 0x0E, true}, {"BleNothing", 0x2F, 0x00, false},
};
INSTANTIATE_TEST_SUITE_P(Conditions, BranchTest, ::testing::ValuesIn(kBranches),
                         [](const auto& info) { return info.param.name; });

// Targets are formed modulo 0x10000 from the address after the instruction. BRA at 0xFFF0 with
// offset 0x7F gives 0xFFF2 + 0x7F = 0x10071, which becomes 0x0071.
TEST(ControlFlow, RelativeTargetsWrapAt16Bits) {
    struct Case {
        int at;
        std::vector<int> code;
        int target;
    };
    const Case cases[] = {
        {0x2000, {0x20, 0xFE}, 0x2000},              // BRA to itself
        {0x1000, {0x20, 0x80}, 0x0F82},              // BRA back 128
        {0xFFF0, {0x20, 0x7F}, 0x0071},              // BRA past the top
        {0x2000, {0x16, 0xFF, 0xFD}, 0x2000},        // LBRA to itself
        {0xFFF0, {0x16, 0x00, 0x20}, 0x0013},        // LBRA past the top
        {0xFFFE, {0x21, 0x00}, 0x0000},              // BRN at the top
        {0xFFFC, {0x10, 0x21, 0x00, 0x00}, 0x0000},  // LBRN at the top
    };
    for (const Case& c : cases) {
        Machine<> m;
        // Run takes an initializer_list, which cannot be made from a vector, so the bytes are
        // stored directly.
        for (size_t i = 0; i < c.code.size(); ++i)
            m.bus.memory[static_cast<uint16_t>(c.at + i)] = c.code[i];
        m.cpu.regs.pc = c.at;
        m.cpu.Execute6809();
        EXPECT_EQ(m.cpu.regs.pc, c.target) << std::hex << c.at;
    }
}

TEST(ControlFlow, SubroutineCallsAndReturn) {
    Machine<> m;
    auto& r = m.cpu.regs;
    r.S = 0x1000;
    m.Run(0x2000, {0x8D, 0x10});  // BSR
    // The return address 0x2002 is stacked with its high byte at the lower address, matching the
    // order Read16 uses.
    EXPECT_EQ(r.S, 0x0FFE);
    EXPECT_EQ(m.bus.memory[0x0FFE], 0x20);
    EXPECT_EQ(m.bus.memory[0x0FFF], 0x02);
    EXPECT_EQ(r.pc, 0x2012);
    EXPECT_EQ(r.InstrCycles, 7);
    // RTS consumes the address that BSR has just stacked, so S must not be changed between the two
    // runs.
    m.Run(0x2012, {0x39});  // RTS
    EXPECT_EQ(r.pc, 0x2002);
    EXPECT_EQ(r.S, 0x1000);
    EXPECT_EQ(r.InstrCycles, 5);
    // Pushing two bytes from S = 1 crosses the bottom of memory: the low byte of 0x3003 lands at
    // 0x0000, S wraps, and the high byte lands at 0xFFFF.
    r.S = 0x0001;
    m.Run(0x3000, {0xBD, 0x40, 0x00});  // JSR extended
    EXPECT_EQ(r.S, 0xFFFF);
    EXPECT_EQ(m.bus.memory[0xFFFF], 0x30);
    EXPECT_EQ(m.bus.memory[0x0000], 0x03);
    EXPECT_EQ(r.pc, 0x4000);
    EXPECT_EQ(r.InstrCycles, 8);
    r.S = 0x1000;
    m.Run(0x3000, {0x17, 0x01, 0x00});  // LBSR
    EXPECT_EQ(r.pc, 0x3103);
    EXPECT_EQ(m.bus.Read16(0x0FFE), 0x3003);
    EXPECT_EQ(r.InstrCycles, 9);
}

struct SwiCase {
    std::vector<int> code;
    uint16_t vector;
    int cycles;
    int ccAfter;  // flags after entry, from CC 0x0F
};

// SWI sets both interrupt masks on entry, turning 0x0F into 0xDF, while the two prefixed forms add
// only E and give 0x8F.
TEST(ControlFlow, SoftwareInterruptFrames) {
    const SwiCase cases[] = {
        {{0x3F}, 0xFFFA, 19, 0xDF},
        {{0x10, 0x3F}, 0xFFF4, 20, 0x8F},
        {{0x11, 0x3F}, 0xFFF2, 20, 0x8F},
    };
    for (const SwiCase& c : cases) {
        Machine<> m;
        auto& r = m.cpu.regs;
        r.SetD(0x0102), r.X = 0x0304, r.Y = 0x0506, r.U = 0x0708, r.S = 0x2000, r.dp = 0x09;
        r.DecomposeCC(0x0F);
        m.bus.Write16(c.vector, 0x5000);
        for (size_t i = 0; i < c.code.size(); ++i) m.bus.memory[0x1000 + i] = c.code[i];
        r.pc = 0x1000;
        m.cpu.Execute6809();
        const int next = 0x1000 + static_cast<int>(c.code.size());
        EXPECT_EQ(r.pc, 0x5000);
        // The full frame is CC, A, B and DP at one byte each plus X, Y, U and PC at two, 12 in
        // all. CC is pushed last and so lies at S, with PC at S + 10.
        EXPECT_EQ(r.S, 0x2000 - 12);
        EXPECT_EQ(m.bus.memory[r.S], 0x8F);  // stacked CC: E set, masks as before
        EXPECT_EQ(m.bus.Read16(static_cast<uint16_t>(r.S + 10)), next);
        EXPECT_EQ(r.ComposeCC(), c.ccAfter);
        EXPECT_EQ(r.InstrCycles, c.cycles);
        // RTI pulls the entire frame back.
        r.SetD(0), r.X = r.Y = r.U = r.dp = 0;
        // The registers were cleared beforehand, so matching values can only come from the stack.
        // CC returns as 0x8F, the stacked value, without the masks that SWI set on entry.
        m.Run(0x5000, {0x3B});
        EXPECT_EQ(r.pc, next);
        EXPECT_EQ(r.GetD(), 0x0102);
        EXPECT_EQ(r.U, 0x0708);
        EXPECT_EQ(r.ComposeCC(), 0x8F);
        EXPECT_EQ(r.S, 0x2000);
        EXPECT_EQ(r.InstrCycles, 15);
    }
}

TEST(ControlFlow, RtiOfAFastFramePullsThreeBytes) {
    Machine<> m;
    m.cpu.regs.S = 0x2000;
    // The stacked CC of 0x01 has E clear, which tells RTI that only CC and PC were saved. S
    // therefore moves by 3 and the cost is 6 cycles, not 15.
    m.Load(0x2000, {0x01, 0x12, 0x34});
    m.Run(0x1000, {0x3B});
    EXPECT_EQ(m.cpu.regs.pc, 0x1234);
    EXPECT_EQ(m.cpu.regs.S, 0x2003);
    EXPECT_EQ(m.cpu.regs.ComposeCC(), 0x01);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 6);
}

TEST(ControlFlow, CwaiStacksWaitsAndResumesThroughAnInterrupt) {
    Machine<> m;
    auto& r = m.cpu.regs;
    r.S = 0x2000;
    r.DecomposeCC(0x50);
    m.bus.Write16(Vector::IRQ, 0x6000);
    // The operand is ANDed into CC before stacking: 0x50 & 0xEF = 0x40, and E then makes it 0xC0.
    // The whole frame is stacked now, ahead of the interrupt.
    m.Run(0x1000, {0x3C, 0xEF});  // CWAI #$EF clears I
    EXPECT_EQ(r.CwaiWait, 1);
    EXPECT_TRUE(m.cpu.IsWaiting());
    EXPECT_EQ(r.I, 0);
    EXPECT_EQ(r.E, 0x80);
    EXPECT_EQ(r.S, 0x2000 - 12);
    EXPECT_EQ(r.InstrCycles, 20);
    EXPECT_EQ(m.bus.memory[r.S], 0xC0);
    // A second CWAI while waiting does nothing at all: its operand byte is
    // left to run as the next opcode.
    m.Run(0x1002, {0x3C, 0x00});
    // Only the opcode byte is passed, and the cost is the 2 cycles that the page 0 table holds for
    // 0x3C, against 20 when the frame is stacked.
    EXPECT_EQ(r.pc, 0x1003);
    EXPECT_EQ(r.S, 0x2000 - 12);
    EXPECT_EQ(r.InstrCycles, 2);
    // The entry finds the frame stacked: nothing more is written.
    m.cpu.EnterInterrupt(Interrupt::IRQ);
    EXPECT_FALSE(m.cpu.IsWaiting());
    EXPECT_EQ(r.S, 0x2000 - 12);
    EXPECT_EQ(r.pc, 0x6000);
    EXPECT_EQ(r.I, 0x10);
    m.Run(0x6000, {0x3B});
    EXPECT_EQ(r.pc, 0x1002);
    EXPECT_EQ(r.S, 0x2000);
    EXPECT_EQ(r.ComposeCC(), 0xC0);
}

TEST(ControlFlow, CwaiOperandAtTheTopResumesAtZero) {
    Machine<> m;
    m.cpu.regs.S = 0x2000;
    m.bus.memory[0xFFFE] = 0x3C;
    m.bus.memory[0xFFFF] = 0xFF;
    m.cpu.regs.pc = 0xFFFE;
    m.cpu.Execute6809();
    // PC occupies the top two bytes of the frame, at 0x1FFE here. The address after an operand at
    // 0xFFFF has to be cut to 16 bits, giving 0x0000.
    EXPECT_EQ(m.bus.Read16(0x2000 - 2), 0x0000);
}

TEST(ControlFlow, InterruptEntriesStackTheirFrames) {
    struct Case {
        Interrupt kind;
        uint16_t vector;
        int frame;
        int ccAfter;
        int stackedCC;
    };
    // NMI and IRQ save the full frame and mark it with E, whereas FIRQ saves only CC and PC and
    // leaves E clear. NMI and FIRQ also set F, which IRQ leaves alone.
    const Case cases[] = {
        {Interrupt::NMI, Vector::NMI, 12, 0xD0, 0x80},
        {Interrupt::IRQ, Vector::IRQ, 12, 0x90, 0x80},
        {Interrupt::FIRQ, Vector::FIRQ, 3, 0x50, 0x00},
    };
    for (const Case& c : cases) {
        Machine<> m;
        m.cpu.regs.S = 0x2000;
        m.cpu.regs.pc = 0x1234;
        m.bus.Write16(c.vector, 0x7000);
        m.cpu.EnterInterrupt(c.kind);
        EXPECT_EQ(m.cpu.regs.S, 0x2000 - c.frame);
        EXPECT_EQ(m.bus.memory[m.cpu.regs.S], c.stackedCC);
        // PC is pushed first, so it sits just below the old S for both frame sizes and one check
        // serves all three kinds.
        EXPECT_EQ(m.bus.Read16(static_cast<uint16_t>(0x2000 - 2)), 0x1234);
        EXPECT_EQ(m.cpu.regs.pc, 0x7000);
        EXPECT_EQ(m.cpu.regs.ComposeCC(), c.ccAfter);
        // EnterInterrupt charges nothing to InstrCycles; on this new Machine the count is still
        // zero.
        EXPECT_EQ(m.cpu.regs.InstrCycles, 0);
    }
}

TEST(ControlFlow, SyncSetsItsWaitAndNothingElse) {
    Machine<> m;
    // Starting with both masks set shows that SYNC does not open them. Its wait is also recorded
    // in SyncWait, apart from the CwaiWait used by CWAI.
    m.cpu.regs.DecomposeCC(0x50);
    m.Run(0x1000, {0x13});
    EXPECT_EQ(m.cpu.regs.SyncWait, 1);
    EXPECT_EQ(m.cpu.regs.ComposeCC(), 0x50);
    EXPECT_EQ(m.cpu.regs.pc, 0x1001);
    EXPECT_EQ(m.cpu.regs.InstrCycles, 4);
    EXPECT_EQ(m.halts, 0);
}

}  // namespace
}  // namespace orvex::cpu6809::test
