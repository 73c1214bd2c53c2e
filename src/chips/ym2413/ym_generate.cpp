/*
 * Turns registers and running state into sound, one chip sample at a time. BuildTables must run
 * first, since the other steps read its tables. After a register write Run works out every
 * operator's settings into runs_; Generate then moves the counters, noise, envelopes and phases on
 * and sums what OpOutput gives, where attenuations add as logarithms. SkipSilence does this for
 * many silent samples at once and must leave the state just as that many Generate calls would, so
 * a change to how one advances the state belongs in the other too.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chips/ym2413/ym_2413.h"

namespace orvex::chips {

namespace {

// Frequency multiples x 2 (the first is a half).
constexpr std::array<int32_t, 16> kMul2 = {1,  2,  4,  6,  8,  10, 12, 14,
                                           16, 18, 20, 20, 24, 24, 30, 30};
// Levels are attenuation in 16.16 fixed point: 0 is loudest, and the integer part counts 0.375 dB
// steps up to 127.
constexpr int32_t kMaxLevel = 127 << 16;
// Attenuation past which the exponent table gives nothing.
constexpr int32_t kSilent = 256 * 13;
// Tremolo: 3.7 Hz, 4.8 dB deep; vibrato: 6.4 Hz in eight steps.
constexpr int32_t kAMPeriod = 13440;
constexpr int32_t kAMDepth = 13;
constexpr int32_t kPMPeriod = 7768;
constexpr std::array<int32_t, 8> kPMSteps = {0, 1, 2, 1, 0, -1, -2, -1};

// Level change per chip sample at effective rate r, in 1/65536 of a 0.375 dB step.
constexpr int32_t RateStep(int32_t r) {
    // The step doubles every four rates, and the low two bits of r fill in between as 4, 5, 6 or
    // 7. Rate 60 gives ((4 << 15) * 17) >> 5 = 69632, a little over one 0.375 dB step a sample.
    return r < 4 ? 0 : (((4 + (r & 3)) << (r >> 2)) * 17) >> 5;
}

// An operator's phase step at vibrato step `pm`.
uint32_t PhaseStep(const auto& r, int32_t pm) {
    if (!r.vib) return r.step;
    // The bend follows the top two bits of the nine-bit F-number: 384 moves by 3 x pm, at most 6
    // either way. Below 128 there is no bend, so the result cannot go negative.
    const int32_t fnum = r.fnum + (r.fnum >> 7) * pm;
    // F-number 256 in block 4 with mul2 = 2 gives 2048, so the 19-bit phase takes 256 samples for
    // a full cycle.
    return static_cast<uint32_t>(((fnum << r.block) * r.mul2) >> 2);
}

constexpr uint32_t NextNoise(uint32_t rng) {
    return (rng >> 1) ^ ((rng & 1) ? 0x400181u : 0u);
}

// The noise step is linear over two-valued bits (a shift, and a constant
// fed back by the low bit), so 2^i steps are one 32 x 32 bit matrix each: a
// silence of any length moves the register in a few dozen operations, not
// one step per chip sample.
using NoiseMatrix = std::array<uint32_t, 32>;  // the image of each bit

// Multiplies a matrix by a bit vector with XOR as the addition: v = 5 gives m[0] ^ m[2].
constexpr uint32_t Apply(const NoiseMatrix& m, uint32_t v) {
    uint32_t r = 0;
    for (size_t j = 0; j < m.size(); ++j)
        if ((v >> j) & 1) r ^= m[j];
    return r;
}

constexpr std::array<NoiseMatrix, 63> MakeNoisePowers() {
    std::array<NoiseMatrix, 63> powers{};
    for (size_t j = 0; j < 32; ++j) powers[0][j] = NextNoise(uint32_t{1} << j);
    // Applying the previous matrix to itself doubles its steps, so powers[i] stands for 2^i of
    // them. The 63 entries cover every positive int64_t count.
    for (size_t i = 1; i < powers.size(); ++i)
        for (size_t j = 0; j < 32; ++j) powers[i][j] = Apply(powers[i - 1], powers[i - 1][j]);
    return powers;
}
constexpr std::array<NoiseMatrix, 63> kNoisePowers = MakeNoisePowers();
static_assert(Apply(kNoisePowers[1], 0x12345u) == NextNoise(NextNoise(0x12345u)));

// `steps` noise steps at once.
uint32_t LeapNoise(uint32_t rng, uint64_t steps) {
    // Each set bit of the count applies one matrix: 6 steps use entries 1 and 2, for 2 + 4. Their
    // order does not matter, as powers of one matrix commute.
    for (size_t i = 0; steps != 0; ++i, steps >>= 1)
        if (steps & 1) rng = Apply(kNoisePowers[i], rng);
    return rng;
}

}  // namespace

void YM2413::BuildTables() {
    for (int32_t i = 0; i < 256; ++i) {
        // Sampling at half steps keeps the sine above zero, where the logarithm would be infinite.
        // Entry 0 comes to 2137, the largest, and entry 255 to 0.
        const double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
        logSin_[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(-std::log2(s) * 256.0));
        exp_[static_cast<size_t>(i)] =
            static_cast<int32_t>(std::lround(4095.0 * std::exp2(-i / 256.0)));
    }
    for (int32_t block = 0; block < 8; ++block) {
        for (int32_t f4 = 0; f4 < 16; ++f4) {
            // The scaling starts at block 1 with f4 = 8 and is held at 0 below that; f4 = 0 is set
            // apart because its logarithm does not exist. Block 4 with f4 = 8 is 3 octaves, 9 dB,
            // stored as 48.
            const double octaves = f4 == 0 ? 0.0 : block - 1 + std::log2(f4 / 8.0);
            const double dB = std::max(0.0, octaves * 3.0);
            ksl_[static_cast<size_t>(block * 16 + f4)] =
                static_cast<int32_t>(std::lround(dB / 0.375 * 2));
        }
    }
}

YM2413::OpRun YM2413::Run(int32_t op) const {
    const OpParams p = Params(op);
    const int32_t ch = op / 2;
    OpRun r{};
    r.fnum = FNum(ch);
    r.block = Block(ch);
    r.mul2 = kMul2[static_cast<size_t>(p.mul)];
    r.step = static_cast<uint32_t>(((r.fnum << r.block) * r.mul2) >> 2);
    r.vib = p.vib != 0;
    r.am = p.am != 0;
    r.wave = p.wave;
    r.fb = p.fb;
    r.attenuation = p.tl;
    if (p.ksl) {
        const int32_t k = ksl_[static_cast<size_t>(r.block * 16 + (r.fnum >> 5))];
        // The table counts half units, so taking it whole doubles its 3 dB slope. An entry of 48
        // adds 12, 24 or 48 units: 4.5, 9 or 18 dB.
        r.attenuation += p.ksl == 1 ? k / 4 : p.ksl == 2 ? k / 2 : k;  // 1.5, 3 or 6 dB an octave
    }
    // Higher notes run their envelopes faster. Block 5 with F-number 300 gives 11, or only 2
    // without ksr, which turns a rate of 5 into 31 or 22.
    int32_t rks = r.block * 2 + (r.fnum >> 8);
    if (!p.ksr) rks >>= 2;
    // Rate 0 must stay 0 whatever the key scaling adds, so that it stops the envelope instead of
    // slowing it.
    auto eff = [rks](int32_t rate) { return rate == 0 ? 0 : std::min(63, 4 * rate + rks); };
    r.attackRate = eff(p.ar);
    r.attackStep = RateStep(r.attackRate);
    r.decayStep = RateStep(eff(p.dr));
    // With egt set the sustain stage holds its level until key off; without it the note goes on
    // fading at the release rate while the key is down.
    r.sustainStep = p.egt ? 0 : RateStep(eff(p.rr));
    const bool sustainOn = (State.Regs[static_cast<size_t>(0x20 + ch)] & 0x20) != 0;
    // The channel's sustain bit overrides the patch with rate 5. Otherwise egt chooses between the
    // patch's own rate and a fixed 7.
    r.releaseStep = RateStep(eff(sustainOn ? 5 : p.egt ? p.rr : 7));
    r.sustainLevel = p.sl * 8 << 16;
    return r;
}

// Moves one operator's envelope on by one sample. KeyOp changes only the stage, so an attack or
// release starts from whatever level the operator has reached.
void YM2413::StepEnvelope(size_t op, const OpRun& r) {
    int32_t& level = State.EnvLevel[op];
    int32_t& stage = State.EnvStage[op];
    switch (static_cast<YMEnvelope>(stage)) {
        case YMEnvelope::Attack:
            if (r.attackRate >= 60) {
                level = 0;
            } else {
                // The step shrinks with the level, so the attack is quick at first and eases in:
                // about 4 x attackStep at level 127, under a quarter of it near 0.
                const int64_t step =
                    static_cast<int64_t>(r.attackStep) * 4 * ((level >> 16) + 8) / 136;
                level -= static_cast<int32_t>(step);
            }
            if (level <= 0) {
                level = 0;
                stage = static_cast<int32_t>(YMEnvelope::Decay);
            }
            break;
        case YMEnvelope::Decay:
            level += r.decayStep;
            // The overshoot is cut back to the exact sustain level. A sustain level of 0 ends the
            // decay on its first sample.
            if (level >= r.sustainLevel) {
                level = r.sustainLevel;
                stage = static_cast<int32_t>(YMEnvelope::Sustain);
            }
            break;
        // This stage ends only by key off: a note that has faded to the limit here still does not
        // count for Silent.
        case YMEnvelope::Sustain: level += r.sustainStep; break;
        case YMEnvelope::Release:
            level += r.releaseStep;
            if (level >= kMaxLevel) stage = static_cast<int32_t>(YMEnvelope::Off);
            break;
        case YMEnvelope::Off:
        case YMEnvelope::Damp: level = kMaxLevel; break;
    }
    // Keeps the stored level at or below kMaxLevel, which Silent compares for equality.
    level = std::clamp(level, 0, kMaxLevel);
}

// Bit 9 of the phase is the sign and bit 8 mirrors the quarter wave held in the table. A nonzero
// wave drops the negative half.
int32_t YM2413::OpOutput(uint32_t phase10, int32_t attenuation, int32_t wave) const {
    if (attenuation >= kSilent) return 0;
    phase10 &= 1023;
    const bool negative = (phase10 & 512) != 0;
    if (negative && wave) return 0;
    int32_t index = static_cast<int32_t>(phase10 & 255);
    if (phase10 & 256) index = 255 - index;
    const int32_t att = logSin_[static_cast<size_t>(index)] + attenuation;
    if (att >= kSilent) return 0;
    // The low eight bits pick the fraction of an octave and the rest shift by whole octaves: att =
    // 256 gives 4095 >> 1 = 2047.
    const int32_t amplitude = exp_[static_cast<size_t>(att & 255)] >> (att >> 8);
    return negative ? -amplitude : amplitude;
}

bool YM2413::Silent() const {
    const YM2413State& s = State;
    return std::all_of(
               s.EnvStage.begin(), s.EnvStage.end(),
               [](int32_t stage) { return stage == static_cast<int32_t>(YMEnvelope::Off); }) &&
           std::all_of(s.EnvLevel.begin(), s.EnvLevel.end(),
                       [](int32_t level) { return level == kMaxLevel; });
}

void YM2413::SkipSilence(int64_t samples) {
    if (samples <= 0) return;
    YM2413State& s = State;
    // The phases need current steps even in silence, since a pitch may have been written since the
    // last sample.
    if (paramsStale_) {
        for (int32_t op = 0; op < kYMOperators; ++op) runs_[static_cast<size_t>(op)] = Run(op);
        paramsStale_ = false;
    }
    // The vibrato step holds for an eighth of its period: the phases leap
    // from one eighth to the next.
    for (int64_t left = samples; left > 0;) {
        // Generate counts before it reads the step, so the first skipped sample uses PMCounter +
        // 1. From 960 with 100 samples left, the first pass covers 961 to 970 and the second 971
        // to 1060.
        const int32_t first = (s.PMCounter + 1) % kPMPeriod;
        const int32_t eighth = first * 8 / kPMPeriod;
        const int32_t end = ((eighth + 1) * kPMPeriod + 7) / 8;
        const int64_t run = std::min<int64_t>(left, end - first);
        const int32_t pm = kPMSteps[static_cast<size_t>(eighth & 7)];
        for (size_t i = 0; i < kYMOperators; ++i)
            s.Phase[i] = static_cast<uint32_t>(
                (s.Phase[i] + static_cast<uint64_t>(run) * PhaseStep(runs_[i], pm)) & 0x7FFFF);
        s.PMCounter = static_cast<int32_t>(first + run - 1);
        left -= run;
    }
    s.AMCounter = static_cast<int32_t>((s.AMCounter + samples) % kAMPeriod);
    s.EnvCounter += static_cast<uint32_t>(samples);
    s.NoiseRNG = LeapNoise(s.NoiseRNG, static_cast<uint64_t>(samples));
    const size_t melodic = Rhythm() ? 7 : kYMChannels;
    for (size_t c = 0; c < melodic; ++c) {
        // One silent sample moves A into B and clears A; from the second on both are 0. In rhythm
        // mode channels 7 and 8 keep theirs, as in Generate.
        s.FeedbackB[c] = samples == 1 ? s.FeedbackA[c] : 0;
        s.FeedbackA[c] = 0;
    }
}

int32_t YM2413::Generate(std::array<int32_t, kYMChannels>* channelOut) {
    YM2413State& s = State;
    s.AMCounter = (s.AMCounter + 1) % kAMPeriod;
    s.PMCounter = (s.PMCounter + 1) % kPMPeriod;
    ++s.EnvCounter;
    s.NoiseRNG = NextNoise(s.NoiseRNG);
    const int32_t noise = static_cast<int32_t>(s.NoiseRNG & 1);
    const bool rhythm = Rhythm();

    if (paramsStale_) {
        for (int32_t op = 0; op < kYMOperators; ++op) runs_[static_cast<size_t>(op)] = Run(op);
        paramsStale_ = false;
    }
    const int32_t pm = kPMSteps[static_cast<size_t>((s.PMCounter * 8 / kPMPeriod) & 7)];
    const int32_t amPos = s.AMCounter;
    // A triangle from 0 up to 13 units at half the period and back down.
    const int32_t am = amPos < kAMPeriod / 2 ? amPos * kAMDepth * 2 / kAMPeriod
                                             : (kAMPeriod - amPos) * kAMDepth * 2 / kAMPeriod;
    auto advance = [&](size_t i) { s.Phase[i] = (s.Phase[i] + PhaseStep(runs_[i], pm)) & 0x7FFFF; };
    if (Silent()) {
        // Every operator at the end of its envelope: nothing sounds and no
        // envelope moves, but the phases run on and the feedback empties.
        for (size_t i = 0; i < kYMOperators; ++i) advance(i);
        const size_t melodic = rhythm ? 7 : kYMChannels;
        for (size_t c = 0; c < melodic; ++c) {
            s.FeedbackB[c] = s.FeedbackA[c];
            s.FeedbackA[c] = 0;
        }
        if (channelOut) channelOut->fill(0);
        return 0;
    }
    std::array<uint32_t, kYMOperators> phase10{};
    std::array<int32_t, kYMOperators> attenuation{};
    for (size_t i = 0; i < kYMOperators; ++i) {
        const OpRun& r = runs_[i];
        StepEnvelope(i, r);
        advance(i);
        phase10[i] = s.Phase[i] >> 9;
        // The cap of 127 alone would still let a peak of 16 through, so a finished envelope is
        // given kSilent instead.
        const int32_t envelope = s.EnvLevel[i] >> 16;
        // An operator at the end of its envelope is silent, not merely quiet.
        attenuation[i] = envelope >= 127
                             ? kSilent
                             : std::min(envelope + r.attenuation + (r.am ? am : 0), 127) *
                                   16;  // 0.375 dB is 16/256 of an octave
    }
    int32_t total = 0;
    auto emit = [&](int32_t ch, int32_t value) {
        total += value;
        if (channelOut) (*channelOut)[static_cast<size_t>(ch)] += value;
    };
    if (channelOut) channelOut->fill(0);
    const int32_t melodic = rhythm ? 7 : kYMChannels;  // channel 6 is the bass drum: two operators
    for (int32_t ch = 0; ch < melodic; ++ch) {
        const auto c = static_cast<size_t>(ch);
        const auto m = 2 * c;
        const OpRun& mr = runs_[m];
        // Feedback sums the modulator's last two outputs, in 1/1024 of a cycle. Setting 7 shifts
        // by 2, for almost two cycles at full level; setting 1 shifts by 8.
        const int32_t fb = mr.fb ? (s.FeedbackA[c] + s.FeedbackB[c]) >> (9 - mr.fb) : 0;
        const int32_t mod =
            OpOutput(phase10[m] + static_cast<uint32_t>(fb), attenuation[m], mr.wave);
        s.FeedbackB[c] = s.FeedbackA[c];
        s.FeedbackA[c] = mod;
        // Only the carrier is skipped when silent; the modulator has already run, because its
        // feedback history must go on.
        if (attenuation[m + 1] < kSilent)
            emit(ch, OpOutput(phase10[m + 1] + static_cast<uint32_t>(mod >> 1), attenuation[m + 1],
                              runs_[m + 1].wave));
    }
    if (rhythm) {
        // Hi-hat and cymbal share a pitch made of both channels' phase bits.
        const uint32_t p7 = phase10[14], p8 = phase10[17];
        const int32_t bits = static_cast<int32_t>(
            (((p7 >> 2) ^ (p7 >> 7)) | (p7 >> 3) | ((p8 >> 3) ^ (p8 >> 5))) & 1);
        // Phases 128 and 640 are the same point in the positive and negative half, so the bit
        // gives a square wave.
        emit(7, OpOutput((bits ^ noise) ? 128 : 640, attenuation[14], 0));
        // The noise bit flips the sign half of the snare's own phase.
        emit(7, OpOutput(phase10[15] ^ (noise ? 512u : 0u), attenuation[15], 0));
        emit(8, OpOutput(phase10[16], attenuation[16], 0));
        emit(8, OpOutput(bits ? 128 : 640, attenuation[17], 0));
    }
    // One channel peaks at 8190 after doubling, so five at full level would overflow 16 bits
    // without the clamp. The values in channelOut are not doubled.
    return std::clamp(total * 2, -32768, 32767);
}

}  // namespace orvex::chips
