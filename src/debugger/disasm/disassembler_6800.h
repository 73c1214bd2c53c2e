#pragma once
// The 6800 family's listings of the debugger's "Disassembler Output" pane:
// one line layout over each processor's own opcode table.

#include <array>
#include <cstdint>
#include <string>

#include "cpu6800/family_opcodes.h"
#include "debugger/disasm/disassembly_memory.h"
#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

// Where a listing of the family stops.
enum class ListingSpace {
    // Runs on through the snapshot above FFFF, operand bytes included.
    WholeSnapshot,
    // Ends at FFFF; operand bytes past it are read from 0000.
    AddressSpace,
};

// `count` lines from `start`: mnemonics and lengths from the disassembly
// tables, operand kinds and widths from the processor's opcode table.
std::string DisassembleFamilyListing(const DisassemblyMemory& memory,
                                     const DisassemblyTables& tables,
                                     const std::array<cpu6800::OpcodeInfo, 256>& opcodes,
                                     int32_t start, int32_t count, ListingSpace space);

// The 256 page-0 entries of the 6800, as its opcode table gives them; an
// undefined opcode lists as one byte.
void InitDisassemblyTables6800(DisassemblyTables& tables);

// The 6800's listing (the MPU3 and System 83 snapshot).
std::string DisassembleListing6800(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count);

}  // namespace orvex::debugger
