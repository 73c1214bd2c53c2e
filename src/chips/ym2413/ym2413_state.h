#pragma once
// The YM2413 FM synthesiser's state: its register file, the 18 operators'
// phase and envelope generators, the channels' feedback history, the shared
// LFOs and noise, and the output resampler. No saved-state block carries it;
// the visit serves the debugger's views and the reset.

#include <array>
#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::chips {

inline constexpr int32_t kYMChannels = 9;
inline constexpr int32_t kYMOperators = 18;

// Envelope stages of an operator.
enum class YMEnvelope : int32_t {
    Off = 0,
    Damp = 1,
    Attack = 2,
    Decay = 3,
    Sustain = 4,
    Release = 5
};

struct YM2413State {
    int32_t Address = 0;
    std::array<int32_t, 64> Regs{};
    // Operator 2n is channel n's modulator, 2n + 1 its carrier.
    std::array<uint32_t, kYMOperators> Phase{};    // 19-bit phase accumulator
    std::array<int32_t, kYMOperators> EnvStage{};  // a YMEnvelope
    std::array<int32_t, kYMOperators> EnvLevel{};  // attenuation, 0 loud to 127 silent
    std::array<int32_t, kYMOperators> KeyOn{};
    std::array<int32_t, kYMChannels> FeedbackA{};  // the modulator's last two outputs
    std::array<int32_t, kYMChannels> FeedbackB{};
    uint32_t NoiseRNG = 1;    // 23-bit noise register
    uint32_t EnvCounter = 0;  // global envelope clock
    int32_t AMCounter = 0;    // tremolo
    int32_t PMCounter = 0;    // vibrato
    // Output resampling from the chip's rate (clock / 72) to the output rate.
    int64_t ResampleAccumulator = 0;
    int32_t PreviousSample = 0;
    int32_t NextSample = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Address", Address);
        core::VisitEach(v, 1, "Regs", Regs);
        core::VisitEach(v, 65, "Phase", Phase);
        core::VisitEach(v, 83, "EnvStage", EnvStage);
        core::VisitEach(v, 101, "EnvLevel", EnvLevel);
        core::VisitEach(v, 119, "KeyOn", KeyOn);
        core::VisitEach(v, 137, "FeedbackA", FeedbackA);
        core::VisitEach(v, 146, "FeedbackB", FeedbackB);
        v(155, "NoiseRNG", NoiseRNG);
        v(156, "EnvCounter", EnvCounter);
        v(157, "AMCounter", AMCounter);
        v(158, "PMCounter", PMCounter);
        v(159, "ResampleAccumulator", ResampleAccumulator);
        v(160, "PreviousSample", PreviousSample);
        v(161, "NextSample", NextSample);
    }
};

inline constexpr int32_t kYM2413CellCount = 162;
static_assert(core::CheckedCells<YM2413State>() == kYM2413CellCount);

}  // namespace orvex::chips
