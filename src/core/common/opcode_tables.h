#pragma once
// The program-wide opcode table view that the debugger, the disassemblers and
// the first-use lines read. Each board reset fills it with its processor's
// values: the 6809 resets write all three pages, the 6800 and HD6303Y resets
// rewrite page 0 only. The cores themselves time instructions from their own
// constant tables.

#include <array>
#include <cstdint>
#include <string>

namespace orvex::core {

// Operand kinds of `OpTypes`.
enum class M6809OpType : int32_t {
    Direct = 0,
    Inherent = 1,
    Relative = 2,
    Indexed = 3,
    Extended = 4,
    Immediate = 5,
    Undefined = 6,
    Prefix = 7,
    Opcode02 = 8,
};

struct OpcodeTables {
    static constexpr size_t kPages = 3;  // page 0, prefix 0x10, prefix 0x11

    std::array<std::array<int32_t, 256>, kPages> OpCycles{};
    std::array<std::array<int32_t, 256>, kPages> OpBytes{};
    std::array<std::array<int32_t, 256>, kPages> OpTypes{};
    // Empty texts by default construction; a brace initialiser on this member
    // crashes clang 14.
    std::array<std::array<std::string, 256>, kPages> OpNames;
};

}  // namespace orvex::core
