#pragma once
// The shape of a 6800-family opcode page: for each opcode its mnemonic, base
// cycles, length and operand kind, built from a grid of names and a grid of
// cycles. The interpreter times instructions from these constants; the
// boards copy them into page 0 of the program-wide view at every reset.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/opcode_tables.h"
#include "core/common/status_log.h"

namespace orvex::cpu6800 {

struct OpcodeInfo {
    std::string_view name;  // "???" when undefined
    uint8_t cycles;         // 0 when undefined (but the 6800's 21)
    uint8_t bytes;          // 0 when undefined (but the 6800's 21)
    uint8_t kind;           // core::M6809OpType codes 0-6
};

namespace detail {

using Row = std::array<std::string_view, 16>;
using CycleRow = std::array<uint8_t, 16>;
using NameGrid = std::array<Row, 16>;
using CycleGrid = std::array<CycleRow, 16>;

// The bit instructions AIM, OIM, EIM and TIM: three bytes in both forms,
// their direct forms in the extended row.
constexpr bool IsBitInstruction(int32_t op) {
    const int32_t low = op & 0x0F;
    return (op >> 4 == 6 || op >> 4 == 7) && (low == 1 || low == 2 || low == 5 || low == 0xB);
}

// The operand kind of a named opcode follows its row.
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

// An empty name is undefined and costs nothing; a name of "???" is listed
// as undefined but keeps its cycles and its row's length.
constexpr std::array<OpcodeInfo, 256> BuildTable(const NameGrid& names, const CycleGrid& cycles) {
    std::array<OpcodeInfo, 256> t{};
    for (int32_t op = 0; op < 256; ++op) {
        const auto row = static_cast<size_t>(op >> 4);
        const auto column = static_cast<size_t>(op & 15);
        const std::string_view name = names[row][column];
        OpcodeInfo& e = t[static_cast<size_t>(op)];
        const uint8_t kind = KindOf(op);
        if (name.empty()) {
            e = {"???", 0, 0, static_cast<uint8_t>(core::M6809OpType::Undefined)};
        } else if (name == "???") {
            e = {name, cycles[row][column], BytesOf(op, kind),
                 static_cast<uint8_t>(core::M6809OpType::Undefined)};
        } else {
            e = {name, cycles[row][column], BytesOf(op, kind), kind};
        }
    }
    return t;
}

// Base cycles by opcode, the one load per instruction the step makes.
constexpr std::array<uint8_t, 256> CyclesOf(const std::array<OpcodeInfo, 256>& table) {
    std::array<uint8_t, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = table[i].cycles;
    return t;
}

// How many opcodes are defined, or -1 if a defined one costs nothing.
constexpr int32_t CountDefined(const std::array<OpcodeInfo, 256>& table) {
    int32_t n = 0;
    for (const OpcodeInfo& e : table) {
        if (e.name != "???" && e.cycles == 0) return -1;
        n += e.name != "???" ? 1 : 0;
    }
    return n;
}

}  // namespace detail

// Writes all 256 entries of page 0 of the view (cycles, lengths, kinds and
// mnemonics), so nothing of the board that ran before survives there, and
// logs "Opcode Tables Loaded". The prefix pages are left alone.
void LoadOpcodePage(const std::array<OpcodeInfo, 256>& table, core::OpcodeTables& tables,
                    core::MessageLog& log);

}  // namespace orvex::cpu6800
