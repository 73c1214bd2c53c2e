#pragma once
// The HD6303Y's single page of 256 opcodes: for each its mnemonic, cycles,
// length and operand kind. The interpreter times instructions from these
// constants; InitCastle16303yTables copies them into page 0 of the
// program-wide view at every Castle reset. The same mnemonic names every
// addressing form of an instruction, and the loads, stores and ORs of A and
// B are spelt with three letters (LDA, STB, ORA).

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"
#include "cpu6800/family_opcodes.h"

namespace orvex::cpu6303 {

using cpu6800::OpcodeInfo;

namespace detail {

using cpu6800::detail::CycleGrid;
using cpu6800::detail::IsBitInstruction;
using cpu6800::detail::NameGrid;

inline constexpr NameGrid kNames = {{
    {"", "NOP", "", "", "LSRD", "ASLD", "TAP", "TPA", "INX", "DEX", "CLV", "SEV", "CLC", "SEC",
     "CLI", "SEI"},
    {"SBA", "CBA", "", "", "", "", "TAB", "TBA", "XGDX", "DAA", "SLP", "ABA", "", "", "", ""},
    {"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS", "BPL", "BMI", "BGE",
     "BLT", "BGT", "BLE"},
    {"TSX", "INS", "PULA", "PULB", "DES", "TXS", "PSHA", "PSHB", "PULX", "RTS", "ABX", "RTI",
     "PSHX", "MUL", "WAI", "SWI"},
    {"NEGA", "", "", "COMA", "LSRA", "", "RORA", "ASRA", "ASLA", "ROLA", "DECA", "", "INCA", "TSTA",
     "", "CLRA"},
    {"NEGB", "", "", "COMB", "LSRB", "", "RORB", "ASRB", "ASLB", "ROLB", "DECB", "", "INCB", "TSTB",
     "", "CLRB"},
    {"NEG", "AIM", "OIM", "COM", "LSR", "EIM", "ROR", "ASR", "ASL", "ROL", "DEC", "TIM", "INC",
     "TST", "JMP", "CLR"},
    {"NEG", "AIM", "OIM", "COM", "LSR", "EIM", "ROR", "ASR", "ASL", "ROL", "DEC", "TIM", "INC",
     "TST", "JMP", "CLR"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "", "EORA", "ADCA", "ORA", "ADDA",
     "CPX", "BSR", "LDS", ""},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CPX", "JSR", "LDS", "STS"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CPX", "JSR", "LDS", "STS"},
    {"SUBA", "CMPA", "SBCA", "SUBD", "ANDA", "BITA", "LDA", "STA", "EORA", "ADCA", "ORA", "ADDA",
     "CPX", "JSR", "LDS", "STS"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "", "LDX", ""},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDX", "STX"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDX", "STX"},
    {"SUBB", "CMPB", "SBCB", "ADDD", "ANDB", "BITB", "LDB", "STB", "EORB", "ADCB", "ORB", "ADDB",
     "LDD", "STD", "LDX", "STX"},
}};

inline constexpr CycleGrid kCycles = {{
    {0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 0, 0, 0, 0, 1, 1, 2, 2, 4, 2, 0, 0, 0, 0},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {1, 1, 3, 3, 1, 1, 4, 4, 4, 5, 1, 10, 5, 7, 9, 12},
    {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1},
    {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1},
    {6, 7, 7, 6, 6, 7, 6, 6, 6, 6, 6, 5, 6, 4, 3, 5},
    {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 4, 6, 4, 3, 5},
    {2, 2, 2, 3, 2, 2, 2, 0, 2, 2, 2, 2, 3, 5, 3, 0},
    {3, 3, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3, 4, 5, 4, 4},
    {4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5},
    {4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6, 5, 5},
    {2, 2, 2, 3, 2, 2, 2, 0, 2, 2, 2, 2, 3, 0, 3, 0},
    {3, 3, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4},
    {4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5},
    {4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5},
}};

}  // namespace detail

inline constexpr std::array<OpcodeInfo, 256> kOpcodes =
    cpu6800::detail::BuildTable(detail::kNames, detail::kCycles);
inline constexpr std::array<uint8_t, 256> kOpCycles = cpu6800::detail::CyclesOf(kOpcodes);
inline constexpr int32_t kDefinedOpcodes = cpu6800::detail::CountDefined(kOpcodes);
static_assert(kDefinedOpcodes == 230);

// Writes all 256 entries of page 0 of the view (cycles, lengths, kinds and
// mnemonics), so nothing of the board that ran before survives there, and
// logs "Opcode Tables Loaded". The prefix pages are left alone.
void InitCastle16303yTables(core::OpcodeTables& tables, core::MessageLog& log);

}  // namespace orvex::cpu6303
