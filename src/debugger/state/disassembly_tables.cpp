/*
 * Holds the 6809's mnemonics and instruction lengths as compile-time data and copies them into the
 * disassembly tables. Unprefixed opcodes sit at their own value and prefixed pairs at prefix * 256
 * + second byte, so the two sets never overlap. Lengths of unprefixed opcodes are worked out from
 * the opcode's row, while each pair carries its own.
 */
#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

namespace {

using Row = std::array<std::string_view, 16>;
// Marks an opcode without an instruction. It is both the name listed and the value the length rule
// compares with, so a real mnemonic must not use this text.
constexpr std::string_view U = "???";

// The 6809's page 0 by rows of sixteen.
constexpr std::array<Row, 16> k6809Page0{{
    {"NEG", U, U, "COM", "LSR", U, "ROR", "ASR", "ASL", "ROL", "DEC", U, "INC", "TST", "JMP",
     "CLR"},
    {"PAGE1", "PAGE2", "NOP", "SYNC", U, U, "LBRA", "LBSR", U, "DAA", "ORCC", U, "ANDCC", "SEX",
     "EXG", "TFR"},
    {"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS", "BPL", "BMI", "BGE",
     "BLT", "BGT", "BLE"},
    {"LEAX", "LEAY", "LEAS", "LEAU", "PSHS", "PULS", "PSHU", "PULU", U, "RTS", "ABX", "RTI", "CWAI",
     "MUL", "RESET", "SWI"},
    {"NEGA", U, U, "COMA", "LSRA", U, "RORA", "ASRA", "ASLA", "ROLA", "DECA", U, "INCA", "TSTA", U,
     "CLRA"},
    {"NEGB", U, U, "COMB", "LSRB", U, "RORB", "ASRB", "ASLB", "ROLB", "DECB", U, "INCB", "TSTB", U,
     "CLRB"},
    {"NEG", U, U, "COM", "LSR", U, "ROR", "ASR", "ASL", "ROL", "DEC", U, "INC", "TST", "JMP",
     "CLR"},
    {"NEG", U, U, "COM", "LSR", U, "ROR", "ASR", "ASL", "ROL", "DEC", U, "INC", "TST", "JMP",
     "CLR"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", U, "EORA", "ADCA", "ORA", "ADDA",
     "CMPX", "BSR", "LDX", U},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CMPX", "JSR", "LDX", "STX"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CMPX", "JSR", "LDX", "STX"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CMPX", "JSR", "LDX", "STX"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", U, "EORB", "ADCB", "ORB", "ADDB", "LDD",
     U, "LDU", U},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDU", "STU"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDU", "STU"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDU", "STU"},
}};

// Gives the bytes of an unprefixed instruction. An indexed one counts opcode and postbyte only,
// since the offset bytes depend on the postbyte and the listing adds them. The order matters:
// undefined opcodes first, then the exceptions, then the rule for the whole row.
constexpr int32_t Length6809(int32_t op) {
    const int32_t row = op >> 4;
    if (k6809Page0[static_cast<size_t>(row)][static_cast<size_t>(op & 15)] == U) return 1;
    // These break their row's rule: 8E carries a 16-bit immediate where its row has 8-bit ones,
    // and 1A takes an operand byte where its row has none.
    switch (op) {
        case 0x16:
        case 0x17:
        case 0x83:
        case 0x8C:
        case 0x8E:
        case 0xC3:
        case 0xCC:
        case 0xCE: return 3;
        case 0x1A:
        case 0x1C:
        case 0x1E:
        case 0x1F:
        case 0x3C: return 2;
        default: break;
    }
    switch (row) {
        case 0x0:
        case 0x2:
        case 0x3:
        case 0x6:
        case 0x8:
        case 0x9:
        case 0xA:
        case 0xC:
        case 0xD:
        // The range test can only match in row 3: 30 to 37 take a postbyte and give 2, while 39
        // gives 1. 3C is in that range but has already returned 2 above.
        case 0xE: return op >= 0x38 && op <= 0x3F ? 1 : 2;
        case 0x7:
        case 0xB:
        case 0xF: return 3;
        default: return 1;
    }
}

struct PrefixEntry {
    int32_t index;
    std::string_view mnemonic;
    // Counts the prefix as well: 4 for 108E with its 16-bit immediate, 3 for 10AE with its
    // postbyte.
    int32_t length;
};

// The array size must equal the number of entries. A spare element would have index 0 and an empty
// name, and the copy below would write it over opcode 00.
constexpr std::array<PrefixEntry, 47> k6809Prefixed{{
    {0x1021, "LBRN", 4}, {0x1022, "LBHI", 4}, {0x1023, "LBLS", 4}, {0x1024, "LBCC", 4},
    {0x1025, "LBCS", 4}, {0x1026, "LBNE", 4}, {0x1027, "LBEQ", 4}, {0x1028, "LBVC", 4},
    {0x1029, "LBVS", 4}, {0x102A, "LBPL", 4}, {0x102B, "LBMI", 4}, {0x102C, "LBGE", 4},
    {0x102D, "LBLT", 4}, {0x102E, "LBGT", 4}, {0x102F, "LBLE", 4}, {0x103F, "SWI2", 2},
    {0x1083, "CMPD", 4}, {0x108C, "CMPY", 4}, {0x108E, "LDY", 4},  {0x1093, "CMPD", 3},
    {0x109C, "CMPY", 3}, {0x109E, "LDY", 3},  {0x109F, "STY", 3},  {0x10A3, "CMPD", 3},
    {0x10AC, "CMPY", 3}, {0x10AE, "LDY", 3},  {0x10AF, "STY", 3},  {0x10B3, "CMPD", 4},
    {0x10BC, "CMPY", 4}, {0x10BE, "LDY", 4},  {0x10BF, "STY", 4},  {0x10CE, "LDS", 4},
    {0x10DE, "LDS", 3},  {0x10DF, "STS", 3},  {0x10EE, "LDS", 3},  {0x10EF, "STS", 3},
    {0x10FE, "LDS", 4},  {0x10FF, "STS", 4},  {0x113F, "SWI3", 2}, {0x1183, "CMPU", 4},
    {0x118C, "CMPS", 4}, {0x1193, "CMPU", 3}, {0x119C, "CMPS", 3}, {0x11A3, "CMPU", 3},
    {0x11AC, "CMPS", 3}, {0x11B3, "CMPU", 4}, {0x11BC, "CMPS", 4},
}};

}  // namespace

void DisassemblyTables::Init6809() {
    for (int32_t op = 0; op < 256; ++op) {
        Mnemonic[static_cast<size_t>(op)] =
            k6809Page0[static_cast<size_t>(op >> 4)][static_cast<size_t>(op & 15)];
        Length[static_cast<size_t>(op)] = Length6809(op);
    }
    // Pairs absent from the list are not written here, and the listing takes a length of 0 as an
    // undefined pair.
    for (const PrefixEntry& e : k6809Prefixed) {
        Mnemonic[static_cast<size_t>(e.index)] = e.mnemonic;
        Length[static_cast<size_t>(e.index)] = e.length;
    }
}

}  // namespace orvex::debugger
