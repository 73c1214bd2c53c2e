// The AY-3-8910: its volume table, register writes and reads, the bus
// routines of the boards, the envelope shapes and the renderer's queueing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "chips/ay8910/ay_8910.h"
#include "soundchips_fixture.h"

namespace orvex::chips {
namespace {

TEST(AY8910, VolumeTableAndUpdateStepPerBoard) {
    AY8910 ay;
    ay.AY8912_init(kAYOnMPU4);
    const std::array<int32_t, 32> expected = {0,    116,  137,  163,   194,   230,   274,   325,
                                              386,  459,  545,  648,   770,   915,   1088,  1293,
                                              1536, 1826, 2170, 2579,  3065,  3642,  4329,  5145,
                                              6114, 7267, 8636, 10264, 12199, 14499, 17231, 20480};
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(ay.State.VolTable[i], expected[i]) << i;
    for (size_t i = 32; i < 65; ++i) EXPECT_EQ(ay.State.VolTable[i], 0);
    EXPECT_EQ(ay.State.ConfigA[0], 820);
    EXPECT_EQ(ay.State.ConfigD[0], 10000);

    struct Case {
        AYBoardSetup board;
        double step;
    };
    for (const Case& c :
         {Case{kAYOnMPU4, 9754.195}, Case{kAYOnSystem83, 16777.216}, Case{kAYOnM1, 8388.608}}) {
        ay.AY8912_init(c.board);
        EXPECT_NEAR(ay.State.UpdateStep, c.step, 0.001);
        // All periods zero in the registers: the minimum period, half for the envelope.
        const int32_t p = static_cast<int32_t>(std::nearbyint(ay.State.UpdateStep));
        EXPECT_EQ(ay.State.PeriodA, p);
        EXPECT_EQ(ay.State.PeriodN, p);
        EXPECT_EQ(ay.State.PeriodE, p / 2);
        EXPECT_EQ(ay.State.OutputN, 255);
        EXPECT_EQ(ay.State.RNG, 1);
    }
}

TEST(AY8910, RegisterWritesMaskAndSetPeriodsAndAmplitudes) {
    AY8910 ay;
    ay.AY8912_init(kAYOnMPU4);
    ay.WriteRegister(0, 0x34);
    ay.WriteRegister(1, 0x12);
    EXPECT_EQ(ay.ReadRegister(1), 0x02);
    EXPECT_EQ(ay.State.PeriodA, static_cast<int32_t>(std::nearbyint(0x234 * ay.State.UpdateStep)));

    ay.WriteRegister(8, 0x0F);
    EXPECT_EQ(ay.State.VolA, 20480);
    EXPECT_EQ(ay.State.EnvelopeA, 0);
    ay.WriteRegister(8, 0x1F);
    EXPECT_NE(ay.State.EnvelopeA, 0);
    EXPECT_EQ(ay.State.VolA, ay.State.VolE);
    ay.WriteRegister(9, 0x00);
    EXPECT_EQ(ay.State.VolB, 0);

    // Numbers past 15 are ignored and read as 0.
    ay.WriteRegister(16, 0x55);
    EXPECT_EQ(ay.State.Regs[16], 0);
    EXPECT_EQ(ay.ReadRegister(16), 0);

    // Ports: an input reads its image inverted, an output reads 0 and keeps what was written.
    ay.State.PortAIn = 0x08;
    EXPECT_EQ(ay.ReadRegister(14), 0xF7);
    ay.WriteRegister(7, 0x40);
    ay.WriteRegister(14, 0x5A);
    EXPECT_EQ(ay.State.PortAOut, 0x5A);
    EXPECT_EQ(ay.ReadRegister(14), 0);
    EXPECT_EQ(ay.State.PortAChange, 0x5A);
}

TEST(AY8910, BoardBusRoutines) {
    AY8910 ay;
    ay.AY8912_init(kAYOnSystem83);
    // System 83: a latched number past 15 makes data writes and reads do nothing.
    ay.Sys83Write(3, 0x13);
    EXPECT_EQ(ay.Sys83Read(3), 0x13);
    ay.Sys83Write(1, 0x44);
    EXPECT_EQ(ay.Sys83Read(2), 0);
    // DIP switch 3 on, the others off: port A as input reads 0xF7.
    ay.LoadSystem83Dips(1 << 3 | 1 << 9);
    ay.Sys83Write(3, 14);
    EXPECT_EQ(ay.Sys83Read(2), 0xF7);
    ay.Sys83Write(3, 15);
    EXPECT_EQ(ay.Sys83Read(2), 0xFD);
    ay.Sys83Write(3, 0x02);
    ay.Sys83Write(1, 0x44);
    EXPECT_EQ(ay.Sys83Read(2), 0x44);
    EXPECT_EQ(ay.Sys83Read(0), 0);
    // M1 and Scorpion 1: address flag latches the low four bits.
    ay.WriteAddressOrData(0x34, 1);
    EXPECT_EQ(ay.State.LatchM1, 4);
    ay.WriteAddressOrData(0x77, 0);
    EXPECT_EQ(ay.ReadRegister(4), 0x77);
    // System 85.
    ay.LatchAddress(0x14);
    EXPECT_EQ(ay.ReadAddress(), 0x04);
    ay.WriteData(0x20);
    EXPECT_EQ(ay.ReadData(), 0x20);
}

// The envelope's amplitude at each rendered value.
std::vector<int32_t> Envelope(int32_t shape, int32_t values) {
    AY8910 ay;
    ay.AY8912_init(kAYOnMPU4);
    ay.WriteRegister(11, 1);  // a short period: one step every few values
    ay.WriteRegister(13, shape);
    std::vector<int32_t> out;
    std::vector<int16_t> buffer(2);
    for (int32_t i = 0; i < values; ++i) {
        ay.Render(1, buffer);
        out.push_back(ay.State.VolE);
    }
    return out;
}

TEST(AY8910, EnvelopeShapes) {
    const int32_t top = 20480;
    // 0x00 falls once and holds at 0.
    std::vector<int32_t> fall = Envelope(0x00, 400);
    EXPECT_EQ(fall.back(), 0);
    EXPECT_TRUE(std::is_sorted(fall.rbegin(), fall.rend()));
    // 0x0C ramps up again and again: it reaches the top and drops to 0 repeatedly.
    std::vector<int32_t> saw = Envelope(0x0C, 400);
    int32_t drops = 0;
    for (size_t i = 1; i < saw.size(); ++i) drops += saw[i] < saw[i - 1];
    EXPECT_GE(drops, 3);
    EXPECT_EQ(*std::max_element(saw.begin(), saw.end()), top);
    // 0x0E goes up, down, up: no sudden drop from the top to the bottom.
    std::vector<int32_t> tri = Envelope(0x0E, 400);
    int32_t turns = 0;
    for (size_t i = 2; i < tri.size(); ++i) {
        EXPECT_FALSE(tri[i - 1] == top && tri[i] == 0);
        turns += (tri[i] - tri[i - 1]) * (tri[i - 1] - tri[i - 2]) < 0;
    }
    EXPECT_GE(turns, 3);
}

TEST(AY8910, OutputIsNonNegativeAndFullScaleIs20480) {
    AY8910 ay;
    ay.AY8912_init(kAYOnMPU4);
    // Tones and noise off: every output stays high for the whole value.
    ay.WriteRegister(7, 0x3F);
    for (int32_t r = 8; r <= 10; ++r) ay.WriteRegister(r, 0x0F);
    std::vector<int16_t> buffer(11);
    ay.Render(10, buffer);
    // Value 10 is the one rendered ahead, past the idle counters' reach.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], 20480) << i;
    // Tone and noise on with the envelope: never below zero.
    ay.WriteRegister(7, 0x00);
    ay.WriteRegister(6, 3);
    ay.WriteRegister(8, 0x1F);
    ay.WriteRegister(13, 0x0E);
    std::vector<int16_t> more(2001);
    ay.Render(2000, more);
    EXPECT_GE(*std::min_element(more.begin(), more.end()), 0);
}

// A saved state from a file may hold periods no register write gives: the
// chip renders silence and returns instead of stepping for ever.
TEST(AY8910, APeriodOfZeroFromAStateRendersSilence) {
    for (int32_t AY8910State::*period :
         {&AY8910State::PeriodA, &AY8910State::PeriodN, &AY8910State::PeriodE}) {
        AY8910 ay;
        ay.AY8912_init(kAYOnMPU4);
        ay.WriteRegister(7, 0x00);
        ay.WriteRegister(8, 0x1F);
        ay.State.*period = 0;
        std::vector<int16_t> buffer(101, 7);
        ay.Render(100, buffer);
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 101);
    }
}

TEST(AY8910, EveryMixOfToneNoiseAndEnvelopeKeepsItsValues) {
    // The renderer's values as first made, to the bit, over every board's
    // clock, every envelope shape and the mixer's tone and noise gates, so
    // that a faster renderer stays the same chip.
    uint64_t hash = 14695981039346656037ull;
    int64_t sum = 0;
    for (const AYBoardSetup& board : {kAYOnMPU4, kAYOnSystem83, kAYOnM1}) {
        AY8910 ay;
        ay.AY8912_init(board);
        std::vector<int16_t> buffer(301);
        for (int32_t shape = 0; shape < 16; ++shape) {
            ay.WriteRegister(0, 37 * shape + 11);
            ay.WriteRegister(1, shape % 3);
            ay.WriteRegister(2, 91 + 13 * shape);
            ay.WriteRegister(3, (shape + 1) % 2);
            ay.WriteRegister(4, 200 - 9 * shape);
            ay.WriteRegister(5, 0);
            ay.WriteRegister(6, 1 + shape * 2);
            ay.WriteRegister(7, (shape * 11) & 0x3F);
            ay.WriteRegister(8, shape % 4 == 0 ? 0x10 : shape);
            ay.WriteRegister(9, shape % 4 == 1 ? 0x10 : 15 - shape);
            ay.WriteRegister(10, shape % 2 == 0 ? 0x10 : 9);
            ay.WriteRegister(11, 40 + shape * 17);
            ay.WriteRegister(12, shape % 2);
            ay.WriteRegister(13, shape);
            for (int chunk = 0; chunk < 6; ++chunk) {
                // The last two chunks silent, the chip still running.
                if (chunk == 4)
                    for (int32_t r = 8; r <= 10; ++r) ay.WriteRegister(r, 0);
                ay.Render(300, buffer);
                for (int16_t v : buffer) {
                    hash = (hash ^ static_cast<uint16_t>(v)) * 1099511628211ull;
                    sum += v;
                }
                const AY8910State& st = ay.State;
                for (int32_t v : {st.CountA, st.CountB, st.CountC, st.CountN, st.OutputA,
                                  st.OutputB, st.OutputC, st.OutputN, st.RNG, st.MixA, st.MixB,
                                  st.MixC, st.CountE, st.CountEnv, st.MixLeft, st.MixNext})
                    hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
            }
        }
    }
    EXPECT_GT(sum, 0);
    EXPECT_EQ(hash, 10043669171699485344u);
}

TEST(AY8910, SteadyTonesKeepTheirValues) {
    // Tones no channel's noise reaches, as the boards' test programs and
    // melodies play them: long and short periods, full and part volume, the
    // envelope running and held, pinned to the values as first made.
    uint64_t hash = 14695981039346656037ull;
    for (const AYBoardSetup& board : {kAYOnMPU4, kAYOnSystem83, kAYOnM1}) {
        AY8910 ay;
        ay.AY8912_init(board);
        std::vector<int16_t> buffer(2001);
        for (int32_t tone = 0; tone < 8; ++tone) {
            ay.WriteRegister(0, 1 + 61 * tone);
            ay.WriteRegister(1, tone % 2);
            ay.WriteRegister(2, 7 + 23 * tone);
            ay.WriteRegister(3, tone / 3);
            ay.WriteRegister(4, 255 - 30 * tone);
            ay.WriteRegister(7, 0x38 | (tone & 7) | (tone == 5 ? 0x06 : 0));
            ay.WriteRegister(8, 15 - tone);
            ay.WriteRegister(9, tone % 3 == 0 ? 0x10 : 2 * tone);
            ay.WriteRegister(10, 9);
            ay.WriteRegister(11, 3 + 40 * tone);
            ay.WriteRegister(13, tone * 2);
            for (int32_t n : {2000, 1, 0, 777, 2000}) {
                ay.Render(n, buffer);
                for (int32_t i = 0; i <= n; ++i)
                    hash = (hash ^ static_cast<uint16_t>(buffer[static_cast<size_t>(i)])) *
                           1099511628211ull;
                const AY8910State& st = ay.State;
                for (int32_t v : {st.CountA, st.CountB, st.CountC, st.OutputA, st.OutputB,
                                  st.OutputC, st.MixA, st.MixB, st.MixC, st.CountE, st.Holding})
                    hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(hash, 8506697692943560800u);
}

TEST(AY8910, SilentBlocksStepTheNoiseAsValueByValue) {
    // A block nothing is heard in leaps the noise register over its
    // values; the noise must end where stepping value by value leaves it,
    // from any register a saved state can bring. (The idle tones' counts
    // are moved on by each block's length, so they are not compared.)
    struct Case {
        AYBoardSetup board;
        int32_t mixer, noisePeriod, rng;
    };
    const Case cases[] = {
        {kAYOnScorpion1, 0x00, 0, 1},       // reset: the noise at its fastest
        {kAYOnMPU4, 0x07, 31, 0x1ABCD},     // tones off, noise on
        {kAYOnM1, 0x30, 5, 0x1FFFF},        // channel A hears the noise
        {kAYOnSystem83, 0x1E, 1, -12345},   // a register no chip makes
        {kAYOnMPU3, 0x00, 17, 0x7FFFFFFF},  // nor this
        {kAYOnSystem85, 0x00, 2, 0},        // a stuck register
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rng);
        AY8910 block, single;
        for (AY8910* ay : {&block, &single}) {
            ay->AY8912_init(c.board);
            ay->WriteRegister(6, c.noisePeriod);
            ay->WriteRegister(7, c.mixer);
            ay->State.RNG = c.rng;
        }
        std::vector<int16_t> out(8001);
        for (int32_t n : {7999, 0, 1, 2500, 3}) {
            block.Render(n, out);
            for (int32_t i = 0; i <= n; ++i) single.Render(0, out);
            const AY8910State& a = block.State;
            const AY8910State& b = single.State;
            EXPECT_EQ(std::tie(a.RNG, a.OutputN, a.CountN, a.MixNoise, a.MixLeft, a.MixNext),
                      std::tie(b.RNG, b.OutputN, b.CountN, b.MixNoise, b.MixLeft, b.MixNext))
                << n;
        }
    }
}

TEST(AY8910, UpdateRendersOneAheadAndQueuesTheShortfall) {
    soundchips::test::KeepingAudio audio;
    AY8910 ay;
    ay.AY8912_init(kAYOnMPU4);
    platform::audio::Handle stream = 0;
    std::vector<int16_t> buffer;
    // No stream yet: it is made and filled to the target.
    ay.AY8912Update(audio, stream, 32000, buffer);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(audio.streams[stream].data.size(), 32000u);
    audio.streams[stream].data.clear();
    audio.queued = 1000;
    ay.AY8912Update(audio, stream, 32000, buffer);
    EXPECT_EQ(audio.streams[stream].data.size(), 30000u);
    // The value one ahead of those queued is rendered too.
    EXPECT_GE(buffer.size(), 30001u);
    audio.queued = 16000;
    audio.streams[stream].data.clear();
    ay.AY8912Update(audio, stream, 32000, buffer);
    EXPECT_TRUE(audio.streams[stream].data.empty());
}

TEST(AY8910, UpdatePushesWhatRenderMakes) {
    // The update pushes a silent chip's values as a count of zeros: what
    // reaches the stream, and the chip after, are what rendering the values
    // and pushing them gives, through silences, tones, noise and envelopes
    // with writes between the updates.
    soundchips::test::KeepingAudio audio;
    AY8910 updated, rendered;
    for (AY8910* ay : {&updated, &rendered}) ay->AY8912_init(kAYOnMPU4);
    platform::audio::Handle stream = 0;
    std::vector<int16_t> buffer, expected, values(40001);
    // Register writes, then the values asked for.
    struct Step {
        std::vector<std::pair<int32_t, int32_t>> writes;
        int32_t n;
    };
    const Step steps[] = {
        {{}, 16000},                                         // reset: silent
        {{{0, 0x40}, {7, 0x3E}, {8, 12}}, 3000},             // tone A
        {{{8, 0}}, 5000},                                    // volume 0: silent again
        {{{7, 0x37}, {6, 9}, {9, 15}}, 700},                 // noise on B
        {{{9, 0}, {7, 0x3F}}, 1},                            // all off, one value
        {{{10, 16}, {11, 0x20}, {13, 0x0E}}, 9000},          // envelope on C
        {{{10, 0}}, 20000},                                  // envelope gone: silent
        {{{2, 0x10}, {7, 0x3D}, {9, 0x10}, {13, 0}}, 4000},  // B on the envelope
        {{{9, 0}}, 2},
    };
    for (const Step& step : steps) {
        for (auto [r, v] : step.writes) {
            updated.WriteRegister(r, v);
            rendered.WriteRegister(r, v);
        }
        audio.queued = (32000 - step.n) / 2;
        if (stream == 0) audio.queued = 0;
        const size_t before = stream == 0 ? 0 : audio.streams[stream].data.size();
        updated.AY8912Update(audio, stream, 32000, buffer);
        const size_t pushed = audio.streams[stream].data.size() - before;
        ASSERT_GT(pushed, 0u);
        rendered.Render(static_cast<int32_t>(pushed), values);
        expected.insert(expected.end(), values.begin(), values.begin() + long(pushed));
    }
    EXPECT_EQ(audio.streams[stream].data, expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](int16_t v) { return v != 0; }));
    EXPECT_EQ(std::tie(updated.State.CountA, updated.State.CountB, updated.State.CountC,
                       updated.State.CountN, updated.State.CountE, updated.State.RNG,
                       updated.State.VolE, updated.State.OutputN),
              std::tie(rendered.State.CountA, rendered.State.CountB, rendered.State.CountC,
                       rendered.State.CountN, rendered.State.CountE, rendered.State.RNG,
                       rendered.State.VolE, rendered.State.OutputN));
}

}  // namespace
}  // namespace orvex::chips
