/*
 * Holds a PSG's registers together with the values worked out from them, and hands each field to a
 * visitor under a fixed cell number and name. The numbers follow the saved block, not the order of
 * declaration, so fields may be moved here freely but a cell number may not change. The count of
 * cells is checked when the code is built.
 */
#pragma once
// The AY-3-8910 PSG's whole state. The visit walks the fields in the order
// the PSG's saved-state block stores them (135 cells); the board's data bus
// latch and the output rate and queue target are not part of it.

#include <array>
#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::chips {

struct AY8910State {
    // The two latches serve different write paths: WriteAddressOrData masks this one to 0-15,
    // while Sys83Write stores RegisterLatch as given and leaves the range check to the register
    // access.
    int32_t LatchM1 = 0;
    int32_t RegisterLatch = 0;
    std::array<int32_t, 17> Regs{};
    // Output rate x 32768 x 8 / chip clock: the counters' units per chip tick.
    double UpdateStep = 0.0;
    // Periods and counts are in UpdateStep units, not raw register values.
    int32_t PeriodA = 0, PeriodB = 0, PeriodC = 0, PeriodN = 0, PeriodE = 0;
    int32_t CountA = 0, CountB = 0, CountC = 0, CountN = 0, CountE = 0;
    int32_t VolA = 0, VolB = 0, VolC = 0, VolE = 0;
    // Each is 0 or 16, the envelope bit of the channel's volume register, not 0 or 1.
    int32_t EnvelopeA = 0, EnvelopeB = 0, EnvelopeC = 0;
    int32_t OutputA = 0, OutputB = 0, OutputC = 0;
    int32_t OutputN = 0;
    int32_t CountEnv = 0;
    int32_t Hold = 0;
    int32_t Alternate = 0;
    int32_t RNG = 1;
    // An XOR mask, 0 or 31, that turns the falling envelope count into a rising one: 31 ^ 31
    // starts at 0.
    int32_t Attack = 0;
    int32_t Holding = 0;
    std::array<int32_t, 65> VolTable{};
    std::array<int32_t, 2> ConfigA{}, ConfigB{}, ConfigC{}, ConfigD{}, ConfigSpare{};
    int32_t PortAOut = 0, PortBOut = 0;
    // A set bit is a switch that is on; ReadRegister returns these inverted.
    int32_t PortAIn = 0, PortBIn = 0;
    int32_t PortAChange = 0, PortBChange = 0;
    int32_t MixNoise = 0, MixA = 0, MixB = 0, MixC = 0, MixLeft = 0, MixNext = 0;
    int32_t MixSpare = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "LatchM1", LatchM1);
        v(1, "Alternate", Alternate);
        v(2, "Attack", Attack);
        v(3, "CountA", CountA);
        v(4, "CountB", CountB);
        v(5, "CountC", CountC);
        v(6, "CountE", CountE);
        v(7, "CountEnv", CountEnv);
        v(8, "CountN", CountN);
        v(9, "EnvelopeA", EnvelopeA);
        v(10, "EnvelopeB", EnvelopeB);
        v(11, "EnvelopeC", EnvelopeC);
        v(12, "Hold", Hold);
        v(13, "Holding", Holding);
        v(14, "OutputA", OutputA);
        v(15, "OutputB", OutputB);
        v(16, "OutputC", OutputC);
        v(17, "OutputN", OutputN);
        v(18, "PeriodA", PeriodA);
        v(19, "PeriodB", PeriodB);
        v(20, "PeriodC", PeriodC);
        v(21, "PeriodE", PeriodE);
        v(22, "PeriodN", PeriodN);
        v(23, "PortAOut", PortAOut);
        v(24, "PortAChange", PortAChange);
        v(25, "PortAIn", PortAIn);
        v(26, "PortBOut", PortBOut);
        v(27, "PortBChange", PortBChange);
        v(28, "PortBIn", PortBIn);
        v(29, "RegisterLatch", RegisterLatch);
        v(30, "RNG", RNG);
        v(31, "UpdateStep", UpdateStep);  // a double: the block stores it rounded
        v(32, "VolA", VolA);
        v(33, "VolB", VolB);
        v(34, "VolC", VolC);
        v(35, "VolE", VolE);
        // The pairs are interleaved, with D and the spare first: i = 0 fills cells 36-40 and i = 1
        // fills 41-45.
        for (int32_t i = 0; i < 2; ++i) {
            const auto k = static_cast<size_t>(i);
            v(36 + 5 * i, "ConfigD", ConfigD[k]);
            v(37 + 5 * i, "ConfigSpare", ConfigSpare[k]);
            v(38 + 5 * i, "ConfigA", ConfigA[k]);
            v(39 + 5 * i, "ConfigB", ConfigB[k]);
            v(40 + 5 * i, "ConfigC", ConfigC[k]);
        }
        core::VisitEach(v, 46, "Regs", Regs);
        // The 17 registers end at cell 62, and these 65 entries take 63-127, so resizing either
        // array would shift the cells after it.
        core::VisitEach(v, 63, "VolTable", VolTable);
        v(128, "MixNoise", MixNoise);
        v(129, "MixA", MixA);
        v(130, "MixB", MixB);
        v(131, "MixC", MixC);
        v(132, "MixLeft", MixLeft);
        v(133, "MixNext", MixNext);
        v(134, "MixSpare", MixSpare);
    }
};

inline constexpr int32_t kAY8910CellCount = 135;
static_assert(core::CheckedCells<AY8910State>() == kAY8910CellCount);

}  // namespace orvex::chips
