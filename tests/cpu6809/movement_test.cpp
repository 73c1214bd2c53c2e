// TFR, EXG, and the register-list pushes and pulls.

#include <gtest/gtest.h>

#include "cpu_fixture.h"

namespace orvex::cpu6809::test {
namespace {

// Runs single TFR, EXG, push and pull instructions on the fixture's machine and compares whole
// register sets. The transfers are table driven: each case loads a full set of registers, runs two
// bytes at 0x1000 and checks every register, so a stray write shows up as well as a wrong result.
// The stack tests check byte order in memory, pointer wrap-around and cycle counts, and some of
// their steps use memory that an earlier step left behind. The field d holds A in its high byte
// and B in its low byte.
struct Regs {
    int d, x, y, u, s, dp, cc;
};

struct TransferCase {
    const char* name;
    int opcode;  // 0x1E EXG or 0x1F TFR
    // The high nibble picks the source and the low nibble the destination: 0x80 moves A (8) into D
    // (0).
    int postbyte;
    Regs in;
    Regs out;
    int pc;  // expected pc; the instruction sits at 0x1000
};

class TransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferTest, MovesAsTheChipDoes) {
    const TransferCase& c = GetParam();
    Machine<> m;
    auto& r = m.cpu.regs;
    r.SetD(c.in.d);
    // All registers start from the case's values, so those an instruction should not touch are
    // checked too.
    r.X = c.in.x, r.Y = c.in.y, r.U = c.in.u, r.S = c.in.s, r.dp = c.in.dp;
    r.DecomposeCC(c.in.cc);
    m.Run(0x1000, {c.opcode, c.postbyte});
    EXPECT_EQ(r.GetD(), c.out.d);
    EXPECT_EQ(r.X, c.out.x);
    EXPECT_EQ(r.Y, c.out.y);
    EXPECT_EQ(r.U, c.out.u);
    EXPECT_EQ(r.S, c.out.s);
    EXPECT_EQ(r.dp, c.out.dp);
    EXPECT_EQ(r.ComposeCC(), c.out.cc);
    EXPECT_EQ(r.pc, c.pc);
    // The cost depends on the opcode alone: 8 cycles for EXG and 6 for TFR, whichever registers
    // are named.
    EXPECT_EQ(r.InstrCycles, c.opcode == 0x1E ? 8 : 6);
    // No register ever holds more than its width.
    EXPECT_LE(r.A, 0xFF);
    EXPECT_LE(r.B, 0xFF);
    EXPECT_LE(r.dp, 0xFF);
}

// An 8-bit source is widened with a zero high byte, and a 16-bit one gives its low byte to an
// 8-bit destination. Code 6 names no register and reads as zero. EXG with 6 first puts the other
// value in D: 0x61 with X at 0x1234 leaves D 0x1234 and X 0. When both operands overlap, D is
// written last, so ExgDA on 0x1234 ends as 0x0012. A pc operand reads as 0x1002, the address after
// the instruction.
const TransferCase kTransfers[] = {
    {"TfrAToD", 0x1F, 0x80, {0xAB12, 1, 2, 3, 4, 5, 0}, {0x00AB, 1, 2, 3, 4, 5, 0}, 0x1002},
    {"TfrBToXHighByteZero",
     0x1F,
     0x91,
     {0x12F4, 0, 0, 0, 0, 0, 0},
     {0x12F4, 0xF4, 0, 0, 0, 0, 0},
     0x1002},
    {"TfrAToDp", 0x1F, 0x8B, {0x7700, 0, 0, 0, 0, 0, 0}, {0x7700, 0, 0, 0, 0, 0x77, 0}, 0x1002},
    {"TfrPcToX", 0x1F, 0x51, {0, 0, 0, 0, 0, 0, 0}, {0, 0x1002, 0, 0, 0, 0, 0}, 0x1002},
    {"TfrXToPcJumps", 0x1F, 0x15, {0, 0x4000, 0, 0, 0, 0, 0}, {0, 0x4000, 0, 0, 0, 0, 0}, 0x4000},
    {"TfrAToCcAllFlags",
     0x1F,
     0x8A,
     {0xFF00, 0, 0, 0, 0, 0, 0},
     {0xFF00, 0, 0, 0, 0, 0, 0xFF},
     0x1002},
    {"TfrCcToB", 0x1F, 0xA9, {0, 0, 0, 0, 0, 0, 0x54}, {0x0054, 0, 0, 0, 0, 0, 0x54}, 0x1002},
    {"TfrNoRegisterSourceGivesZero",
     0x1F,
     0x61,
     {0, 0x1234, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0},
     0x1002},
    {"TfrNoRegisterDestination",
     0x1F,
     0x17,
     {0, 0x1234, 0, 0, 0, 0, 0},
     {0, 0x1234, 0, 0, 0, 0, 0},
     0x1002},
    {"TfrXToAKeepsLowByte",
     0x1F,
     0x18,
     {0, 0x1234, 0, 0, 0, 0, 0},
     {0x3400, 0x1234, 0, 0, 0, 0, 0},
     0x1002},
    {"TfrXToDpKeepsLowByte",
     0x1F,
     0x1B,
     {0, 0xABCD, 0, 0, 0, 0, 0},
     {0, 0xABCD, 0, 0, 0, 0xCD, 0},
     0x1002},
    {"ExgXWithNothing",
     0x1E,
     0x16,
     {0x5555, 0x1234, 0, 0, 0, 0, 0},
     {0x5555, 0, 0, 0, 0, 0, 0},
     0x1002},
    {"ExgNothingWithX",
     0x1E,
     0x61,
     {0x5555, 0x1234, 0, 0, 0, 0, 0},
     {0x1234, 0, 0, 0, 0, 0, 0},
     0x1002},
    {"ExgNothingWithNothing",
     0x1E,
     0x66,
     {0x5555, 0x1234, 0, 0, 0, 0, 0},
     {0, 0x1234, 0, 0, 0, 0, 0},
     0x1002},
    {"ExgXX", 0x1E, 0x11, {1, 0x1234, 2, 3, 4, 5, 0x0F}, {1, 0x1234, 2, 3, 4, 5, 0x0F}, 0x1002},
    {"ExgCcCc", 0x1E, 0xAA, {1, 2, 3, 4, 5, 6, 0xD4}, {1, 2, 3, 4, 5, 6, 0xD4}, 0x1002},
    {"ExgXPc", 0x1E, 0x15, {0, 0x4000, 0, 0, 0, 0, 0}, {0, 0x1002, 0, 0, 0, 0, 0}, 0x4000},
    {"ExgPcX", 0x1E, 0x51, {0, 0x4000, 0, 0, 0, 0, 0}, {0, 0x1002, 0, 0, 0, 0, 0}, 0x4000},
    {"ExgDA", 0x1E, 0x08, {0x1234, 0, 0, 0, 0, 0, 0}, {0x0012, 0, 0, 0, 0, 0, 0}, 0x1002},
    {"ExgDB", 0x1E, 0x09, {0x1234, 0, 0, 0, 0, 0, 0}, {0x0034, 0, 0, 0, 0, 0, 0}, 0x1002},
    {"ExgXAKeepsLowByte",
     0x1E,
     0x18,
     {0x7700, 0x1234, 0, 0, 0, 0, 0},
     {0x3400, 0x0077, 0, 0, 0, 0, 0},
     0x1002},
    {"ExgYU", 0x1E, 0x23, {0, 0, 0x1111, 0x2222, 0, 0, 0}, {0, 0, 0x2222, 0x1111, 0, 0, 0}, 0x1002},
};
// Uses the case's name as the test's name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Transfers, TransferTest, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return info.param.name; });

// The full list is four single bytes and four words, 12 bytes, each adding one cycle to the base
// of 5.
TEST(Stacks, PushAllThenPullAllRestoresEverything) {
    Machine<> m;
    auto& r = m.cpu.regs;
    r.SetD(0x0102);
    r.X = 0x0304, r.Y = 0x0506, r.U = 0x0708, r.S = 0x2000, r.dp = 0x09;
    r.DecomposeCC(0xD4);
    m.Run(0x1000, {0x34, 0xFF});  // PSHS all
    EXPECT_EQ(r.S, 0x2000 - 12);
    EXPECT_EQ(r.InstrCycles, 5 + 12);
    // Lowest address first: CC, A, B, DP, X, Y, U, pc, with high bytes before low ones. The last
    // pair is 0x1002, the address after the PSHS.
    const uint8_t frame[] = {0xD4, 0x01, 0x02, 0x09, 0x03, 0x04,
                             0x05, 0x06, 0x07, 0x08, 0x10, 0x02};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.bus.memory[0x2000 - 12 + i], frame[i]) << i;
    // S is left at the bottom of the frame, because the pull has to start there.
    r.SetD(0), r.X = r.Y = r.U = r.dp = 0;
    r.DecomposeCC(0);
    // Placed at 0x1002, the PULS would otherwise end at 0x1004; the pulled pc brings it back to
    // 0x1002.
    m.Run(0x1002, {0x35, 0xFF});  // PULS all: pc comes back as pushed
    EXPECT_EQ(r.GetD(), 0x0102);
    EXPECT_EQ(r.X, 0x0304);
    EXPECT_EQ(r.Y, 0x0506);
    EXPECT_EQ(r.U, 0x0708);
    EXPECT_EQ(r.dp, 0x09);
    EXPECT_EQ(r.ComposeCC(), 0xD4);
    EXPECT_EQ(r.S, 0x2000);
    EXPECT_EQ(r.pc, 0x1002);
    EXPECT_EQ(r.InstrCycles, 17);
}

TEST(Stacks, EdgesOfTheRegisterLists) {
    Machine<> m;
    auto& r = m.cpu.regs;
    // An empty list moves nothing and costs the base count.
    r.S = 0x2000;
    m.Run(0x1000, {0x34, 0x00});
    EXPECT_EQ(r.S, 0x2000);
    EXPECT_EQ(r.InstrCycles, 5);
    EXPECT_EQ(r.pc, 0x1002);
    // PSHS X across the top of memory.
    r.S = 0x0001, r.X = 0xABCD;
    // The low byte 0xCD goes to 0x0000 first, then S wraps and the high byte 0xAB lands at 0xFFFF.
    m.Run(0x1000, {0x34, 0x10});
    EXPECT_EQ(r.S, 0xFFFF);
    EXPECT_EQ(m.bus.memory[0xFFFF], 0xAB);
    EXPECT_EQ(m.bus.memory[0x0000], 0xCD);
    // PULS A from 0xFFFF wraps S to 0.
    r.S = 0xFFFF;
    // Reads back the 0xAB that the push above left at 0xFFFF, so these two steps must stay in this
    // order.
    m.Run(0x1000, {0x35, 0x02});
    EXPECT_EQ(r.A, 0xAB);
    EXPECT_EQ(r.S, 0x0000);
    // PSHU with bit 6 pushes S; PULU with bit 6 loads S and later pulls stay on U.
    r.U = 0x3000, r.S = 0x4567;
    m.Run(0x1000, {0x36, 0x40});
    EXPECT_EQ(r.U, 0x2FFE);
    EXPECT_EQ(m.bus.Read16(0x2FFE), 0x4567);
    // Replaces the pushed S with two distinct words, so a pc pulled through the newly loaded S
    // would not read 0x3344.
    m.Load(0x2FFE, {0x11, 0x22, 0x33, 0x44});
    r.U = 0x2FFE;
    m.Run(0x1000, {0x37, 0xC0});  // PULU S, pc
    EXPECT_EQ(r.S, 0x1122);
    EXPECT_EQ(r.pc, 0x3344);
    EXPECT_EQ(r.U, 0x3002);
}

// The pulled zero clears both interrupt masks, and pc still ends right after the two-byte PULS.
TEST(Stacks, PullingCcThatUnmasksTakesNoInterrupt) {
    Machine<> m;
    m.cpu.regs.S = 0x2000;
    m.Load(0x2000, {0x00});
    m.cpu.regs.DecomposeCC(0x50);
    m.Run(0x1000, {0x35, 0x01});
    EXPECT_EQ(m.cpu.regs.ComposeCC(), 0x00);
    EXPECT_EQ(m.cpu.regs.pc, 0x1002);
}

}  // namespace
}  // namespace orvex::cpu6809::test
