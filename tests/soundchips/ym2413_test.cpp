// The YM2413: a keyed channel sounds at the pitch its F-number and block
// give, rhythm mode plays in the rhythm channels only, and the output rate
// does not change the pitch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include "chips/ym2413/ym_2413.h"
#include "soundchips_fixture.h"

namespace orvex::chips {
namespace {

double PeakHz(const std::vector<int16_t>& values, double rate, double from, double to) {
    double best = 0, bestHz = 0;
    for (double hz = from; hz <= to; hz += 0.25) {
        std::complex<double> sum;
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
        std::complex<double> w = 1.0;
        for (int16_t v : values) {
            sum += static_cast<double>(v) * w;
            w *= step;
        }
        if (std::abs(sum) > best) best = std::abs(sum), bestHz = hz;
    }
    return bestHz;
}

void Write(YM2413& ym, int reg, int value) {
    ym.YMWriteReg(reg);
    ym.YMWriteData(value);
}

// A plain sine voice as the user instrument: the modulator silenced, the
// carrier sustained at full level.
void SineVoice(YM2413& ym) {
    const int user[8] = {0x01, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x00};
    for (int r = 0; r < 8; ++r) Write(ym, r, user[r]);
}

TEST(YM2413, KeyedChannelSoundsAtTheFormulaFrequency) {
    struct Case {
        int fnum, block, rate;
    };
    for (const Case& c : {Case{288, 4, 64000}, Case{400, 5, 64000}, Case{172, 3, 44100}}) {
        SCOPED_TRACE(c.fnum);
        YM2413 ym;
        ym.YMInitialize(kYMClock, c.rate);
        ym.YMReset();
        SineVoice(ym);
        Write(ym, 0x30, 0x00);
        Write(ym, 0x10, c.fnum & 0xFF);
        Write(ym, 0x20, 0x10 | c.block << 1 | c.fnum >> 8);
        std::vector<int16_t> out(static_cast<size_t>(c.rate / 2));
        for (int16_t& v : out) v = ym.YMGetByte();
        const double expected = c.fnum * (kYMClock / 72.0) * std::exp2(c.block - 1) / 524288.0;
        EXPECT_NEAR(PeakHz(out, c.rate, expected * 0.9, expected * 1.1), expected, expected * 0.01);
        EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);
    }
}

TEST(YM2413, RhythmModeSoundsOnlyInTheRhythmChannels) {
    YM2413 ym;
    for (int ch = 0; ch < 9; ++ch) {
        Write(ym, 0x10 + ch, 0x80);
        Write(ym, 0x20 + ch, 0x0A);  // block 5, key off
        Write(ym, 0x30 + ch, 0x10);  // an instrument, loudest
    }
    auto energy = [&ym] {
        std::array<double, kYMChannels> sum{};
        std::array<int32_t, kYMChannels> one{};
        for (int i = 0; i < 20000; ++i) {
            ym.Generate(&one);
            for (size_t ch = 0; ch < one.size(); ++ch) sum[ch] += std::abs(one[ch]);
        }
        return sum;
    };
    // The rhythm keys without rhythm mode play nothing.
    Write(ym, 0x0E, 0x1F);
    for (double e : energy()) EXPECT_EQ(e, 0.0);
    Write(ym, 0x36, 0x00);
    Write(ym, 0x37, 0x00);
    Write(ym, 0x38, 0x00);
    Write(ym, 0x0E, 0x3F);
    const auto e = energy();
    for (size_t ch = 0; ch < 6; ++ch) EXPECT_EQ(e[ch], 0.0) << ch;
    for (size_t ch = 6; ch < 9; ++ch) EXPECT_GT(e[ch], 0.0) << ch;
}

TEST(YM2413, UndecodedRegistersAndResetAreQuiet) {
    YM2413 ym;
    Write(ym, 0x19, 0x55);
    Write(ym, 0x40, 0x55);
    EXPECT_EQ(ym.State.Regs[0x19], 0);
    SineVoice(ym);
    Write(ym, 0x10, 0x80);
    Write(ym, 0x20, 0x18);
    bool sounded = false;
    for (int i = 0; i < 2000; ++i) sounded |= ym.YMGetByte() != 0;
    EXPECT_TRUE(sounded);
    ym.YMReset();
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(ym.YMGetByte(), 0);
}

// Every voice path at once: all instruments, the user instrument with
// tremolo, vibrato, feedback and key scaling, keys released with and
// without sustain, then rhythm mode; the chip's values as first made, to
// the bit, so that a faster generator stays the same chip.
TEST(YM2413, EveryVoicePathKeepsItsValues) {
    YM2413 ym;
    const int user[8] = {0xE3, 0xD1, 0x9C, 0x1D, 0xA5, 0xC3, 0x43, 0x36};
    for (int r = 0; r < 8; ++r) Write(ym, r, user[r]);
    uint64_t hash = 14695981039346656037ull;
    int sounding = 0;
    auto run = [&](int samples) {
        std::array<int32_t, kYMChannels> channels{};
        for (int i = 0; i < samples; ++i) {
            const int32_t total = ym.Generate(&channels);
            sounding += total != 0;
            for (int32_t v : channels) hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
            hash = (hash ^ static_cast<uint32_t>(total)) * 1099511628211ull;
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int ch = 0; ch < 9; ++ch) {
            const int fnum = 90 + 47 * ch + 31 * pass;
            Write(ym, 0x10 + ch, fnum & 0xFF);
            Write(ym, 0x30 + ch, ((ch * 2 + pass * 5) % 16) << 4 | (ch + pass) % 16);
            Write(ym, 0x20 + ch, 0x10 | (ch % 2) << 5 | ((ch + pass) % 8) << 1 | fnum >> 8);
        }
        run(9000);
        for (int ch = 0; ch < 9; ch += 2) Write(ym, 0x20 + ch, (ch % 4) << 4);
        run(15000);
    }
    Write(ym, 0x36, 0x21);
    Write(ym, 0x37, 0x43);
    Write(ym, 0x38, 0x65);
    Write(ym, 0x0E, 0x3F);
    run(12000);
    Write(ym, 0x0E, 0x2A);
    run(8000);
    Write(ym, 0x0E, 0x35);
    run(8000);
    // Every key up, then a reset and a silent stretch in which the tremolo,
    // vibrato and noise run on unheard, then a voice and the drums again.
    Write(ym, 0x0E, 0x00);
    for (int ch = 0; ch < 9; ++ch) Write(ym, 0x20 + ch, 0x00);
    run(30000);
    ym.YMReset();
    run(20000);
    for (int r = 0; r < 8; ++r) Write(ym, r, user[r]);
    Write(ym, 0x10, 0xC3);
    Write(ym, 0x20, 0x1A);
    Write(ym, 0x37, 0x11);
    Write(ym, 0x0E, 0x39);
    run(5000);
    EXPECT_GT(sounding, 60000);
    EXPECT_EQ(hash, 2862970637856474074u);
}

}  // namespace
}  // namespace orvex::chips

namespace orvex::chips {
namespace {

// A chip that falls silent and is keyed again: the values in blocks (which
// leap over the silence) and one by one come out alike, and so does the
// state the silence leaves for the next note, vibrato phases included.
TEST(YM2413, SilenceInBlocksLeavesTheChipAsValueByValue) {
    YM2413 blocks;
    YM2413 single;
    // Vibrato on both operators, a fast release, feedback, a high pitch.
    const int user[8] = {0x61, 0x61, 0x05, 0x07, 0xF0, 0xF0, 0x0F, 0x0F};
    for (YM2413* ym : {&blocks, &single}) {
        for (int r = 0; r < 8; ++r) Write(*ym, r, user[r]);
        Write(*ym, 0x10, 0xA0);
        Write(*ym, 0x20, 0x1B);
    }
    std::vector<int16_t> a;
    std::vector<int16_t> b;
    auto run = [&](size_t values) {
        const size_t at = a.size();
        a.resize(at + values);
        blocks.YMGetBytes(std::span<int16_t>(a.data() + at, values));
        for (size_t i = 0; i < values; ++i) b.push_back(single.YMGetByte());
    };
    for (int note = 0; note < 3; ++note) {
        run(3000);
        for (YM2413* ym : {&blocks, &single}) Write(*ym, 0x20, 0x0B);
        // Released; then long silences, across the vibrato's eighths.
        for (size_t values : {5000u, 1u, 2u, 977u, 40000u, 12345u}) run(values);
        for (YM2413* ym : {&blocks, &single}) Write(*ym, 0x20, 0x1B);
    }
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](int16_t v) { return v != 0; }));
    EXPECT_EQ(blocks.State.Phase, single.State.Phase);
    EXPECT_EQ(blocks.State.NoiseRNG, single.State.NoiseRNG);
    EXPECT_EQ(blocks.State.AMCounter, single.State.AMCounter);
    EXPECT_EQ(blocks.State.PMCounter, single.State.PMCounter);
    EXPECT_EQ(blocks.State.EnvCounter, single.State.EnvCounter);
    EXPECT_EQ(blocks.State.FeedbackA, single.State.FeedbackA);
    EXPECT_EQ(blocks.State.FeedbackB, single.State.FeedbackB);
    EXPECT_EQ(blocks.State.ResampleAccumulator, single.State.ResampleAccumulator);
}

TEST(YM2413, UpdatePushesWhatTheValuesAre) {
    // The update pushes a silent chip's values as a count of zeros: what
    // reaches the stream, and the chip after, are what making the values
    // one by one and pushing them gives, across notes, releases and
    // silences of every length, in rhythm mode too, where the noise sounds.
    soundchips::test::KeepingAudio audio;
    YM2413 updated, single;
    const int user[8] = {0x61, 0x61, 0x05, 0x07, 0xF0, 0xF0, 0x0F, 0x0F};
    for (YM2413* ym : {&updated, &single}) {
        ym->YMInitialize(kYMClock, kYMOutputRate);
        ym->YMReset();
        for (int r = 0; r < 8; ++r) Write(*ym, r, user[r]);
    }
    platform::audio::Handle stream = 0;
    std::vector<int16_t> buffer, expected;
    const auto update = [&](int32_t n) {
        audio.queued = (32000 - n) / 2;
        const size_t before = stream == 0 ? 0 : audio.streams[stream].data.size();
        updated.YM2413Update(audio, stream, buffer);
        const size_t pushed = audio.streams[stream].data.size() - before;
        ASSERT_GT(pushed, 0u);
        // The chip makes one value more than it pushes.
        for (size_t i = 0; i < pushed; ++i) expected.push_back(single.YMGetByte());
        single.YMGetByte();
    };
    const auto write = [&](int reg, int value) {
        Write(updated, reg, value);
        Write(single, reg, value);
    };
    update(0);  // no stream yet: silent from reset
    for (int note = 0; note < 2; ++note) {
        write(0x10, 0xA0);
        write(0x20, 0x1B);  // keyed
        update(3001);
        write(0x20, 0x0B);  // released
        for (int32_t n : {2, 5000, 1, 30000, 977}) update(n);
        write(0x0E, note == 0 ? 0x3F : 0x00);  // rhythm mode, all five struck, then off
        for (int32_t n : {4000, 3, 31999}) update(n);
    }
    EXPECT_EQ(audio.streams[stream].data, expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](int16_t v) { return v != 0; }));
    EXPECT_EQ(updated.State.NoiseRNG, single.State.NoiseRNG);
    EXPECT_EQ(updated.State.Phase, single.State.Phase);
    EXPECT_EQ(updated.State.EnvLevel, single.State.EnvLevel);
    EXPECT_EQ(updated.State.ResampleAccumulator, single.State.ResampleAccumulator);
}

}  // namespace
}  // namespace orvex::chips
