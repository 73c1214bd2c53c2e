#pragma once
// The eight sample channels' play state and the values beside it. The chips
// and the sound tool start a channel by filling in its fields, the channel
// refill decodes from them, and the saved state carries them, stream handles
// excepted.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_library.h"

namespace orvex::sound {

inline constexpr int32_t kSampleChannels = 8;

using PerChannel = std::array<int32_t, kSampleChannels>;

struct InlineSound {
    PerChannel SpareA{};
    std::array<platform::audio::Handle, kSampleChannels> StreamL{};
    std::array<platform::audio::Handle, kSampleChannels> StreamR{};
    PerChannel SpareB{};
    int32_t PlayOnClick = 0;
    int16_t PlayChannelOnClick = 0;
    PerChannel StereoEnable{};
    PerChannel StereoDelay{};
    PerChannel StereoCurrentDelay{};
    PerChannel EchoEnable{};
    PerChannel EchoDepth{};
    PerChannel EchoDelay{};
    PerChannel EchoDelayL{};
    PerChannel EchoDelayR{};
    PerChannel LoopCount{};
    PerChannel LoopStep{};
    PerChannel LoopSignal{};
    PerChannel Playing{};
    PerChannel Stopped{};
    PerChannel Looping{};
    PerChannel PositionL{};
    PerChannel PositionR{};
    PerChannel EndOfSample{};
    PerChannel Restarted{};
    PerChannel Rate{};
    PerChannel StartAddr{};
    PerChannel StartLoop{};
    PerChannel EndLoop{};
    PerChannel EndAddr{};
    PerChannel Mode{};
    PerChannel KeyOn{};
    PerChannel Level{};
    PerChannel Pan{};
};

// The right stream's head start, in values, of a sample of `rate` Hz under
// the stereo delay setting: nearest whole, halves to even. A rate or a
// setting brought by a loaded state may be any 32-bit value, so the count
// stops at the ends of its range.
inline int32_t StereoDelayCount(int32_t rate, int32_t delaySetting) {
    const double x = std::nearbyint(static_cast<double>(rate) * delaySetting / 8000.0);
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

// The channel state with what the refill works from and into.
struct SampleChannelState {
    InlineSound Inline;
    PerChannel CurrentSample{};
    int32_t ChannelQueueTarget = 4000;
    std::vector<int16_t> ChannelBufferL;
    std::vector<int16_t> ChannelBufferR;
};

}  // namespace orvex::sound
