// The multiplexed lamps' times held to a plain model of the board's rule,
// lamp by lamp: every PIA 2 write integrates the strobe's column over the
// cycles since the last write, eight passes a lamp, and darkens every other
// column by those cycles, each time within the limits. The model keeps no
// times packed and no darkness owed; the board does both, four lamps at a
// time, and must give the same times. The strobes' on-times likewise, at a
// change of strobe.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "emulator/mpu3sys83_kit.h"
#include "mpu3/mpu3_fixture.h"

namespace orvex::mpu3::test {
namespace {

constexpr int32_t kOffLimit = 1000000;
constexpr int32_t kOnFloor = -50000;

struct Lamp {
    int32_t on, off, held, last;
};

// A time the model reached, which the board holds in 32 bits: the cases are
// chosen so that none passes them.
int32_t Held32(int64_t v) {
    EXPECT_EQ(v, static_cast<int32_t>(v)) << "a case outside the board's range";
    return static_cast<int32_t>(v);
}

// One write's integration of the column `column` whose latched byte is
// `drive`, and the darkening of the others, as the rule states it.
void ModelWrite(std::array<Lamp, 64>& lamps, int32_t column, int32_t drive, int64_t e) {
    for (int32_t c = 0; c < 8; ++c) {
        for (int32_t j = 0; j < 8; ++j) {
            Lamp& l = lamps[static_cast<size_t>(c * 8 + j)];
            if (c != column) {
                // No cycles, no darkening: a time outside the limits stays.
                if (e == 0) continue;
                l.off = Held32(std::min<int64_t>(l.off + e, kOffLimit));
                l.on = Held32(std::max<int64_t>(l.on - e, kOnFloor));
                continue;
            }
            if (drive & (1 << j)) {
                const int64_t first = std::max(l.on, 0) + e;
                const int32_t on = Held32(first + 7 * e);
                if (e > 0 || l.last < first) l.held = on;
                l.last = l.on = on;
                l.off = 0;
            } else {
                // Lamp j meets the limits after the (j + 1)-th of its passes.
                l.off =
                    Held32(std::min<int64_t>(Held32(l.off + (j + 1) * e), kOffLimit) + (7 - j) * e);
                l.on =
                    Held32(std::max<int64_t>(Held32(l.on - (j + 1) * e), kOnFloor) - (7 - j) * e);
            }
        }
    }
}

class Mpu3LampTimes : public Mpu3Fixture {};

// Random times on both sides of the limits and random drives over writes
// of from no cycles to millions; then one column written again and again
// for long, so that the darkness the others are owed passes 2^31, more
// than the board takes four lamps at a time.
TEST_F(Mpu3LampTimes, WritesMatchTheRuleLampByLamp) {
    Program({0x20, 0xFE});
    Pia(2).CRB = 0x04;  // port B's output register
    std::mt19937 rng(77);
    const std::vector<int32_t> cycleChoices = {0,     1,      7,      90,      650,
                                               25000, 400000, 999999, 1000001, 9876543};
    const std::vector<int32_t> timeChoices = {
        0,     1,       -1,      kOnFloor,  kOnFloor + 1, kOffLimit - 1, kOffLimit, kOffLimit + 5,
        30000, -400000, 1 << 27, -(1 << 27)};
    auto pick = [&rng](const std::vector<int32_t>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    };
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::array<Lamp, 64> model{};
        for (size_t i = 0; i < 64; ++i) {
            model[i] = {pick(timeChoices), pick(timeChoices), pick(timeChoices), pick(timeChoices)};
            render::LampRecord& r = emu->Layout.Lamps[i];
            r.LampOnTime = model[i].on;
            r.LampOffTime = model[i].off;
            r.LampOnTimeHeld = model[i].held;
            r.LampLastOnTime = model[i].last;
        }
        Board().PostLoad();
        machine::LampStrobe& s = emu->Strobe;
        std::array<int32_t, 8> driven{};
        for (size_t c = 0; c < 8; ++c) driven[c] = s.DriveByte[c];
        const auto write = [&](int32_t column, int32_t value, int32_t elapsed) {
            s.CurrentStrobe = column;
            s.StrobeCycles[0] = elapsed;
            Board().MPU3Write8(0x9802, value);
            ModelWrite(model, column, driven[static_cast<size_t>(column)], elapsed);
            driven[static_cast<size_t>(column)] = value;
        };
        for (int n = 0; n < 12; ++n) {
            write(std::uniform_int_distribution<int32_t>(0, 7)(rng),
                  std::uniform_int_distribution<int32_t>(0, 255)(rng), pick(cycleChoices));
        }
        if (trial % 4 == 0) {
            write(0, 0, 5);
            for (int n = 0; n < 10; ++n) write(0, 0, 250000000);
        }
        Board().PreSave();
        for (size_t i = 0; i < 64; ++i) {
            const render::LampRecord& r = emu->Layout.Lamps[i];
            ASSERT_EQ(r.LampOnTime, model[i].on) << "lamp " << i;
            ASSERT_EQ(r.LampOffTime, model[i].off) << "lamp " << i;
            ASSERT_EQ(r.LampOnTimeHeld, model[i].held) << "lamp " << i;
            ASSERT_EQ(r.LampLastOnTime, model[i].last) << "lamp " << i;
        }
    }
}

// A change of strobe, the rule's way: the strobe just left gains the
// cycles since the last change and is lit past 30,000, every other one of
// the eight loses them down to 0, and a time past 10,000,000 drops to 0.
TEST_F(Mpu3LampTimes, AStrobeChangeMovesTheOnTimesAsTheRuleDoes) {
    using machine::LampStrobe;
    struct Case {
        int32_t from, to, sinceChange;
        std::array<int32_t, 8> on;
    };
    const std::vector<Case> cases = {
        {0, 5, 100, {0, 10, 200, 30000, 29950, -5, 9999999, 10000001}},
        {3, 4, 29999, {1, 2, 3, 1, 5, 6, 7, 8}},
        {7, 0, 2, {0, 0, 0, 0, 0, 0, 0, 10000000}},
        {6, 1, 50, {11000000, 50, 49, 0, 0, 0, 9999990, 0}},
        // A state that left the strobe outside the eight: none gains.
        {12, 2, 700, {800, 700, 600, 0, 0, 0, 0, 0}},
        {-1, 7, 3, {4, 3, 2, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Program({0x01, 0x01, 0x01, 0x01});
        machine::LampStrobe& s = emu->Strobe;
        Pia(1).CA2Out = c.to & 1;
        Pia(2).CA2Out = (c.to >> 1) & 1;
        Pia(3).CA2Out = (c.to >> 2) & 1;
        s.CurrentStrobe = c.from;
        std::copy(c.on.begin(), c.on.end(), s.StrobeOnTime.begin());
        s.StrobeLit.fill(7);
        const int32_t total = Board().CPU().regs.TotalCycles + 2;  // after one NOP
        s.LastStrobeChange = total - c.sinceChange;
        std::array<int32_t, 8> on = c.on;
        std::array<int32_t, 32> lit{};
        lit.fill(7);
        for (size_t i = 0; i < 8; ++i) {
            if (static_cast<int32_t>(i) == c.from) {
                on[i] += c.sinceChange;
                if (on[i] > LampStrobe::kMaxOnTime) on[i] = 0;
                lit[i] = on[i] > LampStrobe::kLitOnTime ? 255 : 0;
            } else {
                on[i] = std::max(on[i] - c.sinceChange, 0);
                if (on[i] > LampStrobe::kMaxOnTime) on[i] = 0;
            }
        }
        Board().SingleStep();
        Board().RunSlice();
        ASSERT_EQ(Board().CPU().regs.TotalCycles, total);
        EXPECT_EQ(s.CurrentStrobe, c.to);
        EXPECT_EQ(s.PreviousStrobe, c.from);
        EXPECT_EQ(s.LastStrobeChange, total);
        EXPECT_TRUE(std::equal(on.begin(), on.end(), s.StrobeOnTime.begin()));
        EXPECT_EQ(s.StrobeLit, lit);
    }
}

}  // namespace
}  // namespace orvex::mpu3::test
