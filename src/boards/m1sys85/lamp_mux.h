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

// Integrates one strobe of one bank (0: lamps 0-127, drive entries 0-15,
// strobe time 0; 1: lamps 128-255, entries 16-31, strobe time 1). The
// strobed column's lamps gain or lose the strobe's time; every other lamp of
// the bank darkens by it.
inline void Lamping(int32_t bank, int32_t strobe, int32_t drive, machine::LampStrobe& s,
                    std::span<render::LampRecord> lamps) {
    const auto e = static_cast<size_t>((strobe & 15) + 16 * bank);
    s.LatchedByte[e] = s.DriveByte[e];
    s.DriveByte[e] = drive;
    const int32_t driven = s.LatchedByte[e];
    int32_t& cycles = s.StrobeCycles[static_cast<size_t>(bank)];
    const int32_t t = cycles;
    const size_t first = static_cast<size_t>(bank) * kLampsPerBank;
    const size_t column = first + static_cast<size_t>(strobe & 15) * 8;
    for (size_t n = first; n < first + kLampsPerBank; ++n) {
        render::LampRecord& lamp = lamps[n];
        if (n - column >= 8) {
            if (lamp.LampOffTime < kLampOnLimit) lamp.LampOffTime += t;
            if (lamp.LampOnTime > -kLampOnLimit) lamp.LampOnTime -= t;
            continue;
        }
        if (driven & (1 << (n - column))) {
            if (lamp.LampOnTime < 0) lamp.LampOnTime = 0;
            lamp.LampOnTime += t;
            if (lamp.LampLastOnTime < lamp.LampOnTime) lamp.LampOnTimeHeld = lamp.LampOnTime;
            lamp.LampLastOnTime = lamp.LampOnTime;
            lamp.LampOffTime = 0;
            if (lamp.LampOnTime > kLampOnLimit) lamp.LampOnTime = kLampOnLimit;
        } else {
            if (lamp.LampOffTime < kLampDarkLimit) lamp.LampOffTime += t;
            if (lamp.LampOnTime > -kLampDarkLimit) lamp.LampOnTime -= t;
            if (lamp.LampOnTime < -kLampOnLimit) lamp.LampOnTime = -kLampOnLimit;
            if (lamp.LampOffTime > kLampOnLimit) lamp.LampOffTime = kLampOnLimit;
        }
    }
    cycles = 0;
}

// One run-loop pass of the multiplex: every StrobePeriod cycles the next
// column of both banks is integrated.
inline void StepLampMux(LampMux& mux, int32_t cycles, machine::LampStrobe& s,
                        std::span<render::LampRecord> lamps) {
    mux.StrobeCount += cycles;
    if (mux.StrobeCount < mux.StrobePeriod) return;
    mux.StrobeCount -= mux.StrobePeriod;
    mux.Strobe = (mux.Strobe + 1) & 15;
    s.StrobeCycles[0] = s.StrobeCycles[1] = mux.StrobePeriod;
    const auto col = static_cast<size_t>(mux.Strobe);
    Lamping(0, mux.Strobe, mux.Lamps1[col], s, lamps);
    Lamping(1, mux.Strobe, mux.Lamps2[col], s, lamps);
}

}  // namespace orvex::m1sys85
