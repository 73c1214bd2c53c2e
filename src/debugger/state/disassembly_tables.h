#pragma once
// The mnemonics and listing lengths of every opcode of the loaded machine's
// processor family: page-0 opcodes at their own value, the 6809's prefixed
// ones at 0x1000 or 0x1100 plus their second byte. Each board reset runs its
// family's builder, which overwrites exactly the entries it writes; entries
// no builder wrote read as the empty text with length 0. The 6800-family
// builders stand beside their listings (debugger/disasm).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/common/opcode_tables.h"

namespace orvex::debugger {

struct DisassemblyTables {
    static constexpr size_t kSize = 0x1200;

    std::array<std::string_view, kSize> Mnemonic{};
    // Bytes the listing moves on; a 6809 indexed form counts up to its
    // postbyte and the listing adds the offset bytes.
    std::array<int32_t, kSize> Length{};

    // The 256 page-0 entries and the 47 prefix-page entries of the 6809.
    void Init6809();
};

// Operand kinds, as the listings read them: the processors' own codes.
using OperandKind = core::M6809OpType;

}  // namespace orvex::debugger
