#pragma once
// The per-build differences of the HD6303Y interpreter. There is one board,
// so the only difference is whether the debugger's breaks are compiled in:
// the benchmark compares the board's build with one without them.

namespace orvex::cpu6303 {

struct CastleTraits {
    static constexpr bool kDebugChecks = true;
};

struct NoDebugTraits {
    static constexpr bool kDebugChecks = false;
};

}  // namespace orvex::cpu6303
