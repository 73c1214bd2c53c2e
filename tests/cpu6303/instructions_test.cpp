// Results, flags and cycles of the instruction families, one table row per
// case: registers and one memory byte at 0080 before and after.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cpu6303/cpu_fixture.h"

namespace orvex::cpu6303::test {
namespace {

// Each constant is the flag's bit in the condition byte, so a row can combine them: H | N | C is
// 20 + 08 + 01 = 29 in hexadecimal.
constexpr int H = Flag::H, I = Flag::I, N = Flag::N, Z = Flag::Z, V = Flag::V, C = Flag::C;
// No byte can be -1, so it marks the rows that have no interest in memory.
constexpr int kNoByte = -1;

// Serves both as the state to set up and as the state to expect. cc holds the six flags only: with
// none of them set TPA still puts C0 in A, while cc stays 0.
struct Regs {
    int a, b, x, s, cc, m;  // m: the byte at 0080, or kNoByte
};

// One row stands for a single step. Rows that use memory aim at 0080, so an indexed row picks X
// and an offset that add up to it, such as 70 + 10 or 80 + 00.
struct Case {
    const char* name;
    std::vector<int> code;  // one instruction at 0x1000
    // Flags are often preset to the opposite of what is expected, so that an instruction which
    // fails to write one is noticed. CMPA 80-01 starts with N and C set and must end with V alone:
    // the result 7F is positive, there is no borrow, and the sign has overflowed.
    Regs in;
    // Flags an instruction must leave alone are listed here unchanged. INCA on 7F gives 80 with N
    // and V set, and the C that was there before is still there.
    Regs out;
    int cycles;
};

// Some results traced. ADDA 7F+01 gives 80: a carry out of bit 3 sets H, the sign change sets N
// and V, and nothing carries out of bit 7. DAA on 9A adds 06 because the low digit is above 9 and
// 60 because of the high one, which gives 00 with Z and C. After a shift V is N exclusive-or C:
// LSRA on 01 leaves 00 with N clear and C set, so V is set.
const Case kCases[] = {
    // 8-bit addition: H, N, Z, V, C from the sum.
    {"ADDA 7F+01",
     {0x8B, 0x01},
     {0x7F, 0, 0, 0x200, 0, kNoByte},
     {0x80, 0, 0, 0x200, H | N | V, kNoByte},
     2},
    {"ADDA FF+01",
     {0x8B, 0x01},
     {0xFF, 0, 0, 0x200, 0, kNoByte},
     {0x00, 0, 0, 0x200, H | Z | C, kNoByte},
     2},
    {"ADCA 0F+00+C",
     {0x89, 0x00},
     {0x0F, 0, 0, 0x200, C, kNoByte},
     {0x10, 0, 0, 0x200, H, kNoByte},
     2},
    {"ABA costs 2",
     {0x1B},
     {0x10, 0x20, 0, 0x200, 0, kNoByte},
     {0x30, 0x20, 0, 0x200, 0, kNoByte},
     2},
    {"ADDB direct",
     {0xDB, 0x80},
     {0, 0x80, 0, 0x200, 0, 0x80},
     {0, 0x00, 0, 0x200, Z | V | C, 0x80},
     3},
    // Subtraction and comparison: H untouched.
    {"SUBA 00-01",
     {0x80, 0x01},
     {0x00, 0, 0, 0x200, H, kNoByte},
     {0xFF, 0, 0, 0x200, H | N | C, kNoByte},
     2},
    {"CMPA 80-01",
     {0x81, 0x01},
     {0x80, 0, 0, 0x200, N | C, kNoByte},
     {0x80, 0, 0, 0x200, V, kNoByte},
     2},
    {"SBCA 00-00-C",
     {0x82, 0x00},
     {0x00, 0, 0, 0x200, C, kNoByte},
     {0xFF, 0, 0, 0x200, N | C, kNoByte},
     2},
    {"SBA costs 1",
     {0x10},
     {0x10, 0x20, 0, 0x200, 0, kNoByte},
     {0xF0, 0x20, 0, 0x200, N | C, kNoByte},
     1},
    {"CBA equal",
     {0x11},
     {0x33, 0x33, 0, 0x200, 0, kNoByte},
     {0x33, 0x33, 0, 0x200, Z, kNoByte},
     1},
    // Negate, increment, decrement.
    {"NEGA 80",
     {0x40},
     {0x80, 0, 0, 0x200, 0, kNoByte},
     {0x80, 0, 0, 0x200, N | V | C, kNoByte},
     1},
    {"NEGA 00", {0x40}, {0x00, 0, 0, 0x200, V | C, kNoByte}, {0x00, 0, 0, 0x200, Z, kNoByte}, 1},
    {"INCA 7F keeps C",
     {0x4C},
     {0x7F, 0, 0, 0x200, C, kNoByte},
     {0x80, 0, 0, 0x200, N | V | C, kNoByte},
     1},
    {"DECA 80", {0x4A}, {0x80, 0, 0, 0x200, 0, kNoByte}, {0x7F, 0, 0, 0x200, V, kNoByte}, 1},
    {"INC extended", {0x7C, 0x00, 0x80}, {0, 0, 0, 0x200, 0, 0xFF}, {0, 0, 0, 0x200, Z, 0x00}, 6},
    {"DEC indexed", {0x6A, 0x10}, {0, 0, 0x70, 0x200, 0, 0x01}, {0, 0, 0x70, 0x200, Z, 0x00}, 6},
    // Decimal adjust.
    {"DAA after 08+08",
     {0x19},
     {0x10, 0, 0, 0x200, H, kNoByte},
     {0x16, 0, 0, 0x200, H, kNoByte},
     2},
    {"DAA 9A", {0x19}, {0x9A, 0, 0, 0x200, 0, kNoByte}, {0x00, 0, 0, 0x200, Z | C, kNoByte}, 2},
    {"DAA keeps C", {0x19}, {0x12, 0, 0, 0x200, C, kNoByte}, {0x72, 0, 0, 0x200, C, kNoByte}, 2},
    // 16-bit arithmetic on D and X.
    {"ADDD 7FFF+1",
     {0xC3, 0x00, 0x01},
     {0x7F, 0xFF, 0, 0x200, 0, kNoByte},
     {0x80, 0x00, 0, 0x200, N | V, kNoByte},
     3},
    {"ADDD FFFF+1",
     {0xC3, 0x00, 0x01},
     {0xFF, 0xFF, 0, 0x200, 0, kNoByte},
     {0x00, 0x00, 0, 0x200, Z | C, kNoByte},
     3},
    {"SUBD 0000-1",
     {0x83, 0x00, 0x01},
     {0x00, 0x00, 0, 0x200, 0, kNoByte},
     {0xFF, 0xFF, 0, 0x200, N | C, kNoByte},
     3},
    {"SUBD 8000-1",
     {0x83, 0x00, 0x01},
     {0x80, 0x00, 0, 0x200, 0, kNoByte},
     {0x7F, 0xFF, 0, 0x200, V, kNoByte},
     3},
    {"CPX keeps C",
     {0x8C, 0x00, 0x01},
     {0, 0, 0x0000, 0x200, C, kNoByte},
     {0, 0, 0x0000, 0x200, N | C, kNoByte},
     3},
    {"MUL 10x08",
     {0x3D},
     {0x10, 0x08, 0, 0x200, 0, kNoByte},
     {0x00, 0x80, 0, 0x200, C, kNoByte},
     7},
    {"MUL FFxFF",
     {0x3D},
     {0xFF, 0xFF, 0, 0x200, C | Z, kNoByte},
     {0xFE, 0x01, 0, 0x200, Z, kNoByte},
     7},
    {"ABX", {0x3A}, {0, 0xFF, 0xFF01, 0x200, 0, kNoByte}, {0, 0xFF, 0x0000, 0x200, 0, kNoByte}, 1},
    {"XGDX",
     {0x18},
     {0x12, 0x34, 0xABCD, 0x200, N, kNoByte},
     {0xAB, 0xCD, 0x1234, 0x200, N, kNoByte},
     2},
    // Logic and the bit instructions (mask, then the address or offset).
    {"ANDA keeps C",
     {0x84, 0x0F},
     {0xF3, 0, 0, 0x200, V | C, kNoByte},
     {0x03, 0, 0, 0x200, C, kNoByte},
     2},
    {"BITA keeps A",
     {0x85, 0x80},
     {0x81, 0, 0, 0x200, 0, kNoByte},
     {0x81, 0, 0, 0x200, N, kNoByte},
     2},
    {"COMA 00", {0x43}, {0x00, 0, 0, 0x200, 0, kNoByte}, {0xFF, 0, 0, 0x200, N | C, kNoByte}, 1},
    {"AIM direct", {0x71, 0x0F, 0x80}, {0, 0, 0, 0x200, V | C, 0xF3}, {0, 0, 0, 0x200, C, 0x03}, 6},
    {"AIM indexed",
     {0x61, 0x0F, 0x10},
     {0, 0, 0x70, 0x200, H, 0xF3},
     {0, 0, 0x70, 0x200, H, 0x03},
     7},
    {"OIM direct", {0x72, 0x80, 0x80}, {0, 0, 0, 0x200, 0, 0x01}, {0, 0, 0, 0x200, N, 0x81}, 6},
    {"EIM indexed",
     {0x65, 0xFF, 0x00},
     {0, 0, 0x80, 0x200, 0, 0xFF},
     {0, 0, 0x80, 0x200, Z, 0x00},
     7},
    {"TIM direct", {0x7B, 0x0F, 0x80}, {0, 0, 0, 0x200, C, 0xF0}, {0, 0, 0, 0x200, Z | C, 0xF0}, 4},
    {"TIM indexed",
     {0x6B, 0x80, 0x00},
     {0, 0, 0x80, 0x200, 0, 0x80},
     {0, 0, 0x80, 0x200, N, 0x80},
     5},
    // Shifts and rotates: V is N exclusive-or C.
    {"ASLD 8000",
     {0x05},
     {0x80, 0x00, 0, 0x200, N, kNoByte},
     {0x00, 0x00, 0, 0x200, Z | V | C, kNoByte},
     1},
    {"ASLD carries B into A",
     {0x05},
     {0x01, 0x80, 0, 0x200, 0, kNoByte},
     {0x03, 0x00, 0, 0x200, 0, kNoByte},
     1},
    {"LSRD 0001",
     {0x04},
     {0x00, 0x01, 0, 0x200, N, kNoByte},
     {0x00, 0x00, 0, 0x200, Z | V | C, kNoByte},
     1},
    {"LSRD carries A into B",
     {0x04},
     {0x01, 0x00, 0, 0x200, 0, kNoByte},
     {0x00, 0x80, 0, 0x200, 0, kNoByte},
     1},
    {"ASRA 81", {0x47}, {0x81, 0, 0, 0x200, 0, kNoByte}, {0xC0, 0, 0, 0x200, N | C, kNoByte}, 1},
    {"LSRA 01",
     {0x44},
     {0x01, 0, 0, 0x200, N, kNoByte},
     {0x00, 0, 0, 0x200, Z | V | C, kNoByte},
     1},
    {"RORA 00 with C",
     {0x46},
     {0x00, 0, 0, 0x200, C, kNoByte},
     {0x80, 0, 0, 0x200, N | V, kNoByte},
     1},
    {"ROL extended",
     {0x79, 0x00, 0x80},
     {0, 0, 0, 0x200, C, 0x40},
     {0, 0, 0, 0x200, N | V, 0x81},
     6},
    {"ASL indexed",
     {0x68, 0x00},
     {0, 0, 0x80, 0x200, 0, 0x80},
     {0, 0, 0x80, 0x200, Z | V | C, 0x00},
     6},
    // Loads, stores, clears and tests.
    {"LDA direct",
     {0x96, 0x80},
     {0, 0, 0, 0x200, V | C, 0x80},
     {0x80, 0, 0, 0x200, N | C, 0x80},
     3},
    {"STB indexed",
     {0xE7, 0x00},
     {0, 0x00, 0x80, 0x200, N | V, 0x55},
     {0, 0x00, 0x80, 0x200, Z, 0x00},
     4},
    {"LDD 8000 keeps C and H",
     {0xCC, 0x80, 0x00},
     {0, 0, 0, 0x200, H | Z | V | C, kNoByte},
     {0x80, 0x00, 0, 0x200, H | N | C, kNoByte},
     3},
    {"LDD 0000",
     {0xCC, 0x00, 0x00},
     {0x12, 0x34, 0, 0x200, N, kNoByte},
     {0x00, 0x00, 0, 0x200, Z, kNoByte},
     3},
    {"STD direct", {0xDD, 0x80}, {0x12, 0x34, 0, 0x200, V, 0}, {0x12, 0x34, 0, 0x200, 0, 0x12}, 4},
    {"LDX immediate",
     {0xCE, 0x80, 0x01},
     {0, 0, 0, 0x200, 0, kNoByte},
     {0, 0, 0x8001, 0x200, N, kNoByte},
     3},
    {"LDS extended", {0xBE, 0x00, 0x80}, {0, 0, 0, 0x200, 0, 0x00}, {0, 0, 0, 0x0000, Z, 0x00}, 5},
    {"CLR extended",
     {0x7F, 0x00, 0x80},
     {0, 0, 0, 0x200, N | V | C, 0x55},
     {0, 0, 0, 0x200, Z, 0x00},
     5},
    {"CLRA keeps H and I",
     {0x4F},
     {0x55, 0, 0, 0x200, H | I | N | C, kNoByte},
     {0, 0, 0, 0x200, H | I | Z, kNoByte},
     1},
    {"TST indexed",
     {0x6D, 0x00},
     {0, 0, 0x80, 0x200, V | C, 0x80},
     {0, 0, 0x80, 0x200, N, 0x80},
     4},
    {"TAB", {0x16}, {0x80, 0, 0, 0x200, V | C, kNoByte}, {0x80, 0x80, 0, 0x200, N | C, kNoByte}, 1},
    // Index and stack registers.
    {"INX FFFF", {0x08}, {0, 0, 0xFFFF, 0x200, 0, kNoByte}, {0, 0, 0x0000, 0x200, Z, kNoByte}, 1},
    {"DEX 0001",
     {0x09},
     {0, 0, 0x0001, 0x200, N | C, kNoByte},
     {0, 0, 0x0000, 0x200, N | Z | C, kNoByte},
     1},
    {"INS keeps flags", {0x31}, {0, 0, 0, 0xFFFF, 0, kNoByte}, {0, 0, 0, 0x0000, 0, kNoByte}, 1},
    {"DES keeps flags", {0x34}, {0, 0, 0, 0x0000, Z, kNoByte}, {0, 0, 0, 0xFFFF, Z, kNoByte}, 1},
    {"TSX", {0x30}, {0, 0, 0, 0x01FF, 0, kNoByte}, {0, 0, 0x0200, 0x01FF, 0, kNoByte}, 1},
    {"TXS", {0x35}, {0, 0, 0x0000, 0x200, 0, kNoByte}, {0, 0, 0x0000, 0xFFFF, 0, kNoByte}, 1},
    // The condition byte.
    {"TPA all clear", {0x07}, {0, 0, 0, 0x200, 0, kNoByte}, {0xC0, 0, 0, 0x200, 0, kNoByte}, 1},
    {"TAP FF",
     {0x06},
     {0xFF, 0, 0, 0x200, 0, kNoByte},
     {0xFF, 0, 0, 0x200, H | I | N | Z | V | C, kNoByte},
     1},
    {"SEV", {0x0B}, {0, 0, 0, 0x200, 0, kNoByte}, {0, 0, 0, 0x200, V, kNoByte}, 1},
    {"CLI", {0x0E}, {0, 0, 0, 0x200, I | C, kNoByte}, {0, 0, 0, 0x200, C, kNoByte}, 1},
    {"NOP", {0x01}, {1, 2, 3, 0x200, N, kNoByte}, {1, 2, 3, 0x200, N, kNoByte}, 1},
    {"WAI runs as a no-op", {0x3E}, {1, 2, 3, 0x200, 0, kNoByte}, {1, 2, 3, 0x200, 0, kNoByte}, 9},
};

// Taking the rows as parameters makes each one a test of its own, so one failing row does not hide
// the others.
class Instructions : public ::testing::TestWithParam<Case> {};

// Builds a fresh machine from the row's input, runs one step and compares registers, flags, the
// memory byte, PC and cycles with the row's output. The whole state is compared, so a side effect
// on a register the instruction should not touch also fails the row.
TEST_P(Instructions, ResultFlagsAndCycles) {
    const Case& k = GetParam();
    Machine m;
    // kNoByte must not be cast to a byte, as it would become FF, so those rows start with 0 at
    // 0080.
    m.bus.memory[0x80] = static_cast<uint8_t>(k.in.m == kNoByte ? 0 : k.in.m);
    uint16_t at = 0x1000;
    for (int b : k.code) m.bus.memory[at++] = static_cast<uint8_t>(b);
    auto& r = m.cpu.regs;
    r.PC = 0x1000;
    r.A = k.in.a;
    r.B = k.in.b;
    r.X = k.in.x;
    r.S = k.in.s;
    // The flags are held apart in the registers, so the row's byte has to be split before the step
    // and put together again for the comparison.
    r.DecomposeCC(k.in.cc);
    m.Step();
    EXPECT_EQ(r.A, k.out.a);
    // For 16-bit work A is the high half and B the low one. ADDD 7FFF+1 leaves 80 in A and 00 in
    // B, and MUL of 10 and 08 gives 0080, so A becomes 00 and B 80.
    EXPECT_EQ(r.B, k.out.b);
    // X stays within 16 bits: ABX adds FF to FF01, and the sum 10000 is cut to 0000.
    EXPECT_EQ(r.X, k.out.x);
    // S points at the free byte below the last one pushed, so the transfers correct by one. TSX
    // turns 01FF into 0200, and TXS turns 0000 into FFFF.
    EXPECT_EQ(r.S, k.out.s);
    // MUL shows why the whole byte is compared. It takes C from bit 7 of the low result byte, set
    // for 0080 and clear for FE01, and must leave a Z that was already set.
    EXPECT_EQ(r.ComposeCC(), k.out.cc);
    // Just the byte at 0080 is compared, so for the STD row this is the high half, 12.
    if (k.out.m != kNoByte) {
        EXPECT_EQ(m.Mem(0x80), k.out.m);
    }
    // PC must move by the length of the code, so a row for a jump or a taken branch cannot go in
    // this table; branches have their own test below.
    EXPECT_EQ(r.PC, 0x1000 + static_cast<int>(k.code.size()));
    EXPECT_EQ(r.InstrCycles, k.cycles);
}

// Blanks and signs such as '+' are not allowed in a parameter name, so they become underscores:
// "ADDA 7F+01" turns into ADDA_7F_01. Row names must still differ after this, because GoogleTest
// rejects duplicates.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string s;
    for (const char* p = info.param.name; *p; ++p) s += std::isalnum(*p) ? *p : '_';
    return s;
}

// With CaseName a failure is reported under the row's name; by default it would show only an
// index.
INSTANTIATE_TEST_SUITE_P(Families, Instructions, ::testing::ValuesIn(kCases), CaseName);

// Every branch condition, taken and not taken, from one flag setting per
// row; both cost 3 cycles, and BRN steps over its offset without reading it.
TEST(Branches, ConditionsTakenAndNotTakenAtOneCost) {
    struct Row {
        int opcode;
        int takenWith;
        int notTakenWith;
    };
    // 2C branches when N and V are equal, so it is taken with both set and not with N alone; 2D is
    // the opposite. 2E also needs Z clear, and 2F is its opposite. 22 is stopped by C, and 23 is
    // taken with Z alone.
    const Row rows[] = {
        {0x20, 0, 0}, {0x22, 0, C},     {0x23, Z, 0},     {0x24, 0, C}, {0x25, C, 0},
        {0x26, 0, Z}, {0x27, Z, 0},     {0x28, 0, V},     {0x29, V, 0}, {0x2A, 0, N},
        {0x2B, N, 0}, {0x2C, N | V, N}, {0x2D, V, N | V}, {0x2E, 0, Z}, {0x2F, N, V | N},
    };
    for (const Row& row : rows) {
        for (bool taken : {true, false}) {
            // 20 branches whatever the flags are, so it has no case where it is not taken.
            if (row.opcode == 0x20 && !taken) continue;
            Machine m;
            m.Load(0x0100, {row.opcode, 0x10});
            m.cpu.regs.DecomposeCC(taken ? row.takenWith : row.notTakenWith);
            m.Step();
            // The offset counts from the next instruction: 0100 + 2 + 10 = 0112. A branch not
            // taken goes on at 0102.
            EXPECT_EQ(m.cpu.regs.PC, taken ? 0x0112 : 0x0102) << std::hex << row.opcode;
            EXPECT_EQ(m.cpu.regs.InstrCycles, 3);
        }
    }
    Machine brn;
    brn.Load(0x0100, {0x21, 0x10});
    brn.bus.recording = true;
    brn.Step();
    EXPECT_EQ(brn.cpu.regs.PC, 0x0102);
    EXPECT_EQ(brn.bus.accesses, (std::vector<Access>{{'r', 0x0100}}));
    Machine self;
    // The offset is signed: FE is -2, and 0102 - 2 leads back to the branch itself.
    self.Load(0x0100, {0x20, 0xFE});
    self.Step();
    EXPECT_EQ(self.cpu.regs.PC, 0x0100);
}

// The bit instructions fetch the mask and then the address byte, read the
// operand once and (but for TIM) write it once.
TEST(BitInstructions, FetchMaskThenAddressAndTouchTheByteOnce) {
    Machine m;
    // The mask is 01 and the offset 05, so with X at FFF0 the operand is at FFF5.
    m.Load(0x1000, {0x62, 0x01, 0x05});
    m.cpu.regs.X = 0xFFF0;
    m.bus.recording = true;
    m.Step();
    EXPECT_EQ(m.bus.accesses,
              (std::vector<Access>{
                  {'r', 0x1000}, {'r', 0x1001}, {'r', 0x1002}, {'r', 0xFFF5}, {'w', 0xFFF5}}));
    // The byte was 0 before, so setting the mask bit leaves 01.
    EXPECT_EQ(m.Mem(0xFFF5), 0x01);
    Machine t;
    t.Load(0x1000, {0x7B, 0x01, 0x40});
    t.bus.recording = true;
    t.Step();
    EXPECT_EQ(t.bus.accesses.back(), (Access{'r', 0x0040}));
    // Opcode, mask, address and operand make four reads, and since the last access is the operand
    // read, no write follows.
    EXPECT_EQ(t.bus.accesses.size(), 4u);
}

}  // namespace
}  // namespace orvex::cpu6303::test
