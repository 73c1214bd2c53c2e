#include <algorithm>
#include <array>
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

// A tone channel over many units at once: the count and output come out as
// `Tone` leaves them over the same units in any number of pieces, the
// output turning once for each period the count wraps.
void Leap(int32_t& count, int32_t period, int32_t& output, int64_t units) {
    int64_t c = count - units;
    if (c <= 0) {
        const int64_t wraps = -c / period + 1;
        c += wraps * period;
        if ((wraps & 1) != 0) output ^= 1;
    }
    count = static_cast<int32_t>(c);
}

// The noise generator as a linear map over two-valued bits: bits 0-31 hold
// the shift register (an int32 shifted arithmetically, so that any value a
// saved state brings steps as it would), bit 32 whether the output has
// turned an odd number of times. One step turns the output when the
// register's two low bits differ (the bit 1 of the register plus one),
// feeds the low bit back into bits 17 and 15 and shifts.
constexpr uint64_t NoiseStep(uint64_t v) {
    const auto reg = static_cast<uint32_t>(v);
    const uint32_t low = reg & 1;
    const uint64_t turned = ((v >> 32) ^ low ^ (reg >> 1)) & 1;
    const uint32_t fed = reg ^ (low != 0 ? 0x28000u : 0u);
    return uint64_t{(fed >> 1) | (fed & 0x80000000u)} | turned << 32;
}

using NoiseMatrix = std::array<uint64_t, 33>;  // the image of each bit

constexpr uint64_t Apply(const NoiseMatrix& m, uint64_t v) {
    uint64_t r = 0;
    for (size_t j = 0; j < m.size(); ++j)
        if ((v >> j) & 1) r ^= m[j];
    return r;
}

// The map of 2^i steps, for every i a run of steps can need.
constexpr std::array<NoiseMatrix, 48> MakeNoisePowers() {
    std::array<NoiseMatrix, 48> powers{};
    for (size_t j = 0; j < 33; ++j) powers[0][j] = NoiseStep(uint64_t{1} << j);
    for (size_t i = 1; i < powers.size(); ++i)
        for (size_t j = 0; j < 33; ++j) powers[i][j] = Apply(powers[i - 1], powers[i - 1][j]);
    return powers;
}
constexpr std::array<NoiseMatrix, 48> kNoisePowers = MakeNoisePowers();
static_assert(Apply(kNoisePowers[0], 3) == NoiseStep(3));

// The noise over `units` no channel hears: the register and output stepped
// as many times as the count runs out, in a few dozen operations whatever
// the number of steps, and the count left as the steps leave it. `count`
// and `period` above 0.
void LeapNoise(int32_t& count, int32_t period, int32_t& rng, int32_t& output, int64_t units) {
    int64_t c = count - units;
    int64_t steps = 0;
    if (c <= 0) {
        steps = -c / period + 1;
        c += steps * period;
    }
    count = static_cast<int32_t>(c);
    uint64_t v = static_cast<uint32_t>(rng);
    for (size_t i = 0; steps != 0; ++i, steps >>= 1)
        if (steps & 1) v = Apply(kNoisePowers[i], v);
    rng = static_cast<int32_t>(static_cast<uint32_t>(v));
    if ((v >> 32) & 1) output ^= 255;
}

}  // namespace

void AY8910::Render(int32_t n, std::span<int16_t> out) {
    const int32_t silent = RenderLeavingSilence(n, out);
    std::fill_n(out.begin(), silent, int16_t{0});
}

int32_t AY8910::RenderLeavingSilence(int32_t n, std::span<int16_t> out) {
    AY8910State& s = State;
    // No register write leaves a period at 0, but a saved state read from a
    // file may hold one, and stepping by it would never end: such a chip
    // stays silent and as it is until a write sets its periods.
    if (s.PeriodA <= 0 || s.PeriodB <= 0 || s.PeriodC <= 0 || s.PeriodN <= 0 || s.PeriodE <= 0) {
        return static_cast<int32_t>(std::min<size_t>(n < 0 ? 0 : size_t(n) + 1, out.size()));
    }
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
    // The counters live in registers through the loop, not in the state.
    const int32_t r7 = R[7];
    int32_t countA = s.CountA, countB = s.CountB, countC = s.CountC, countN = s.CountN;
    int32_t outputA = s.OutputA, outputB = s.OutputB, outputC = s.OutputC, outputN = s.OutputN;
    const int32_t periodA = s.PeriodA, periodB = s.PeriodB, periodC = s.PeriodC;
    const int32_t periodN = s.PeriodN;
    int32_t rng = s.RNG;
    int32_t mixNoise = outputN | r7;
    int32_t mixA = s.MixA, mixB = s.MixB, mixC = s.MixC, mixLeft = s.MixLeft, mixNext = s.MixNext;

    auto envelope = [&s] {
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
    };
    auto noise = [&] {
        if ((static_cast<uint32_t>(rng) + 1u) & 2u) {
            outputN ^= 255;
            mixNoise = outputN | r7;
        }
        if (rng & 1) rng ^= 0x28000;
        rng >>= 1;
        countN += periodN;
    };
    // The noise over one output value, from a count above 0, stepping where
    // the count runs out as the pieces of the full loop do.
    auto noiseOverValue = [&] {
        countN -= 32768;
        while (countN <= 0) noise();
    };
    const int32_t values = n < 0 ? 0 : static_cast<int32_t>(std::min<size_t>(n + 1, out.size()));
    int32_t k = 0;
    int32_t silent = 0;
    if (values > 1 && s.VolA == 0 && s.VolB == 0 && s.VolC == 0 && !s.EnvelopeA && !s.EnvelopeB &&
        !s.EnvelopeC && periodA > 0 && periodB > 0 && periodC > 0) {
        // Nothing can be heard until the last value: the tones and the
        // noise leap to it, the envelope steps as it would, and the last
        // value is made in full so that the state ends as the full loop
        // leaves it.
        const int64_t units = int64_t{32768} * (values - 1);
        Leap(countA, periodA, outputA, units);
        Leap(countB, periodB, outputB, units);
        Leap(countC, periodC, outputC, units);
        if (countN > 0 && periodN > 0) {
            LeapNoise(countN, periodN, rng, outputN, units);
            mixNoise = outputN | r7;
        } else {
            for (int32_t value = 0; value < values - 1; ++value) {
                for (int32_t left = 32768; left > 0;) {
                    const int32_t next = countN < left ? countN : left;
                    countN -= next;
                    if (countN <= 0) noise();
                    left -= next;
                }
            }
        }
        // Only a register write ends a hold.
        for (int32_t value = 0; value < values - 1 && !s.Holding; ++value) envelope();
        k = values - 1;
        silent = k;
    }
    if ((r7 & 0x38) == 0x38 && countN > 0 && periodN > 0 && k < values) {
        // No channel hears the noise: each tone takes the value's units in
        // one piece (a tone's count, output and high time come out alike
        // over any pieces), and the noise leaps to the last value and steps
        // through it, whose last piece is kept as the loop below keeps it.
        LeapNoise(countN, periodN, rng, outputN, int64_t{32768} * (values - 1 - k));
        const int32_t start = countN;
        noiseOverValue();
        mixNoise = outputN | r7;
        while (k < values) {
            // Values in which no tone turns, with the envelope held, are all
            // one level: they are made at once, short of the last value.
            const int32_t still = s.Holding ? std::min({(countA - 1) / 32768, (countB - 1) / 32768,
                                                        (countC - 1) / 32768, values - 1 - k})
                                            : 0;
            if (still > 0) {
                const auto high = [](int32_t output) { return output == 1 ? 32768 : 0; };
                const auto level = static_cast<int16_t>(Third(Level(high(outputA), s.VolA) +
                                                              Level(high(outputB), s.VolB) +
                                                              Level(high(outputC), s.VolC)));
                std::fill_n(out.begin() + k, still, level);
                countA -= still * 32768;
                countB -= still * 32768;
                countC -= still * 32768;
                k += still;
                continue;
            }
            mixA = mixB = mixC = 0;
            Tone(1, countA, periodA, outputA, mixA, 32768);
            Tone(1, countB, periodB, outputB, mixB, 32768);
            Tone(1, countC, periodC, outputC, mixC, 32768);
            envelope();
            out[static_cast<size_t>(k)] = static_cast<int16_t>(
                Third(Level(mixA, s.VolA) + Level(mixB, s.VolB) + Level(mixC, s.VolC)));
            ++k;
        }
        // The noise stepped where its count from `start` met a multiple of
        // its period at or before the value's end.
        mixLeft = 0;
        const int32_t fires = start > 32768 ? 0 : (32768 - start) / periodN + 1;
        if (fires == 0) {
            mixNext = 32768;
        } else {
            const int32_t lastFire = start + (fires - 1) * periodN;
            mixNext = lastFire < 32768 ? 32768 - lastFire : fires > 1 ? periodN : start;
        }
    }
    // Otherwise a channel that does not hear the noise still takes each
    // value's units in one piece; only those that hear it stop where it
    // steps.
    const bool noiseA = (r7 & 8) == 0, noiseB = (r7 & 16) == 0, noiseC = (r7 & 32) == 0;
    for (; k < values; ++k) {
        mixA = mixB = mixC = 0;
        if (!noiseA) Tone(1, countA, periodA, outputA, mixA, 32768);
        if (!noiseB) Tone(1, countB, periodB, outputB, mixB, 32768);
        if (!noiseC) Tone(1, countC, periodC, outputC, mixC, 32768);
        mixLeft = 32768;
        while (mixLeft > 0) {
            mixNext = countN < mixLeft ? countN : mixLeft;
            if (noiseA) Tone(mixNoise & 8, countA, periodA, outputA, mixA, mixNext);
            if (noiseB) Tone(mixNoise & 16, countB, periodB, outputB, mixB, mixNext);
            if (noiseC) Tone(mixNoise & 32, countC, periodC, outputC, mixC, mixNext);
            countN -= mixNext;
            if (countN <= 0) noise();
            mixLeft -= mixNext;
        }
        envelope();
        out[static_cast<size_t>(k)] = static_cast<int16_t>(
            Third(Level(mixA, s.VolA) + Level(mixB, s.VolB) + Level(mixC, s.VolC)));
    }
    s.CountA = countA;
    s.CountB = countB;
    s.CountC = countC;
    s.CountN = countN;
    s.OutputA = outputA;
    s.OutputB = outputB;
    s.OutputC = outputC;
    s.OutputN = outputN;
    s.RNG = rng;
    s.MixNoise = mixNoise;
    s.MixA = mixA;
    s.MixB = mixB;
    s.MixC = mixC;
    s.MixLeft = mixLeft;
    s.MixNext = mixNext;
    return silent;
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
    // Render writes every value it is asked for: nothing needs clearing
    // first. A chip that stays silent over what is pushed pushes a count of
    // zeros the library takes as it would the zeros.
    if (buffer.size() < static_cast<size_t>(n + 1)) buffer.resize(static_cast<size_t>(n + 1));
    const int32_t silent = RenderLeavingSilence(n, buffer);
    if (stream == 0) return;
    if (silent >= n) {
        audio.StreamPutSilence(stream, static_cast<size_t>(n));
        return;
    }
    std::fill_n(buffer.begin(), silent, int16_t{0});
    audio.StreamPutData(stream, std::span<const int16_t>(buffer.data(), static_cast<size_t>(n)));
}

}  // namespace orvex::chips
