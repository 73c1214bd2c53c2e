#include "debugger/disasm/disassembler_6800.h"

#include "debugger/disasm/listing_text.h"

namespace orvex::debugger {

namespace {

using namespace listing;
constexpr char TAB = '\t';

std::string IndexedOperand6800(int32_t offset) {
    if (offset == 0) return "[IX]";
    if (offset < 0x80) return "[IX+" + std::to_string(offset) + "]";
    return "[IX" + std::to_string(S8(offset)) + "]";
}

}  // namespace

std::string DisassembleListing6800(const DisassemblyMemory& memory, const DisassemblyTables& tables,
                                   int32_t start, int32_t count) {
    std::string text = "PC      Op+Operands     Name    Data\r\n";
    const std::array<int32_t, 256>& kinds = Kinds6800();
    int32_t address = start;
    for (int32_t n = 0; n < count && address < DisassemblyMemory::kSize; ++n) {
        const int32_t op = memory.At(address);
        const int32_t b1 = memory.At(address + 1);
        const int32_t b2 = memory.At(address + 2);
        const std::string head = H4(address) + TAB;
        const std::string mn(tables.Mnemonic[static_cast<size_t>(op)]);
        switch (static_cast<OperandKind>(kinds[static_cast<size_t>(op)])) {
            case OperandKind::Direct:
                text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$00" + H2(b1);
                break;
            case OperandKind::Inherent:
            case OperandKind::Undefined: text += head + H2(op) + TAB + TAB + mn; break;
            case OperandKind::Relative:
                text +=
                    head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "$" + H4(address + 2 + S8(b1));
                break;
            case OperandKind::Indexed:
                text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + IndexedOperand6800(b1);
                break;
            case OperandKind::Extended:
                text +=
                    head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "$" + H2(b1) + H2(b2);
                break;
            case OperandKind::Immediate:
                if (op == 0x8C || op == 0x8E || op == 0xCE)
                    text += head + H2(op) + H2(b1) + H2(b2) + TAB + TAB + mn + TAB + "#$" + H2(b1) +
                            H2(b2);
                else
                    text += head + H2(op) + H2(b1) + TAB + TAB + mn + TAB + "#$" + H2(b1);
                break;
            default: break;
        }
        text += "\r\n";
        const int32_t length = tables.Length[static_cast<size_t>(op)];
        address += length > 0 ? length : 1;
    }
    return text;
}

}  // namespace orvex::debugger
