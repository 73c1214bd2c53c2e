/*
 * Turns 6809 machine code into listing lines. Each pass of the main loop reads an opcode, or a 10
 * or 11 prefix with its second byte, finds the mnemonic and length in the disassembly tables and
 * formats the operand by the opcode's kind. Indexed operands go through a decoder of their own,
 * which also reports how many offset bytes follow the postbyte. The next address is the table
 * length plus those bytes, so both must be right for the following lines to start on an
 * instruction.
 */
#include "debugger/disasm/disassembler_6809.h"

#include <string_view>

#include "debugger/disasm/listing_text.h"

namespace orvex::debugger {

namespace {

using namespace listing;
constexpr char TAB = '\t';

// Names one four-bit register code of a transfer or exchange. The mask keeps the index inside the
// sixteen names, and codes without a register give a question mark.
std::string_view TransferRegister(int32_t code) {
    static constexpr std::string_view kNames[16] = {"D", "X", "Y",  "U",  "S", "PC", "?", "?",
                                                    "A", "B", "CC", "DP", "?", "?",  "?", "?"};
    return kNames[code & 15];
}

// The register list of a push or pull, bit 7 first; each item keeps its comma.
std::string StackList(int32_t op, int32_t b) {
    // A stack pointer is not pushed on its own stack, so bit 6 names the other one: U for 34 and
    // 35, which work on S, and S for 36 and 37, which work on U.
    const std::string_view other = op == 0x34 || op == 0x35 ? "U," : "S,";
    const std::string_view items[8] = {"PC,", other, "Y,", "X,", "Dp,", "B,", "A,", "CC,"};
    std::string text;
    // Bit 7 is item 0, so the index runs against the bit number: a byte of 06 has bits 2 and 1
    // set, which pick items 5 and 6 and give "B,A,".
    for (int32_t bit = 7; bit >= 0; --bit)
        if (b & (1 << bit)) text += items[7 - bit];
    return text;
}

// Tells whether an immediate operand is two bytes wide. The index is the opcode itself, or prefix
// * 256 + second byte for a pair. The list has to agree with the lengths in the disassembly
// tables, 3 for these opcodes and 4 for these pairs, or the bytes shown and the step to the next
// line would differ.
bool Immediate16(int32_t index) {
    switch (index) {
        case 0x83:
        case 0x8C:
        case 0x8E:
        case 0xC3:
        case 0xCC:
        case 0xCE:
        case 0x1083:
        case 0x108C:
        case 0x108E:
        case 0x10CE:
        case 0x1183:
        case 0x118C: return true;
        default: return false;
    }
}

}  // namespace

// Decodes a postbyte: bits 5 and 6 pick the register, and the rest gives the mode. The bytes text
// ends in a tab unless two offset bytes fill the space, which keeps the mnemonics in one column.
// The extra count leaves out the postbyte itself, because the table length already includes it.
IndexedText IndexedOperand6809(int32_t pb, int32_t o1, int32_t o2) {
    static constexpr char kRegisters[] = {'X', 'Y', 'U', 'S'};
    const std::string r(1, kRegisters[(pb >> 5) & 3]);
    IndexedText t;
    t.bytes = H2(pb) + TAB;
    // With bit 7 clear the low five bits are a signed offset from -16 to 15 and no byte follows.
    // For 3E the register bits are 1, so Y, and 1E is 30 - 32, giving "-2,Y".
    if ((pb & 0x80) == 0) {
        int32_t n = pb & 0x1F;
        if (n >= 16) n -= 32;
        t.operand = std::to_string(n) + "," + r;
        return t;
    }
    const int32_t word = ((o1 & 0xFF) << 8) | (o2 & 0xFF);
    // Called for more than its text: it also rewrites the bytes column and sets the extra count,
    // so a mode with an offset byte has to go through it.
    auto offset8 = [&] {
        t.bytes = H2(pb) + H2(o1) + TAB;
        t.extra = 1;
        return std::to_string(S8(o1));
    };
    auto offset16 = [&] {
        t.bytes = H2(pb) + H2(o1) + H2(o2);
        t.extra = 2;
        return std::to_string(word);
    };
    switch (pb & 0x1F) {
        case 0x00: t.operand = ",R+"; break;
        case 0x01: t.operand = ",R++"; break;
        case 0x02: t.operand = ",-R"; break;
        case 0x03: t.operand = ",--R"; break;
        case 0x04: t.operand = "0,R"; break;
        case 0x05: t.operand = "B,R"; break;
        case 0x06: t.operand = "A,R"; break;
        case 0x08:
        case 0x0C: t.operand = offset8() + ",R"; break;
        case 0x09:
        case 0x0D: t.operand = offset16() + ",R"; break;
        case 0x0B: t.operand = "DP,R"; break;
        case 0x10: t.operand = "[,R+]"; break;
        case 0x11: t.operand = "[,R++]"; break;
        case 0x12: t.operand = "[,-R]"; break;
        case 0x13: t.operand = "[,--R]"; break;
        case 0x14: t.operand = "[0,R]"; break;
        case 0x15: t.operand = "[B,R]"; break;
        case 0x16: t.operand = "[A,R]"; break;
        case 0x18:
        case 0x1C: t.operand = "[" + offset8() + ",R]"; break;
        case 0x19:
        case 0x1D: t.operand = "[" + offset16() + ",R]"; break;
        case 0x1B: t.operand = "[DP,R]"; break;
        case 0x1F:
            // The returned decimal text is dropped; the call is needed for the bytes column and
            // the extra count of 2, while the operand shows the word in hex.
            offset16();
            t.operand = "[" + H4(word) + ",R]";
            break;
        case 0x17:
        case 0x1A:
        case 0x1E: t.operand = "[???]"; break;
        default: t.operand = "???"; break;
    }
    // The register letter goes where the table wrote R.
    for (char& c : t.operand)
        if (c == 'R') c = r[0];
    return t;
}

std::string DisassembleListing6809(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   const std::array<int32_t, 256>& opTypes, int32_t start,
                                   int32_t count, std::optional<int32_t> page) {
    std::string text = "PAGE:PC OPCODE          Name    Data\r\n";
    auto M = [&memory](int32_t a) { return memory.At(a); };
    int32_t address = start;
    // The end test covers the opcode's address alone; operand bytes beyond the snapshot read as 0.
    for (int32_t n = 0; n < count && address < DisassemblyMemory::kSize; ++n) {
        const int32_t op = M(address);
        const std::string head =
            (page ? std::to_string(*page) + ":" : std::string()) + H4(address) + TAB;
        std::string line;
        int32_t next = address;
        if (op == 0x10 || op == 0x11) {
            const int32_t P = address;
            const int32_t s = M(P + 1);
            // The tables keep a pair under prefix * 256 + second byte: 10 followed by 8E is entry
            // 108E, LDY.
            const int32_t i = op * 256 + s;
            const std::string_view mn = tables.Mnemonic[static_cast<size_t>(i)];
            const int32_t c1 = M(P + 2);
            const int32_t c2 = M(P + 3);
            const int32_t length = tables.Length[static_cast<size_t>(i)];
            if (length == 0) {
                // A pair the tables do not define lists as one unknown
                // two-byte instruction, so the listing moves on.
                line = head + H2(s) + TAB + TAB + "???";
                next = P + 2;
            } else {
                int32_t extra = 0;
                // The operand kind is looked up by the second byte alone, so a pair is formatted
                // like the unprefixed opcode of the same value: 108E is immediate because 8E is.
                switch (static_cast<OperandKind>(opTypes[static_cast<size_t>(s)])) {
                    case OperandKind::Direct:
                        line = head + H2(s) + H2(c1) + TAB + TAB + std::string(mn) + TAB + "$00" +
                               H2(c1);
                        break;
                    case OperandKind::Inherent:
                    case OperandKind::Undefined:
                        line = head + H2(s) + TAB + TAB + std::string(mn);
                        break;
                    case OperandKind::Relative:
                        // The target counts from the end of the four-byte instruction: 10 27 00 10
                        // at 8000 gives 8004 + 10, shown as 8014.
                        line = head + H2(s) + H2(c1) + H2(c2) + TAB + TAB + std::string(mn) + TAB +
                               "$" + H4(P + 4 + S16(c1 * 256 + c2));
                        break;
                    case OperandKind::Indexed: {
                        // The postbyte is the third byte of a prefixed instruction, so its offset
                        // bytes start at P + 3.
                        const IndexedText t = IndexedOperand6809(c1, M(P + 3), M(P + 4));
                        extra = t.extra;
                        line = head + H2(s) + t.bytes + TAB + std::string(mn) + TAB + t.operand;
                        break;
                    }
                    case OperandKind::Extended:
                        line = head + H2(s) + H2(c1) + H2(c2) + TAB + TAB + std::string(mn) + TAB +
                               "$" + H2(c1) + H2(c2);
                        break;
                    case OperandKind::Immediate:
                        if (Immediate16(i))
                            line = head + H2(s) + H2(c1) + H2(c2) + TAB + TAB + std::string(mn) +
                                   TAB + "#$" + H2(c1) + H2(c2);
                        else
                            line = head + H2(s) + H2(c1) + TAB + TAB + std::string(mn) + TAB +
                                   "#$" + H2(c1);
                        break;
                    default: break;
                }
                // The length of an indexed pair covers prefix, opcode and postbyte: 10 AE 89 with
                // a two-byte offset steps 3 + 2 = 5.
                next = P + length + extra;
            }
        } else {
            const std::string mn(tables.Mnemonic[static_cast<size_t>(op)]);
            const int32_t b1 = M(address + 1);
            const int32_t b2 = M(address + 2);
            int32_t extra = 0;
            // These opcodes hold two register codes in one byte, which the operand kind alone
            // would not show, so they are handled before the switch: 1F 8B splits into 8 and B and
            // reads A,DP.
            if (op == 0x1E || op == 0x1F) {
                line = head + H2(op) + H2(b1) + TAB + TAB + mn + TAB +
                       std::string(TransferRegister(b1 >> 4)) + "," +
                       std::string(TransferRegister(b1 & 15));
            } else if (op >= 0x34 && op <= 0x37) {
                line = head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + StackList(op, b1);
            } else {
                switch (static_cast<OperandKind>(opTypes[static_cast<size_t>(op)])) {
                    case OperandKind::Direct:
                        line = head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$00" + H2(b1);
                        break;
                    case OperandKind::Inherent:
                    case OperandKind::Undefined: line = head + H2(op) + TAB + TAB + mn; break;
                    case OperandKind::Relative:
                        // LBRA and LBSR are the unprefixed branches with a 16-bit offset, so the
                        // target counts from three bytes on. The short ones count from two: 20 FE
                        // at E000 gives E002 - 2, a branch to itself.
                        if (op == 0x16 || op == 0x17)
                            line = head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "$" +
                                   H4(address + 3 + S16(b1 * 256 + b2));
                        else
                            line = head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$" +
                                   H4(address + 2 + S8(b1));
                        break;
                    case OperandKind::Indexed: {
                        const IndexedText t = IndexedOperand6809(b1, b2, M(address + 3));
                        extra = t.extra;
                        line = head + H2(op) + t.bytes + TAB + mn + TAB + t.operand;
                        break;
                    }
                    case OperandKind::Extended:
                        line = head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "$" +
                               H2(b1) + H2(b2);
                        break;
                    case OperandKind::Immediate:
                        if (Immediate16(op))
                            line = head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "#$" +
                                   H2(b1) + H2(b2);
                        else
                            line = head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "#$" + H2(b1);
                        break;
                    // A kind outside these cases leaves the line empty; the line break is still
                    // written and the address still moves on.
                    default: break;
                }
            }
            // A6 89 12 34 has a table length of 2 for opcode and postbyte, plus 2 offset bytes, so
            // the next line starts 4 bytes on.
            next = address + tables.Length[static_cast<size_t>(op)] + extra;
        }
        text += line;
        text += "\r\n";
        // Tables no reset has filled yet give length 0; the listing still
        // moves on.
        address = next > address ? next : address + 1;
    }
    return text;
}

}  // namespace orvex::debugger
