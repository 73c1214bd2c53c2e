#pragma once
// The sound of a headless run, recorded: the capture device mixes what the
// machine plays as emulated time passes (one second per second's worth of
// cycles of the running board's processor) and streams it to a WAV file
// beside the asked one, which takes the asked name when the run ends well.
// The extra sounds come from the program folder's sound pack, unpacked for
// the run and each decoded the first time it is played.

#include <filesystem>
#include <memory>

#include "boards/mpu4/mpu4_options.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"
#include "sound/windows/sound_tool.h"

namespace orvex::core {
class ErrorList;
}

namespace orvex::tools {

class HeadlessAudio {
  public:
    // `components` holds the sound pack; `work` is a folder of the run's own;
    // `wav` the file the recording is for.
    HeadlessAudio(const std::filesystem::path& components, const std::filesystem::path& romFolder,
                  const std::filesystem::path& work, const std::filesystem::path& wav,
                  core::ErrorList& errors);
    ~HeadlessAudio();
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;

    // The sound side, on which each board's kit makes its sound.
    sound::SoundSystem& Sound() { return sound_; }
    chips::SamplePlayback& Samples() { return sound_.Output; }
    // The layout load's sound ROM step.
    void LoadSoundROMs(const std::array<std::string, 4>& names);
    // A coin as the panel inserts it is heard as one of the coin sounds.
    void PlayCoin();
    // The running board's clock, which the cycles of each slice count.
    void SetCyclesPerSecond(int32_t cycles) { cyclesPerSecond_ = cycles; }
    void Advance(int64_t cycles) {
        capture_.AdvanceSeconds(static_cast<double>(cycles) / cyclesPerSecond_);
    }
    // Ends the recording under the asked name; false when it could not be
    // written (nothing is then left under either name).
    bool Finish();

  private:
    platform::audio::Mixer mixer_{platform::audio::Output::Manual};
    platform::audio::CaptureDevice capture_{mixer_};
    std::filesystem::path wav_;
    std::filesystem::path partial_;
    bool streaming_ = false;
    platform::RecordingMessageBoxes boxes_;
    sound::SoundSettings settings_;
    sound::SoundSystem sound_;
    sound::SoundTool tool_;
    int32_t cyclesPerSecond_ = mpu4::kMPU4CyclesPerSecond;
};

}  // namespace orvex::tools
