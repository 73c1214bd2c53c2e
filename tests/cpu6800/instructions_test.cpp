// Results and flags of the instruction families, one table row per case.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cpu6800/cpu_fixture.h"

namespace orvex::cpu6800::test {
namespace {

// Checks what single 6800 instructions do to registers, flags and memory. The rows of kCases feed
// one parameterized test, which loads the before state into a fresh machine, runs one step and
// compares every register and the condition byte. Two further tests turn on bus recording, because
// the number, width and order of memory accesses cannot be seen from the registers. The short
// names here are the flag masks, joined with | to write a condition byte.
constexpr int H = Flag::H, I = Flag::I, N = Flag::N, Z = Flag::Z, V = Flag::V, C = Flag::C;

// One row of the table, filled by position. Every out field is compared, so a register that the
// instruction leaves alone must be repeated there with its before value.
struct Case {
    const char* name;
    std::vector<int> code;  // one instruction at 0x1000
    int a, b, x, s, cc;     // before
    int outA, outB, outX, outS, outCC;
};

// Some rows worked out: 7F+01 gives 80 with a carry out of bit 3 (H) and a sign change (V), but no
// C. CPX 8000-0001 gives 7FFF, so V is set, N is clear and the incoming C stays. DAA on 9A adds
// 66, giving 00 with C; on 12 with C set it adds 60, giving 72. LSRA on 01 shifts out C and leaves
// N clear, so V is set. TXS loads X - 1, so 0000 becomes FFFF, and TSX adds the 1 back.
const Case kCases[] = {
    // Addition: H, N, Z, V, C from the sum.
    {"ADDA 7F+01", {0x8B, 0x01}, 0x7F, 0, 0, 0x200, 0, 0x80, 0, 0, 0x200, H | N | V},
    {"ADCA FF+00+C", {0x89, 0x00}, 0xFF, 0, 0, 0x200, C, 0x00, 0, 0, 0x200, H | Z | C},
    {"ABA 10+20", {0x1B}, 0x10, 0x20, 0, 0x200, 0, 0x30, 0x20, 0, 0x200, 0},
    {"ADDB 80+80", {0xCB, 0x80}, 0, 0x80, 0, 0x200, 0, 0, 0x00, 0, 0x200, Z | V | C},
    // Subtraction and comparison: H untouched.
    {"SUBA 00-01", {0x80, 0x01}, 0x00, 0, 0, 0x200, H, 0xFF, 0, 0, 0x200, H | N | C},
    {"SBCA 80-00-C", {0x82, 0x00}, 0x80, 0, 0, 0x200, C, 0x7F, 0, 0, 0x200, V},
    {"CMPA keeps A", {0x81, 0x05}, 0x05, 0, 0, 0x200, N | C, 0x05, 0, 0, 0x200, Z},
    {"SBA 10-20", {0x10}, 0x10, 0x20, 0, 0x200, 0, 0xF0, 0x20, 0, 0x200, N | C},
    {"CBA equal", {0x11}, 0x33, 0x33, 0, 0x200, 0, 0x33, 0x33, 0, 0x200, Z},
    // CPX: N and V from the whole 16-bit difference, C kept.
    {"CPX 8000-0001", {0x8C, 0x00, 0x01}, 0, 0, 0x8000, 0x200, C, 0, 0, 0x8000, 0x200, V | C},
    {"CPX equal", {0x8C, 0x12, 0x34}, 0, 0, 0x1234, 0x200, N, 0, 0, 0x1234, 0x200, Z},
    // Logic: V cleared, C kept.
    {"ANDA", {0x84, 0x0F}, 0xF3, 0, 0, 0x200, V | C, 0x03, 0, 0, 0x200, C},
    {"ORB", {0xCA, 0x80}, 0, 0x01, 0, 0x200, V, 0, 0x81, 0, 0x200, N},
    {"EORA to zero", {0x88, 0x5A}, 0x5A, 0, 0, 0x200, 0, 0x00, 0, 0, 0x200, Z},
    {"BITA keeps A", {0x85, 0x80}, 0x81, 0, 0, 0x200, 0, 0x81, 0, 0, 0x200, N},
    // Clear, test, complement, negate.
    {"CLRA keeps H and I", {0x4F}, 0x55, 0, 0, 0x200, H | I | N | V | C, 0, 0, 0, 0x200, H | I | Z},
    {"TSTB clears V and C", {0x5D}, 0, 0x80, 0, 0x200, V | C, 0, 0x80, 0, 0x200, N},
    {"COMA 00", {0x43}, 0x00, 0, 0, 0x200, 0, 0xFF, 0, 0, 0x200, N | C},
    {"NEGA 80", {0x40}, 0x80, 0, 0, 0x200, 0, 0x80, 0, 0, 0x200, N | V | C},
    {"NEGA 00", {0x40}, 0x00, 0, 0, 0x200, V | C, 0x00, 0, 0, 0x200, Z},
    {"NEGB 01", {0x50}, 0, 0x01, 0, 0x200, 0, 0, 0xFF, 0, 0x200, N | C},
    // Increment and decrement keep C.
    {"INCA 7F", {0x4C}, 0x7F, 0, 0, 0x200, C, 0x80, 0, 0, 0x200, N | V | C},
    {"DECA 80", {0x4A}, 0x80, 0, 0, 0x200, 0, 0x7F, 0, 0, 0x200, V},
    {"DECB 01", {0x5A}, 0, 0x01, 0, 0x200, C, 0, 0x00, 0, 0x200, Z | C},
    // Shifts and rotates: V is N exclusive-or C.
    {"LSRA 01", {0x44}, 0x01, 0, 0, 0x200, N, 0x00, 0, 0, 0x200, Z | V | C},
    {"RORA 00 with C", {0x46}, 0x00, 0, 0, 0x200, C, 0x80, 0, 0, 0x200, N | V},
    {"ASLA 80", {0x48}, 0x80, 0, 0, 0x200, 0, 0x00, 0, 0, 0x200, Z | V | C},
    {"ASRA 81 keeps bit 7", {0x47}, 0x81, 0, 0, 0x200, 0, 0xC0, 0, 0, 0x200, N | C},
    {"ROLB 80", {0x59}, 0, 0x80, 0, 0x200, 0, 0, 0x00, 0, 0x200, Z | V | C},
    {"ROLA 40 with C", {0x49}, 0x40, 0, 0, 0x200, C, 0x81, 0, 0, 0x200, N | V},
    // Decimal adjust: C set by a high correction, never cleared.
    {"DAA 0A", {0x19}, 0x0A, 0, 0, 0x200, 0, 0x10, 0, 0, 0x200, 0},
    {"DAA 9A", {0x19}, 0x9A, 0, 0, 0x200, 0, 0x00, 0, 0, 0x200, Z | C},
    {"DAA keeps C", {0x19}, 0x12, 0, 0, 0x200, C, 0x72, 0, 0, 0x200, C},
    {"DAA half carry", {0x19}, 0x13, 0, 0, 0x200, H, 0x19, 0, 0, 0x200, H},
    // Index and stack registers.
    {"INX FFFF", {0x08}, 0, 0, 0xFFFF, 0x200, 0, 0, 0, 0x0000, 0x200, Z},
    {"DEX 0001", {0x09}, 0, 0, 0x0001, 0x200, N | C, 0, 0, 0x0000, 0x200, N | Z | C},
    {"TSX FFFF", {0x30}, 0, 0, 0x1111, 0xFFFF, N | V | C, 0, 0, 0x0000, 0xFFFF, N | V | C},
    {"TXS 0000", {0x35}, 0, 0, 0x0000, 0x200, 0, 0, 0, 0x0000, 0xFFFF, 0},
    {"INS FFFF", {0x31}, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0x0000, 0},
    {"DES 0000", {0x34}, 0, 0, 0, 0x0000, 0, 0, 0, 0, 0xFFFF, 0},
    // Transfers and the condition byte.
    {"TAB", {0x16}, 0x80, 0, 0, 0x200, V | C, 0x80, 0x80, 0, 0x200, N | C},
    {"TBA", {0x17}, 0x55, 0x00, 0, 0x200, 0, 0x00, 0x00, 0, 0x200, Z},
    {"TPA after reset", {0x07}, 0, 0, 0, 0x200, I, 0xD0, 0, 0, 0x200, I},
    {"TAP FF", {0x06}, 0xFF, 0, 0, 0x200, 0, 0xFF, 0, 0, 0x200, H | I | N | Z | V | C},
    {"SEC", {0x0D}, 0, 0, 0, 0x200, 0, 0, 0, 0, 0x200, C},
    {"CLI", {0x0E}, 0, 0, 0, 0x200, I | C, 0, 0, 0, 0x200, C},
    // Loads: N, Z, V cleared, C kept; the 16-bit loads take N from bit 15.
    {"LDAA 00", {0x86, 0x00}, 0x12, 0, 0, 0x200, V | C, 0x00, 0, 0, 0x200, Z | C},
    {"LDX 8000", {0xCE, 0x80, 0x00}, 0, 0, 0, 0x200, V, 0, 0, 0x8000, 0x200, N},
    {"LDS 0000", {0x8E, 0x00, 0x00}, 0, 0, 0, 0x200, 0, 0, 0, 0, 0x0000, Z},
};

// Empty because it only ties the Case type to the parameterized test; the machine is built in the
// test body, so no state passes between rows.
class Instructions : public ::testing::TestWithParam<Case> {};

TEST_P(Instructions, ResultAndFlags) {
    const Case& c = GetParam();
    Machine<> m;
    uint16_t at = 0x1000;
    for (int byte : c.code) m.bus.memory[at++] = static_cast<uint8_t>(byte);
    M6800Registers& r = m.cpu.regs;
    r.PC = 0x1000;
    r.A = c.a;
    r.B = c.b;
    r.X = c.x;
    r.S = c.s;
    // Splits the byte into the separate flag cells, so each row starts with exactly the flags it
    // names.
    r.DecomposeCC(c.cc);
    m.cpu.Execute6800();
    EXPECT_EQ(r.A, c.outA);
    EXPECT_EQ(r.B, c.outB);
    EXPECT_EQ(r.X, c.outX);
    EXPECT_EQ(r.S, c.outS);
    EXPECT_EQ(r.ComposeCC(), c.outCC);
    // This holds because the table contains no branch, jump or return; such an instruction would
    // need its own expected PC.
    EXPECT_EQ(r.PC, 0x1000 + static_cast<int>(c.code.size()));
}

// Registers every row of kCases as its own test, so a new row needs no further code. The function
// builds the test's name: row 0, "ADDA 7F+01", becomes ADDA_7F_01_0.
INSTANTIATE_TEST_SUITE_P(Families, Instructions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so other characters become underscores. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             // The index keeps names distinct when two labels turn into the same
                             // text, since duplicate test names are rejected.
                             return name + "_" + std::to_string(info.index);
                         });

// The memory forms read their operand once and write the result once, after
// the flags; CLR writes without reading.
TEST(MemoryForms, ReadModifyWriteTouchesTheOperandOnce) {
    struct Row {
        std::vector<int> code;
        int before, after;
        std::vector<Access> accesses;
    };
    // The rows are INC extended, DEC indexed, CLR extended and TST indexed. An extended address is
    // fetched as one word read (R), an indexed offset as one byte read (r). TST ends without a
    // write, since it changes only flags.
    const Row rows[] = {
        {{0x7C, 0x20, 0x00},
         0x7F,
         0x80,
         {{'r', 0x1000}, {'R', 0x1001}, {'r', 0x2000}, {'w', 0x2000}}},
        {{0x6A, 0x10}, 0x00, 0xFF, {{'r', 0x1000}, {'r', 0x1001}, {'r', 0x2000}, {'w', 0x2000}}},
        {{0x7F, 0x20, 0x00}, 0x55, 0x00, {{'r', 0x1000}, {'R', 0x1001}, {'w', 0x2000}}},
        {{0x6D, 0x10}, 0x80, 0x80, {{'r', 0x1000}, {'r', 0x1001}, {'r', 0x2000}}},
    };
    for (const Row& row : rows) {
        Machine<> m;
        uint16_t at = 0x1000;
        for (int byte : row.code) m.bus.memory[at++] = static_cast<uint8_t>(byte);
        m.cpu.regs.PC = 0x1000;
        // Makes the indexed rows meet the extended ones at the same operand: 1FF0 + 10 = 2000.
        m.cpu.regs.X = 0x1FF0;
        m.bus.memory[0x2000] = static_cast<uint8_t>(row.before);
        // Switched on after the setup, so the list holds just the step's own accesses, beginning
        // with the opcode fetch.
        m.bus.recording = true;
        m.cpu.Execute6800();
        EXPECT_EQ(m.Mem(0x2000), row.after);
        EXPECT_EQ(m.bus.accesses, row.accesses);
    }
}

// X is 8001, so N comes from bit 15 of the whole word; the low byte 01 alone would leave it clear.
TEST(Stores, SixteenBitStoreIsHighByteFirstAndSetsFlagsFromTheWord) {
    Machine<> m;
    m.Load(0x1000, {0xFF, 0x20, 0x00});  // STX $2000
    m.cpu.regs.X = 0x8001;
    // Sets V beforehand so that the final condition byte, N alone, proves the store cleared it.
    m.cpu.regs.VFlag = V;
    m.bus.recording = true;
    m.cpu.Execute6800();
    EXPECT_EQ(m.Mem(0x2000), 0x80);
    EXPECT_EQ(m.Mem(0x2001), 0x01);
    EXPECT_EQ(m.cpu.regs.ComposeCC(), N);
    // The last access is one word write at the lower address, not a byte write for the second
    // half.
    EXPECT_EQ(m.bus.accesses.back(), (Access{'W', 0x2000}));
}

}  // namespace
}  // namespace orvex::cpu6800::test
