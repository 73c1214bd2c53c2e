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

#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"

namespace orvex::cpu6800 {

struct OpcodeInfo {
    std::string_view name;  // "???" when undefined
    uint8_t cycles;         // 0 when undefined (but 21)
    uint8_t bytes;          // 0 when undefined (but 21)
    uint8_t kind;           // core::M6809OpType codes 0-6
};

namespace detail {

using Row = std::array<std::string_view, 16>;
using CycleRow = std::array<uint8_t, 16>;

inline constexpr std::array<Row, 16> kNames = {{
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

inline constexpr std::array<CycleRow, 16> kCycles = {{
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

// The operand kind of a defined opcode follows its row.
constexpr uint8_t KindOf(int32_t op) {
    using K = core::M6809OpType;
    if (op == 0x8D) return static_cast<uint8_t>(K::Relative);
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
    if (op == 0x8C || op == 0x8E || op == 0xCE) return 3;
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
        } else if (op == 0x21) {
            e = {"???", 4, 2, static_cast<uint8_t>(core::M6809OpType::Undefined)};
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

// Base cycles by opcode, the one load per instruction the step makes.
inline constexpr std::array<uint8_t, 256> kOpCycles = [] {
    std::array<uint8_t, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = kOpcodes[i].cycles;
    return t;
}();

inline constexpr int32_t kDefinedOpcodes = [] {
    int32_t n = 0;
    for (const OpcodeInfo& e : kOpcodes) n += e.name != "???" ? 1 : 0;
    return n;
}();
static_assert(kDefinedOpcodes == 197);

// Writes all 256 entries of page 0 of the view (cycles, lengths, kinds and
// mnemonics), so nothing of the board that ran before survives there, and
// logs "Opcode Tables Loaded".
void Init6800Tables(core::OpcodeTables& tables, core::MessageLog& log);

}  // namespace orvex::cpu6800
