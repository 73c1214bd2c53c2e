#pragma once
// Builds every sound of the sound pack: short effects and speech-free calls
// synthesised here and encoded as MP3.

#include <cstdint>
#include <span>
#include <vector>

#include "layoutfiles/package.h"

namespace orvex::packgen {

inline constexpr int kSoundSampleRate = 44100;

// Mono 16-bit samples of one sound of the pack, by sound id 0 to 121:
// coin accepted (0 to 12), coin-drop click (13), payout coins (14, 15),
// coin rejected (16 to 27), bingo ball calls 1 to 90 (28 to 117) and the
// four bingo stage calls (118 to 121).
std::vector<int16_t> SynthesiseSound(int32_t soundId);

// A constant-rate mono MP3 without tags; the same samples give the same bytes.
std::vector<uint8_t> EncodeMp3(std::span<const int16_t> samples, int sampleRate);

std::vector<layoutfiles::PackElement> BuildSoundElements();
std::vector<uint8_t> BuildSoundPack();

}  // namespace orvex::packgen
