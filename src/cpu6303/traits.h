#pragma once
// The HD6303Y as the 6800 family's body (cpu6800/family_core.h) sees it: its
// record, its timing, the HD6301 additions, 16-bit stacking with bits 7 and 6
// of the stacked condition byte clear, and WAI as a no-op. There is one
// board, so the only build difference is whether the debugger's breaks are
// compiled in: the benchmark compares the board's build with one without.

#include <array>
#include <cstdint>
#include <string_view>

#include "cpu6303/opcode_tables.h"
#include "cpu6303/registers.h"
#include "cpu6800/family_basics.h"

namespace orvex::cpu6303 {

inline constexpr std::string_view kSleepLine = "Castle 1 CPU attempted to use SLEEP";

struct HD6303YFamily {
    using Registers = HD6303YRegisters;
    static constexpr const std::array<uint8_t, 256>& kCycles = kOpCycles;
    static constexpr bool kHD6301Set = true;
    static constexpr bool kByteStacking = false;
    static constexpr int32_t kStackedCCHighBits = 0;
    static constexpr cpu6800::Wai kWai = cpu6800::Wai::Ignored;
    static constexpr std::string_view kSleepLine = cpu6303::kSleepLine;
};

struct CastleTraits : HD6303YFamily {
    static constexpr bool kDebugChecks = true;
};

struct NoDebugTraits : HD6303YFamily {
    static constexpr bool kDebugChecks = false;
};

}  // namespace orvex::cpu6303
