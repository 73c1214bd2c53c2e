#pragma once
// The brightness rules that turn a frame's multiplexed drive times into lamp
// and segment levels. Every board's frame update calls them.
//
// The lamp rule works on any lamp record that carries the cells it reads and
// writes under their record names (`LampFadeTime`, `LampGlowTime`,
// `LampFadeStep`, `LampGlowStep`, `LampStoredLevel`); LampBrightnessCells is
// the minimal such record.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace orvex::chips {

struct LampBrightnessCells {
    int32_t LampStoredLevel = 0;
    int32_t LampFadeStep = 0;
    int32_t LampGlowStep = 0;
    int32_t LampFadeTime = 0;
    int32_t LampGlowTime = 0;
};

template <class Lamp>
concept BrightnessLamp = requires(Lamp lamp) {
    { lamp.LampStoredLevel } -> std::convertible_to<int32_t>;
    { lamp.LampFadeStep } -> std::convertible_to<int32_t>;
    { lamp.LampGlowStep } -> std::convertible_to<int32_t>;
    { lamp.LampFadeTime } -> std::convertible_to<int32_t>;
    { lamp.LampGlowTime } -> std::convertible_to<int32_t>;
};

// The first k from 63 down to 1 with time > k * step, else 0.
constexpr int32_t StepLevel(int32_t time, int32_t step) {
    if (step > 0) {
        if (time <= 0) return 0;
        const int32_t k = (time - 1) / step;
        return k > 63 ? 63 : k;
    }
    // With no positive step, k * step only falls as k grows: the first k
    // tried, 63, is the only one that can pass. A dark lamp of a machine
    // with no fade or glow time set would otherwise try all 63, twice per
    // lamp and frame.
    return static_cast<int64_t>(time) > int64_t{63} * step ? 63 : 0;
}

// A time in cycles / 63, to the nearest integer (halves away from 0). No
// whole number of cycles lies halfway, so integer division rounds it as the
// floating-point quotient would, without a library call per lamp and frame.
inline int32_t StepOf63(int32_t time) {
    const int64_t t = time;
    return static_cast<int32_t>(t >= 0 ? (t + 31) / 63 : -((-t + 31) / 63));
}

// Level -63..63 of a lamp: rises one level per glow step of on-time, falls
// one per fade step of off-time; a driven lamp never shows less than the
// level it last faded to.
template <BrightnessLamp Lamp>
int32_t CalcLampBrightness(Lamp& lamp, int32_t onTime, int32_t offTime) {
    lamp.LampFadeStep = StepOf63(lamp.LampFadeTime);
    lamp.LampGlowStep = StepOf63(lamp.LampGlowTime);
    const int32_t glow = StepLevel(onTime, lamp.LampGlowStep);
    if (offTime != 0) {
        const int32_t level = glow - StepLevel(offTime, lamp.LampFadeStep);
        lamp.LampStoredLevel = level;
        return level;
    }
    return glow > lamp.LampStoredLevel ? glow : lamp.LampStoredLevel;
}

namespace detail {
// Thresholds tested from the top: a time strictly above entry i gives
// level 15 - i.
inline constexpr std::array<int32_t, 15> kSegmentOn = {
    4500, 4200, 3800, 3400, 3000, 2800, 2700, 2600, 2300, 2000, 1800, 1200, 600, 200, 0};
inline constexpr std::array<int32_t, 15> kSegmentFade = {48000, 46000, 44000, 42000, 40000,
                                                         38000, 36000, 33000, 30000, 27000,
                                                         24000, 21000, 18000, 15000, 12000};

constexpr int32_t TableLevel(const std::array<int32_t, 15>& table, int32_t time) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (time > table[i]) return 15 - static_cast<int32_t>(i);
    }
    return 0;
}
}  // namespace detail

// Level -15..15 of one seven-segment slot, keeping the slot's stored level
// (`Segs7StoredLevel`) between frames.
constexpr int32_t CalcSegmentBrightness(int32_t& storedLevel, int32_t onTime, int32_t offTime) {
    const int32_t glow = detail::TableLevel(detail::kSegmentOn, onTime);
    if (offTime != 0) {
        storedLevel = glow - detail::TableLevel(detail::kSegmentFade, offTime);
        return storedLevel;
    }
    return glow > storedLevel ? glow : storedLevel;
}

}  // namespace orvex::chips
