// Golden lines of the two listings and the tables they read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"
#include "cpu6809/opcode_tables.h"
#include "debugger/disasm/disassembler_6800.h"
#include "debugger/disasm/disassembler_6809.h"
#include "debugger/disasm/listing_text.h"

namespace orvex::debugger {
namespace {

// The lines of a listing without its header.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // The header ends at the first CRLF, so the text must hold at least one, as even an empty
    // listing does.
    size_t at = text.find("\r\n") + 2;
    while (at < text.size()) {
        // Every row, the last included, must end in CRLF, since the result of the search is used
        // unchecked. A row holding nothing but CRLF becomes an empty string, which the 0x02 case
        // below relies on.
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Each test gets its own tables and memory. Place writes the program bytes and List disassembles
// them, handing back the rows with the header removed.
class Listing6809 : public ::testing::Test {
  protected:
    Listing6809() {
        // Names and lengths come from these tables, while the 6809 listing also takes the
        // operation types from opTables, so both must be filled before List runs.
        tables.Init6809();
        core::TechType tech = core::TechType::MPU4;
        core::MessageLog log(tech);
        cpu6809::InitTables(opTables, log);
    }
    // Writes only the bytes given and clears nothing around them, so a test that places several
    // programs at one address must wipe the previous one itself.
    void Place(int32_t at, const std::vector<int32_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i)
            memory.Set(at + static_cast<int32_t>(i), bytes[i]);
    }
    // With no page the rows start at the bare address, as in "C000"; with page 2 they start with
    // "2:4000".
    std::vector<std::string> List(int32_t start, int32_t count, std::optional<int32_t> page = {}) {
        return Lines(
            DisassembleListing6809(memory, tables, opTables.OpTypes[0], start, count, page));
    }

    DisassemblyTables tables;
    core::OpcodeTables opTables;
    DisassemblyMemory memory;
};

// Compares the raw text, because Lines would drop the header this test is about. A negative count
// must behave like zero.
TEST_F(Listing6809, HeaderAloneForNoLines) {
    for (int32_t count : {0, -3})
        EXPECT_EQ(DisassembleListing6809(memory, tables, opTables.OpTypes[0], 0, count, 0),
                  "PAGE:PC OPCODE          Name    Data\r\n");
}

// One instruction per row: its bytes at 0xC000, the line, and where the next
// line starts.
TEST_F(Listing6809, EveryOperandKind) {
    struct Case {
        std::vector<int32_t> bytes;
        std::string line;
        int32_t next;
    };
    // Branch targets count from the following instruction: 20 FE at C000 gives C002 - 2 = C000. A
    // 10 or 11 prefix is missing from the byte column but still counts in next, so 10 8E 12 34
    // prints 8E1234 and moves on to C004. Printed bytes and bytes consumed can differ: 01 12 shows
    // both bytes yet advances by one, while 3C EF shows one and advances by two.
    const Case cases[] = {
        {{0x7E, 0xC0, 0x00}, "C000\t7EC000\t\tJMP\t$C000", 0xC003},
        {{0x8E, 0x12, 0x34}, "C000\t8E1234\t\tLDX\t#$1234", 0xC003},
        {{0x86, 0x12}, "C000\t8612\t\tLDA\t#$12", 0xC002},
        {{0x96, 0x40}, "C000\t9640\t\tLDA\t$0040", 0xC002},
        {{0x3A}, "C000\t3A\t\tABX", 0xC001},
        {{0x20, 0xFE}, "C000\t20FE\t\tBRA\t$C000", 0xC002},
        {{0x16, 0xFF, 0xFD}, "C000\t16FFFD\t\tLBRA\t$C000", 0xC003},
        {{0x10, 0x8E, 0x12, 0x34}, "C000\t8E1234\t\tLDY\t#$1234", 0xC004},
        {{0x10, 0x26, 0xFF, 0xFC}, "C000\t26FFFC\t\tLBNE\t$C000", 0xC004},
        {{0x10, 0x9E, 0x20}, "C000\t9E20\t\tLDY\t$0020", 0xC003},
        {{0x10, 0xBF, 0x12, 0x34}, "C000\tBF1234\t\tSTY\t$1234", 0xC004},
        {{0x10, 0xAE, 0x84}, "C000\tAE84\t\tLDY\t0,X", 0xC003},
        {{0x10, 0xAE, 0x89, 0x01, 0x00}, "C000\tAE890100\tLDY\t256,X", 0xC005},
        {{0x11, 0x3F}, "C000\t3F\t\tSWI3", 0xC002},
        {{0x11, 0x83, 0x00, 0x10}, "C000\t83\x30\x30\x31\x30\t\tCMPU\t#$0010", 0xC004},
        {{0x34, 0xFF}, "C000\t34FF\t\tPSHS\tPC,U,Y,X,Dp,B,A,CC,", 0xC002},
        {{0x36, 0xFF}, "C000\t36FF\t\tPSHU\tPC,S,Y,X,Dp,B,A,CC,", 0xC002},
        {{0x34, 0x00}, "C000\t3400\t\tPSHS\t", 0xC002},
        {{0x1F, 0x8B}, "C000\t1F8B\t\tTFR\tA,DP", 0xC002},
        {{0x1E, 0x67}, "C000\t1E67\t\tEXG\t?,?", 0xC002},
        {{0xA6, 0x89, 0xFF, 0xFE}, "C000\tA689FFFE\tLDA\t65534,X", 0xC004},
        {{0xA6, 0x88, 0xF0}, "C000\tA688F0\t\tLDA\t-16,X", 0xC003},
        {{0x02}, "", 0xC001},
        {{0x01, 0x12}, "C000\t0112\t\t???\t$0012", 0xC001},
        {{0x3C, 0xEF}, "C000\t3C\t\tCWAI", 0xC002},
        {{0x10, 0x12}, "C000\t12\t\t???", 0xC002},
        {{0x10, 0x10}, "C000\t10\t\t???", 0xC002},
    };
    for (const Case& c : cases) {
        Place(0xC000, c.bytes);
        memory.Set(0xC000 + static_cast<int32_t>(c.bytes.size()), 0x3A);
        // Must follow the 3A above: where next is the address just past the bytes, the 12 has to
        // win. In the 01 12 case next lies inside the bytes, at C001, where a 12 already stands,
        // so the expected operand is unchanged.
        Place(c.next, {0x12});
        const std::vector<std::string> lines = List(0xC000, 2);
        // Stops the test here if a row is missing, before lines[1] is indexed.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.line);
        // The address of the second row shows how many bytes the first one consumed.
        EXPECT_EQ(lines[1].substr(0, 4), listing::H4(c.next)) << c.line;
        // The extra step also clears the byte set after the instruction, so no case sees leftovers
        // of the one before.
        for (size_t i = 0; i < c.bytes.size() + 1; ++i)
            memory.Set(0xC000 + static_cast<int32_t>(i), 0);
    }
}

TEST_F(Listing6809, MainListingPrintsThePage) {
    Place(0x4000, {0x7E, 0xC0, 0x00});
    // Only the row's own address carries the page; the jump target stays a plain $C000.
    EXPECT_EQ(List(0x4000, 1, 2)[0], "2:4000\t7EC000\t\tJMP\t$C000");
}

// The postbyte texts by register and mode, with their bytes and extra length.
TEST(IndexedOperand, PostbyteTexts) {
    // extra is the number of bytes used after the postbyte. The byte text ends in a tab when it
    // has two or four digits and has none at six, which keeps the name column aligned.
    struct Case {
        int32_t pb, o1, o2;
        const char* operand;
        const char* bytes;
        int32_t extra;
    };
    // With bit 7 clear the low five bits are a signed offset and bits 5 and 6 pick X, Y, U or S:
    // 0x30 is register 1 with 10000, hence -16,Y. One-byte offsets print signed (80 is -128) and
    // two-byte ones unsigned (FFFF is 65535). Offsets are decimal, so 12 34 reads 4660 under 8D,
    // but 9F prints the same bytes in hex as 1234.
    const Case cases[] = {
        {0x00, 0, 0, "0,X", "00\t", 0},
        {0x1F, 0, 0, "-1,X", "1F\t", 0},
        {0x30, 0, 0, "-16,Y", "30\t", 0},
        {0x4F, 0, 0, "15,U", "4F\t", 0},
        {0x80, 0, 0, ",X+", "80\t", 0},
        {0xA1, 0, 0, ",Y++", "A1\t", 0},
        {0xC2, 0, 0, ",-U", "C2\t", 0},
        {0xE3, 0, 0, ",--S", "E3\t", 0},
        {0x84, 0, 0, "0,X", "84\t", 0},
        {0x85, 0, 0, "B,X", "85\t", 0},
        {0x86, 0, 0, "A,X", "86\t", 0},
        {0x87, 0, 0, "???", "87\t", 0},
        {0x8B, 0, 0, "DP,X", "8B\t", 0},
        {0x8C, 0x80, 0, "-128,X", "8C80\t", 1},
        {0x8D, 0x12, 0x34, "4660,X", "8D1234", 2},
        {0x90, 0, 0, "[,X+]", "90\t", 0},
        {0x93, 0, 0, "[,--X]", "93\t", 0},
        {0xD4, 0, 0, "[0,U]", "D4\t", 0},
        {0x97, 0, 0, "[???]", "97\t", 0},
        {0xB8, 0x05, 0, "[5,Y]", "B805\t", 1},
        {0xF9, 0xFF, 0xFF, "[65535,S]", "F9FFFF", 2},
        {0x9B, 0, 0, "[DP,X]", "9B\t", 0},
        {0x9F, 0x12, 0x34, "[1234,X]", "9F1234", 2},
        {0xDF, 0xAB, 0xCD, "[ABCD,U]", "DFABCD", 2},
    };
    for (const Case& c : cases) {
        const IndexedText t = IndexedOperand6809(c.pb, c.o1, c.o2);
        // A failure prints the postbyte in decimal, so 0x8D appears as 141.
        EXPECT_EQ(t.operand, c.operand) << c.pb;
        EXPECT_EQ(t.bytes, c.bytes) << c.pb;
        EXPECT_EQ(t.extra, c.extra) << c.pb;
    }
}

TEST_F(Listing6809, ListingPastTheImageStopsAtItsEnd) {
    // The second byte lands at 0x10000, not at 0x0000: the image is larger than the 16-bit address
    // space.
    Place(0xFFFF, {0x12, 0x12});
    const std::vector<std::string> lines = List(0xFFFF, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "0000\t12\t\tNOP");  // 0x10000, printed in four digits
    // Five rows are asked for from the last address of the image, and only one comes back.
    EXPECT_TRUE(List(DisassemblyMemory::kSize - 1, 5).size() == 1u);
}

// Both builders write the one-byte opcodes, so the one run last decides those names and lengths.
// Prefixed opcodes sit at prefix * 256 + opcode, as in 0x1083 for 10 83, and survive a later 6800
// run.
TEST(DisassemblyTables, BuildersOverwriteOnlyTheirEntries) {
    DisassemblyTables t;
    EXPECT_EQ(t.Mnemonic[0x21], "");
    EXPECT_EQ(t.Length[0x21], 0);
    InitDisassemblyTables6800(t);
    t.Init6809();
    EXPECT_EQ(t.Mnemonic[0x21], "BRN");
    EXPECT_EQ(t.Mnemonic[0x8C], "CMPX");
    EXPECT_EQ(t.Mnemonic[0x10], "PAGE1");
    EXPECT_EQ(t.Length[0x11], 1);
    EXPECT_EQ(t.Mnemonic[0x3E], "RESET");
    InitDisassemblyTables6800(t);
    EXPECT_EQ(t.Mnemonic[0x21], "???");
    EXPECT_EQ(t.Length[0x21], 2);
    EXPECT_EQ(t.Mnemonic[0x8C], "CPX");
    EXPECT_EQ(t.Mnemonic[0x1083], "CMPD");
    EXPECT_EQ(t.Length[0x1083], 4);
    EXPECT_EQ(t.Mnemonic[0x1020], "");
    EXPECT_EQ(t.Length[0x1020], 0);

    int undefined6800 = 0, prefixed = 0;
    for (size_t i = 0; i < 256; ++i) undefined6800 += t.Mnemonic[i] == "???";
    for (size_t i = 0x1000; i < 0x1200; ++i) prefixed += !t.Mnemonic[i].empty();
    EXPECT_EQ(undefined6800, 59);
    EXPECT_EQ(prefixed, 47);
    // The 6800 names are in force at this point, so the 6809 builder has to run again before its
    // own undefined opcodes are counted.
    t.Init6809();
    int undefined6809 = 0;
    for (size_t i = 0; i < 256; ++i) undefined6809 += t.Mnemonic[i] == "???";
    EXPECT_EQ(undefined6809, 32);
}

TEST(Listing6800, GoldenLines) {
    DisassemblyTables tables;
    InitDisassemblyTables6800(tables);
    struct Case {
        std::vector<int32_t> bytes;
        std::string line;
        int32_t next;
    };
    // 26 FE at E000 branches to E002 - 2 = E000. An index offset of zero drops the number, giving
    // [IX]. The undefined 21 prints one byte but advances by two, the length its table entry
    // holds, whereas 00 advances by one.
    const Case cases[] = {
        {{0xCE, 0x12, 0x34}, "E000\tCE1234\t\tLDX\t#$1234", 0xE003},
        {{0x8C, 0x12, 0x34}, "E000\t8C1234\t\tCPX\t#$1234", 0xE003},
        {{0x86, 0x12}, "E000\t8612\t\tLDA\t#$12", 0xE002},
        {{0xA6, 0x00}, "E000\tA600\t\tLDA\t[IX]", 0xE002},
        {{0xA6, 0x05}, "E000\tA605\t\tLDA\t[IX+5]", 0xE002},
        {{0xA6, 0xFB}, "E000\tA6FB\t\tLDA\t[IX-5]", 0xE002},
        {{0x26, 0xFE}, "E000\t26FE\t\tBNE\t$E000", 0xE002},
        {{0x96, 0x10}, "E000\t9610\t\tLDA\t$0010", 0xE002},
        {{0xB7, 0x08, 0x00}, "E000\tB70800\t\tSTA\t$0800", 0xE003},
        {{0x01}, "E000\t01\t\tNOP", 0xE001},
        {{0x00}, "E000\t00\t\t???", 0xE001},
        {{0x21, 0x00}, "E000\t21\t\t???", 0xE002},
    };
    for (const Case& c : cases) {
        // Fresh memory for each case, so nothing needs clearing afterwards.
        DisassemblyMemory memory;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            memory.Set(0xE000 + static_cast<int32_t>(i), c.bytes[i]);
        memory.Set(c.next, 0x01);
        const std::string text = DisassembleListing6800(memory, tables, 0xE000, 2);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // header alone.
        EXPECT_EQ(text.rfind("PC      Op+Operands     Name    Data\r\n", 0), 0u);
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.line);
        EXPECT_EQ(lines[1], listing::H4(c.next) + "\t01\t\tNOP");
    }
}

// The 6800 listing runs on past FFFF through the snapshot's upper half,
// where the 6303 listing would stop and read its operands from 0000.
TEST(Listing6800, RunsOnPastTheAddressSpace) {
    DisassemblyTables tables;
    InitDisassemblyTables6800(tables);
    DisassemblyMemory memory;
    memory.Set(0xFFFE, 0x7E);
    memory.Set(0xFFFF, 0x12);
    // A decoy: if the operand wrapped round to 0000, the jump would read $1234. Its low byte comes
    // from 0x10000, which is unset, hence $1200.
    memory.Set(0x0000, 0x34);
    // The three-byte jump at FFFE ends at 0x10000, so the next row starts here and prints as 0001,
    // the low four digits.
    memory.Set(0x10001, 0x01);
    const std::vector<std::string> lines =
        Lines(DisassembleListing6800(memory, tables, 0xFFFE, 2));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "FFFE\t7E1200\t\tJMP\t$1200");
    EXPECT_EQ(lines[1], "0001\t01\t\tNOP");
}

}  // namespace
}  // namespace orvex::debugger
