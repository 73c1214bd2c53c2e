#pragma once
// The per-board differences of the 6800 interpreter. Both boards run the
// family body (family_core.h) over the 6800's record and timing; these
// constants select the few behaviours that differ: how BSR, JSR and SWI
// stack (byte by byte, low byte first, or as 16-bit writes, high byte
// first), whether a stacked condition byte carries bits 7 and 6, and whether
// WAI waits or halts the board.

#include <array>
#include <cstdint>
#include <string_view>

#include "cpu6800/family_basics.h"
#include "cpu6800/opcode_tables.h"
#include "cpu6800/registers.h"

namespace orvex::cpu6800 {

// The 6800 itself: its record, its timing, no HD6301 additions.
struct M6800Family {
    using Registers = M6800Registers;
    static constexpr const std::array<uint8_t, 256>& kCycles = kOpCycles;
    static constexpr bool kHD6301Set = false;
    static constexpr std::string_view kSleepLine = {};
};

struct Mpu3Traits : M6800Family {
    static constexpr std::string_view kName = "MPU3CPU";
    // Return addresses and SWI frames go out as single-byte writes, low first.
    static constexpr bool kByteStacking = true;
    // Added to the condition byte that SWI (and WAI) stack.
    static constexpr int32_t kStackedCCHighBits = 0xC0;
    static constexpr Wai kWai = Wai::StacksAndWaits;
    // Benchmarks compare against an interpreter built without the checks.
    static constexpr bool kDebugChecks = true;
};

struct Sys83Traits : M6800Family {
    static constexpr std::string_view kName = "SYS83CPU";
    static constexpr bool kByteStacking = false;
    static constexpr int32_t kStackedCCHighBits = 0;
    static constexpr Wai kWai = Wai::LogsAndHalts;
    static constexpr bool kDebugChecks = true;
};

}  // namespace orvex::cpu6800
