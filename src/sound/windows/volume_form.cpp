/*
 * Ties the volume window's controls to the sound settings. Each scroll bar sets a volume and the
 * mute box beside it, and each mute box sets the volume and the mute flag. UpdateForm goes the
 * other way and places the controls from the stored settings.
 */
#include "sound/windows/volume_form.h"

#include <algorithm>
#include <cmath>

#include "core/common/vb_numbers.h"

namespace orvex::sound {

// The scale is inverted: position 0 is full volume, a quarter of kPositions is 0.75, and
// kPositions is silence.
float VolumeForm::VolumeAt(int32_t position) {
    return static_cast<float>(kPositions - position) / static_cast<float>(kPositions);
}

VolumeForm::VolumeForm(SoundSettings& settings, std::function<void()> applyMachineVolume)
    : s_(settings), apply_(std::move(applyMachineVolume)) {
    MachineVolumeScroll.SetHandler([this] {
        s_.MachineVol = VolumeAt(MachineVolumeScroll.Value());
        // The exact comparison is sound, as the last position divides 0 and gives exactly 0.
        MuteMachineChk.Set(s_.MachineVol == 0.0f ? 1 : 0);
        Apply();
    });
    MuteMachineChk.SetHandler([this] {
        if (MuteMachineChk.Value()) {
            s_.MachineVol = 0.0f;
            s_.MachineMute = 1;
        } else {
            // Muting leaves the bar where it is, so unmuting takes the old level back from it.
            s_.MachineVol = VolumeAt(MachineVolumeScroll.Value());
            s_.MachineMute = 0;
        }
        Apply();
    });
    ExtraSoundsScroll.SetHandler([this] {
        s_.ExtraVol = VolumeAt(ExtraSoundsScroll.Value());
        MuteExtraChk.Set(s_.ExtraVol == 0.0f ? 1 : 0);
    });
    MuteExtraChk.SetHandler([this] {
        if (MuteExtraChk.Value()) {
            s_.ExtraVol = 0.0f;
            s_.ExtraMute = 1;
        } else {
            s_.ExtraVol = VolumeAt(ExtraSoundsScroll.Value());
            s_.ExtraMute = 0;
        }
    });
    StereoChk.SetHandler([this] {
        s_.StereoEnable = StereoChk.Value() ? 1 : 0;
        StereoDelayEnabled = StereoChk.Value() != 0;
    });
    StereoDelayVal.SetHandler([this] {
        const double x = core::Val(StereoDelayVal.Value());
        // Text of 12000 becomes 9999 and -5 becomes 0. Only an in-range number is stored by this
        // pass, with 12.5 rounding to 12; NaN fails all three tests and leaves the setting alone.
        if (x > 9999) {
            StereoDelayVal.Set("9999");
        } else if (x < 0) {
            StereoDelayVal.Set("0");
        } else if (std::isfinite(x)) {
            s_.StereoDelay = static_cast<int32_t>(core::RoundHalfEven(x));
        }
    });
}

void VolumeForm::SetAllMuted(bool muted) {
    // Unmuting reads the volumes from the scroll bars, so they must be in place first.
    EnsureLoaded();
    MuteMachineChk.Set(muted ? 1 : 0);
    MuteExtraChk.Set(muted ? 1 : 0);
}

void VolumeForm::UpdateForm() {
    loaded_ = true;
    // A volume from the settings file outside 0 to 1 is shown and used clamped.
    s_.MachineVol = std::clamp(std::isfinite(s_.MachineVol) ? s_.MachineVol : 0.0f, 0.0f, 1.0f);
    // A clamp lets NaN through, so a volume that is not finite is turned into 0 first.
    s_.ExtraVol = std::clamp(std::isfinite(s_.ExtraVol) ? s_.ExtraVol : 0.0f, 0.0f, 1.0f);
    // Copies are taken because the handlers write to these same settings while the controls are
    // being set.
    const float machine = s_.MachineVol, extra = s_.ExtraVol;
    const int32_t stereo = s_.StereoEnable, delay = s_.StereoDelay;
    auto position = [](float volume) {
        return static_cast<int32_t>(core::RoundHalfEven(kPositions - volume * kPositions));
    };
    MachineVolumeScroll.Set(position(machine));
    ExtraSoundsScroll.Set(position(extra));
    // The mute flags as the scroll bars' events left them: a volume of 0
    // moved to the "Min" end ticks its box and so mutes.
    MuteMachineChk.Set(s_.MachineMute ? 1 : 0);
    MuteExtraChk.Set(s_.ExtraMute ? 1 : 0);
    StereoChk.Set(stereo ? 1 : 0);
    StereoDelayEnabled = StereoChk.Value() != 0;
    // A stored delay of 0 is shown as 300.
    const std::string text = delay != 0 ? std::to_string(delay) : "300";
    // Stores the delay directly when the text already matches, so it does not depend on the
    // handler running for unchanged text.
    if (StereoDelayVal.Value() == text) s_.StereoDelay = delay != 0 ? delay : 300;
    StereoDelayVal.Set(text);
}

}  // namespace orvex::sound
