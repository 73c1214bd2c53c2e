#pragma once
// The 6809 listing of the debugger's "Disassembler Output" pane: `count`
// instructions from `start`, read from a disassembly memory, with mnemonics
// and lengths from the disassembly tables and each opcode's operand kind
// from the processor's OpTypes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "debugger/disasm/disassembly_memory.h"
#include "debugger/state/disassembly_tables.h"

namespace orvex::debugger {

// An indexed postbyte's operand: the bytes text, the operand text and the
// offset bytes it adds to the instruction.
struct IndexedText {
    std::string bytes;
    std::string operand;
    int32_t extra = 0;
};
// pb the postbyte; o1 and o2 the two bytes after it.
IndexedText IndexedOperand6809(int32_t pb, int32_t o1, int32_t o2);

// The main window's listing prints the page before every address; the
// secondary window's (no page) does not.
std::string DisassembleListing6809(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   const std::array<int32_t, 256>& opTypes, int32_t start,
                                   int32_t count, std::optional<int32_t> page);

}  // namespace orvex::debugger
