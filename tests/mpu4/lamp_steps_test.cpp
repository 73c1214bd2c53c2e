/*
 * Checks the lamp timing shortcuts against plain repetition. From the same starting times, one
 * copy of a lamp takes n single steps and another takes them in one call, lit and dark in turn,
 * and all four times must agree. The starts mix chosen values of the on time with random ones for
 * the rest.
 */
#include "boards/mpu4/lamp_steps.h"

#include <gtest/gtest.h>

#include <random>

namespace orvex::mpu4 {
namespace {

using render::kLampTimeLimit;
using render::LampRecord;

struct LampTimes {
    int32_t on, off, last, held;
    bool operator==(const LampTimes&) const = default;
};

// The order on, off, last, held is positional here and in the start values below; LampWith is the
// inverse.
LampTimes TimesOf(const LampRecord& lamp) {
    return {lamp.LampOnTime, lamp.LampOffTime, lamp.LampLastOnTime, lamp.LampOnTimeHeld};
}

LampRecord LampWith(const LampTimes& t) {
    LampRecord lamp;
    lamp.LampOnTime = t.on;
    lamp.LampOffTime = t.off;
    lamp.LampLastOnTime = t.last;
    lamp.LampOnTimeHeld = t.held;
    return lamp;
}

// The repeated steps taken at once must leave what the single steps leave,
// from any state a lamp can be in, saved states included.
TEST(LampSteps, RepeatedStepsMatchSingleSteps) {
    constexpr int32_t L = kLampTimeLimit;
    // Values just below, at and above the limit reach both sides of any clamp, and negative ones
    // stand for odd saved states.
    const int32_t times[] = {-L, -1, 0, 1, 700, L - 1, L, L + 1, 2 * L, 3 * L};
    const int32_t cycles[] = {0, 1, 37, 4000, L / 3, L, L + 5, 3 * L, -5, -L};
    const int32_t repeats[] = {1, 2, 3, 8, 16};
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pick(-L, 3 * L);
    int checked = 0;
    for (int round = 0; round < 4; ++round) {
        for (int32_t on : times) {
            for (int32_t c : cycles) {
                for (int32_t n : repeats) {
                    const int32_t last = round == 0 ? on : pick(rng);
                    const LampTimes start{on, pick(rng), last, pick(rng)};
                    LampRecord stepped = LampWith(start);
                    for (int32_t k = 0; k < n; ++k) LitStep(stepped, c);
                    LampRecord atOnce = LampWith(start);
                    LitSteps(atOnce, c, n);
                    ASSERT_EQ(TimesOf(atOnce), TimesOf(stepped))
                        << "on " << on << " last " << last << " cycles " << c << " x" << n;

                    LampRecord dark = LampWith(start);
                    for (int32_t k = 0; k < n; ++k) DarkStep(dark, c);
                    LampRecord darkAtOnce = LampWith(start);
                    DarkSteps(darkAtOnce, c, n);
                    ASSERT_EQ(TimesOf(darkAtOnce), TimesOf(dark));
                    ++checked;
                }
            }
        }
    }
    // Guards against loops that silently test nothing: 2000 combinations must have run.
    EXPECT_EQ(checked, 4 * 10 * 10 * 5);
}

}  // namespace
}  // namespace orvex::mpu4
