#include "boards/m1sys85/lamp_mux.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace orvex::m1sys85 {
namespace {

using render::LampRecord;

// The multiplex's rule strobe by strobe, every lamp of the bank touched at
// every strobe: what the owed darkening must come to.
struct ReferenceMux {
    std::vector<LampRecord> lamps = std::vector<LampRecord>(kMuxLamps);
    std::array<int32_t, 32> latched{};
    bool clamped = false;

    void Strobe(int32_t bank, int32_t column, int32_t drive, int32_t step) {
        const auto e = static_cast<size_t>(column + 16 * bank);
        const int32_t driven = latched[e];
        latched[e] = drive;
        for (size_t c = 0; c < 16; ++c) {
            for (size_t bit = 0; bit < 8; ++bit) {
                LampRecord& l = lamps[static_cast<size_t>(bank) * kLampsPerBank + c * 8 + bit];
                if (c != static_cast<size_t>(column) && clamped) {
                    l.LampOffTime = std::min(l.LampOffTime + step, kLampOnLimit);
                    l.LampOnTime = std::max(l.LampOnTime - step, -kLampOnLimit);
                } else if (c != static_cast<size_t>(column)) {
                    if (l.LampOffTime < kLampOnLimit) l.LampOffTime += step;
                    if (l.LampOnTime > -kLampOnLimit) l.LampOnTime -= step;
                } else if (driven & (1 << bit)) {
                    const int32_t on = std::max(l.LampOnTime, 0) + step;
                    if (l.LampLastOnTime < on) l.LampOnTimeHeld = on;
                    l.LampLastOnTime = on;
                    l.LampOffTime = 0;
                    l.LampOnTime = std::min(on, kLampOnLimit);
                } else {
                    if (l.LampOffTime < kLampDarkLimit) l.LampOffTime += step;
                    if (l.LampOnTime > -kLampDarkLimit) l.LampOnTime -= step;
                    l.LampOnTime = std::max(l.LampOnTime, -kLampOnLimit);
                    l.LampOffTime = std::min(l.LampOffTime, kLampOnLimit);
                }
            }
        }
    }
};

// Lamps start anywhere a saved state can put them, are driven at random,
// the strobe period changes now and then, and the times are read back at
// random strobes (a frame's refresh, a save): every read matches the rule
// applied strobe by strobe, the darkening bounded (M1, System 85) or clamped
// (System 83).
class LampMuxDarkening : public ::testing::TestWithParam<bool> {};

TEST_P(LampMuxDarkening, OwedDarkeningMatchesEveryStrobeApplied) {
    std::mt19937 rng(85);
    const int32_t L = kLampOnLimit;
    const int32_t starts[] = {-L - 9, -L, -L + 1, -1, 0, 1, 999, L - 1000, L - 1, L, L + 3};
    const int32_t periods[] = {1000, 1, 7, 999, 1001, 40000, L / 3, L + 1};
    ReferenceMux reference;
    reference.clamped = GetParam();
    for (LampRecord& l : reference.lamps) {
        l.LampOnTime = starts[rng() % std::size(starts)];
        l.LampOffTime = starts[rng() % std::size(starts)];
        l.LampLastOnTime = starts[rng() % std::size(starts)];
        l.LampOnTimeHeld = starts[rng() % std::size(starts)];
    }
    std::vector<LampRecord> records = reference.lamps;
    LampMux mux;
    machine::LampStrobe strobe;
    LampTimes times;
    times.ClampedDarkening = GetParam();
    times.LoadFrom(records);
    int reads = 0;
    for (int n = 0; n < 6000; ++n) {
        if (rng() % 200 == 0) mux.StrobePeriod = periods[rng() % std::size(periods)];
        const int32_t column = (mux.Strobe + 1) & 15;
        // Lamps mostly dark, so that cells reach their limits and stay.
        const auto drive = [&] { return rng() % 4 == 0 ? static_cast<int32_t>(rng() & 0xFF) : 0; };
        mux.Lamps1[static_cast<size_t>(column)] = drive();
        mux.Lamps2[static_cast<size_t>(column)] = drive();
        const int32_t step = mux.StrobePeriod;
        StepLampMux(mux, step - mux.StrobeCount, strobe, times);
        ASSERT_EQ(mux.Strobe, column);
        reference.Strobe(0, column, mux.Lamps1[static_cast<size_t>(column)], step);
        reference.Strobe(1, column, mux.Lamps2[static_cast<size_t>(column)], step);
        if (rng() % 97 != 0 && n != 5999) continue;
        times.StoreTo(records);
        ++reads;
        for (size_t i = 0; i < kMuxLamps; ++i) {
            const LampRecord& got = records[i];
            const LampRecord& want = reference.lamps[i];
            ASSERT_EQ(got.LampOnTime, want.LampOnTime) << "lamp " << i << " strobe " << n;
            ASSERT_EQ(got.LampOffTime, want.LampOffTime) << "lamp " << i << " strobe " << n;
            ASSERT_EQ(got.LampLastOnTime, want.LampLastOnTime) << "lamp " << i;
            ASSERT_EQ(got.LampOnTimeHeld, want.LampOnTimeHeld) << "lamp " << i;
        }
        // A load between reads (a saved state, a cleared lamp set) starts
        // the owed strobes afresh.
        if (rng() % 3 == 0) times.LoadFrom(records);
    }
    EXPECT_GT(reads, 30);
}

INSTANTIATE_TEST_SUITE_P(BoundedAndClamped, LampMuxDarkening, ::testing::Bool());

}  // namespace
}  // namespace orvex::m1sys85
