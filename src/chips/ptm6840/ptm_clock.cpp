/*
 * Counts the three timers of PTMs[0] down by elapsed cycles, reloads each from its latch when it
 * drops below 0 and flags the time-out through TimeOut. ClockWhole and ClockMPU3PTM take a batch
 * of cycles, the latter also driving the outputs, while ClockMPU3PTMByCycle does the same work one
 * cycle at a time. Each path skips a timer for which Stands reports a mode that is not counted
 * here. QuietCycles tells a caller how far off the nearest underflow is.
 */
#include <algorithm>
#include <limits>
#include <string_view>

#include "chips/ptm6840/ptm_6840.h"
#include "core/common/status_log.h"

namespace orvex::chips {

namespace {

// Stands logs one of these for whichever of the three timers enters the mode, so the text does not
// tell which timer it was.
constexpr std::string_view kExternalClock = "PTM1 is attempting to use external clock source";
constexpr std::string_view kMeasurement = "PTM1 is attempting to use a measurement mode";
constexpr std::string_view kDualSpecial = "PTM1 is attempting to use Dual 8 bit Special case mode";

}  // namespace

PTMm6840::Unmodelled PTMm6840::ModeOf(const PTMState& p, int32_t n) {
    const auto i = static_cast<size_t>(n);
    // The first match wins: a timer with CRBit1 clear reports ExternalClock whatever its other
    // bits say.
    if (!p.CRBit1[i]) return Unmodelled::ExternalClock;
    if (p.CRBit3[i]) return Unmodelled::Measurement;
    if (p.CRBit2[i] && p.LatchLowZero[i]) return Unmodelled::DualSpecial;
    return Unmodelled::None;
}

bool PTMm6840::Stands(PTMState& p, int32_t n) {
    const auto i = static_cast<size_t>(n);
    const Unmodelled mode = ModeOf(p, n);
    // Only a timer whose interrupt or output is enabled is worth a warning,
    // and only on entering the mode: the clock runs every instruction.
    const Unmodelled warn = (p.CR[i] & 0xC0) ? mode : Unmodelled::None;
    // Falling back to None also lands here and clears the entry silently, so entering the same
    // mode again logs again.
    if (warn != warned_[i]) {
        warned_[i] = warn;
        switch (warn) {
            case Unmodelled::ExternalClock: log_.OutMSG(kExternalClock, 0); break;
            case Unmodelled::Measurement: log_.OutMSG(kMeasurement, 0); break;
            case Unmodelled::DualSpecial: log_.OutMSG(kDualSpecial, 0); break;
            case Unmodelled::None: break;
        }
    }
    // The result ignores the enable mask: a timer in such a mode is held even when no warning was
    // due.
    return mode != Unmodelled::None;
}

void PTMm6840::TimeOut(PTMState& p, int32_t n) {
    p.Status |= 1 << n;
    UpdatePTMIRQ(0);
}

void PTMm6840::ClockWhole(int32_t cycles) {
    PTMState& p = PTMs[0];
    if (p.CRBit0[0]) return;
    for (int32_t n = 0; n < 3; ++n) {
        const auto i = static_cast<size_t>(n);
        if (Stands(p, n)) continue;
        if (!p.CRBit2[i]) {
            int32_t step = cycles;
            if (n == 2 && p.CRBit0[2]) {
                p.Prescaler -= cycles;
                if (p.Prescaler >= 0) continue;
                // Rounds up to the number of passes below 0. Prescaler 2 with 11 cycles gives -9,
                // so step is 16 / 8 = 2 and the prescaler ends at 7.
                step = (7 - p.Prescaler) / 8;
                p.Prescaler += step * 8;
            }
            p.Counter[i] -= step;
            if (p.Counter[i] < 0) {
                TimeOut(p, n);
                // The overshoot carries into the next period.
                p.Counter[i] += p.Latch[i] + 1;
            }
        } else {
            p.Counter[i] -= cycles;
            if (p.Counter[i] < 0) {
                p.Counter[i] += (p.Latch[i] & 0xFF) + 1;
                // HighCount drops once per low-byte period, and the time-out comes only when it
                // passes below 0.
                if (--p.HighCount[i] < 0) {
                    TimeOut(p, n);
                    p.HighCount[i] = (p.Latch[i] >> 8) & 0xFF;
                }
            }
        }
    }
}

int32_t PTMm6840::QuietCycles() const {
    const PTMState& p = PTMs[0];
    if (p.CRBit0[0]) return std::numeric_limits<int32_t>::max();
    int64_t quiet = std::numeric_limits<int32_t>::max();
    for (int32_t n = 0; n < 3; ++n) {
        const auto i = static_cast<size_t>(n);
        if (ModeOf(p, n) != Unmodelled::None) continue;
        // An underflow needs one count more than the counter holds: at 5, five cycles reach 0 and
        // the sixth goes below. In the dual 8-bit mode this is the end of the low byte, which may
        // come before the time-out.
        int64_t due = static_cast<int64_t>(p.Counter[i]) + 1;
        if (!p.CRBit2[i] && n == 2 && p.CRBit0[2]) {
            // The prescaler passes a count on every eighth cycle.
            if (p.Prescaler < 0) return 0;
            // The first count comes after Prescaler + 1 cycles and each later one after 8 more.
            // Prescaler 7 and Counter 2 give 8 + 16 = 24.
            due = static_cast<int64_t>(p.Prescaler) + 1 + 8 * static_cast<int64_t>(p.Counter[i]);
        }
        quiet = std::min(quiet, due);
    }
    // A counter already below 0 would give a negative span, which becomes 0.
    return static_cast<int32_t>(std::max<int64_t>(quiet, 0));
}

// The MPU3 counts every E cycle: each timer toggles its output at every
// time-out. The timers are independent within a call, so each is stepped by
// the whole count at once, with every underflow the cycle-by-cycle count
// would have met, in order.
void PTMm6840::ClockMPU3PTM(int32_t cycles) {
    PTMState& p = PTMs[0];
    if (p.CRBit0[0] || cycles <= 0) return;
    for (int32_t n = 0; n < 3; ++n) {
        // This must stay the exact opposite of the tests in ModeOf, or a timer would count in a
        // mode that Stands holds.
        const auto i = static_cast<size_t>(n);
        // A counting timer with no warning standing needs no mode check.
        const bool counting = p.CRBit1[i] && !p.CRBit3[i] && !(p.CRBit2[i] && p.LatchLowZero[i]);
        // Stands is still called while a warning is recorded, since only it can clear warned_ once
        // the timer counts again.
        if (!(counting && warned_[i] == Unmodelled::None) && Stands(p, n)) continue;
        int32_t counts = cycles;
        if (n == 2 && p.CRBit0[2]) {
            // Timer 3 counts once each time the divide-by-8 passes below 0.
            int32_t pre = p.Prescaler - cycles;
            counts = 0;
            if (pre < 0) {
                // Prescaler 3 with 20 cycles gives -17: counts is 24 / 8 = 3 and the prescaler
                // ends at 7.
                counts = (-pre + 7) / 8;
                pre += counts * 8;
            }
            p.Prescaler = pre;
        }
        if (counts == 0) continue;
        p.Counter[i] -= counts;
        // A batch may span several periods. Counter 1, Latch 2 and 6 counts give -5, then -2, then
        // 1: two underflows.
        while (p.Counter[i] < 0) {
            p.Output[i] = p.CRBit7[i] ? (p.Output[i] ^ 1) : 0;
            if (!p.CRBit2[i]) {
                TimeOut(p, n);
                p.Counter[i] += p.Latch[i] + 1;
            } else {
                // Latch 0x0203 gives low periods of 4 counts and a high byte of 2, so a time-out
                // comes every 3 * 4 = 12 counts, while the output changes every 4.
                p.Counter[i] += (p.Latch[i] & 0xFF) + 1;
                if (--p.HighCount[i] < 0) {
                    TimeOut(p, n);
                    p.HighCount[i] = (p.Latch[i] >> 8) & 0xFF;
                }
            }
        }
    }
}

void PTMm6840::ClockMPU3PTMByCycle(int32_t cycles) {
    PTMState& p = PTMs[0];
    for (int32_t c = 0; c < cycles; ++c) {
        // The halt is tested again before each cycle, where ClockMPU3PTM tests it once per call.
        if (p.CRBit0[0]) return;
        ClockOneCycle(p);
    }
}

void PTMm6840::ClockOneCycle(PTMState& p) {
    for (int32_t n = 0; n < 3; ++n) {
        const auto i = static_cast<size_t>(n);
        if (Stands(p, n)) continue;
        if (n == 2 && p.CRBit0[2]) {
            // From 0 the next cycle passes a count and leaves 7; the seven cycles after that pass
            // none.
            if (--p.Prescaler >= 0) continue;
            p.Prescaler += 8;
        }
        auto toggleOutput = [&] { p.Output[i] = p.CRBit7[i] ? (p.Output[i] ^ 1) : 0; };
        p.Counter[i] -= 1;
        if (p.Counter[i] >= 0) continue;
        if (!p.CRBit2[i]) {
            toggleOutput();
            TimeOut(p, n);
            p.Counter[i] += p.Latch[i] + 1;
        } else {
            toggleOutput();
            p.Counter[i] += (p.Latch[i] & 0xFF) + 1;
            if (--p.HighCount[i] < 0) {
                TimeOut(p, n);
                p.HighCount[i] = (p.Latch[i] >> 8) & 0xFF;
            }
        }
    }
}

}  // namespace orvex::chips
