#pragma once
// The YM2413 FM synthesiser: nine two-operator channels (or six and the
// five rhythm instruments), fifteen built-in instruments and one user
// instrument, phase and envelope generators per operator, tremolo and
// vibrato, and the chip's logarithmic sine and exponent tables, computed
// when the chip is made. The chip runs at its own rate (clock / 72) and
// YMGetByte resamples to the output rate linearly, so the pitch does not
// depend on the host's audio rate.
//
//   ym_2413.cpp       registers, key on/off, the interface the boards call
//   ym_generate.cpp   tables, phase and envelope generators, one chip sample

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "chips/ym2413/ym2413_state.h"
#include "platform/audio/audio_library.h"

namespace orvex::chips {

inline constexpr int32_t kYMClock = 3579545;
inline constexpr int32_t kYMOutputRate = 64000;

// An instrument's eight bytes in the layout of registers 0-7.
using YMPatch = std::array<uint8_t, 8>;

class YM2413 {
  public:
    YM2413();

    void YMInitialize(int32_t clockHz, int32_t rateHz);
    void YMReset();
    void YMWriteReg(int32_t value) { State.Address = value & 0xFF; }
    void YMWriteData(int32_t value);
    // The next output value at the output rate.
    int16_t YMGetByte();
    // The next out.size() output values, as as many YMGetByte calls give
    // them; a silent chip leaps over them.
    void YMGetBytes(std::span<int16_t> out);
    // When nothing sounds until the next register write, the chip moves on
    // by `values` output values (all 0) as YMGetBytes would, and true;
    // otherwise false, the chip as it was.
    bool LeapSilence(size_t values);

    // Tops the synth stream up to 32000 bytes as the boards' sound tick asks.
    void YM2413Update(platform::audio::AudioLibrary& audio, platform::audio::Handle& stream,
                      std::vector<int16_t>& buffer);

    // One sample at the chip's own rate; `channelOut` receives each
    // channel's contribution (rhythm instruments count in 6, 7 and 8).
    int32_t Generate(std::array<int32_t, kYMChannels>* channelOut = nullptr);
    int32_t ChipRate() const { return clockHz_ / 72; }

    YM2413State State;

  private:
    struct OpParams {
        int32_t am, vib, egt, ksr, mul, ksl, tl, wave, fb, ar, dr, sl, rr;
    };
    // What an operator's registers fix until the next write, worked out once
    // then, not once a chip sample.
    struct OpRun {
        uint32_t step;  // phase step without vibrato
        int32_t fnum, block, mul2;
        bool vib, am;
        int32_t wave, fb;
        int32_t attenuation;  // total level and key scaling, 0.375 dB units
        int32_t attackRate;   // effective
        int32_t attackStep, decayStep, sustainStep, releaseStep, sustainLevel;
    };
    void BuildTables();
    OpParams Params(int32_t op) const;
    YMPatch PatchOf(int32_t channel) const;
    bool Rhythm() const { return (State.Regs[0x0E] & 0x20) != 0; }
    int32_t FNum(int32_t ch) const {
        return State.Regs[static_cast<size_t>(0x10 + ch)] |
               ((State.Regs[static_cast<size_t>(0x20 + ch)] & 1) << 8);
    }
    int32_t Block(int32_t ch) const {
        return (State.Regs[static_cast<size_t>(0x20 + ch)] >> 1) & 7;
    }
    void KeyOp(int32_t op, bool on);
    void UpdateKeys();
    OpRun Run(int32_t op) const;
    // Every operator at the end of its envelope.
    bool Silent() const;
    // `samples` chip samples of a silent chip at once, as Generate leaves
    // them one by one.
    void SkipSilence(int64_t samples);
    void StepEnvelope(size_t op, const OpRun& r);
    int32_t OpOutput(uint32_t phase10, int32_t attenuation, int32_t wave) const;

    // -log2 of a quarter sine wave and 2^-x, both in 1/256 of an octave.
    std::array<int32_t, 256> logSin_{};
    std::array<int32_t, 256> exp_{};
    // Key scaling at 3 dB an octave by block x 16 + F-number bits 8-5, in
    // 0.375 dB units x 2.
    std::array<int32_t, 128> ksl_{};
    // The operators' settings, rebuilt after a register write.
    std::array<OpRun, kYMOperators> runs_{};
    bool paramsStale_ = true;
    int32_t clockHz_ = kYMClock;
    int32_t rateHz_ = kYMOutputRate;
};

// The built-in instruments 1-15 and the three rhythm voices.
extern const std::array<YMPatch, 19> kYMPatches;

}  // namespace orvex::chips
