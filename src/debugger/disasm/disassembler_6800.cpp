/*
 * Writes the text listing of a 6800-family processor, one CRLF-ended line per instruction. A
 * single routine serves the whole family: it takes names and step lengths from the disassembly
 * tables, and operand kinds and immediate widths from the opcode table it is handed. The tables
 * must therefore be filled for the same processor before a listing is asked for. The 6800's own
 * entry point only picks the opcode table and the address space.
 */
#include "debugger/disasm/disassembler_6800.h"

#include <algorithm>

#include "cpu6800/opcode_tables.h"
#include "debugger/disasm/listing_text.h"

namespace orvex::debugger {

namespace {

using namespace listing;
// A char, so it has to be added to a string: two of them added to each other first would give an
// integer.
constexpr char TAB = '\t';

// Takes the raw offset byte. Zero is left out of the text, and the plus sign is written here
// because to_string gives none: 5 becomes [IX+5].
std::string IndexedOperand(int32_t offset) {
    if (offset == 0) return "[IX]";
    if (offset < 0x80) return "[IX+" + std::to_string(offset) + "]";
    return "[IX" + std::to_string(S8(offset)) + "]";
}

}  // namespace

// The bit instructions carry a mask and then an address or offset: both are
// shown, the mask first as the instruction takes them. The listing moves on
// by the table's length: where that is 0 (the HD6303Y's undefined opcodes)
// it stays on the byte it cannot decode, and every later line repeats it.
std::string DisassembleFamilyListing(const DisassemblyMemory& memory,
                                     const DisassemblyTables& tables,
                                     const std::array<cpu6800::OpcodeInfo, 256>& opcodes,
                                     int32_t start, int32_t count, ListingSpace space) {
    const bool wraps = space == ListingSpace::AddressSpace;
    const auto listed = [wraps](int32_t address) {
        return wraps ? address >= 0 && address <= 0xFFFF : address < DisassemblyMemory::kSize;
    };
    // With wrapping, an instruction at FFFF takes its operand bytes from 0000 and 0001; without
    // it, bytes beyond the snapshot read as 0.
    const auto operand = [&memory, wraps](int32_t address) {
        return memory.At(wraps ? address & 0xFFFF : address);
    };
    std::string text = "PC      Op+Operands     Name    Data\r\n";
    int32_t address = start;
    for (int32_t n = 0; n < count && listed(address); ++n) {
        const int32_t op = memory.At(address);
        // Both following bytes are fetched whatever the opcode; each case below prints just the
        // ones its instruction has.
        const int32_t b1 = operand(address + 1);
        const int32_t b2 = operand(address + 2);
        const cpu6800::OpcodeInfo& info = opcodes[static_cast<size_t>(op)];
        const std::string head = H4(address) + TAB;
        const std::string mn(tables.Mnemonic[static_cast<size_t>(op)]);
        const bool bitInstruction = cpu6800::detail::IsBitInstruction(op);
        switch (static_cast<OperandKind>(info.kind)) {
            case OperandKind::Direct:
                // Bit instructions share the Direct and Indexed kinds with two-byte ones, hence
                // the test inside both cases. Bytes 0F and 20 after the opcode read #$0F,$0020.
                if (bitInstruction)
                    text += head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "#$" + H2(b1) +
                            ",$00" + H2(b2);
                else
                    text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$00" + H2(b1);
                break;
            case OperandKind::Relative:
                // The offset counts from the next instruction, two bytes on, and the target wraps
                // in 16 bits: at 0000 an offset of FD gives 2 - 3, shown as FFFF.
                text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$" +
                        H4((address + 2 + S8(b1)) & 0xFFFF);
                break;
            case OperandKind::Indexed:
                if (bitInstruction)
                    text += head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "#$" + H2(b1) +
                            "," + IndexedOperand(b2);
                else
                    text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + IndexedOperand(b1);
                break;
            case OperandKind::Extended:
                text +=
                    head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "$" + H2(b1) + H2(b2);
                break;
            case OperandKind::Immediate:
                if (info.bytes == 3)
                    text += head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "#$" + H2(b1) +
                            H2(b2);
                else
                    text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "#$" + H2(b1);
                break;
            default: text += head + H2(op) + TAB + TAB + mn; break;
        }
        text += "\r\n";
        address += tables.Length[static_cast<size_t>(op)];
    }
    return text;
}

void InitDisassemblyTables6800(DisassemblyTables& tables) {
    for (size_t op = 0; op < 256; ++op) {
        tables.Mnemonic[op] = cpu6800::kOpcodes[op].name;
        // A table length of 0 is raised to 1, without which the listing would repeat the same
        // address on every later line.
        tables.Length[op] = std::max<int32_t>(cpu6800::kOpcodes[op].bytes, 1);
    }
}

std::string DisassembleListing6800(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count) {
    return DisassembleFamilyListing(memory, tables, cpu6800::kOpcodes, start, count,
                                    ListingSpace::WholeSnapshot);
}

}  // namespace orvex::debugger
