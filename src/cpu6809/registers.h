#pragma once
// The register record of one 6809 instance, in the order the saved-state
// code walks it. Every field is a 32-bit signed integer; each condition-code
// flag holds 0 or its own bit weight, so the CC byte is their sum.

#include <cstdint>

#include "core/common/cpu_basics.h"
#include "core/common/state_visit.h"

namespace orvex::cpu6809 {

// The 6800 family's six flags and the 6809's E and F above them.
namespace Flag {
using namespace core::ConditionFlag;
inline constexpr int32_t E = 0x80;
inline constexpr int32_t F = 0x40;
}  // namespace Flag

struct M6809Registers {
    int32_t Running = 0;      // run flag of the board loop that steps this processor
    int32_t ExtraCycles = 0;  // cycles of the current instruction beyond its base count
    int32_t SliceCycles = 0;  // cycles counted toward the board loop's current slice
    int32_t InstrCycles = 0;  // cycles of the last step
    int32_t TotalCycles = 0;  // running total, kept to 0..36,400,000
    int32_t E = 0;
    int32_t F = 0;
    int32_t H = 0;
    int32_t I = 0;
    int32_t N = 0;
    int32_t Z = 0;
    int32_t V = 0;
    int32_t C = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t U = 0;
    int32_t S = 0;
    int32_t pc = 0;
    int32_t A = 0;
    int32_t B = 0;
    int32_t dp = 0;
    int32_t CwaiWait = 0;  // 1 while CWAI's frame is stacked and an interrupt is awaited
    int32_t SyncWait = 0;  // 1 while SYNC awaits an interrupt request
    // Words only the saved states carry; 0 unless a restored state set them.
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    int32_t Reserved3 = 0;
    int32_t Reserved4 = 0;
    int32_t Reserved5 = 0;
    int32_t Reserved6 = 0;

    int32_t GetD() const { return (A << 8) | B; }
    void SetD(int32_t value) {
        A = (value >> 8) & 0xFF;
        B = value & 0xFF;
    }
    int32_t ComposeCC() const { return E + F + H + I + N + Z + V + C; }
    void DecomposeCC(int32_t cc) { core::SplitFlags(cc, E, F, H, I, N, Z, V, C); }

    // The record's cells in order (see core/common/state_visit.h).
    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Running", Running);
        v(1, "ExtraCycles", ExtraCycles);
        v(2, "SliceCycles", SliceCycles);
        v(3, "InstrCycles", InstrCycles);
        v(4, "TotalCycles", TotalCycles);
        v(5, "E", E);
        v(6, "F", F);
        v(7, "H", H);
        v(8, "I", I);
        v(9, "N", N);
        v(10, "Z", Z);
        v(11, "V", V);
        v(12, "C", C);
        v(13, "X", X);
        v(14, "Y", Y);
        v(15, "U", U);
        v(16, "S", S);
        v(17, "pc", pc);
        v(18, "A", A);
        v(19, "B", B);
        v(20, "dp", dp);
        v(21, "CwaiWait", CwaiWait);
        v(22, "SyncWait", SyncWait);
        v(23, "Reserved1", Reserved1);
        v(24, "Reserved2", Reserved2);
        v(25, "Reserved3", Reserved3);
        v(26, "Reserved4", Reserved4);
        v(27, "Reserved5", Reserved5);
        v(28, "Reserved6", Reserved6);
    }
};

// The record fields' count, checked where the state blocks are laid out.
inline constexpr int kM6809RegisterFields = 29;
static_assert(core::CheckedCells<M6809Registers>() == kM6809RegisterFields);

}  // namespace orvex::cpu6809
