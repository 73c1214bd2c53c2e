#pragma once
// The HD6303Y listing of the debugger's "Disassembler Output" pane: the 6800
// listing's line layout over the HD6303Y's opcode table.

#include <cstdint>
#include <string>

#include "debugger/disasm/disassembly_memory.h"
#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

// The 256 page-0 entries of the HD6303Y, as its opcode table gives them.
void InitDisassemblyTables6303(DisassemblyTables& tables);

// `count` lines from `start` over the snapshot (a Castle snapshot is the
// 6800 boards' view: RAM at 0000-07FF, ROM from 1000-FFFF).
std::string DisassembleListing6303(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count);

}  // namespace orvex::debugger
