#pragma once
// The "Volume Control" window's model: the machine and extra-sound volumes
// with their mutes, and the stereo effect with its delay. A mute is stored
// as a volume of 0; unmuting takes the volume from the scroll position.

#include <cstdint>
#include <functional>
#include <string>

#include "core/common/control.h"
#include "sound/sound_settings.h"

namespace orvex::sound {

class VolumeForm {
  public:
    static constexpr int32_t kPositions = 20;

    VolumeForm(SoundSettings& settings, std::function<void()> applyMachineVolume);

    void Form_Load() { UpdateForm(); }
    // The window loads once: showing it again keeps what its controls hold,
    // as a muted machine's volume bar, which its settings no longer say.
    void EnsureLoaded() {
        if (!loaded_) Form_Load();
    }
    void UpdateForm();
    // Ticks or unticks both "Mute" boxes, whose handlers (un)mute the sound;
    // unmuting gives back the volumes the bars hold.
    void SetAllMuted(bool muted);

    // Position 0 is the "Max" end (1.0), 20 the "Min" end (0.0).
    core::Control<int32_t> MachineVolumeScroll;
    core::Control<int32_t> MuteMachineChk;
    core::Control<int32_t> ExtraSoundsScroll;
    core::Control<int32_t> MuteExtraChk;
    core::Control<int32_t> StereoChk;
    core::Control<std::string> StereoDelayVal{"300"};
    bool StereoDelayEnabled = false;

  private:
    static float VolumeAt(int32_t position);
    void Apply() {
        if (apply_) apply_();
    }

    SoundSettings& s_;
    std::function<void()> apply_;
    bool loaded_ = false;
};

}  // namespace orvex::sound
