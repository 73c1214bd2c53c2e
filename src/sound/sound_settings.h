#pragma once
// The user's sound settings: read from the per-user settings at start,
// written back at exit, shown and changed by the volume window. A first run,
// with no settings stored yet, is heard at full volume rather than muted.

#include <cstdint>

namespace orvex::sound {

struct SoundSettings {
    float ExtraVol = 1.0f;
    float MachineVol = 1.0f;
    int32_t MachineMute = 0;
    int32_t ExtraMute = 0;
    int32_t StereoDelay = 0;
    int32_t StereoEnable = 0;
};

}  // namespace orvex::sound
