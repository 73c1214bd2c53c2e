// Golden lines of the HD6303Y listing: each operand kind, the indexed
// offsets, a branch to itself, the bit instructions' two operands and
// undefined opcodes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "debugger/disasm/disassembler_6303.h"
#include "debugger/disasm/disassembly_memory.h"
#include "debugger/disasm/listing_text.h"

namespace orvex::debugger {
namespace {

class Listing6303 : public ::testing::Test {
  protected:
    // Runs after both members are constructed, so the tables are filled before a test can list
    // anything.
    Listing6303() { InitDisassemblyTables6303(tables); }
    // Writes the bytes at consecutive addresses from at; memory that no test has placed lists as
    // opcode 00.
    void Place(int32_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) memory.Set(at++, b);
    }
    std::string List(int32_t start, int32_t count) {
        return DisassembleListing6303(memory, tables, start, count);
    }
    DisassemblyTables tables;
    DisassemblyMemory memory;
};

constexpr const char* kHeader = "PC      Op+Operands     Name    Data\r\n";

TEST_F(Listing6303, GoldenLinesOfEveryOperandKind) {
    // Branch targets count from the next instruction: 26 06 at F003 gives F005 + 6 = F00B, and 20
    // FE at F010 gives F012 - 2 = F010. AIM and TIM carry the immediate byte first and the address
    // or offset second.
    Place(0xF000,
          {0x8E, 0x01, 0xFF, 0x26, 0x06, 0xA6, 0xF0, 0x39, 0x96, 0x40, 0xB7, 0x12, 0x34, 0x86,
           0x7F, 0x18, 0x20, 0xFE, 0x71, 0x0F, 0x42, 0x6B, 0x80, 0x05, 0x00, 0xCC, 0xAB, 0xCD});
    // Thirteen lines are asked for but the last two are the same, because an undefined opcode does
    // not advance the listing address.
    EXPECT_EQ(List(0xF000, 13), std::string(kHeader) +
                                    "F000\t8E01FF\t\tLDS\t#$01FF\r\n"
                                    "F003\t2606\t\tBNE\t$F00B\r\n"
                                    "F005\tA6F0\t\tLDA\t[IX-16]\r\n"
                                    "F007\t39\t\tRTS\r\n"
                                    "F008\t9640\t\tLDA\t$0040\r\n"
                                    "F00A\tB71234\t\tSTA\t$1234\r\n"
                                    "F00D\t867F\t\tLDA\t#$7F\r\n"
                                    "F00F\t18\t\tXGDX\r\n"
                                    "F010\t20FE\t\tBRA\t$F010\r\n"
                                    "F012\t710F42\t\tAIM\t#$0F,$0042\r\n"
                                    "F015\t6B8005\t\tTIM\t#$80,[IX+5]\r\n"
                                    "F018\t00\t\t???\r\n"
                                    "F018\t00\t\t???\r\n");
    // Starting one byte further gets past the undefined opcode. LDD takes F019 to F01B, and F01C
    // was never placed, so it lists as undefined.
    EXPECT_EQ(List(0xF019, 2), std::string(kHeader) +
                                   "F019\tCCABCD\t\tLDD\t#$ABCD\r\n"
                                   "F01C\t00\t\t???\r\n");
}

TEST_F(Listing6303, IndexedOffsets) {
    struct Row {
        int offset;
        const char* text;
    };
    // The offset byte is printed as a signed number: 7F is +127, 80 is -128 and FF is -1, while
    // zero prints no number.
    const Row rows[] = {
        {0x00, "[IX]"}, {0x05, "[IX+5]"}, {0x7F, "[IX+127]"}, {0x80, "[IX-128]"}, {0xFF, "[IX-1]"}};
    for (const Row& row : rows) {
        // Each row overwrites the same two bytes, and a count of 1 keeps the listing from reading
        // on past them.
        Place(0x1000, {0xEE, row.offset});
        EXPECT_EQ(List(0x1000, 1), std::string(kHeader) + "1000\tEE" + listing::H2(row.offset) +
                                       "\t\tLDX\t" + row.text + "\r\n");
    }
}

TEST_F(Listing6303, ZeroLengthEndsAtTheTopOfTheSpace) {
    EXPECT_EQ(List(0x1000, 0), kHeader);
    Place(0xFFFE, {0x7E, 0x12});
    Place(0x0000, {0x34});
    // The JMP operand wraps, taking 12 from FFFF and 34 from 0000. The next address would lie past
    // the top, so the listing ends after one line although five were asked for.
    EXPECT_EQ(List(0xFFFE, 5), std::string(kHeader) + "FFFE\t7E1234\t\tJMP\t$1234\r\n");
}

}  // namespace
}  // namespace orvex::debugger
