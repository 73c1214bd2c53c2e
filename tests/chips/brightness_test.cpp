/*
 * Pins the brightness arithmetic by calling the calculation functions with times chosen on either
 * side of each threshold. The lamp function derives a step from each configured time, counts how
 * many steps the on-time and off-time exceed, and returns the glow level less the fade level. A
 * stored level travels between calls, in the lamp cells or in a variable passed to the segment
 * function, so the tests check it beside the result.
 */
#include "chips/brightness/brightness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvex::chips {
namespace {

// The step is the time divided by 63 and rounded: 31 / 63 is about 0.49 and gives 0, while 32 / 63
// is about 0.51 and gives 1.
TEST(LampBrightness, StepsRoundToNearest) {
    struct Case {
        int32_t time, step;
    };
    // Halves never occur; negative times round away from 0 as positive ones.
    for (const Case& c :
         {Case{30000, 476}, Case{31, 0}, Case{32, 1}, Case{6300, 100}, Case{-31, 0}, Case{-32, -1},
          Case{-30000, -476}, Case{INT32_MAX, 34087042}, Case{INT32_MIN, -34087042}}) {
        LampBrightnessCells lamp;
        lamp.LampFadeTime = c.time;
        lamp.LampGlowTime = c.time;
        CalcLampBrightness(lamp, 0, 0);
        EXPECT_EQ(lamp.LampFadeStep, c.step) << c.time;
        EXPECT_EQ(lamp.LampGlowStep, c.step) << c.time;
    }
}

TEST(LampBrightness, GlowLevelsFromOnTime) {
    struct Case {
        int32_t onTime, level;
    };
    // With a glow time of 6300 the step is 100, and a level needs an on-time strictly above its
    // bound. So 6300 stops at 62, since it does not exceed 63 * 100, and 6301 reaches 63.
    for (const Case& c : {Case{0, 0}, Case{100, 0}, Case{101, 1}, Case{6300, 62}, Case{6301, 63},
                          Case{1000000, 63}, Case{-5, 0}}) {
        LampBrightnessCells lamp;
        lamp.LampGlowTime = 6300;
        EXPECT_EQ(CalcLampBrightness(lamp, c.onTime, 0), c.level) << c.onTime;
    }
    LampBrightnessCells instant;  // glow time 0: any positive on-time is full
    EXPECT_EQ(CalcLampBrightness(instant, 1, 0), 63);
    EXPECT_EQ(CalcLampBrightness(instant, 0, 0), 0);
}

// A step of 0 or below (a fade or glow time under 32 cycles, or negative)
// gives the first k from 63 down with time > k * step, as the counted rule
// does, over the times at and around each bound.
TEST(LampBrightness, NoPositiveStepKeepsTheCountedRule) {
    // Reference model. The product is 64-bit because 63 * INT32_MIN does not fit in 32 bits. With
    // a step of 0 or below, k = 63 has the lowest bound, so the answer is either 63 or 0: for step
    // -2, time -125 gives 63 and -126 gives 0.
    const auto counted = [](int32_t time, int32_t step) {
        for (int32_t k = 63; k >= 1; --k)
            if (static_cast<int64_t>(time) > static_cast<int64_t>(k) * step) return k;
        return 0;
    };
    for (const int32_t step : {0, -1, -2, -476, -34087042, INT32_MIN}) {
        for (const int64_t base : {int64_t{0}, int64_t{63} * step, int64_t{62} * step}) {
            for (int64_t d = -2; d <= 2; ++d) {
                const int64_t t = base + d;
                // Some bounds lie outside the 32-bit range, as every non-zero bound for INT32_MIN
                // does; casting them would test a different time.
                if (t < INT32_MIN || t > INT32_MAX) continue;
                const auto time = static_cast<int32_t>(t);
                EXPECT_EQ(StepLevel(time, step), counted(time, step)) << time << " " << step;
            }
        }
        EXPECT_EQ(StepLevel(INT32_MAX, step), counted(INT32_MAX, step)) << step;
        EXPECT_EQ(StepLevel(INT32_MIN, step), counted(INT32_MIN, step)) << step;
    }
}

TEST(LampBrightness, FadeStoresAndDrivenLampKeepsItsFloor) {
    LampBrightnessCells lamp;
    lamp.LampGlowTime = 0;
    lamp.LampFadeTime = 6300;
    EXPECT_EQ(CalcLampBrightness(lamp, 10, 3150), 32);  // 63 - 31
    EXPECT_EQ(lamp.LampStoredLevel, 32);

    lamp.LampGlowTime = 6300;  // glow 10 with fade 63
    // The result is not clamped at 0: 10 - 63 is returned and stored as -53.
    EXPECT_EQ(CalcLampBrightness(lamp, 1001, 1000000), -53);
    EXPECT_EQ(lamp.LampStoredLevel, -53);

    lamp.LampStoredLevel = 40;
    // With no off-time the stored level is a floor: the on-time alone would give 5, so 40 stands.
    EXPECT_EQ(CalcLampBrightness(lamp, 501, 0), 40);
    EXPECT_EQ(lamp.LampStoredLevel, 40);
}

TEST(SegmentBrightness, Tables) {
    struct Case {
        int32_t onTime, offTime, stored, level, storedAfter;
    };
    const Case cases[] = {
        {4500, 0, 0, 14, 0},      {4501, 0, 0, 15, 0},      {1, 0, 0, 1, 0},
        {200, 0, 0, 1, 0},        {201, 0, 0, 2, 0},        {0, 0, 0, 0, 0},
        {3001, 12000, 0, 11, 11}, {3001, 12001, 0, 10, 10}, {0, 48001, 0, -15, -15},
        {3001, 36001, 0, 2, 2},   {3001, 38000, 0, 2, 2},   {601, 0, 9, 9, 9},
    };
    for (const Case& c : cases) {
        // Passed by reference. The rows with an off-time of 0 leave it as it was, while those with
        // an off-time store the returned level.
        int32_t stored = c.stored;
        EXPECT_EQ(CalcSegmentBrightness(stored, c.onTime, c.offTime), c.level)
            << c.onTime << " " << c.offTime;
        EXPECT_EQ(stored, c.storedAfter);
    }
}

}  // namespace
}  // namespace orvex::chips
