/*
 * Synthesises each sound of the pack from sines and noise and encodes it as MP3. A sound id
 * selects a recipe function, which adds tones and bursts into a float buffer, and Finish scales
 * the sum to 16-bit samples. The coin recipes draw pitches and timings from a generator with a
 * fixed seed, so the order and number of draws is part of the sound: an extra draw shifts the ones
 * after it.
 */
#include "packgen/sound_art.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "layoutfiles/sound_pack.h"

namespace orvex::packgen {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// First id of each range. The ranges are contiguous and ascending: 16 to 27 are the rejects
// because balls start at 28.
constexpr int32_t kFirstAcceptId = 0;
constexpr int32_t kClickId = 13;
constexpr int32_t kFirstPayoutId = 14;
constexpr int32_t kFirstRejectId = 16;
constexpr int32_t kFirstBallId = 28;
constexpr int32_t kFirstStageCallId = 118;

// A fixed generator, so that every build makes the same noise.
class Noise {
  public:
    // Xorshift never leaves a zero state, so the added 1 keeps seed 0 from starting there.
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    float Next() {  // -1 to 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xFFFFFF) / 8388607.5f - 1.0f;
    }
    float Between(float low, float high) { return low + (high - low) * (Next() + 1.0f) / 2.0f; }

  private:
    uint32_t state_;
};

// A fixed-length buffer that sounds are summed into; whatever runs past its end is cut.
class Mix {
  public:
    explicit Mix(float seconds) : samples_(static_cast<size_t>(seconds * kSoundSampleRate)) {}

    // A struck metal body: inharmonic partials of a free bar, each decaying.
    void Clink(float at, float pitch, float level, float decay) {
        static constexpr float kRatios[] = {1.0f, 2.756f, 5.404f, 8.933f};
        static constexpr float kLevels[] = {1.0f, 0.6f, 0.35f, 0.2f};
        for (size_t p = 0; p < std::size(kRatios); ++p) {
            // Higher partials die sooner: with a decay of 0.05 s the fourth gets 0.05 / 2.8, about
            // 0.018 s.
            Tone(at, pitch * kRatios[p], level * kLevels[p], decay / (1.0f + p * 0.6f), 0.0f);
        }
    }

    // A sine with an exponential decay; harmonic adds its octave for a bell.
    void Tone(float at, float frequency, float level, float decay, float harmonic) {
        const size_t first = Index(at);
        // Index clamps first to the buffer size, so the subtraction cannot wrap and a late start
        // gives length 0. After seven decay times the envelope is down to about 0.001.
        const size_t length = std::min(samples_.size() - first, Index(decay * 7.0f));
        for (size_t i = 0; i < length; ++i) {
            const float t = static_cast<float>(i) / kSoundSampleRate;
            const float attack = std::min(1.0f, t / 0.002f);
            const float envelope = attack * std::exp(-t / decay);
            const float wave = std::sin(kTwoPi * frequency * t) +
                               harmonic * std::sin(kTwoPi * 2.0f * frequency * t);
            samples_[first + i] += level * envelope * wave;
        }
    }

    // Filtered noise: smoothing sets how dull it sounds (0 bright, near 1 dull).
    void Burst(float at, float level, float decay, float smoothing, Noise& noise) {
        const size_t first = Index(at);
        const size_t length = std::min(samples_.size() - first, Index(decay * 6.0f));
        float low = 0.0f;
        for (size_t i = 0; i < length; ++i) {
            const float t = static_cast<float>(i) / kSoundSampleRate;
            // A one-pole low-pass. One draw is taken per sample, so changing a burst's decay also
            // changes later draws from the same noise.
            low = low * smoothing + noise.Next() * (1.0f - smoothing);
            samples_[first + i] += level * std::exp(-t / decay) * low;
        }
    }

    std::vector<int16_t> Finish() const {
        float peak = 0.0f;
        for (float s : samples_) peak = std::max(peak, std::abs(s));
        // Scales the loudest sample to 0.8 of full scale, about 26214, so levels matter only
        // relative to each other within a sound. A silent buffer gets gain 0 instead of a division
        // by zero.
        const float gain = peak > 0.0f ? 0.8f / peak : 0.0f;
        std::vector<int16_t> out(samples_.size());
        for (size_t i = 0; i < samples_.size(); ++i) {
            // A short fade at the end keeps the last frame free of a click.
            const float tail = std::min(1.0f, static_cast<float>(samples_.size() - i) / 200.0f);
            out[i] = static_cast<int16_t>(std::lround(samples_[i] * gain * tail * 32767.0f));
        }
        return out;
    }

  private:
    size_t Index(float seconds) const {
        return std::min(samples_.size(), static_cast<size_t>(seconds * kSoundSampleRate));
    }

    std::vector<float> samples_;
};

// A clink, a quieter bounce 60 to 110 ms later and a dull thud near 0.2 s. The seed includes the
// variant, so each one keeps its own pitch and timing.
std::vector<int16_t> CoinAccepted(int variant) {
    Noise noise(static_cast<uint32_t>(100 + variant));
    Mix mix(0.5f);
    const float pitch = noise.Between(2100.0f, 2900.0f);
    mix.Clink(0.0f, pitch, 0.6f, 0.05f);
    mix.Burst(0.0f, 0.3f, 0.004f, 0.2f, noise);
    const float bounce = noise.Between(0.06f, 0.11f);
    mix.Clink(bounce, pitch * noise.Between(0.97f, 1.03f), 0.3f, 0.03f);
    mix.Burst(noise.Between(0.17f, 0.23f), 0.8f, 0.02f, 0.85f, noise);
    return mix.Finish();
}

std::vector<int16_t> DropClick() {
    Noise noise(7);
    Mix mix(0.08f);
    mix.Burst(0.0f, 1.0f, 0.003f, 0.1f, noise);
    mix.Tone(0.0f, 3100.0f, 0.4f, 0.006f, 0.0f);
    return mix.Finish();
}

std::vector<int16_t> PayoutCoin(int variant) {
    Noise noise(static_cast<uint32_t>(200 + variant));
    Mix mix(0.6f);
    const float pitch = variant == 0 ? 1700.0f : 1450.0f;
    float at = 0.0f;
    float level = 0.7f;
    float gap = 0.09f;
    // Gaps and levels shrink with each bounce: hits fall at 0, 0.09, 0.153, 0.197 and 0.228 s,
    // with levels 0.7, 0.42, 0.25, 0.15 and 0.09.
    for (int bounce = 0; bounce < 5; ++bounce) {
        mix.Clink(at, pitch * noise.Between(0.98f, 1.02f), level, 0.06f);
        mix.Burst(at, level * 0.3f, 0.003f, 0.3f, noise);
        at += gap;
        gap *= 0.7f;
        level *= 0.6f;
    }
    return mix.Finish();
}

std::vector<int16_t> CoinRejected(int variant) {
    Noise noise(static_cast<uint32_t>(300 + variant));
    Mix mix(0.55f);
    // Six to ten rattles. Ten gaps of at most 0.05 s put the final clink near 0.53 s at the
    // latest, inside the 0.55 s buffer; more rattles need a longer Mix.
    const int rattles = 6 + variant % 5;
    float at = 0.0f;
    for (int i = 0; i < rattles; ++i) {
        mix.Clink(at, noise.Between(2600.0f, 3600.0f), 0.25f, 0.012f);
        mix.Burst(at, 0.2f, 0.002f, 0.2f, noise);
        at += noise.Between(0.025f, 0.05f);
    }
    mix.Clink(at + 0.03f, noise.Between(1300.0f, 1600.0f), 0.7f, 0.05f);
    mix.Burst(at + 0.03f, 0.6f, 0.015f, 0.8f, noise);
    return mix.Finish();
}

// Ten steps of a major pentatonic scale over two octaves from C5.
float ScaleStep(int step) {
    // step must be 0 to 9 and is not checked here. Step 4 is nine semitones up: 523.25 * 2^(9/12)
    // = 880 Hz.
    static constexpr int kSemitones[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
    return 523.25f * std::pow(2.0f, static_cast<float>(kSemitones[step]) / 12.0f);
}

// A ball call: an opening chime, then one bell for the tens digit and one for
// the units digit, so every number has its own short tune.
std::vector<int16_t> BallCall(int ball) {
    Mix mix(1.1f);
    mix.Tone(0.0f, 1046.5f, 0.5f, 0.12f, 0.3f);
    mix.Tone(0.0f, 1568.0f, 0.3f, 0.12f, 0.0f);
    // Ball 47 plays step 4 and then step 7, 880 Hz and about 1319 Hz; ball 90 plays steps 9 and 0.
    mix.Tone(0.25f, ScaleStep(ball / 10), 0.8f, 0.18f, 0.25f);
    mix.Tone(0.55f, ScaleStep(ball % 10), 0.8f, 0.22f, 0.25f);
    return mix.Finish();
}

// Stage calls: one line, two lines, full house, and the close of the game.
std::vector<int16_t> StageCall(int stage) {
    static constexpr int kSteps[4][6] = {
        {0, 2, 4, -1, -1, -1},
        {0, 2, 4, 2, 4, 6},
        {0, 2, 4, 5, 7, 9},
        {7, 5, 3, 1, -1, -1},
    };
    Mix mix(1.6f);
    float at = 0.0f;
    for (int step : kSteps[stage]) {
        if (step < 0) break;
        mix.Tone(at, ScaleStep(step), 0.7f, 0.16f, 0.3f);
        at += 0.14f;
    }
    // The closing note repeats the row's first step an octave up, or an octave down for stage 3.
    mix.Tone(at, ScaleStep(kSteps[stage][0]) * (stage == 3 ? 0.5f : 2.0f), 0.8f, 0.35f, 0.3f);
    return mix.Finish();
}

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

std::vector<int16_t> SynthesiseSound(int32_t soundId) {
    if (soundId < 0 || soundId >= layoutfiles::kSoundElementCount)
        throw std::out_of_range("no such sound");
    // Each test relies on the earlier ones having taken the lower ids. Id 28 becomes ball 1 and id
    // 117 ball 90; stage ids index a table of four rows.
    if (soundId < kClickId) return CoinAccepted(soundId - kFirstAcceptId);
    if (soundId == kClickId) return DropClick();
    if (soundId < kFirstRejectId) return PayoutCoin(soundId - kFirstPayoutId);
    if (soundId < kFirstBallId) return CoinRejected(soundId - kFirstRejectId);
    if (soundId < kFirstStageCallId) return BallCall(soundId - kFirstBallId + 1);
    return StageCall(soundId - kFirstStageCallId);
}

std::vector<uint8_t> EncodeMp3(std::span<const int16_t> samples, int sampleRate) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) throw std::runtime_error("cannot start the MP3 encoder");
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 64);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("bad MP3 settings");
    // LAME's worst case for one call: 1.25 times the samples plus 7200 bytes.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200);
    std::vector<int16_t> mono(samples.begin(), samples.end());
    const int written =
        lame_encode_buffer(lame.get(), mono.data(), mono.data(), static_cast<int>(mono.size()),
                           out.data(), static_cast<int>(out.size()));
    if (written < 0) throw std::runtime_error("MP3 encoding failed");
    // The encoder holds samples back to fill whole frames; flushing appends those last frames
    // after the bytes written so far. Without it the end of the sound would be lost.
    const int flushed =
        lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0) throw std::runtime_error("MP3 encoding failed");
    out.resize(static_cast<size_t>(written + flushed));
    return out;
}

std::vector<layoutfiles::PackElement> BuildSoundElements() {
    std::vector<layoutfiles::PackElement> sounds;
    for (int32_t id = 0; id < layoutfiles::kSoundElementCount; ++id) {
        sounds.push_back({id, EncodeMp3(SynthesiseSound(id), kSoundSampleRate)});
    }
    return sounds;
}

std::vector<uint8_t> BuildSoundPack() {
    return layoutfiles::EncodeSoundPack(layoutfiles::RequiredSoundPackVersion,
                                        BuildSoundElements());
}

}  // namespace orvex::packgen
