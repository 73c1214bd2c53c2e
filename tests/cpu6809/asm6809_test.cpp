// Our 6809 assembler: encodings of each operand form, and its errors.

#include <gtest/gtest.h>

#include <vector>

#include "asm6809/asm6809.h"

namespace orvex::tools {
namespace {

// Feeds short source strings to Assemble6809 and compares the returned image, base address and
// error list with hand-written expectations. The three tests cover encodings, symbols defined
// after their use, and rejected input. They share no state, because each call assembles its source
// from scratch. In the encoding table the ORG of $1000 fixes both the expected base and the
// targets of relative operands.
struct EncodingCase {
    const char* source;
    std::vector<uint8_t> bytes;
};

TEST(Asm6809, EncodesEveryOperandForm) {
    // Relative offsets count from the end of the instruction: LDA L,PCR at 0x1000 is three bytes
    // long, so reaching 0x1000 from 0x1003 takes -3, or 0xFD. The PSHS operand is a bit mask: PC
    // 0x80, U 0x40, D 0x06 and CC 0x01 give 0xC7.
    const EncodingCase cases[] = {
        {" ORG $1000\n LDA #$12", {0x86, 0x12}},
        {" ORG $1000\n LDX #$1234", {0x8E, 0x12, 0x34}},
        {" ORG $1000\n LDA $20", {0x96, 0x20}},
        {" ORG $1000\n LDA >$20", {0xB6, 0x00, 0x20}},
        {" ORG $1000\n STA $1234", {0xB7, 0x12, 0x34}},
        {" ORG $1000\n LDY [$1234]", {0x10, 0xAE, 0x9F, 0x12, 0x34}},
        {" ORG $1000\n LDA ,X+", {0xA6, 0x80}},
        {" ORG $1000\n LDA ,--S", {0xA6, 0xE3}},
        {" ORG $1000\n LDA -16,U", {0xA6, 0x50}},
        {" ORG $1000\n LDA 100,Y", {0xA6, 0xA8, 0x64}},
        {" ORG $1000\n LDA >1,X", {0xA6, 0x89, 0x00, 0x01}},
        {" ORG $1000\n LDA [,X]", {0xA6, 0x94}},
        {" ORG $1000\n LDA D,S", {0xA6, 0xEB}},
        {" ORG $1000\nL LDA L,PCR", {0xA6, 0x8C, 0xFD}},
        {" ORG $1000\n CMPU #$0102", {0x11, 0x83, 0x01, 0x02}},
        {" ORG $1000\n PSHS PC,U,D,CC", {0x34, 0xC7}},
        {" ORG $1000\n PULU S,X", {0x37, 0x50}},
        {" ORG $1000\n TFR X,DP", {0x1F, 0x1B}},
        {" ORG $1000\nL BRA L", {0x20, 0xFE}},
        {" ORG $1000\n LBEQ L\nL NOP", {0x10, 0x27, 0x00, 0x00, 0x12}},
        {" ORG $1000\n ASLB\n LSL $10\n JMP [,Y++]", {0x58, 0x08, 0x10, 0x6E, 0xB1}},
        {"V EQU $1234\n ORG $1000\n FCB <V,>V,-1\n FDB V+1\n FCC \"AB\"",
         {0x34, 0x12, 0xFF, 0x12, 0x35, 0x41, 0x42}},
        {" ORG $1000\n FCB 1\n RMB 2\n FCB 2", {0x01, 0xFF, 0xFF, 0x02}},
    };
    for (const EncodingCase& c : cases) {
        const AssemblyResult r = Assemble6809(c.source);
        EXPECT_TRUE(r.errors.empty()) << c.source << ": " << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(r.image, c.bytes) << c.source;
        EXPECT_EQ(r.base, 0x1000) << c.source;
    }
}

TEST(Asm6809, ForwardReferencesKeepTheirSize) {
    // Both values would fit shorter forms, but they are unknown when the instructions are met. LDA
    // V therefore stays extended (0xB6) and LDA W,X keeps a 16-bit offset (0x89).
    const AssemblyResult r = Assemble6809(" ORG $1000\n LDA V\n LDA W,X\nV EQU $10\nW EQU 2\n");
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.image, (std::vector<uint8_t>{0xB6, 0x00, 0x10, 0xA6, 0x89, 0x00, 0x02}));
}

TEST(Asm6809, ReportsErrorsWithTheirLine) {
    // Some rows fail on range: BRA *+200 needs a displacement of 198, past the limit of 127, and
    // FCB 300 does not fit a byte.
    const char* const bad[] = {
        " FOO 1",  " LDA #UNDEFINED", "L NOP\nL NOP", " BRA *+200",
        " STA #1", " LDA ,Q",         " TFR A",       " FCB 300",
    };
    for (const char* source : bad) {
        const AssemblyResult r = Assemble6809(source);
        // ASSERT leaves the test here, so errors[0] below is not read from an empty list.
        ASSERT_FALSE(r.errors.empty()) << source;
        // With a start position of 0, rfind can match only at the front, which makes this a prefix
        // test.
        EXPECT_EQ(r.errors[0].rfind("line ", 0), 0u) << source;
    }
}

}  // namespace
}  // namespace orvex::tools
