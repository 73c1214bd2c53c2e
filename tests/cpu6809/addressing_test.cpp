// Effective addresses, register side effects and extra cycles of the indexed
// forms, observed through JMP indexed (pc := EA, base 3 cycles).

#include <gtest/gtest.h>

#include <vector>

#include "cpu_fixture.h"

namespace orvex::cpu6809::test {
namespace {

struct IndexCase {
    const char* name;
    std::vector<int> operand;  // postbyte and offset bytes after the JMP opcode
    int x, y, u, s, a, b;
    int expEA;
    int extra;
    char changed;  // register stepped: 'X', 'Y', 'U', 'S' or 0
    int expChanged;
};

class IndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTest, AddressRegisterAndCycles) {
    const IndexCase& c = GetParam();
    Machine<> m;
    // The opcode sits at 0x54FF so that the postbyte is at 0x5500.
    m.bus.memory[0x54FF] = 0x6E;
    for (size_t i = 0; i < c.operand.size(); ++i) m.bus.memory[0x5500 + i] = c.operand[i];
    m.Load(0x1100, {0x22, 0x33});
    m.Load(0x1234, {0xAB, 0xCD});
    auto& r = m.cpu.regs;
    r.X = c.x, r.Y = c.y, r.U = c.u, r.S = c.s, r.A = c.a, r.B = c.b;
    r.pc = 0x54FF;
    m.cpu.Execute6809();
    EXPECT_EQ(r.pc, c.expEA);
    EXPECT_EQ(r.InstrCycles, 3 + c.extra);
    const int after = c.changed == 'X'   ? r.X
                      : c.changed == 'Y' ? r.Y
                      : c.changed == 'U' ? r.U
                      : c.changed == 'S' ? r.S
                                         : -1;
    if (c.changed != 0) {
        EXPECT_EQ(after, c.expChanged);
    }
    EXPECT_EQ(m.halts, 0);
}

const IndexCase kIndexed[] = {
    {"PostIncrementWraps", {0x80}, 0xFFFF, 0, 0, 0, 0, 0, 0xFFFF, 2, 'X', 0x0000},
    {"PostIncrementTwice", {0xA1}, 0, 0x1000, 0, 0, 0, 0, 0x1000, 3, 'Y', 0x1002},
    {"PreDecrementOnce", {0xE2}, 0, 0, 0, 0x0000, 0, 0, 0xFFFF, 2, 'S', 0xFFFF},
    {"PreDecrementTwiceWraps", {0xC3}, 0, 0, 0x0001, 0, 0, 0, 0xFFFF, 3, 'U', 0xFFFF},
    {"NoOffset", {0x84}, 0x4321, 0, 0, 0, 0, 0, 0x4321, 0, 0, 0},
    {"FiveBitMinus16Wraps", {0x70}, 0, 0, 0, 0x0003, 0, 0, 0xFFF3, 1, 0, 0},
    {"FiveBitPlus15", {0x0F}, 0x1000, 0, 0, 0, 0, 0, 0x100F, 1, 0, 0},
    {"AccumulatorBSigned", {0x85}, 0x1000, 0, 0, 0, 0, 0xFF, 0x0FFF, 1, 0, 0},
    {"AccumulatorASigned", {0xA6}, 0, 0x1000, 0, 0, 0x80, 0, 0x0F80, 1, 0, 0},
    {"AccumulatorDUnsigned", {0xAB}, 0, 0x9000, 0, 0, 0x80, 0x00, 0x1000, 4, 0, 0},
    {"EightBitOffset", {0x88, 0xFE}, 0x1000, 0, 0, 0, 0, 0, 0x0FFE, 1, 0, 0},
    {"SixteenBitOffset", {0x89, 0x80, 0x00}, 0x9000, 0, 0, 0, 0, 0, 0x1000, 4, 0, 0},
    {"PcRelativeEightBit", {0x8C, 0x85}, 0, 0, 0, 0, 0, 0, 0x5487, 1, 0, 0},
    {"PcRelativeSixteenBit", {0x8D, 0x00, 0x10}, 0, 0, 0, 0, 0, 0, 0x5513, 5, 0, 0},
    {"ExtendedUndocumentedDirect", {0x8F, 0x12, 0x34}, 0, 0, 0, 0, 0, 0, 0x1234, 5, 0, 0},
    {"ExtendedIndirectAnyRegister", {0xFF, 0x12, 0x34}, 0, 0, 0, 0, 0, 0, 0xABCD, 8, 0, 0},
    {"IndirectPostIncrementOnce", {0x90}, 0x1100, 0, 0, 0, 0, 0, 0x2233, 5, 'X', 0x1101},
    {"IndirectPreDecrementOnce", {0x92}, 0x1101, 0, 0, 0, 0, 0, 0x2233, 5, 'X', 0x1100},
    {"IndirectPostIncrementTwice", {0x91}, 0x1100, 0, 0, 0, 0, 0, 0x2233, 6, 'X', 0x1102},
    {"IndirectNoOffset", {0x94}, 0x1234, 0, 0, 0, 0, 0, 0xABCD, 3, 0, 0},
    {"IndirectSixteenBitPcr", {0x9D, 0xBD, 0x31}, 0, 0, 0, 0, 0, 0, 0xABCD, 8, 0, 0},
    {"IndirectD", {0xBB}, 0, 0x1200, 0, 0, 0x00, 0x34, 0xABCD, 7, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Indexed, IndexTest, ::testing::ValuesIn(kIndexed),
                         [](const auto& info) { return info.param.name; });

TEST(Addressing, UndefinedPostbyteHaltsWithAddressZero) {
    for (int postbyte : {0x87, 0x8A, 0x8E, 0x97, 0xFA}) {
        Machine<> m;
        m.cpu.regs.X = 0x1234;
        m.Run(0x1000, {0x33, postbyte, 0x55, 0x66});  // LEAU
        EXPECT_EQ(m.cpu.regs.U, 0);
        EXPECT_EQ(m.cpu.regs.pc, 0x1002);
        EXPECT_EQ(m.cpu.regs.X, 0x1234);
        EXPECT_EQ(m.cpu.regs.InstrCycles, 4);
        EXPECT_EQ(m.LastLine(), "Undocumented Address Postbyte:" + core::DoDecHex8(postbyte) +
                                    " was called. CPU Halted");
        EXPECT_EQ(m.halts, 1);
    }
}

TEST(Addressing, DirectAndExtendedOperandFetches) {
    Machine<> m;
    m.cpu.regs.dp = 0x12;
    m.Load(0x1234, {0x5A});
    m.Run(0x1000, {0x96, 0x34});  // LDA <$34
    EXPECT_EQ(m.cpu.regs.A, 0x5A);
    // An extended operand at 0xFFFF wraps pc to 1.
    m.Load(0x0000, {0x34});
    m.Load(0xABCD, {0x77});
    m.bus.memory[0xFFFE] = 0xB6;  // LDA >$xxxx with its address across the wrap
    m.bus.memory[0xFFFF] = 0x12;
    m.cpu.regs.pc = 0xFFFE;
    m.cpu.Execute6809();
    EXPECT_EQ(m.cpu.regs.A, m.bus.memory[0x1234]);
    EXPECT_EQ(m.cpu.regs.pc, 0x0001);
}

TEST(Addressing, LeaFlagsAndAutoIncrementBeforeTheHandler) {
    Machine<> m;
    m.cpu.regs.DecomposeCC(0x0B);
    m.cpu.regs.X = 0x0001;
    m.Run(0x1000, {0x30, 0x1F});  // LEAX -1,X
    EXPECT_EQ(m.cpu.regs.X, 0);
    EXPECT_EQ(m.cpu.regs.ComposeCC(), 0x0F);  // Z set, N V C untouched
    m.cpu.regs.S = 0x0001;
    m.Run(0x1000, {0x32, 0x7F});  // LEAS -1,S gives 0 and leaves Z as it was
    EXPECT_EQ(m.cpu.regs.S, 0);
    m.cpu.regs.Z = 0;
    m.Run(0x1000, {0x32, 0x61});  // LEAS 1,S
    EXPECT_EQ(m.cpu.regs.Z, 0);
    // STX ,X++ stores the stepped X: the address is formed before the store.
    m.cpu.regs.X = 0x3000;
    m.Run(0x1000, {0xAF, 0x81});
    EXPECT_EQ(m.bus.memory[0x3000], 0x30);
    EXPECT_EQ(m.bus.memory[0x3001], 0x02);
}

}  // namespace
}  // namespace orvex::cpu6809::test
