#include "chips/reels/starpoint_reel_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace orvex::chips {
namespace {

// Draws from a fixed cycle of values and counts them: both sides of a
// comparison must draw the same numbers in the same order.
class CountingRandom final : public core::Random {
  public:
    float Rnd() override {
        static constexpr std::array<float, 7> kValues = {0.13f, 0.91f, 0.5f, 0.02f,
                                                         0.77f, 0.38f, 0.64f};
        return kValues[draws++ % kValues.size()];
    }
    size_t draws = 0;
};

using Cells = std::array<int32_t, sizeof(ReelDriveState) / sizeof(int32_t)>;
Cells CellsOf(const ReelDriveState& r) {
    return std::bit_cast<Cells>(r);
}

// The coil pattern whose target phase is `phase` (see kStarpointStepTable).
constexpr std::array<int32_t, 8> kPhasePattern = {1, 5, 4, 6, 2, 10, 8, 9};

// A stretch of a reel's driving: `steps` writes, each moving the reel by
// `stride` phases (2 a full step, 1 a half step, negative backwards, 0 a
// pattern that decodes to no move), the gaps between them running from
// `firstGap` to `lastGap` cycles (a reel speeding up or slowing down), then
// `pause` cycles without a write.
struct Stretch {
    int32_t steps;
    int32_t stride;
    int32_t firstGap;
    int32_t lastGap;
    int32_t pause;
};

struct ReelScript {
    int32_t reelSteps;
    int32_t bounceEnable;
    int32_t bounceSpeed;
    int32_t bounceMax;
    std::vector<Stretch> stretches;
};

// Spin-ups and slow-downs that start bounces, stops by the time-out with and
// without a bounce, half steps, backward steps, writes during a bounce,
// patterns that move nothing, pauses a cycle either side of the stop, odd
// and degenerate bounce speeds, reels of other step counts.
const std::array<ReelScript, 6> kScripts = {{
    {96,
     1,
     0,
     4,
     {{4, 2, 14000, 2000, 0},
      {20, 2, 2000, 2000, 0},
      {4, 2, 2000, 14000, 200000},
      {4, -1, 14000, 2000, 0},
      {10, -1, 2000, 2000, 129999},
      {3, 1, 4000, 4000, 130001},
      {4, 2, 14000, 2000, 0},
      {4, 2, 2000, 14000, 1500},
      {6, 2, 3000, 3000, 200000}}},
    {96,
     0,
     0,
     3,
     {{25, 2, 2500, 2500, 140000},
      {4, -1, 15000, 3000, 0},
      {20, -1, 3000, 3000, 0},
      {4, -2, 3000, 15000, 90000},
      {4, 2, 14000, 2000, 250000}}},
    {200,
     1,
     137,
     6,
     {{4, 2, 14000, 2000, 0},
      {20, 1, 2000, 2000, 131000},
      {5, -2, 4000, 4000, 0},
      {4, 2, 3000, 15000, 1500},
      {10, 1, 3000, 3000, 200000},
      {4, 1, 14000, 2000, 300000}}},
    {96,
     1,
     60,
     2,
     {{6, 0, 3000, 3000, 129999},
      {8, 2, 6000, 6000, 130000},
      {7, 4, 5000, 3000, 0},
      {4, -2, 14000, 2000, 0},
      {4, -2, 2000, 14000, 160000}}},
    {96,
     1,
     1,
     5,
     {{4, 2, 14000, 2000, 0},
      {10, 2, 2000, 2000, 0},
      {4, 2, 2000, 14000, 60000},
      {10, -1, 3000, 3000, 150000},
      {4, 2, 14000, 2000, 200000}}},
    {48,
     1,
     -5,
     3,
     {{20, -2, 4000, 4000, 135000},
      {4, 1, 14000, 2000, 0},
      {4, 1, 2000, 14000, 175000},
      {4, -1, 14000, 2000, 140000}}},
}};

// One write due for a reel: its time and the phases it moves the reel by.
struct Due {
    int64_t at;
    int32_t stride;
};

std::vector<Due> Schedule(const ReelScript& script, int64_t start) {
    std::vector<Due> dues;
    int64_t at = start;
    for (const Stretch& s : script.stretches) {
        for (int32_t i = 0; i < s.steps; ++i) {
            const int32_t gap = s.steps > 1
                                    ? s.firstGap + (s.lastGap - s.firstGap) * i / (s.steps - 1)
                                    : s.firstGap;
            at += gap;
            dues.push_back({at, s.stride});
        }
        at += s.pause;
    }
    return dues;
}

// The reels and drivers of one side of the comparison.
struct Side {
    std::array<ReelDriveState, 6> reels{};
    CountingRandom random;
    platform::RecordingMessageBoxes boxes;
    ReelDrivers<ReelDriveState> drivers{reels, random, boxes};

    explicit Side(const std::array<ReelScript, 6>& scripts) {
        for (size_t i = 0; i < reels.size(); ++i) {
            ReelDriveState& r = reels[i];
            r.ReelSteps = scripts[i].reelSteps;
            r.ReelBounceEnable = scripts[i].bounceEnable;
            r.ReelBounceSpeed = scripts[i].bounceSpeed;
            r.ReelBounceMax = scripts[i].bounceMax;
            r.ReelBounceMin = 1;
            r.ReelBounceMaxOffset = 2;
            r.ReelOptoS = 3;
            r.ReelOptoE = 9;
            r.ReelOptoInv = static_cast<int32_t>(i % 2);
        }
    }
};

// Pattern for reel `reel` moved by `stride` from where it stands; 0 strides
// cycle through patterns that move nothing.
int32_t PatternFor(const ReelDriveState& r, int32_t stride, int32_t& junk) {
    if (stride == 0) {
        static constexpr std::array<int32_t, 5> kStill = {3, 7, 0, 15, 12};
        return kStill[static_cast<size_t>(junk++) % kStill.size()];
    }
    const int32_t column = ((r.ReelPosition % 8) + 8) % 8;
    return kPhasePattern[static_cast<size_t>(((column + stride) % 8 + 8) % 8)];
}

// The reference clocks every reel by every instruction's cycles; the clocked
// side owes them, in runs of instructions as the boards' quiet runs do
// (handed over in one go while short of the reels' next deadline) and one
// instruction at a time between runs. Writes drive a pair of reels in one
// byte (the M1's and System 85's reel ports), or reels 4 and 5 alone (the
// System 85's). The clocked side settles its reels now and then, as a frame
// does, and compares all six; each write compares the reels it drove.
void RunComparison(uint32_t seed, bool pairs) {
    Side eager(kScripts), lazy(kScripts);
    StarpointReelClock<ReelDriveState> clock(lazy.drivers);
    std::array<std::vector<Due>, 6> dues;
    std::array<size_t, 6> next{};
    for (size_t i = 0; i < 6; ++i) dues[i] = Schedule(kScripts[i], 1000 + 333 * i);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> cycles(2, 13);
    int32_t junk = 0;

    int64_t now = 0;
    int64_t pending = 0;  // the run's cycles not yet handed to the clock
    int64_t runLeft = 0;  // instructions left in the run
    int64_t bound = 0;    // the run's cycles must stay below this
    int64_t writes = 0, settles = 0;
    int64_t settleAt = 100000;
    const auto drive = [&](int32_t first, int32_t second, const std::array<int32_t, 2>& patterns) {
        for (size_t k = 0; k < 2; ++k) {
            const int32_t reel = k == 0 ? first : second;
            if (k == 1 && second == first) break;
            eager.drivers.WriteStarpointReel(patterns[k], reel);
        }
        if (runLeft > 0) {
            clock.Clock(static_cast<int32_t>(pending));
            pending = 0;
        }
        clock.SettleReel(first);
        clock.SettleReel(second);
        for (size_t k = 0; k < 2; ++k) {
            const int32_t reel = k == 0 ? first : second;
            if (k == 1 && second == first) break;
            lazy.drivers.WriteStarpointReel(patterns[k], reel);
        }
        clock.Rearm(first, second);
        if (runLeft > 0) bound = clock.NextDue([&] { return lazy.drivers.StarpointQuietCycles(); });
        for (const int32_t reel : {first, second}) {
            ASSERT_EQ(CellsOf(lazy.reels[static_cast<size_t>(reel)]),
                      CellsOf(eager.reels[static_cast<size_t>(reel)]))
                << "reel " << reel << " written at " << now;
        }
        ++writes;
    };
    // Past the last write, for the last stops and bounces.
    int64_t end = 0;
    for (const std::vector<Due>& d : dues) end = std::max(end, d.back().at + 400000);
    while (now < end) {
        // The instruction's writes, before its cycles.
        for (int32_t pair = 0; pair < 3; ++pair) {
            const int32_t low = 2 * pair;
            const bool single = !pairs && pair == 2;
            std::array<int32_t, 2> patterns{};
            std::array<bool, 2> due{};
            for (size_t k = 0; k < 2; ++k) {
                const auto reel = static_cast<size_t>(low) + k;
                due[k] = next[reel] < dues[reel].size() && dues[reel][next[reel]].at <= now;
                patterns[k] =
                    due[k] ? PatternFor(eager.reels[reel], dues[reel][next[reel]].stride, junk)
                           : eager.reels[reel].ReelCoilPattern;
                if (due[k]) ++next[reel];
            }
            if (single) {
                for (int32_t k = 0; k < 2; ++k)
                    if (due[static_cast<size_t>(k)])
                        drive(low + k, low + k, {patterns[static_cast<size_t>(k)], 0});
            } else if (due[0] || due[1]) {
                drive(low, low + 1, patterns);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        const int32_t ic = cycles(rng);
        now += ic;
        eager.drivers.RunStarpointReel(ic);
        if (runLeft == 0 && rng() % 8 == 0) {
            runLeft = 1 + rng() % 4000;
            pending = 0;
            bound = clock.NextDue([&] { return lazy.drivers.StarpointQuietCycles(); });
        }
        if (runLeft > 0 && pending + ic < bound) {
            pending += ic;
            if (--runLeft == 0) clock.Clock(static_cast<int32_t>(pending));
        } else {
            if (runLeft > 0) clock.Clock(static_cast<int32_t>(pending));
            runLeft = 0;
            clock.Clock(ic);
        }
        if (now >= settleAt) {
            // A frame: the run ends there.
            if (runLeft > 0) clock.Clock(static_cast<int32_t>(pending));
            runLeft = 0;
            settleAt = now + 50000 + rng() % 200000;
            clock.Settle();
            ++settles;
            for (size_t i = 0; i < 6; ++i)
                ASSERT_EQ(CellsOf(lazy.reels[i]), CellsOf(eager.reels[i]))
                    << "reel " << i << " at " << now;
        }
    }
    if (runLeft > 0) clock.Clock(static_cast<int32_t>(pending));
    clock.Settle();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(CellsOf(lazy.reels[i]), CellsOf(eager.reels[i])) << "reel " << i << " at the end";
    EXPECT_EQ(lazy.random.draws, eager.random.draws);
    // The scripts reach what they are for: bounces started, writes made.
    EXPECT_GE(eager.random.draws, 20u);
    EXPECT_GT(writes, 250);
    EXPECT_GT(settles, 0);
}

TEST(StarpointReelClock, OwedCyclesMatchClockingEveryReelEveryInstruction) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RunComparison(seed, true);
        if (HasFatalFailure()) return;
        RunComparison(seed, false);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace orvex::chips
