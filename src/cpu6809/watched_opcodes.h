#pragma once
// The page-0 opcodes after which a board's quiet loop looks again at the
// processor, for a loop that fetches the opcode itself and steps every
// other one with no test but of its cycles: those that wait (SYNC, CWAI),
// and those that may count no cycles (the prefixes, whose second byte may
// be one the datasheet leaves out, and any opcode the table gives none).
// While an interrupt stands masked, also those that may clear the I or F
// mask (ANDCC, EXG, TFR, PULS, PULU, RTI). Any other opcode counts between
// 1 and kMostUnwatchedCycles cycles, leaves the wait flags clear and sets
// the masks at most (SWI).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cpu6809/opcode_tables.h"

namespace orvex::cpu6809 {

namespace detail {

constexpr std::array<bool, 256> WatchedOpcodes(std::initializer_list<uint8_t> set) {
    std::array<bool, 256> ops{};
    for (const uint8_t op : set) ops[op] = true;
    for (size_t op = 0; op < ops.size(); ++op)
        if (kOpCycles[0][op] == 0 || op == 0x10 || op == 0x11) ops[op] = true;
    return ops;
}

// The most a page-0 handler adds to its opcode's base count: a full
// register list, an indexed operand's indirect extended form, the entire
// frame RTI pulls, the frame CWAI stacks.
constexpr int32_t MostExtraCycles(size_t op) {
    const size_t row = op & 0xF0;
    if (op >= 0x34 && op <= 0x37) return 12;
    if (op == 0x3B) return 9;
    if (op == 0x3C) return 18;
    if ((op >= 0x30 && op <= 0x33) || row == 0x60 || row == 0xA0 || row == 0xE0) return 8;
    return 0;
}

constexpr int32_t MostCycles(const std::array<bool, 256>& watched) {
    int32_t most = 0;
    for (size_t op = 0; op < watched.size(); ++op)
        if (!watched[op]) most = std::max(most, kOpCycles[0][op] + MostExtraCycles(op));
    return most;
}

}  // namespace detail

inline constexpr std::array<bool, 256> kWaitOpcodes = detail::WatchedOpcodes({0x13, 0x3C});
inline constexpr std::array<bool, 256> kWaitOrUnmaskOpcodes =
    detail::WatchedOpcodes({0x13, 0x3C, 0x1C, 0x1E, 0x1F, 0x35, 0x37, 0x3B});

// The most cycles an opcode outside kWaitOpcodes (and so outside the larger
// set) counts.
inline constexpr int32_t kMostUnwatchedCycles = detail::MostCycles(kWaitOpcodes);

}  // namespace orvex::cpu6809
