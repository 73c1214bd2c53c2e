/*
 * Holds the 6809 instruction set as constexpr rows and derives lookup arrays from them at compile
 * time. Each row carries its own opcode, and the two prefix pages list just the rows they need, so
 * CyclesOf and NamesOf spread the rows over 256 slots to make kOpCycles and kMnemonics. Both are
 * indexed first by page, 0 for no prefix, 1 for 0x10 and 2 for 0x11, then by the opcode byte.
 * InitTables is the second path: it writes the same rows into a table passed in at run time, so an
 * edited row reaches both views.
 */
#pragma once
// The MC6809 opcode tables: base cycles, instruction lengths, operand kinds
// and mnemonics of page 0 and of the two prefix pages. The interpreter times
// instructions from these constants; InitTables copies the cycles, lengths and
// kinds into the program-wide view at every 6809 board reset. The names there
// belong to the 6800-family resets, so the 6809 first-use lines read the
// mnemonics below instead.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"

namespace orvex::cpu6809 {

// The order of the fields matters, since the rows are brace-initialised by position: 0x86, 2, 2,
// 5, "LDA" reads as opcode 0x86, 2 cycles, 2 bytes and kind 5. Swapping two of the numbers would
// still compile, as all four share one type.
struct TableEntry {
    // Slot the row is written to, so the position of a row in its array has no effect; if two rows
    // of a page shared an opcode, the later one would win. Eight bits keep the index inside the
    // 256-slot arrays.
    uint8_t opcode;
    // On the prefix pages this is the total with the prefix included, because the page-0 rows of
    // 0x10 and 0x11 count 0: an untaken LBEQ is 0 + 5. WatchedOpcodes puts each page-0 opcode with
    // a count of 0 into its set, so a zero here changes that set as well.
    uint8_t cycles;
    // Length with prefix, opcode and operand: immediate LDX (0x8E) is 1 + 2 = 3, immediate LDY
    // behind 0x10 is 1 + 1 + 2 = 4. Indexed forms count the postbyte but not the offset bytes that
    // may follow it, so LDA (0xA6) has 2 here even where a 16-bit offset makes the instruction 4
    // bytes long.
    uint8_t bytes;
    // Follows the addressing form, not the operation. SUBA shows four of the values: 5 for
    // immediate (0x80), 0 for direct (0x90), 3 for indexed (0xA0) and 4 for extended (0xB0).
    // Relative branches have 2, and NOP and other inherent instructions have 1, as do EXG, TFR,
    // PSHS and PULS although a postbyte follows them. The two prefixes have 7. Kind 6 is used for
    // undefined codes but does not cover them all: 0x01 has 0 and 0x02 has 8.
    uint8_t kind;
    // Views a string literal, so the row owns no memory and copies of the view stay valid for the
    // whole run.
    std::string_view name;
};

namespace detail {

// Datasheet counts; variable counts hold their fixed part and the instruction
// adds the rest (indexed postbytes, register lists, taken long branches, RTI,
// CWAI). Undefined codes that appear here carry the values the debugger views
// have always shown for them.
inline constexpr std::array<TableEntry, 256> kPage0 = {{
    {0x00, 6, 2, 0, "NEG"},  {0x01, 2, 2, 0, "???"},   {0x02, 2, 2, 8, "???"},
    {0x03, 6, 2, 0, "COM"},  {0x04, 6, 2, 0, "LSR"},   {0x05, 2, 1, 6, "???"},
    {0x06, 6, 2, 0, "ROR"},  {0x07, 6, 2, 0, "ASR"},   {0x08, 6, 2, 0, "ASL"},
    {0x09, 6, 2, 0, "ROL"},  {0x0A, 6, 2, 0, "DEC"},   {0x0B, 2, 1, 6, "???"},
    {0x0C, 6, 2, 0, "INC"},  {0x0D, 6, 2, 0, "TST"},   {0x0E, 3, 2, 0, "JMP"},
    {0x0F, 6, 2, 0, "CLR"},  {0x10, 0, 1, 7, "PAGE1"}, {0x11, 0, 1, 7, "PAGE2"},
    {0x12, 2, 1, 1, "NOP"},  {0x13, 4, 1, 1, "SYNC"},  {0x14, 2, 1, 6, "???"},
    {0x15, 2, 1, 6, "???"},  {0x16, 5, 3, 2, "LBRA"},  {0x17, 9, 3, 2, "LBSR"},
    {0x18, 2, 1, 6, "???"},  {0x19, 2, 1, 1, "DAA"},   {0x1A, 3, 2, 5, "ORCC"},
    {0x1B, 2, 1, 6, "???"},  {0x1C, 3, 2, 5, "ANDCC"}, {0x1D, 2, 1, 1, "SEX"},
    {0x1E, 8, 2, 1, "EXG"},  {0x1F, 6, 2, 1, "TFR"},   {0x20, 3, 2, 2, "BRA"},
    {0x21, 3, 2, 2, "BRN"},  {0x22, 3, 2, 2, "BHI"},   {0x23, 3, 2, 2, "BLS"},
    {0x24, 3, 2, 2, "BCC"},  {0x25, 3, 2, 2, "BCS"},   {0x26, 3, 2, 2, "BNE"},
    {0x27, 3, 2, 2, "BEQ"},  {0x28, 3, 2, 2, "BVC"},   {0x29, 3, 2, 2, "BVS"},
    {0x2A, 3, 2, 2, "BPL"},  {0x2B, 3, 2, 2, "BMI"},   {0x2C, 3, 2, 2, "BGE"},
    {0x2D, 3, 2, 2, "BLT"},  {0x2E, 3, 2, 2, "BGT"},   {0x2F, 3, 2, 2, "BLE"},
    {0x30, 4, 2, 3, "LEAX"}, {0x31, 4, 2, 3, "LEAY"},  {0x32, 4, 2, 3, "LEAS"},
    {0x33, 4, 2, 3, "LEAU"}, {0x34, 5, 2, 1, "PSHS"},  {0x35, 5, 2, 1, "PULS"},
    {0x36, 5, 2, 1, "PSHU"}, {0x37, 5, 2, 1, "PULU"},  {0x38, 2, 1, 6, "???"},
    {0x39, 5, 1, 1, "RTS"},  {0x3A, 3, 1, 1, "ABX"},   {0x3B, 6, 1, 1, "RTI"},
    {0x3C, 2, 2, 1, "CWAI"}, {0x3D, 11, 1, 1, "MUL"},  {0x3E, 2, 1, 1, "RESET"},
    {0x3F, 19, 1, 1, "SWI"}, {0x40, 2, 1, 1, "NEGA"},  {0x41, 2, 1, 6, "???"},
    {0x42, 2, 1, 6, "???"},  {0x43, 2, 1, 1, "COMA"},  {0x44, 2, 1, 1, "LSRA"},
    {0x45, 2, 1, 6, "???"},  {0x46, 2, 1, 1, "RORA"},  {0x47, 2, 1, 1, "ASRA"},
    {0x48, 2, 1, 1, "ASLA"}, {0x49, 2, 1, 1, "ROLA"},  {0x4A, 2, 1, 1, "DECA"},
    {0x4B, 2, 1, 6, "???"},  {0x4C, 2, 1, 1, "INCA"},  {0x4D, 2, 1, 1, "TSTA"},
    {0x4E, 2, 1, 6, "???"},  {0x4F, 2, 1, 1, "CLRA"},  {0x50, 2, 1, 1, "NEGB"},
    {0x51, 2, 1, 6, "???"},  {0x52, 2, 1, 6, "???"},   {0x53, 2, 1, 1, "COMB"},
    {0x54, 2, 1, 1, "LSRB"}, {0x55, 2, 1, 6, "???"},   {0x56, 2, 1, 1, "RORB"},
    {0x57, 2, 1, 1, "ASRB"}, {0x58, 2, 1, 1, "ASLB"},  {0x59, 2, 1, 1, "ROLB"},
    {0x5A, 2, 1, 1, "DECB"}, {0x5B, 2, 1, 6, "???"},   {0x5C, 2, 1, 1, "INCB"},
    {0x5D, 2, 1, 1, "TSTB"}, {0x5E, 2, 1, 6, "???"},   {0x5F, 2, 1, 1, "CLRB"},
    {0x60, 6, 2, 3, "NEG"},  {0x61, 2, 1, 6, "???"},   {0x62, 2, 1, 6, "???"},
    {0x63, 6, 2, 3, "COM"},  {0x64, 6, 2, 3, "LSR"},   {0x65, 2, 1, 6, "???"},
    {0x66, 6, 2, 3, "ROR"},  {0x67, 6, 2, 3, "ASR"},   {0x68, 6, 2, 3, "ASL"},
    {0x69, 6, 2, 3, "ROL"},  {0x6A, 6, 2, 3, "DEC"},   {0x6B, 2, 1, 6, "???"},
    {0x6C, 6, 2, 3, "INC"},  {0x6D, 6, 2, 3, "TST"},   {0x6E, 3, 2, 3, "JMP"},
    {0x6F, 6, 2, 3, "CLR"},  {0x70, 7, 3, 4, "NEG"},   {0x71, 2, 1, 6, "???"},
    {0x72, 2, 1, 6, "???"},  {0x73, 7, 3, 4, "COM"},   {0x74, 7, 3, 4, "LSR"},
    {0x75, 2, 1, 6, "???"},  {0x76, 7, 3, 4, "ROR"},   {0x77, 7, 3, 4, "ASR"},
    {0x78, 7, 3, 4, "ASL"},  {0x79, 7, 3, 4, "ROL"},   {0x7A, 7, 3, 4, "DEC"},
    {0x7B, 2, 1, 6, "???"},  {0x7C, 7, 3, 4, "INC"},   {0x7D, 7, 3, 4, "TST"},
    {0x7E, 4, 3, 4, "JMP"},  {0x7F, 7, 3, 4, "CLR"},   {0x80, 2, 2, 5, "SUBA"},
    {0x81, 2, 2, 5, "CMPA"}, {0x82, 2, 2, 5, "SBCA"},  {0x83, 4, 3, 5, "SUBD"},
    {0x84, 2, 2, 5, "ANDA"}, {0x85, 2, 2, 5, "BITA"},  {0x86, 2, 2, 5, "LDA"},
    {0x87, 2, 1, 6, "???"},  {0x88, 2, 2, 5, "EORA"},  {0x89, 2, 2, 5, "ADCA"},
    {0x8A, 2, 2, 5, "ORA"},  {0x8B, 2, 2, 5, "ADDA"},  {0x8C, 4, 3, 5, "CMPX"},
    {0x8D, 7, 2, 2, "BSR"},  {0x8E, 3, 3, 5, "LDX"},   {0x8F, 2, 1, 6, "???"},
    {0x90, 4, 2, 0, "SUBA"}, {0x91, 4, 2, 0, "CMPA"},  {0x92, 4, 2, 0, "SBCA"},
    {0x93, 6, 2, 0, "SUBD"}, {0x94, 4, 2, 0, "ANDA"},  {0x95, 4, 2, 0, "BITA"},
    {0x96, 4, 2, 0, "LDA"},  {0x97, 4, 2, 0, "STA"},   {0x98, 4, 2, 0, "EORA"},
    {0x99, 4, 2, 0, "ADCA"}, {0x9A, 4, 2, 0, "ORA"},   {0x9B, 4, 2, 0, "ADDA"},
    {0x9C, 6, 2, 0, "CMPX"}, {0x9D, 7, 2, 0, "JSR"},   {0x9E, 5, 2, 0, "LDX"},
    {0x9F, 5, 2, 0, "STX"},  {0xA0, 4, 2, 3, "SUBA"},  {0xA1, 4, 2, 3, "CMPA"},
    {0xA2, 4, 2, 3, "SBCA"}, {0xA3, 6, 2, 3, "SUBD"},  {0xA4, 4, 2, 3, "ANDA"},
    {0xA5, 4, 2, 3, "BITA"}, {0xA6, 4, 2, 3, "LDA"},   {0xA7, 4, 2, 3, "STA"},
    {0xA8, 4, 2, 3, "EORA"}, {0xA9, 4, 2, 3, "ADCA"},  {0xAA, 4, 2, 3, "ORA"},
    {0xAB, 4, 2, 3, "ADDA"}, {0xAC, 6, 2, 3, "CMPX"},  {0xAD, 7, 2, 3, "JSR"},
    {0xAE, 5, 2, 3, "LDX"},  {0xAF, 5, 2, 3, "STX"},   {0xB0, 5, 3, 4, "SUBA"},
    {0xB1, 5, 3, 4, "CMPA"}, {0xB2, 5, 3, 4, "SBCA"},  {0xB3, 7, 3, 4, "SUBD"},
    {0xB4, 5, 3, 4, "ANDA"}, {0xB5, 5, 3, 4, "BITA"},  {0xB6, 5, 3, 4, "LDA"},
    {0xB7, 5, 3, 4, "STA"},  {0xB8, 5, 3, 4, "EORA"},  {0xB9, 5, 3, 4, "ADCA"},
    {0xBA, 5, 3, 4, "ORA"},  {0xBB, 5, 3, 4, "ADDA"},  {0xBC, 7, 3, 4, "CMPX"},
    {0xBD, 8, 3, 4, "JSR"},  {0xBE, 6, 3, 4, "LDX"},   {0xBF, 6, 3, 4, "STX"},
    {0xC0, 2, 2, 5, "SUBB"}, {0xC1, 2, 2, 5, "CMPB"},  {0xC2, 2, 2, 5, "SBCB"},
    {0xC3, 4, 3, 5, "ADDD"}, {0xC4, 2, 2, 5, "ANDB"},  {0xC5, 2, 2, 5, "BITB"},
    {0xC6, 2, 2, 5, "LDB"},  {0xC7, 3, 1, 6, "???"},   {0xC8, 2, 2, 5, "EORB"},
    {0xC9, 2, 2, 5, "ADCB"}, {0xCA, 2, 2, 5, "ORB"},   {0xCB, 2, 2, 5, "ADDB"},
    {0xCC, 3, 3, 5, "LDD"},  {0xCD, 2, 1, 6, "???"},   {0xCE, 3, 3, 5, "LDU"},
    {0xCF, 3, 1, 6, "???"},  {0xD0, 4, 2, 0, "SUBB"},  {0xD1, 4, 2, 0, "CMPB"},
    {0xD2, 4, 2, 0, "SBCB"}, {0xD3, 6, 2, 0, "ADDD"},  {0xD4, 4, 2, 0, "ANDB"},
    {0xD5, 4, 2, 0, "BITB"}, {0xD6, 4, 2, 0, "LDB"},   {0xD7, 4, 2, 0, "STB"},
    {0xD8, 4, 2, 0, "EORB"}, {0xD9, 4, 2, 0, "ADCB"},  {0xDA, 4, 2, 0, "ORB"},
    {0xDB, 4, 2, 0, "ADDB"}, {0xDC, 5, 2, 0, "LDD"},   {0xDD, 5, 2, 0, "STD"},
    {0xDE, 5, 2, 0, "LDU"},  {0xDF, 5, 2, 0, "STU"},   {0xE0, 4, 2, 3, "SUBB"},
    {0xE1, 4, 2, 3, "CMPB"}, {0xE2, 4, 2, 3, "SBCB"},  {0xE3, 6, 2, 3, "ADDD"},
    {0xE4, 4, 2, 3, "ANDB"}, {0xE5, 4, 2, 3, "BITB"},  {0xE6, 4, 2, 3, "LDB"},
    {0xE7, 4, 2, 3, "STB"},  {0xE8, 4, 2, 3, "EORB"},  {0xE9, 4, 2, 3, "ADCB"},
    {0xEA, 4, 2, 3, "ORB"},  {0xEB, 4, 2, 3, "ADDB"},  {0xEC, 5, 2, 3, "LDD"},
    {0xED, 5, 2, 3, "STD"},  {0xEE, 5, 2, 3, "LDU"},   {0xEF, 5, 2, 3, "STU"},
    {0xF0, 5, 3, 4, "SUBB"}, {0xF1, 5, 3, 4, "CMPB"},  {0xF2, 5, 3, 4, "SBCB"},
    {0xF3, 7, 3, 4, "ADDD"}, {0xF4, 5, 3, 4, "ANDB"},  {0xF5, 5, 3, 4, "BITB"},
    {0xF6, 5, 3, 4, "LDB"},  {0xF7, 5, 3, 4, "STB"},   {0xF8, 5, 3, 4, "EORB"},
    {0xF9, 5, 3, 4, "ADCB"}, {0xFA, 5, 3, 4, "ORB"},   {0xFB, 5, 3, 4, "ADDB"},
    {0xFC, 6, 3, 4, "LDD"},  {0xFD, 6, 3, 4, "STD"},   {0xFE, 6, 3, 4, "LDU"},
    {0xFF, 6, 3, 4, "STU"},
}};

// Keyed by the byte after prefix 0x10. The size is written by hand: a row beyond 40 fails to
// compile, but one too few leaves a zeroed row whose opcode is 0, and that row would put an empty
// name into slot 0. 0x8F and 0xCF have no mnemonic yet count 4 cycles, so a nonzero count does not
// prove that an opcode is defined.
inline constexpr std::array<TableEntry, 40> kPage10 = {{
    {0x21, 5, 4, 2, "LBRN"},  {0x22, 5, 4, 2, "LBHI"}, {0x23, 5, 4, 2, "LBLS"},
    {0x24, 5, 4, 2, "LBCC"},  {0x25, 5, 4, 2, "LBCS"}, {0x26, 5, 4, 2, "LBNE"},
    {0x27, 5, 4, 2, "LBEQ"},  {0x28, 5, 4, 2, "LBVC"}, {0x29, 5, 4, 2, "LBVS"},
    {0x2A, 5, 4, 2, "LBPL"},  {0x2B, 5, 4, 2, "LBMI"}, {0x2C, 5, 4, 2, "LBGE"},
    {0x2D, 5, 4, 2, "LBLT"},  {0x2E, 5, 4, 2, "LBGT"}, {0x2F, 5, 4, 2, "LBLE"},
    {0x3F, 20, 2, 1, "SWI2"}, {0x83, 5, 4, 5, "CMPD"}, {0x8C, 5, 4, 5, "CMPY"},
    {0x8E, 4, 4, 5, "LDY"},   {0x8F, 4, 4, 5, "???"},  {0x93, 7, 3, 0, "CMPD"},
    {0x9C, 7, 3, 0, "CMPY"},  {0x9E, 6, 3, 0, "LDY"},  {0x9F, 6, 3, 0, "STY"},
    {0xA3, 7, 3, 3, "CMPD"},  {0xAC, 7, 3, 3, "CMPY"}, {0xAE, 6, 3, 3, "LDY"},
    {0xAF, 6, 3, 3, "STY"},   {0xB3, 8, 4, 4, "CMPD"}, {0xBC, 8, 4, 4, "CMPY"},
    {0xBE, 7, 4, 4, "LDY"},   {0xBF, 7, 4, 4, "STY"},  {0xCE, 4, 4, 5, "LDS"},
    {0xCF, 4, 4, 5, "???"},   {0xDE, 6, 3, 0, "LDS"},  {0xDF, 6, 3, 0, "STS"},
    {0xEE, 6, 3, 3, "LDS"},   {0xEF, 6, 3, 3, "STS"},  {0xFE, 7, 4, 4, "LDS"},
    {0xFF, 7, 4, 4, "STS"},
}};

// Keyed by the byte after prefix 0x11, which can mean something else on each page: 0x93 is SUBD on
// page 0 with 6 cycles and 2 bytes, CMPD behind 0x10 and CMPU here, both with 7 cycles and 3
// bytes.
inline constexpr std::array<TableEntry, 9> kPage11 = {{
    {0x3F, 20, 2, 1, "SWI3"},
    {0x83, 5, 4, 5, "CMPU"},
    {0x8C, 5, 4, 5, "CMPS"},
    {0x93, 7, 3, 0, "CMPU"},
    {0x9C, 7, 3, 0, "CMPS"},
    {0xA3, 7, 3, 3, "CMPU"},
    {0xAC, 7, 3, 3, "CMPS"},
    {0xB3, 8, 4, 4, "CMPU"},
    {0xBC, 8, 4, 4, "CMPS"},
}};
// Turns a list of rows into a full page, so that a lookup is one index and not a search. N is
// deduced, which lets one body take the 256, 40 and 9 rows of the three pages.
template <size_t N>
constexpr std::array<uint8_t, 256> CyclesOf(const std::array<TableEntry, N>& entries) {
    // The braces zero the array first; without them a slot that has no row would be indeterminate,
    // which a constexpr table cannot hold.
    std::array<uint8_t, 256> t{};
    for (const TableEntry& e : entries) t[e.opcode] = e.cycles;
    return t;
}

// Works like CyclesOf, but unlisted slots need a text and not a zero, hence the extra pass before
// the rows are placed.
template <size_t N>
constexpr std::array<std::string_view, 256> NamesOf(const std::array<TableEntry, N>& entries) {
    std::array<std::string_view, 256> t{};
    // Must run before the rows are placed, or it would wipe their names. Without it an unlisted
    // slot would hold an empty view.
    for (std::string_view& n : t) n = "???";
    for (const TableEntry& e : entries) t[e.opcode] = e.name;
    return t;
}

}  // namespace detail

// Base cycles per page, indexed by the opcode (page 0) or the byte after the
// prefix; entries the datasheet leaves out are 0.
inline constexpr std::array<std::array<uint8_t, 256>, 3> kOpCycles = {
    detail::CyclesOf(detail::kPage0), detail::CyclesOf(detail::kPage10),
    detail::CyclesOf(detail::kPage11)};

// The 6809's own mnemonics for the first-use lines ("???" where undefined).
inline constexpr std::array<std::array<std::string_view, 256>, 3> kMnemonics = {
    detail::NamesOf(detail::kPage0), detail::NamesOf(detail::kPage10),
    detail::NamesOf(detail::kPage11)};

// Writes the 6809 cycles, lengths and kinds into all three pages of the
// program-wide view (entries not listed are left as they are) and logs "m6809 Cycles,Bytes,OpType
// Loaded".
void InitTables(core::OpcodeTables& tables, core::MessageLog& log);

}  // namespace orvex::cpu6809
