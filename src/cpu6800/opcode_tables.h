#pragma once
// The MC6800 opcode tables as both 6800 boards see them: for each opcode its
// mnemonic, base cycles, length and operand kind. The interpreter times
// instructions from these constants; Init6800Tables copies them into page 0
// of the program-wide view at every 6800 board reset.
//
// Three counts differ from the published timing and are kept because the
// boards' programs were timed against them: 66 (ROR indexed) 5, BE (LDS
// extended) 4, and the undefined 21, which runs as a 4-cycle one-byte no-op
// with a listed length of 2.

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"
#include "cpu6800/family_opcodes.h"

namespace orvex::cpu6800 {

namespace detail {

inline constexpr NameGrid kNames = {{
    {"", "NOP", "", "", "", "", "TAP", "TPA", "INX", "DEX", "CLV", "SEV", "CLC", "SEC", "CLI",
     "SEI"},
    {"SBA", "CBA", "", "", "", "", "TAB", "TBA", "", "DAA", "", "ABA", "", "", "", ""},
    {"BRA", "???", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS", "BPL", "BMI", "BGE",
     "BLT", "BGT", "BLE"},
    {"TSX", "INS", "PULA", "PULB", "DES", "TXS", "PSHA", "PSHB", "", "RTS", "", "RTI", "", "",
     "WAI", "SWI"},
    {"NEGA", "", "", "COMA", "LSRA", "", "RORA", "ASRA", "ASLA", "ROLA", "DECA", "", "INCA", "TSTA",
     "", "CLRA"},
    {"NEGB", "", "", "COMB", "LSRB", "", "RORB", "ASRB", "ASLB", "ROLB", "DECB", "", "INCB", "TSTB",
     "", "CLRB"},
    {"NEG", "", "", "COM", "LSR", "", "ROR", "ASR", "ASL", "ROL", "DEC", "", "INC", "TST", "JMP",
     "CLR"},
    {"NEG", "", "", "COM", "LSR", "", "ROR", "ASR", "ASL", "ROL", "DEC", "", "INC", "TST", "JMP",
     "CLR"},
    {"SUBA", "CMPA", "SBCA", "", "ANDA", "BITA", "LDA", "", "EORA", "ADCA", "ORA", "ADDA", "CPX",
     "BSR", "LDS", ""},
    {"SUBA", "CMPA", "SBCA", "", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA", "CPX",
     "", "LDS", "STS"},
    {"SUBA", "CMPA", "SBCA", "", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA", "CPX",
     "JSR", "LDS", "STS"},
    {"SUBA", "CMPA", "SBCA", "", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA", "CPX",
     "JSR", "LDS", "STS"},
    {"SUBB", "CMPB", "SBCB", "", "ANDB", "BITB", "LDB", "", "EORB", "ADCB", "ORB", "ADDB", "", "",
     "LDX", ""},
    {"SUBB", "CMPB", "SBCB", "", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB", "",
     "", "LDX", "STX"},
    {"SUBB", "CMPB", "SBCB", "", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB", "",
     "", "LDX", "STX"},
    {"SUBB", "CMPB", "SBCB", "", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB", "",
     "", "LDX", "STX"},
}};

inline constexpr CycleGrid kCycles = {{
    {0, 2, 0, 0, 0, 0, 2, 2, 4, 4, 2, 2, 2, 2, 2, 2},
    {2, 2, 0, 0, 0, 0, 2, 2, 0, 2, 0, 2, 0, 0, 0, 0},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 0, 5, 0, 10, 0, 0, 9, 12},
    {2, 0, 0, 2, 2, 0, 2, 2, 2, 2, 2, 0, 2, 2, 0, 2},
    {2, 0, 0, 2, 2, 0, 2, 2, 2, 2, 2, 0, 2, 2, 0, 2},
    {7, 0, 0, 7, 7, 0, 5, 7, 7, 7, 7, 0, 7, 7, 4, 7},
    {6, 0, 0, 6, 6, 0, 6, 6, 6, 6, 6, 0, 6, 6, 3, 6},
    {2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 2, 3, 8, 3, 0},
    {3, 3, 3, 0, 3, 3, 3, 4, 3, 3, 3, 3, 4, 0, 4, 5},
    {5, 5, 5, 0, 5, 5, 5, 6, 5, 5, 5, 5, 6, 8, 6, 7},
    {4, 4, 4, 0, 4, 4, 4, 5, 4, 4, 4, 4, 5, 9, 4, 6},
    {2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 2, 0, 0, 3, 0},
    {3, 3, 3, 0, 3, 3, 3, 4, 3, 3, 3, 3, 0, 0, 4, 5},
    {5, 5, 5, 0, 5, 5, 5, 6, 5, 5, 5, 5, 0, 0, 6, 7},
    {4, 4, 4, 0, 4, 4, 4, 5, 4, 4, 4, 4, 0, 0, 5, 6},
}};

}  // namespace detail

inline constexpr std::array<OpcodeInfo, 256> kOpcodes =
    detail::BuildTable(detail::kNames, detail::kCycles);
inline constexpr std::array<uint8_t, 256> kOpCycles = detail::CyclesOf(kOpcodes);
inline constexpr int32_t kDefinedOpcodes = detail::CountDefined(kOpcodes);
static_assert(kDefinedOpcodes == 197);

// Writes all 256 entries of page 0 of the view (cycles, lengths, kinds and
// mnemonics), so nothing of the board that ran before survives there, and
// logs "Opcode Tables Loaded".
void Init6800Tables(core::OpcodeTables& tables, core::MessageLog& log);

}  // namespace orvex::cpu6800
