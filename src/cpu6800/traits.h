#pragma once
// The per-board differences of the 6800 interpreter. Both boards run the same
// template; these constants select the few behaviours that differ: how BSR,
// JSR and SWI stack (byte by byte, low byte first, or as 16-bit writes, high
// byte first), whether a stacked or transferred condition byte carries bits
// 7 and 6, and whether WAI waits or halts the board.

#include <cstdint>
#include <string_view>

namespace orvex::cpu6800 {

struct Mpu3Traits {
    static constexpr std::string_view kName = "MPU3CPU";
    // Return addresses and SWI frames go out as single-byte writes, low first.
    static constexpr bool kByteStacking = true;
    // Added to the condition byte that SWI (and WAI) stack.
    static constexpr int32_t kStackedCCHighBits = 0xC0;
    // WAI stacks the state and waits; otherwise it logs and halts the board.
    static constexpr bool kWaiWaits = true;
    // Benchmarks compare against an interpreter built without the checks.
    static constexpr bool kDebugChecks = true;
};

struct Sys83Traits {
    static constexpr std::string_view kName = "SYS83CPU";
    static constexpr bool kByteStacking = false;
    static constexpr int32_t kStackedCCHighBits = 0;
    static constexpr bool kWaiWaits = false;
    static constexpr bool kDebugChecks = true;
};

}  // namespace orvex::cpu6800
