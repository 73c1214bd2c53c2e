#pragma once
// The lamp multiplex of the two 6809 boards: 16 columns of eight lamps per
// bank, one column strobed every StrobePeriod cycles. A column's byte drives
// its lamps one multiplex cycle late: each visit stores the byte and lights
// the lamps from the byte the previous visit stored.

#include <algorithm>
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

// The four time cells of every lamp, kept packed while the loop runs and
// put back into the lamp records before anything outside the loop reads
// them.
//
// A strobe darkens every lamp of its bank but the strobed column's. The
// darkening of a column is owed until the column is strobed again or the
// times are read: a bank counts its strobes, a column remembers the count
// it was brought up to, and the strobes between are applied in one step.
// All of a bank's owed strobes are of one length (a change of length
// settles the bank first), so the sum is exact: a cell moves by the strobe's
// time while it is short of its limit, the first move past the limit is the
// last.
struct LampTimes {
    std::array<int32_t, kMuxLamps> On{};
    std::array<int32_t, kMuxLamps> Off{};
    std::array<int32_t, kMuxLamps> Held{};  // LampOnTimeHeld
    std::array<int32_t, kMuxLamps> Last{};
    // The strobes each bank has integrated (wrapping: only differences are
    // taken), the length its owed strobes have, and each column's count.
    std::array<uint32_t, 2> Strobes{};
    std::array<int32_t, 2> OwedStep{};
    std::array<uint32_t, 2 * kLampColumns> Settled{};
    // The System 83 holds every darkened lamp to the limits at each strobe;
    // the M1 and System 85 only stop moving a lamp that has passed them.
    bool ClampedDarkening = false;

    void LoadFrom(std::span<const render::LampRecord> lamps) {
        for (size_t n = 0; n < kMuxLamps; ++n) {
            On[n] = lamps[n].LampOnTime;
            Off[n] = lamps[n].LampOffTime;
            Held[n] = lamps[n].LampOnTimeHeld;
            Last[n] = lamps[n].LampLastOnTime;
        }
        Strobes.fill(0);
        Settled.fill(0);
    }
    void StoreTo(std::span<render::LampRecord> lamps) {
        SettleBank(0);
        SettleBank(1);
        for (size_t n = 0; n < kMuxLamps; ++n) {
            lamps[n].LampOnTime = On[n];
            lamps[n].LampOffTime = Off[n];
            lamps[n].LampOnTimeHeld = Held[n];
            lamps[n].LampLastOnTime = Last[n];
        }
    }
    // Column entry e (bank * 16 + column) takes the strobes it owes.
    void SettleColumn(size_t e) {
        const size_t bank = e / kLampColumns;
        const uint32_t owed = Strobes[bank] - Settled[e];
        Settled[e] = Strobes[bank];
        if (owed == 0) return;
        const int32_t step = OwedStep[bank];
        if (ClampedDarkening && step > 0) {
            const int64_t moved = int64_t{owed} * step;
            for (size_t n = e * 8; n < e * 8 + 8; ++n) {
                Off[n] = static_cast<int32_t>(std::min<int64_t>(Off[n] + moved, kLampOnLimit));
                On[n] = static_cast<int32_t>(std::max<int64_t>(On[n] - moved, -kLampOnLimit));
            }
            return;
        }
        for (size_t n = e * 8; n < e * 8 + 8; ++n) {
            Off[n] = Grown(Off[n], owed, step);
            On[n] = Shrunk(On[n], owed, step);
        }
    }
    void SettleBank(size_t bank) {
        for (size_t c = 0; c < static_cast<size_t>(kLampColumns); ++c)
            SettleColumn(bank * kLampColumns + c);
    }

  private:
    // `strobes` moves of `step` (at least one cycle: the strobe period is)
    // while the cell is short of the limit.
    // Owed strobes that stay short of the limit take no division.
    static int32_t Grown(int32_t off, uint32_t strobes, int32_t step) {
        if (off >= kLampOnLimit || step <= 0) return off;
        const int64_t room = int64_t{kLampOnLimit} - off;
        if (int64_t{strobes} * step < room)
            return static_cast<int32_t>(off + int64_t{strobes} * step);
        const int64_t moves = std::min<int64_t>(strobes, (room + step - 1) / step);
        return static_cast<int32_t>(off + moves * step);
    }
    static int32_t Shrunk(int32_t on, uint32_t strobes, int32_t step) {
        if (on <= -kLampOnLimit || step <= 0) return on;
        const int64_t room = int64_t{on} + kLampOnLimit;
        if (int64_t{strobes} * step < room)
            return static_cast<int32_t>(on - int64_t{strobes} * step);
        const int64_t moves = std::min<int64_t>(strobes, (room + step - 1) / step);
        return static_cast<int32_t>(on - moves * step);
    }
};

// Integrates one strobe of one bank (0: lamps 0-127, drive entries 0-15,
// strobe time 0; 1: lamps 128-255, entries 16-31, strobe time 1). The
// strobed column's lamps gain or lose the strobe's time; every other lamp of
// the bank darkens by it (owed, see LampTimes). The limits of the darkening
// are bounds of the test, not clamps: one step may pass them by up to a
// strobe's time.
inline void Lamping(int32_t bank, int32_t strobe, int32_t drive, machine::LampStrobe& s,
                    LampTimes& t) {
    const auto e = static_cast<size_t>((strobe & 15) + 16 * bank);
    s.LatchedByte[e] = s.DriveByte[e];
    s.DriveByte[e] = drive;
    const int32_t driven = s.LatchedByte[e];
    int32_t& cycles = s.StrobeCycles[static_cast<size_t>(bank)];
    const int32_t step = cycles;
    const auto b = static_cast<size_t>(bank);
    if (t.OwedStep[b] != step) {
        t.SettleBank(b);
        t.OwedStep[b] = step;
    }
    t.SettleColumn(e);
    const size_t column = e * 8;
    for (size_t n = column; n < column + 8; ++n) {
        if (driven & (1 << (n - column))) {
            int32_t on = t.On[n] < 0 ? 0 : t.On[n];
            on += step;
            if (t.Last[n] < on) t.Held[n] = on;
            t.Last[n] = on;
            t.Off[n] = 0;
            t.On[n] = on > kLampOnLimit ? kLampOnLimit : on;
        } else {
            // Moved while short of the dark limit, then held to the lamp
            // limit: a cell past the dark limit only comes back to it.
            const int32_t off = t.Off[n];
            const int32_t on = t.On[n];
            t.Off[n] = off < kLampDarkLimit ? std::min(off + step, kLampOnLimit) : kLampOnLimit;
            t.On[n] = on > -kLampDarkLimit ? std::max(on - step, -kLampOnLimit) : -kLampOnLimit;
        }
    }
    // Every other column of the bank owes this strobe; this one does not.
    ++t.Strobes[b];
    t.Settled[e] = t.Strobes[b];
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
