#pragma once
// The HD6303Y's single page of 256 opcodes: for each its mnemonic, cycles,
// length and operand kind. The interpreter times instructions from these
// constants; InitCastle16303yTables copies them into page 0 of the
// program-wide view at every Castle reset. The same mnemonic names every
// addressing form of an instruction, and the loads, stores and ORs of A and
// B are spelt with three letters (LDA, STB, ORA).

#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"

namespace orvex::cpu6303 {

struct OpcodeInfo {
    std::string_view name;  // "???" when undefined
    uint8_t cycles;         // 0 when undefined
    uint8_t bytes;          // 0 when undefined
    uint8_t kind;           // core::M6809OpType codes 0-6
};

namespace detail {

using Row = std::array<std::string_view, 16>;
using CycleRow = std::array<uint8_t, 16>;

inline constexpr std::array<Row, 16> kNames = {{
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

inline constexpr std::array<CycleRow, 16> kCycles = {{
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

// The bit instructions: three bytes in both forms, their direct forms in
// the extended row.
constexpr bool IsBitInstruction(int32_t op) {
    const int32_t low = op & 0x0F;
    return (op >> 4 == 6 || op >> 4 == 7) && (low == 1 || low == 2 || low == 5 || low == 0xB);
}

constexpr uint8_t KindOf(int32_t op) {
    using K = core::M6809OpType;
    if (op == 0x8D) return static_cast<uint8_t>(K::Relative);
    if (op >> 4 == 7 && IsBitInstruction(op)) return static_cast<uint8_t>(K::Direct);
    switch (op >> 4) {
        case 0x2: return static_cast<uint8_t>(K::Relative);
        case 0x6:
        case 0xA:
        case 0xE: return static_cast<uint8_t>(K::Indexed);
        case 0x7:
        case 0xB:
        case 0xF: return static_cast<uint8_t>(K::Extended);
        case 0x8:
        case 0xC: return static_cast<uint8_t>(K::Immediate);
        case 0x9:
        case 0xD: return static_cast<uint8_t>(K::Direct);
        default: return static_cast<uint8_t>(K::Inherent);
    }
}

constexpr uint8_t BytesOf(int32_t op, uint8_t kind) {
    if (IsBitInstruction(op)) return 3;
    if (op == 0x83 || op == 0x8C || op == 0x8E || op == 0xC3 || op == 0xCC || op == 0xCE) return 3;
    switch (static_cast<core::M6809OpType>(kind)) {
        case core::M6809OpType::Inherent: return 1;
        case core::M6809OpType::Extended: return 3;
        default: return 2;
    }
}

constexpr std::array<OpcodeInfo, 256> BuildTable() {
    std::array<OpcodeInfo, 256> t{};
    for (int32_t op = 0; op < 256; ++op) {
        const std::string_view name =
            kNames[static_cast<size_t>(op >> 4)][static_cast<size_t>(op & 15)];
        OpcodeInfo& e = t[static_cast<size_t>(op)];
        if (name.empty()) {
            e = {"???", 0, 0, static_cast<uint8_t>(core::M6809OpType::Undefined)};
        } else {
            const uint8_t kind = KindOf(op);
            e = {name, kCycles[static_cast<size_t>(op >> 4)][static_cast<size_t>(op & 15)],
                 BytesOf(op, kind), kind};
        }
    }
    return t;
}

}  // namespace detail

inline constexpr std::array<OpcodeInfo, 256> kOpcodes = detail::BuildTable();

inline constexpr std::array<uint8_t, 256> kOpCycles = [] {
    std::array<uint8_t, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = kOpcodes[i].cycles;
    return t;
}();

inline constexpr int32_t kDefinedOpcodes = [] {
    int32_t n = 0;
    for (const OpcodeInfo& e : kOpcodes) {
        if (e.name != "???" && e.cycles == 0) return -1;  // a defined opcode must cost something
        n += e.name != "???" ? 1 : 0;
    }
    return n;
}();
static_assert(kDefinedOpcodes == 230);

// Writes all 256 entries of page 0 of the view (cycles, lengths, kinds and
// mnemonics), so nothing of the board that ran before survives there, and
// logs "Opcode Tables Loaded". The prefix pages are left alone.
void InitCastle16303yTables(core::OpcodeTables& tables, core::MessageLog& log);

}  // namespace orvex::cpu6303
