/*
 * Spreads one opcode table's records over four parallel page 0 arrays, indexed by opcode.
 */
#include "cpu6800/family_opcodes.h"

#include <string>

namespace orvex::cpu6800 {

void LoadOpcodePage(const std::array<OpcodeInfo, 256>& table, core::OpcodeTables& tables,
                    core::MessageLog& log) {
    for (size_t op = 0; op < 256; ++op) {
        const OpcodeInfo& e = table[op];
        tables.OpCycles[0][op] = e.cycles;
        tables.OpBytes[0][op] = e.bytes;
        tables.OpTypes[0][op] = e.kind;
        // The explicit std::string is needed because a string_view does not convert implicitly.
        tables.OpNames[0][op] = std::string(e.name);
    }
    log.OutMSG(core::StatusLine(core::LogLevel::Initialise, "Opcode Tables Loaded"), 0);
}

}  // namespace orvex::cpu6800
