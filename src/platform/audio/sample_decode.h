#pragma once
// Encoded sound files turned into 16-bit mono PCM: MP3 through libmpg123,
// RIFF WAV read here. Both are outside input: every read is bounded by the
// image, and a decoded sample is capped in length so that a damaged header
// cannot ask for unbounded memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvex::platform::audio {

struct DecodedSound {
    std::vector<int16_t> pcm;  // mono
    uint32_t rate = 0;
};

// The longest sample kept: ten minutes at 48 kHz.
inline constexpr size_t kMaxDecodedSamples = 48000u * 600u;

// A PCM WAV (8 or 16 bits, one or more channels, channels mixed to mono);
// nullopt with a reason for anything else.
std::optional<DecodedSound> DecodeWav(std::span<const uint8_t> image, std::string* why = nullptr);
std::optional<DecodedSound> DecodeMp3(std::span<const uint8_t> image, std::string* why = nullptr);
// WAV when the image starts as one, else MP3.
std::optional<DecodedSound> DecodeSoundFile(std::span<const uint8_t> image,
                                            std::string* why = nullptr);

// A 16-bit PCM WAV image of interleaved frames.
std::vector<uint8_t> EncodeWav(std::span<const int16_t> interleaved, uint32_t channels,
                               uint32_t rate);

}  // namespace orvex::platform::audio
