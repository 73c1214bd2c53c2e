#include "debugger/disasm/disassembler_6303.h"

#include "cpu6303/opcode_tables.h"
#include "debugger/disasm/disassembler_6800.h"

namespace orvex::debugger {

void InitDisassemblyTables6303(DisassemblyTables& tables) {
    for (size_t op = 0; op < 256; ++op) {
        tables.Mnemonic[op] = cpu6303::kOpcodes[op].name;
        tables.Length[op] = cpu6303::kOpcodes[op].bytes;
    }
}

// Operand bytes past FFFF are read from 0000, and the listing ends where the
// address space does.
std::string DisassembleListing6303(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count) {
    return DisassembleFamilyListing(memory, tables, cpu6303::kOpcodes, start, count,
                                    ListingSpace::AddressSpace);
}

}  // namespace orvex::debugger
