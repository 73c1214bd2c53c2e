#pragma once
// The 6800 listing of the debugger's "Disassembler Output" pane, driven by
// the disassembly tables and the 6800's own operand-kind table.

#include <cstdint>
#include <string>

#include "debugger/disasm/disassembly_memory.h"
#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

std::string DisassembleListing6800(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count);

}  // namespace orvex::debugger
