#include <cstdint>

#include "chips/ay8910/ay_8910.h"

namespace orvex::chips {

namespace {

// A channel's level over one output value: mix x volume / 32768 rounded
// to nearest, halves to even, as a double's rounding gives it, in integers.
int64_t Level(int32_t mix, int32_t volume) {
    const int64_t x = int64_t{mix} * volume;
    const int64_t q = x >> 15;
    const int64_t r = x & 32767;
    return q + ((r > 16384 || (r == 16384 && (q & 1) != 0)) ? 1 : 0);
}

// The rounded third of a whole number: a third is never a half away.
int32_t Third(int64_t x) {
    int64_t q = x / 3;
    if (x % 3 < 0) --q;
    return static_cast<int32_t>(q + (x - 3 * q == 2 ? 1 : 0));
}

// One tone channel over `next` units. Its high time is summed into `mix`
// only while the channel's noise gate bit is set in the mixer value, as the
// chip's output weighs what it lets through.
inline void Tone(int32_t gate, int32_t& count, int32_t period, int32_t& output, int32_t& mix,
                 int32_t next) {
    if (gate) {
        if (output == 1) mix += count;
        count -= next;
        while (count <= 0) {
            count += period;
            if (count > 0) {
                output ^= 1;
                if (output == 1) mix += period;
                break;
            }
            count += period;
            mix += period;
        }
        if (output == 1) mix -= count;
    } else {
        count -= next;
        while (count <= 0) {
            count += period;
            if (count > 0) {
                output ^= 1;
                break;
            }
            count += period;
        }
    }
}

}  // namespace

void AY8910::Render(int32_t n, std::span<int16_t> out) {
    AY8910State& s = State;
    const auto& R = s.Regs;
    const int32_t L = n * 32768;
    auto idle = [L](int32_t toneOff, int32_t volume, int32_t& count, int32_t& output) {
        if (toneOff) {
            if (count <= L) count += L;
            output = 1;
        } else if (volume == 0) {
            if (count <= L) count += L;
        }
    };
    idle(R[7] & 1, R[8], s.CountA, s.OutputA);
    idle(R[7] & 2, R[9], s.CountB, s.OutputB);
    idle(R[7] & 4, R[10], s.CountC, s.OutputC);
    if ((R[7] & 0x38) == 0x38 && s.CountN <= L) s.CountN += L;
    s.MixNoise = s.OutputN | R[7];

    for (int32_t k = 0; k <= n && static_cast<size_t>(k) < out.size(); ++k) {
        s.MixA = s.MixB = s.MixC = 0;
        s.MixLeft = 32768;
        while (s.MixLeft > 0) {
            s.MixNext = s.CountN < s.MixLeft ? s.CountN : s.MixLeft;
            Tone(s.MixNoise & 8, s.CountA, s.PeriodA, s.OutputA, s.MixA, s.MixNext);
            Tone(s.MixNoise & 16, s.CountB, s.PeriodB, s.OutputB, s.MixB, s.MixNext);
            Tone(s.MixNoise & 32, s.CountC, s.PeriodC, s.OutputC, s.MixC, s.MixNext);
            s.CountN -= s.MixNext;
            if (s.CountN <= 0) {
                if ((s.RNG + 1) & 2) {
                    s.OutputN ^= 255;
                    s.MixNoise = s.OutputN | R[7];
                }
                if (s.RNG & 1) s.RNG ^= 0x28000;
                s.RNG >>= 1;
                s.CountN += s.PeriodN;
            }
            s.MixLeft -= s.MixNext;
        }
        if (!s.Holding) {
            s.CountE -= 32768;
            if (s.CountE <= 0) {
                do {
                    s.CountEnv -= 1;
                    s.CountE += s.PeriodE;
                } while (s.CountE <= 0);
                if (s.CountEnv < 0) {
                    if (s.Hold) {
                        if (s.Alternate) s.Attack ^= 31;
                        s.Holding = 1;
                        s.CountEnv = 0;
                    } else {
                        if (s.Alternate && (s.CountEnv & 32)) s.Attack ^= 31;
                        s.CountEnv &= 31;
                    }
                }
                s.VolE = s.VolTable[static_cast<size_t>((s.CountEnv ^ s.Attack) & 31)];
                if (s.EnvelopeA) s.VolA = s.VolE;
                if (s.EnvelopeB) s.VolB = s.VolE;
                if (s.EnvelopeC) s.VolC = s.VolE;
            }
        }
        out[static_cast<size_t>(k)] = static_cast<int16_t>(
            Third(Level(s.MixA, s.VolA) + Level(s.MixB, s.VolB) + Level(s.MixC, s.VolC)));
    }
}

void AY8910::AY8912Update(platform::audio::AudioLibrary& audio, platform::audio::Handle& stream,
                          int32_t queueTarget, std::vector<int16_t>& buffer) {
    namespace a = platform::audio;
    const int64_t queued = stream != 0 ? audio.ChannelGetData(stream) : -1;
    const int64_t q = queued < 0 ? -1 : 2 * queued;
    if (q >= queueTarget) return;
    const int32_t n = q < 0 ? queueTarget : static_cast<int32_t>(queueTarget - q);
    if (q == 0) audio.ChannelPlay(stream, true);
    if (q < 0) {
        stream = audio.StreamCreate(kPSGOutputRate, 1, a::kSpeakerFront);
        if (stream != 0) {
            audio.ChannelPlay(stream, true);
            audio.ChannelSetAttribute(stream, a::Attribute::Frequency,
                                      static_cast<float>(kPSGOutputRate));
        }
        audio.ChannelPlay(stream, true);
    }
    buffer.assign(static_cast<size_t>(2 * n + 1), 0);
    Render(n, buffer);
    if (stream != 0)
        audio.StreamPutData(stream,
                            std::span<const int16_t>(buffer.data(), static_cast<size_t>(n)));
}

}  // namespace orvex::chips
