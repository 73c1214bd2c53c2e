#pragma once
// The reel drivers' step tables and the MPU4 half-step phase decoding.

#include <array>
#include <cstdint>

namespace orvex::chips {

// MPU3: signed step by [new two-bit pattern][previous two-bit pattern]; the
// position arithmetic subtracts it, so 0, 2, 3, 1, 0 each raise the position
// by 2.
inline constexpr std::array<std::array<int32_t, 4>, 4> kMPU3StepTable = {{
    {0, -2, 2, 0},
    {2, 0, 0, -2},
    {-2, 0, 0, 2},
    {0, 2, -2, 0},
}};

// Starpoint: signed step by [coil pattern][position mod 8]: the shortest way
// to the pattern's target phase, 0 at the target and opposite it.
inline constexpr std::array<std::array<int16_t, 8>, 16> kStarpointStepTable = [] {
    std::array<std::array<int16_t, 8>, 16> table{};
    constexpr std::array<std::array<int32_t, 2>, 8> kTargets = {
        {{1, 0}, {5, 1}, {4, 2}, {6, 3}, {2, 4}, {10, 5}, {8, 6}, {9, 7}}};
    for (const auto& [pattern, target] : kTargets) {
        for (int32_t column = 0; column < 8; ++column) {
            int32_t distance = ((target - column) % 8 + 8) % 8;
            if (distance > 4) distance -= 8;
            table[static_cast<size_t>(pattern)][static_cast<size_t>(column)] =
                static_cast<int16_t>(distance == 4 ? 0 : distance);
        }
    }
    return table;
}();

// MPU4: half-step phase 0-7 of a coil pattern; the two single-coil patterns
// 5 and 10 resolve by the previous phase, and the patterns that energise no
// valid pair keep the phase.
constexpr int32_t DecodeMPU4Phase(int32_t pattern, int32_t phase, int32_t prevPhase) {
    switch (pattern) {
        case 9: return 0;
        case 8: return 1;
        case 12: return 2;
        case 4: return 3;
        case 6: return 4;
        case 2: return 5;
        case 3: return 6;
        case 1: return 7;
        case 5: return (prevPhase == 6 || prevPhase == 0) ? 7 : 3;
        case 10: return (prevPhase == 6 || prevPhase == 4) ? 5 : 1;
        default: return phase;
    }
}

}  // namespace orvex::chips
