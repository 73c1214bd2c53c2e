#include <algorithm>
#include <cmath>
#include <numbers>

#include "chips/ym2413/ym_2413.h"

namespace orvex::chips {

namespace {

// Frequency multiples x 2 (the first is a half).
constexpr std::array<int32_t, 16> kMul2 = {1,  2,  4,  6,  8,  10, 12, 14,
                                           16, 18, 20, 20, 24, 24, 30, 30};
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
    return r < 4 ? 0 : (((4 + (r & 3)) << (r >> 2)) * 17) >> 5;
}

}  // namespace

void YM2413::BuildTables() {
    for (int32_t i = 0; i < 256; ++i) {
        const double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
        logSin_[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(-std::log2(s) * 256.0));
        exp_[static_cast<size_t>(i)] =
            static_cast<int32_t>(std::lround(4095.0 * std::exp2(-i / 256.0)));
    }
    for (int32_t block = 0; block < 8; ++block) {
        for (int32_t f4 = 0; f4 < 16; ++f4) {
            const double octaves = f4 == 0 ? 0.0 : block - 1 + std::log2(f4 / 8.0);
            const double dB = std::max(0.0, octaves * 3.0);
            ksl_[static_cast<size_t>(block * 16 + f4)] =
                static_cast<int32_t>(std::lround(dB / 0.375 * 2));
        }
    }
}

uint32_t YM2413::PhaseStep(const OpParams& p, int32_t ch) const {
    int32_t fnum = FNum(ch);
    if (p.vib)
        fnum += (fnum >> 7) * kPMSteps[static_cast<size_t>((State.PMCounter * 8 / kPMPeriod) & 7)];
    return static_cast<uint32_t>(((fnum << Block(ch)) * kMul2[static_cast<size_t>(p.mul)]) >> 2);
}

void YM2413::StepEnvelope(int32_t op, const OpParams& p, int32_t ch) {
    const auto i = static_cast<size_t>(op);
    int32_t rks = Block(ch) * 2 + (FNum(ch) >> 8);
    if (!p.ksr) rks >>= 2;
    auto eff = [rks](int32_t R) { return R == 0 ? 0 : std::min(63, 4 * R + rks); };
    int32_t& level = State.EnvLevel[i];
    int32_t& stage = State.EnvStage[i];
    const int32_t sustainLevel = p.sl * 8 << 16;
    switch (static_cast<YMEnvelope>(stage)) {
        case YMEnvelope::Attack: {
            const int32_t r = eff(p.ar);
            if (r >= 60) {
                level = 0;
            } else {
                const int64_t step =
                    static_cast<int64_t>(RateStep(r)) * 4 * ((level >> 16) + 8) / 136;
                level -= static_cast<int32_t>(step);
            }
            if (level <= 0) {
                level = 0;
                stage = static_cast<int32_t>(YMEnvelope::Decay);
            }
            break;
        }
        case YMEnvelope::Decay:
            level += RateStep(eff(p.dr));
            if (level >= sustainLevel) {
                level = sustainLevel;
                stage = static_cast<int32_t>(YMEnvelope::Sustain);
            }
            break;
        case YMEnvelope::Sustain:
            if (!p.egt) level += RateStep(eff(p.rr));
            break;
        case YMEnvelope::Release: {
            const bool sustainOn = (State.Regs[static_cast<size_t>(0x20 + ch)] & 0x20) != 0;
            level += RateStep(eff(sustainOn ? 5 : p.egt ? p.rr : 7));
            if (level >= kMaxLevel) stage = static_cast<int32_t>(YMEnvelope::Off);
            break;
        }
        case YMEnvelope::Off:
        case YMEnvelope::Damp: level = kMaxLevel; break;
    }
    level = std::clamp(level, 0, kMaxLevel);
}

int32_t YM2413::Attenuation(int32_t op, const OpParams& p, int32_t ch) const {
    const int32_t envelope = State.EnvLevel[static_cast<size_t>(op)] >> 16;
    // An operator at the end of its envelope is silent, not merely quiet.
    if (envelope >= 127) return kSilent;
    int32_t units = envelope + p.tl;
    if (p.ksl) {
        const int32_t k = ksl_[static_cast<size_t>(Block(ch) * 16 + (FNum(ch) >> 5))];
        units += p.ksl == 1 ? k / 4 : p.ksl == 2 ? k / 2 : k;  // 1.5, 3 or 6 dB an octave
    }
    if (p.am) {
        const int32_t pos = State.AMCounter;
        units += pos < kAMPeriod / 2 ? pos * kAMDepth * 2 / kAMPeriod
                                     : (kAMPeriod - pos) * kAMDepth * 2 / kAMPeriod;
    }
    return std::min(units, 127) * 16;  // 0.375 dB is 16/256 of an octave
}

int32_t YM2413::OpOutput(uint32_t phase10, int32_t attenuation, int32_t wave) const {
    phase10 &= 1023;
    const bool negative = (phase10 & 512) != 0;
    if (negative && wave) return 0;
    int32_t index = static_cast<int32_t>(phase10 & 255);
    if (phase10 & 256) index = 255 - index;
    const int32_t att = logSin_[static_cast<size_t>(index)] + attenuation;
    if (att >= kSilent) return 0;
    const int32_t amplitude = exp_[static_cast<size_t>(att & 255)] >> (att >> 8);
    return negative ? -amplitude : amplitude;
}

int32_t YM2413::Generate(std::array<int32_t, kYMChannels>* channelOut) {
    YM2413State& s = State;
    s.AMCounter = (s.AMCounter + 1) % kAMPeriod;
    s.PMCounter = (s.PMCounter + 1) % kPMPeriod;
    ++s.EnvCounter;
    s.NoiseRNG = (s.NoiseRNG >> 1) ^ ((s.NoiseRNG & 1) ? 0x400181u : 0u);
    const int32_t noise = static_cast<int32_t>(s.NoiseRNG & 1);
    const bool rhythm = Rhythm();

    if (paramsStale_) {
        for (int32_t op = 0; op < kYMOperators; ++op) params_[static_cast<size_t>(op)] = Params(op);
        paramsStale_ = false;
    }
    const std::array<OpParams, kYMOperators>& params = params_;
    std::array<uint32_t, kYMOperators> phase10{};
    for (int32_t op = 0; op < kYMOperators; ++op) {
        const auto i = static_cast<size_t>(op);
        const int32_t ch = op / 2;
        StepEnvelope(op, params[i], ch);
        s.Phase[i] = (s.Phase[i] + PhaseStep(params[i], ch)) & 0x7FFFF;
        phase10[i] = s.Phase[i] >> 9;
    }
    int32_t total = 0;
    auto emit = [&](int32_t ch, int32_t value) {
        total += value;
        if (channelOut) (*channelOut)[static_cast<size_t>(ch)] += value;
    };
    if (channelOut) channelOut->fill(0);
    const int32_t melodic = rhythm ? 7 : kYMChannels;  // channel 6 is the bass drum: two operators
    for (int32_t ch = 0; ch < melodic; ++ch) {
        const auto m = static_cast<size_t>(2 * ch);
        const OpParams& mp = params[m];
        const int32_t fb =
            mp.fb ? (s.FeedbackA[static_cast<size_t>(ch)] + s.FeedbackB[static_cast<size_t>(ch)]) >>
                        (9 - mp.fb)
                  : 0;
        const int32_t mod =
            OpOutput(phase10[m] + static_cast<uint32_t>(fb), Attenuation(2 * ch, mp, ch), mp.wave);
        s.FeedbackB[static_cast<size_t>(ch)] = s.FeedbackA[static_cast<size_t>(ch)];
        s.FeedbackA[static_cast<size_t>(ch)] = mod;
        const OpParams& cp = params[m + 1];
        emit(ch, OpOutput(phase10[m + 1] + static_cast<uint32_t>(mod >> 1),
                          Attenuation(2 * ch + 1, cp, ch), cp.wave));
    }
    if (rhythm) {
        // Hi-hat and cymbal share a pitch made of both channels' phase bits.
        const uint32_t p7 = phase10[14], p8 = phase10[17];
        const int32_t bits = static_cast<int32_t>(
            (((p7 >> 2) ^ (p7 >> 7)) | (p7 >> 3) | ((p8 >> 3) ^ (p8 >> 5))) & 1);
        emit(7, OpOutput((bits ^ noise) ? 128 : 640, Attenuation(14, params[14], 7), 0));
        emit(7, OpOutput(phase10[15] ^ (noise ? 512u : 0u), Attenuation(15, params[15], 7), 0));
        emit(8, OpOutput(phase10[16], Attenuation(16, params[16], 8), 0));
        emit(8, OpOutput(bits ? 128 : 640, Attenuation(17, params[17], 8), 0));
    }
    return std::clamp(total * 2, -32768, 32767);
}

}  // namespace orvex::chips
