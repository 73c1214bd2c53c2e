#pragma once
// The lamp multiplex of the two 6809 boards: 16 columns of eight lamps per
// bank, one column strobed every StrobePeriod cycles. A column's byte drives
// its lamps one multiplex cycle late: each visit stores the byte and lights
// the lamps from the byte the previous visit stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/common/state_visit.h"
#include "machine/io_records.h"
#include "render/model/lamp_record.h"

namespace orvex::m1sys85 {

inline constexpr int32_t kLampColumns = 16;
inline constexpr int32_t kLampsPerBank = 128;
inline constexpr int32_t kStrobePeriod = 1000;

struct LampMux {
    int32_t LampEnable = 0;
    int32_t Strobe = 0;                          // column 0-15
    std::array<int32_t, kLampColumns> Lamps1{};  // lamps 0-127
    std::array<int32_t, kLampColumns> Lamps2{};  // lamps 128-255
    int32_t StrobePeriod = kStrobePeriod;
    int32_t StrobeCount = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "LampEnable", LampEnable);
        v(1, "Strobe", Strobe);
        core::VisitEach(v, 2, "Lamps1", Lamps1);
        core::VisitEach(v, 18, "Lamps2", Lamps2);
        v(34, "StrobePeriod", StrobePeriod);
        v(35, "StrobeCount", StrobeCount);
    }
};
static_assert(core::CheckedCells<LampMux>() == 36);

inline constexpr int32_t kLampOnLimit = 5000000;
inline constexpr int32_t kLampDarkLimit = 15000000;
inline constexpr size_t kMuxLamps = 256;

// The four time cells of every lamp, kept packed while the loop runs (each
// strobe integrates 128 lamps) and put back into the lamp records before
// anything outside the loop reads them.
struct LampTimes {
    std::array<int32_t, kMuxLamps> On{};
    std::array<int32_t, kMuxLamps> Off{};
    std::array<int32_t, kMuxLamps> Held{};  // LampOnTimeHeld
    std::array<int32_t, kMuxLamps> Last{};

    void LoadFrom(std::span<const render::LampRecord> lamps) {
        for (size_t n = 0; n < kMuxLamps; ++n) {
            On[n] = lamps[n].LampOnTime;
            Off[n] = lamps[n].LampOffTime;
            Held[n] = lamps[n].LampOnTimeHeld;
            Last[n] = lamps[n].LampLastOnTime;
        }
    }
    void StoreTo(std::span<render::LampRecord> lamps) const {
        for (size_t n = 0; n < kMuxLamps; ++n) {
            lamps[n].LampOnTime = On[n];
            lamps[n].LampOffTime = Off[n];
            lamps[n].LampOnTimeHeld = Held[n];
            lamps[n].LampLastOnTime = Last[n];
        }
    }
};

// Integrates one strobe of one bank (0: lamps 0-127, drive entries 0-15,
// strobe time 0; 1: lamps 128-255, entries 16-31, strobe time 1). The
// strobed column's lamps gain or lose the strobe's time; every other lamp of
// the bank darkens by it.
inline void Lamping(int32_t bank, int32_t strobe, int32_t drive, machine::LampStrobe& s,
                    LampTimes& t) {
    const auto e = static_cast<size_t>((strobe & 15) + 16 * bank);
    s.LatchedByte[e] = s.DriveByte[e];
    s.DriveByte[e] = drive;
    const int32_t driven = s.LatchedByte[e];
    int32_t& cycles = s.StrobeCycles[static_cast<size_t>(bank)];
    const int32_t step = cycles;
    const size_t first = static_cast<size_t>(bank) * kLampsPerBank;
    const size_t column = first + static_cast<size_t>(strobe & 15) * 8;
    // The limits here are bounds of the test, not clamps: one step may pass
    // them by up to a strobe's time. The whole bank is darkened in one
    // branch-free sweep (which the compiler vectorises) and the strobed
    // column's cells put back, as they take their own rule below.
    std::array<int32_t, 8> keptOff{};
    std::array<int32_t, 8> keptOn{};
    for (size_t i = 0; i < 8; ++i) {
        keptOff[i] = t.Off[column + i];
        keptOn[i] = t.On[column + i];
    }
    int32_t* const off = t.Off.data() + first;
    int32_t* const onTimes = t.On.data() + first;
    for (size_t n = 0; n < kLampsPerBank; ++n) {
        off[n] = off[n] < kLampOnLimit ? off[n] + step : off[n];
        onTimes[n] = onTimes[n] > -kLampOnLimit ? onTimes[n] - step : onTimes[n];
    }
    for (size_t i = 0; i < 8; ++i) {
        t.Off[column + i] = keptOff[i];
        t.On[column + i] = keptOn[i];
    }
    for (size_t n = column; n < column + 8; ++n) {
        if (driven & (1 << (n - column))) {
            int32_t on = t.On[n] < 0 ? 0 : t.On[n];
            on += step;
            if (t.Last[n] < on) t.Held[n] = on;
            t.Last[n] = on;
            t.Off[n] = 0;
            t.On[n] = on > kLampOnLimit ? kLampOnLimit : on;
        } else {
            if (t.Off[n] < kLampDarkLimit) t.Off[n] += step;
            if (t.On[n] > -kLampDarkLimit) t.On[n] -= step;
            if (t.On[n] < -kLampOnLimit) t.On[n] = -kLampOnLimit;
            if (t.Off[n] > kLampOnLimit) t.Off[n] = kLampOnLimit;
        }
    }
    cycles = 0;
}

// One run-loop pass of the multiplex: every StrobePeriod cycles the next
// column of both banks is integrated.
inline void StepLampMux(LampMux& mux, int32_t cycles, machine::LampStrobe& s, LampTimes& t) {
    const int32_t period = mux.StrobePeriod;
    const int32_t count = mux.StrobeCount + cycles;
    mux.StrobeCount = count;
    if (count < period) return;
    mux.StrobeCount = count - period;
    mux.Strobe = (mux.Strobe + 1) & 15;
    s.StrobeCycles[0] = s.StrobeCycles[1] = mux.StrobePeriod;
    const auto col = static_cast<size_t>(mux.Strobe);
    Lamping(0, mux.Strobe, mux.Lamps1[col], s, t);
    Lamping(1, mux.Strobe, mux.Lamps2[col], s, t);
}

}  // namespace orvex::m1sys85
