// The audio layer through its capture device: what is pushed or played comes
// out of the mix at the right pitch and level, the voice cap of a sample
// gives way oldest first, and the WAV and MP3 readers take what they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <span>

#include "core/temp_folder.h"
#include "packgen/sound_art.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/sample_decode.h"

namespace orvex::platform::audio {
namespace {

std::vector<int16_t> Sine(double hz, uint32_t rate, size_t count, double amplitude) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    return out;
}

// The frequency of the strongest bin of one channel, by a plain DFT scan
// with half-hertz steps around the expected tone.
double PeakHz(const std::vector<int16_t>& stereo, size_t channel, uint32_t rate, double from,
              double to) {
    double best = 0, bestHz = 0;
    for (double hz = from; hz <= to; hz += 0.5) {
        std::complex<double> sum;
        for (size_t i = channel, n = 0; i < stereo.size(); i += 2, ++n)
            sum += static_cast<double>(stereo[i]) *
                   std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(n) / rate);
        if (std::abs(sum) > best) best = std::abs(sum), bestHz = hz;
    }
    return bestHz;
}

// Sign changes of one channel over a stretch of frames: twice the cycles of
// a clean tone, whatever its level.
int ZeroCrossings(const std::vector<int16_t>& stereo, size_t channel, size_t firstFrame,
                  size_t frames) {
    int count = 0;
    for (size_t f = firstFrame + 1; f < firstFrame + frames; ++f)
        if ((stereo[2 * (f - 1) + channel] < 0) != (stereo[2 * f + channel] < 0)) ++count;
    return count;
}

double Rms(const std::vector<int16_t>& stereo, size_t channel, size_t firstFrame, size_t frames) {
    double sum = 0;
    for (size_t f = firstFrame; f < firstFrame + frames; ++f) {
        const double v = stereo[2 * f + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

class AudioLayer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(mixer.Init(-1, 48000, 0)); }
    Mixer mixer{Output::Manual};
    CaptureDevice capture{mixer};
};

TEST_F(AudioLayer, PushedToneComesOutAtItsPitchAndLevel) {
    struct Case {
        uint32_t rate;
        uint32_t speakers;
        float volume;
        double leftGain, rightGain;
        double hz = 1000;
    };
    // The sample chips' 24 kHz and the tone chips' 64 kHz among them, and a
    // rate no whole ratio of the mix's, each at a tone the boards play.
    for (const Case& c :
         {Case{16000, kSpeakerFront, 1.0f, 1.0, 1.0},
          Case{24000, kSpeakerFrontLeft, 0.5f, 0.5, 0.0},
          Case{8000, kSpeakerFrontRight, 0.25f, 0.0, 0.25},
          Case{64000, kSpeakerFront, 1.0f, 1.0, 1.0}, Case{44100, kSpeakerFront, 0.5f, 0.5, 0.5},
          Case{24000, kSpeakerFront, 1.0f, 1.0, 1.0, 4000},
          Case{64000, kSpeakerFront, 1.0f, 1.0, 1.0, 6000}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz source, tone " + std::to_string(c.hz));
        Mixer m{Output::Manual};
        ASSERT_TRUE(m.Init(-1, 48000, 0));
        CaptureDevice cap{m};
        const Handle stream = m.StreamCreate(c.rate, 1, c.speakers);
        ASSERT_NE(stream, 0u);
        m.ChannelSetAttribute(stream, Attribute::Volume, c.volume);
        const std::vector<int16_t> tone = Sine(c.hz, c.rate, c.rate / 4, 10000);
        EXPECT_GT(m.StreamPutData(stream, tone), 0);
        ASSERT_TRUE(m.ChannelPlay(stream, false));
        cap.Advance(48000 / 4);
        const auto& out = cap.Frames();
        // A sine of amplitude A has an RMS of A / sqrt 2; the middle avoids
        // the resampler's edges.
        const double full = 10000 / std::numbers::sqrt2;
        EXPECT_NEAR(Rms(out, 0, 2000, 6000), full * c.leftGain, full * 0.03 + 1);
        EXPECT_NEAR(Rms(out, 1, 2000, 6000), full * c.rightGain, full * 0.03 + 1);
        const size_t loud = c.leftGain > 0 ? 0 : 1;
        EXPECT_NEAR(PeakHz(out, loud, 48000, c.hz - 50, c.hz + 50), c.hz, 2.0);
        // 6000 frames are an eighth of a second: a quarter of the tone's
        // cycles crossings, give or take the one at either end.
        EXPECT_NEAR(ZeroCrossings(out, loud, 2000, 6000), c.hz / 4, 1.0);
        // All was played but what the resampler still holds.
        EXPECT_LT(m.ChannelGetData(stream), 1200);
    }
}

TEST_F(AudioLayer, QueuedBytesCountSourceDataUntilPlayed) {
    const Handle stream = mixer.StreamCreate(24000, 1, kSpeakerFront);
    mixer.StreamPutData(stream, std::vector<int16_t>(2400, 100));
    // 2400 values of 2 bytes, give or take the resampler's rounding.
    EXPECT_NEAR(static_cast<double>(mixer.ChannelGetData(stream)), 4800, 16);
    mixer.ChannelPlay(stream, false);
    capture.Advance(2400);  // 50 ms at 48 kHz: half of it
    EXPECT_NEAR(static_cast<double>(mixer.ChannelGetData(stream)), 2400, 16);
    EXPECT_EQ(mixer.ChannelGetData(0), -1);
    EXPECT_TRUE(mixer.StreamFree(stream));
    EXPECT_EQ(mixer.ChannelGetData(stream), -1);
    EXPECT_EQ(mixer.StreamPutData(stream, std::vector<int16_t>(4)), -1);
    EXPECT_EQ(mixer.ErrorGetCode(), Error::BadHandle);
}

TEST_F(AudioLayer, SquareWaveKeepsItsLevelsAndItsTime) {
    // The flat halves of a square wave pass the resampler as runs; each
    // half stays at its level to the bit and in its place over a second.
    const Handle stream = mixer.StreamCreate(64000, 1, kSpeakerFront);
    std::vector<int16_t> square(64000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 160) % 2 == 0 ? 8000 : -8000;
    for (size_t at = 0; at < square.size(); at += 4000)
        mixer.StreamPutData(stream, std::span<const int16_t>(square.data() + at, 4000));
    mixer.ChannelPlay(stream, false);
    capture.AdvanceSeconds(1.0);
    const auto& out = capture.Frames();
    ASSERT_EQ(out.size(), 2u * 48000);
    // 160 values at 64 kHz are 120 frames at 48 kHz; the middle of each half.
    for (size_t half = 0; half < 399; ++half) {
        const int16_t level = half % 2 == 0 ? 8000 : -8000;
        for (size_t f = 120 * half + 20; f < 120 * half + 100; ++f)
            ASSERT_EQ(out[2 * f], level) << "frame " << f;
    }
    EXPECT_EQ(ZeroCrossings(out, 0, 0, 48000), 399);
}

TEST_F(AudioLayer, TheMixRoundsHalvesAwayFromZeroAndSaturates) {
    // At the mix's own rate the resampler gives each value back two frames
    // late and unchanged, so the voices' gains alone make the halves and
    // the overflows the mix has to round and clamp.
    struct Case {
        float volume;
        int voices;
        std::vector<int16_t> in, out;
    };
    const Case cases[] = {
        {0.5f,
         1,
         {3, -3, 1, -1, 5, -5, 32767, -32768, 2, 0},
         {2, -2, 1, -1, 3, -3, 16384, -16384, 1, 0}},
        {1.0f,
         2,
         {32767, -32768, 20000, -20000, 100, -16384},
         {32767, -32768, 32767, -32768, 200, -32768}},
    };
    for (const Case& c : cases) {
        Mixer m{Output::Manual};
        ASSERT_TRUE(m.Init(-1, 48000, 0));
        CaptureDevice cap{m};
        // Enough of the pattern that the mix's pieces cut it everywhere.
        std::vector<int16_t> in;
        while (in.size() < 3000) in.insert(in.end(), c.in.begin(), c.in.end());
        for (int v = 0; v < c.voices; ++v) {
            const Handle stream = m.StreamCreate(48000, 1, kSpeakerFront);
            m.ChannelSetAttribute(stream, Attribute::Volume, c.volume);
            m.StreamPutData(stream, in);
            m.ChannelPlay(stream, false);
        }
        cap.Advance(in.size());
        const auto& out = cap.Frames();
        ASSERT_EQ(out.size(), 2 * in.size());
        for (size_t f = 2; f < in.size(); ++f) {
            const int16_t want = c.out[(f - 2) % c.in.size()];
            ASSERT_EQ(out[2 * f], want) << "frame " << f;
            ASSERT_EQ(out[2 * f + 1], want) << "frame " << f;
        }
    }
}

TEST_F(AudioLayer, SilenceLongerThanTheRingKeepsItsPlaceBeforeATone) {
    // A second of silence at a low rate is more of the mix than a voice's
    // ring holds; the tone pushed after it plays when the second is over.
    const Handle stream = mixer.StreamCreate(8000, 1, kSpeakerFront);
    mixer.StreamPutData(stream, std::vector<int16_t>(4000));
    mixer.StreamPutData(stream, std::vector<int16_t>(4000));
    mixer.StreamPutData(stream, Sine(500, 8000, 2000, 10000));
    EXPECT_NEAR(static_cast<double>(mixer.ChannelGetData(stream)), 20000, 16);
    mixer.ChannelPlay(stream, false);
    capture.AdvanceSeconds(1.25);
    const auto& out = capture.Frames();
    ASSERT_GE(out.size(), 2u * 60000);
    EXPECT_EQ(Rms(out, 0, 0, 47990), 0.0);
    EXPECT_NEAR(Rms(out, 0, 50000, 8000), 10000 / std::numbers::sqrt2, 300);
    EXPECT_LT(mixer.ChannelGetData(stream), 100);
}

TEST_F(AudioLayer, TwentyFirstPlaybackReplacesTheOldest) {
    const std::vector<uint8_t> wav = EncodeWav(Sine(500, 22050, 22050, 8000), 1, 22050);
    const Handle sample = mixer.SampleLoad(wav, 20, kSampleOverrideOldest);
    ASSERT_NE(sample, 0u);
    std::vector<Handle> channels;
    for (int i = 0; i < 21; ++i) {
        const Handle channel = mixer.SampleGetChannel(sample, false);
        ASSERT_NE(channel, 0u) << i;
        mixer.ChannelPlay(channel, false);
        channels.push_back(channel);
        capture.Advance(64);
    }
    capture.Advance(64);
    mixer.Pump();
    EXPECT_EQ(mixer.SampleChannels(sample), 20u);
    EXPECT_FALSE(mixer.ChannelIsActive(channels.front()));
    for (size_t i = 1; i < channels.size(); ++i) EXPECT_TRUE(mixer.ChannelIsActive(channels[i]));

    // Without the override flag the cap refuses a further playback.
    const Handle capped = mixer.SampleLoad(wav, 2, 0);
    for (int i = 0; i < 2; ++i) mixer.ChannelPlay(mixer.SampleGetChannel(capped, false), false);
    EXPECT_EQ(mixer.SampleGetChannel(capped, false), 0u);
    EXPECT_EQ(mixer.ErrorGetCode(), Error::NoChannel);
}

TEST_F(AudioLayer, SamplePlaysOnceAtItsFrequencyAndEnds) {
    const std::vector<uint8_t> wav = EncodeWav(Sine(1000, 16000, 1600, 12000), 1, 16000);
    const Handle sample = mixer.SampleLoad(wav, 4, 0);
    const Handle channel = mixer.SampleGetChannel(sample, false);
    // Played at twice its rate: twice the pitch, half the length.
    mixer.ChannelSetAttribute(channel, Attribute::Frequency, 32000);
    mixer.ChannelPlay(channel, false);
    capture.Advance(4800);
    EXPECT_NEAR(PeakHz(capture.Frames(), 0, 48000, 1900, 2100), 2000.0, 20.0);
    EXPECT_GT(Rms(capture.Frames(), 0, 200, 2000), 6000);
    EXPECT_LT(Rms(capture.Frames(), 0, 2600, 2000), 10);
    mixer.Pump();
    EXPECT_FALSE(mixer.ChannelIsActive(channel));
    EXPECT_EQ(mixer.SampleChannels(sample), 0u);
    EXPECT_EQ(mixer.VoicesInUse(), 0u);
}

TEST_F(AudioLayer, CallsBeforeInitAndTwiceInitFail) {
    Mixer fresh{Output::Manual};
    EXPECT_EQ(fresh.StreamCreate(8000, 1, 0), 0u);
    EXPECT_EQ(fresh.ErrorGetCode(), Error::NotInitialised);
    EXPECT_FALSE(mixer.Init(-1, 48000, 0));
    EXPECT_EQ(mixer.ErrorGetCode(), Error::AlreadyInitialised);
    EXPECT_EQ(HiWord(mixer.GetVersion()), 0x0204);
    EXPECT_EQ(HiWord(0x0204FFFFu), 516);
    EXPECT_EQ(HiWord(0xFFFF0000u), 65535);
}

TEST_F(AudioLayer, OneVoiceAtFullGainComesOutValueForValue) {
    // At the mixing rate the curve passes through the values themselves,
    // two values late. Every 16-bit value, in a scrambled order, comes out
    // as it went in on both sides, alone and beside a voice at half gain
    // heard only once, and a voice at half gain alone comes out halved,
    // halves rounded away from zero.
    std::vector<int16_t> values(65536);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(static_cast<int32_t>(i) - 32768);
    std::shuffle(values.begin(), values.end(), std::mt19937(11));
    const Handle full = mixer.StreamCreate(48000, 1, kSpeakerFront);
    const Handle half = mixer.StreamCreate(48000, 1, kSpeakerFront);
    mixer.ChannelSetAttribute(half, Attribute::Volume, 0.5f);
    std::vector<int16_t> quiet(values.size() / 2, 0);
    const size_t spike = quiet.size();
    quiet.insert(quiet.end(), {1001, 0, 0});
    for (size_t at = 0; at < values.size(); at += 1000) {
        const size_t n = std::min<size_t>(1000, values.size() - at);
        mixer.StreamPutData(full, std::span<const int16_t>(values.data() + at, n));
    }
    mixer.StreamPutData(half, quiet);
    mixer.ChannelPlay(full, false);
    mixer.ChannelPlay(half, false);
    const auto advance = [this](size_t frames) {
        for (size_t done = 0; done < frames; done += 1024)
            capture.Advance(std::min<size_t>(1024, frames - done));
    };
    advance(values.size() + 2);
    const auto& out = capture.Frames();
    ASSERT_EQ(out.size(), 2 * (values.size() + 2));
    // The last two wait for the values after them.
    for (size_t i = 0; i + 2 < values.size(); ++i) {
        // Where the other voice sounds its half: halves round away from
        // zero, and the sum saturates.
        const double sum = values[i] + (i == spike ? 500.5 : 0.0);
        const auto expected = static_cast<int16_t>(std::clamp(std::round(sum), -32768.0, 32767.0));
        ASSERT_EQ(out[2 * (i + 2)], expected) << i;
        ASSERT_EQ(out[2 * (i + 2) + 1], expected) << i;
    }

    mixer.ChannelSetAttribute(full, Attribute::Volume, 0.5f);
    mixer.StreamPutData(full, values);
    advance(values.size());
    for (size_t i = 0; i + 2 < values.size(); ++i) {
        const int32_t twice = values[i];
        const int16_t expected = static_cast<int16_t>(twice / 2 + (twice % 2));
        ASSERT_EQ(out[2 * (values.size() + 4 + i)], expected) << i;
    }
}

TEST(MixerRuns, AWavePushedWholeMixesAsInPieces) {
    // A wave of level runs of every length, as the PSGs make, pushed in
    // one piece and in pieces of one value up: the curve through a run is
    // found a run at a time in a long piece and value by value in short
    // ones, and the mix is the same to the bit, at a rate above and one
    // below the mixing rate.
    std::mt19937 random(5);
    std::vector<int16_t> wave;
    while (wave.size() < 60000) {
        const auto level = static_cast<int16_t>(static_cast<int32_t>(random() % 4001) - 2000);
        wave.insert(wave.end(), 1 + random() % 41, level);
    }
    for (uint32_t rate : {64000u, 22050u}) {
        SCOPED_TRACE(rate);
        Mixer whole{Output::Manual};
        Mixer pieces{Output::Manual};
        std::vector<int16_t> out[2];
        for (Mixer* m : {&whole, &pieces}) {
            ASSERT_TRUE(m->Init(-1, 48000, 0));
            const Handle stream = m->StreamCreate(rate, 1, kSpeakerFront);
            m->ChannelPlay(stream, false);
            for (size_t at = 0; at < wave.size();) {
                const size_t n = m == &whole ? 20000 : std::min<size_t>(1 + random() % 12, 20000);
                const size_t take = std::min(n, wave.size() - at);
                m->StreamPutData(stream, std::span<const int16_t>(wave.data() + at, take));
                at += take;
                // Drained as it goes, so the ring never fills.
                std::vector<int16_t>& o = out[m == &whole ? 0 : 1];
                while (m->ChannelGetData(stream) > 8000) {
                    const size_t was = o.size();
                    o.resize(was + 2 * 1024);
                    m->Pump();
                    m->Render(o.data() + was, 1024);
                }
            }
        }
        const size_t common = std::min(out[0].size(), out[1].size());
        ASSERT_GT(common, 40000u);
        EXPECT_TRUE(std::equal(out[0].begin(), out[0].begin() + long(common), out[1].begin()));
    }
}

TEST(CaptureStream, TheStreamedFileIsTheRecordingWrittenWhole) {
    // Two mixers fed alike, one recording in memory and one streaming to a
    // file in advances of every size: the streamed file is the WAV of the
    // recording to the byte, whatever its length against the blocks the
    // stream writes in (none, one short, several and a tail).
    test::TempFolder folder;
    const std::vector<int16_t> tone = Sine(700, 48000, 48000, 9000);
    for (size_t frames : {size_t{0}, size_t{1000}, size_t{240001}}) {
        SCOPED_TRACE(frames);
        std::vector<uint8_t> files[2];
        for (int streamed = 0; streamed < 2; ++streamed) {
            Mixer m{Output::Manual};
            ASSERT_TRUE(m.Init(-1, 48000, 0));
            CaptureDevice cap{m};
            const std::filesystem::path wav = folder.Path() / (std::to_string(streamed) + ".wav");
            if (streamed) {
                ASSERT_TRUE(cap.StreamTo(wav));
            }
            const Handle stream = m.StreamCreate(48000, 1, kSpeakerFront);
            m.ChannelPlay(stream, false);
            std::mt19937 random(3);
            for (size_t done = 0; done < frames;) {
                if (m.ChannelGetData(stream) < 20000) m.StreamPutData(stream, tone);
                const size_t n = std::min<size_t>(frames - done, 1 + random() % 3000);
                cap.Advance(n);
                done += n;
            }
            if (streamed) {
                ASSERT_TRUE(cap.FinishStream());
            } else {
                ASSERT_TRUE(cap.WriteWav(wav));
            }
            std::ifstream in(wav, std::ios::binary);
            files[streamed].assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(files[1].size(), 44 + frames * 4);
        EXPECT_TRUE(files[0] == files[1]);
    }
}

TEST(MixerSilence, CountedSilenceMixesAsPushedZerosDo) {
    // Two mixers fed alike, one pushing its silences as zeros, the other as
    // counts: what they queue and mix is the same to the bit. The silences
    // follow tones whose curve still rings, come in every length from one
    // value to more than a ring holds, and the volume is set again to what
    // it was as the chips do at each sample start.
    Mixer zeros{Output::Manual};
    Mixer counted{Output::Manual};
    ASSERT_TRUE(zeros.Init(-1, 48000, 0));
    ASSERT_TRUE(counted.Init(-1, 48000, 0));
    std::vector<Handle> a;
    std::vector<Handle> b;
    for (uint32_t rate : {8000u, 16000u, 44100u, 64000u}) {
        a.push_back(zeros.StreamCreate(rate, 1, kSpeakerFront));
        b.push_back(counted.StreamCreate(rate, 1, kSpeakerFront));
        zeros.ChannelPlay(a.back(), false);
        counted.ChannelPlay(b.back(), false);
    }
    std::mt19937 random(7);
    std::vector<int16_t> outA(2 * 1024);
    std::vector<int16_t> outB(2 * 1024);
    for (int step = 0; step < 3000; ++step) {
        const size_t v = random() % a.size();
        const size_t amount = random() % 3 == 0 ? 1 + random() % 4 : random() % 40000;
        switch (random() % 5) {
            case 0: {
                auto tone = Sine(300 + 97.0 * static_cast<double>(random() % 40), 16000, amount,
                                 static_cast<double>(random() % 20000));
                zeros.StreamPutData(a[v], tone);
                counted.StreamPutData(b[v], tone);
                break;
            }
            case 1:
            case 2:
                EXPECT_EQ(zeros.StreamPutData(a[v], std::vector<int16_t>(amount)),
                          counted.StreamPutSilence(b[v], amount));
                break;
            case 3: {
                const float volume = static_cast<float>(random() % 3) / 2.0f;
                zeros.ChannelSetAttribute(a[v], Attribute::Volume, volume);
                counted.ChannelSetAttribute(b[v], Attribute::Volume, volume);
                break;
            }
            default: {
                const size_t frames = 1 + random() % 1024;
                zeros.Pump();
                counted.Pump();
                zeros.Render(outA.data(), frames);
                counted.Render(outB.data(), frames);
                ASSERT_TRUE(std::equal(outA.begin(), outA.begin() + long(2 * frames), outB.begin()))
                    << "step " << step;
            }
        }
        ASSERT_EQ(zeros.ChannelGetData(a[v]), counted.ChannelGetData(b[v])) << "step " << step;
    }
    // A stream that is no stream refuses silence as it refuses data.
    EXPECT_EQ(counted.StreamPutSilence(0, 10), -1);
}

TEST(SampleRingTest, GivesBackWhatWentInOverManyLaps) {
    // Values, silence, reads and drops in random amounts over a small ring:
    // what comes out is what went in, and silence reads as zeros wherever
    // its places held values a lap or more before.
    SampleRing ring(16);
    std::deque<int16_t> expected;
    std::mt19937 random(53);
    for (int step = 0; step < 20000; ++step) {
        const size_t amount = random() % 20;
        std::vector<int16_t> values(amount);
        switch (random() % 7) {
            case 0:
            case 1: {
                for (int16_t& v : values) v = static_cast<int16_t>(1 + random() % 30000);
                const size_t n = ring.Write(values.data(), amount);
                ASSERT_EQ(n, std::min(amount, 16 - expected.size()));
                expected.insert(expected.end(), values.begin(), values.begin() + long(n));
                break;
            }
            case 2:
            case 3: expected.insert(expected.end(), ring.WriteSilence(amount), 0); break;
            case 4:
                if (step % 50 == 0) {
                    ring.Flush();
                    expected.clear();
                }
                if (step % 997 == 0) {
                    ring.Reset();
                    expected.clear();
                }
                break;
            default: {
                // Half the reads may pass over silence unread: what they
                // pass over must be silence.
                bool heard = true;
                const size_t n = step % 2 == 0 ? ring.Read(values.data(), amount)
                                               : ring.Read(values.data(), amount, heard);
                ASSERT_EQ(n, std::min(amount, expected.size()));
                for (size_t i = 0; i < n; ++i, expected.pop_front())
                    ASSERT_EQ(heard ? values[i] : 0, expected.front()) << "step " << step;
            }
        }
        ASSERT_EQ(ring.Size(), expected.size());
    }
}

TEST(SoundFiles, WavReaderTakesPcmAndRefusesDamage) {
    const std::vector<int16_t> stereo = {1000, -1000, 2000, 0, -32768, 32767};
    const std::vector<uint8_t> image = EncodeWav(stereo, 2, 11025);
    std::optional<DecodedSound> sound = DecodeWav(image);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 11025u);
    EXPECT_EQ(sound->pcm, (std::vector<int16_t>{0, 1000, 0}));

    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
    };
    for (const Damage& d :
         {Damage{"not RIFF", 0, 'X'}, Damage{"not PCM", 20, 3}, Damage{"no channels", 22, 0},
          Damage{"12 bits", 34, 12}, Damage{"format chunk too long", 16, 0xFF}}) {
        std::vector<uint8_t> bad = image;
        bad[d.at] = d.value;
        EXPECT_FALSE(DecodeWav(bad)) << d.name;
    }
    // A data size beyond the file plays what is there.
    std::vector<uint8_t> longer = image;
    longer[41] = 0x7F;
    ASSERT_TRUE(DecodeWav(longer));
    EXPECT_EQ(DecodeWav(longer)->pcm.size(), 3u);
    for (size_t cut = 0; cut < image.size(); ++cut) (void)DecodeWav(std::span(image).first(cut));
}

TEST(SoundFiles, Mp3OfTheSoundPackDecodesToItsTone) {
    const std::vector<int16_t> tone = Sine(1000, packgen::kSoundSampleRate, 22050, 12000);
    const std::vector<uint8_t> mp3 = packgen::EncodeMp3(tone, packgen::kSoundSampleRate);
    std::optional<DecodedSound> sound = DecodeSoundFile(mp3);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, static_cast<uint32_t>(packgen::kSoundSampleRate));
    EXPECT_NEAR(static_cast<double>(sound->pcm.size()), 22050, 2400);
    EXPECT_FALSE(DecodeSoundFile(std::vector<uint8_t>(100, 0x55)));
}

}  // namespace
}  // namespace orvex::platform::audio
