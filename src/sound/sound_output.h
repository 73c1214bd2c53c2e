#pragma once
// The sound output: the channel streams that match the detected sound system,
// the PSG and synth streams, and the 138 extra sounds (coin reject and
// accept, payout, coin-drop clicks, bingo calls) that the boards, the panel
// and the mini-games fire. Each extra sound file is decoded once and shared
// by the handles that load it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "chips/services.h"
#include "platform/audio/audio_library.h"
#include "sound/inline_sound.h"
#include "sound/sound_settings.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::sound {

inline constexpr int32_t kExtraSamples = 138;
inline constexpr uint32_t kExtraSampleMax = 20;
inline constexpr uint32_t kPSGOutputRate = 64000;
inline constexpr uint32_t kSynthRate = 64000;
// The largest extra sound file read: the sound pack holds no larger element,
// and a file past it is named in the error list and left unplayed.
inline constexpr uintmax_t kMaxExtraSampleFileSize = 64u << 20;

// The file of an extra sample entry, as the sound pack names it.
std::string ExtraSampleFile(int32_t entry);

class SoundOutput final : public chips::SamplePlayback {
  public:
    SoundOutput(platform::audio::AudioLibrary& audio, SampleChannelState& channels,
                const SoundSettings& settings, const int32_t& soundSystemType,
                std::filesystem::path soundsFolder, core::ErrorList& errors)
        : audio_(audio),
          channels_(channels),
          settings_(settings),
          soundSystemType_(soundSystemType),
          soundsFolder_(std::move(soundsFolder)),
          errors_(errors) {}

    void InitBassSound();
    void ApplyMachineVolume();

    // chips::SamplePlayback: an extra sound at its own rate.
    void PlayExtraSample(int32_t sample, float volume, float pan) override;
    float ExtraVol() const override { return settings_.ExtraVol; }
    void PlayExtraSampleAt(int32_t sample, float volume, int32_t frequencyHz, float pan) override;

    platform::audio::AudioLibrary& Audio() { return audio_; }
    platform::audio::Handle PSGStream = 0;
    platform::audio::Handle SynthStream = 0;
    std::array<platform::audio::Handle, kExtraSamples> ExtraSamples{};
    platform::audio::Handle ExtraChannel = 0;
    // A recorder that hears few of the extra sounds decodes each only when it
    // is first played; the program decodes them all when sound starts, so no
    // play waits for a decode.
    bool DecodeExtrasOnFirstPlay = false;

  private:
    platform::audio::Handle CreateStream(uint32_t rate, uint32_t speakers);
    // The sounds folder's entry names, read once for all the extra samples.
    struct FolderNames;
    platform::audio::Handle LoadExtra(int32_t entry, const FolderNames& folder);
    void Play(int32_t sample, float volume, int32_t frequencyHz, float pan);

    platform::audio::AudioLibrary& audio_;
    SampleChannelState& channels_;
    const SoundSettings& settings_;
    const int32_t& soundSystemType_;
    std::filesystem::path soundsFolder_;
    core::ErrorList& errors_;
    std::map<std::string, std::shared_ptr<const platform::audio::DecodedSound>> decoded_;
    std::array<bool, kExtraSamples> extraLoaded_{};
};

}  // namespace orvex::sound
