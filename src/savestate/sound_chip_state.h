#pragma once
// The sound chips' saved fields, held here until the chip models carry them
// themselves: the stream's OKI, NEC, YMZ280B and AY-3-8910 blocks are walked
// over these records (and over the sample tables the sound ROM load fills),
// so a state keeps what it was given and writes it back.

#include <array>
#include <cstdint>

namespace orvex::savestate {

struct OKISound {
    // The 34 chip words in stream order.
    std::array<int32_t, 34> Words{};
    std::array<int16_t, 49> OKIStepSizes{};
    std::array<int16_t, 2> LastDifference{};
    std::array<int16_t, 4> Signal{};
    std::array<int16_t, 4> StepIndex{};
    std::array<int16_t, 4> StepSize{};
    std::array<int32_t, 4> OKIBankStarts{};
};

struct NECSound {
    std::array<int32_t, 17> Words{};
    std::array<int32_t, 4> Output{};
    std::array<int32_t, 4> SampleValue{};
    std::array<int32_t, 4> DecoderState{};
    std::array<int16_t, 16> NECStateChange{};
    std::array<std::array<int16_t, 16>, 16> NECDeltaTable{};  // [nibble][state]
    std::array<int32_t, 7> Serial{};
};

struct YMZ280BSound {
    std::array<int16_t, 8> Signal{};
    std::array<int16_t, 8> Step{};
    std::array<int16_t, 8> YMZStepScale{};
    std::array<int32_t, 8> Tune{};
    std::array<int16_t, 16> YMZDiffTable{};
    std::array<int32_t, 6> Words{};
};

struct AY8910State {
    std::array<int32_t, 31> Words{};  // LatchM1 .. RNG
    double UpdateStep = 0.0;
    std::array<int32_t, 4> Vol{};  // VolA, VolB, VolC, VolE
    std::array<int32_t, 2> ConfigD{}, ConfigSpare{}, ConfigA{}, ConfigB{}, ConfigC{};
    std::array<int32_t, 17> Regs{};
    std::array<int32_t, 65> VolTable{};
    std::array<int32_t, 7> Mix{};  // MixNoise, MixA, MixB, MixC, MixLeft, MixNext, MixSpare
};

}  // namespace orvex::savestate
