#pragma once
// The MPU3 tone's stream: the machine-sound stream the PSG of the other
// boards also uses, through the audio layer. Only one board runs at a time,
// so only one of the two writers feeds it.

#include <span>

#include "boards/mpu3/mpu3_tone.h"
#include "sound/sound_output.h"

namespace orvex::emulator {

class MPU3ToneStream final : public mpu3::ToneStream {
  public:
    explicit MPU3ToneStream(sound::SoundOutput& output) : output_(output) {}

    int64_t QueuedBytes() override {
        if (output_.PSGStream == 0) return -1;
        return output_.Audio().ChannelGetData(output_.PSGStream);
    }
    bool Create(int32_t rate) override {
        output_.PSGStream = output_.Audio().StreamCreate(static_cast<uint32_t>(rate), 1,
                                                         platform::audio::kSpeakerFront);
        return output_.PSGStream != 0;
    }
    void SetRate(int32_t rate) override {
        output_.Audio().ChannelSetAttribute(
            output_.PSGStream, platform::audio::Attribute::Frequency, static_cast<float>(rate));
    }
    void Play() override { output_.Audio().ChannelPlay(output_.PSGStream, true); }
    void Put(std::span<const int16_t> samples) override {
        output_.Audio().StreamPutData(output_.PSGStream, samples);
    }

  private:
    sound::SoundOutput& output_;
};

}  // namespace orvex::emulator
