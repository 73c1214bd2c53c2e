#pragma once
// The output of a PSG its board keeps itself, as the program has it: the
// chip rendered into the sound side's machine-sound stream.

#include "boards/common/psg_output.h"
#include "chips/ay8910/ay_8910.h"
#include "sound/sound_system.h"

namespace orvex::emulator {

class PSGSoundOutput final : public boards::PSGOutput {
  public:
    explicit PSGSoundOutput(sound::SoundSystem& sound) : sound_(sound) {}
    void AYUpdate(chips::AY8910& ay, int32_t queueTarget) override {
        ay.AY8912Update(sound_.Output.Audio(), sound_.Output.PSGStream, queueTarget,
                        sound_.Channels.ChannelBufferL);
    }

  private:
    sound::SoundSystem& sound_;
};

}  // namespace orvex::emulator
