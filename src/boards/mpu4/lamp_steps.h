#pragma once
// The lamp-time steps of the strobed lamp banks. A write to a lamp port
// steps each lamp of the strobe several times by the same cycle count; the
// repeated steps are taken in one go here, as they are taken on every lamp
// write of a running machine.

#include <algorithm>
#include <cstdint>

#include "render/model/lamp_record.h"

namespace orvex::mpu4 {

inline void DarkStep(render::LampRecord& lamp, int32_t cycles) {
    lamp.LampOffTime = std::min(lamp.LampOffTime + cycles, render::kLampTimeLimit);
    lamp.LampOnTime = std::max(lamp.LampOnTime - cycles, -render::kLampTimeLimit);
}

// One lit step: the on time restarts from 0 if the lamp was dark, grows by
// the cycles, and the highest value reached is held for the brightness.
inline void LitStep(render::LampRecord& lamp, int32_t cycles) {
    constexpr int32_t limit = render::kLampTimeLimit;
    int32_t on = std::max(lamp.LampOnTime, 0);
    on = std::min(on + cycles, 2 * limit);
    if (lamp.LampLastOnTime < on) lamp.LampOnTimeHeld = on;
    lamp.LampLastOnTime = on;
    lamp.LampOnTime = std::min(on, limit);
    lamp.LampOffTime = 0;
}

// LitStep taken `repeats` times. With cycles of 0 or more the k-th step
// leaves min(on + k * cycles, limit) and reaches one cycle count beyond the
// step before, so the values reached never fall after the second step: the
// held value is the last one unless the steps from the second on all
// reached the same value.
inline void LitSteps(render::LampRecord& lamp, int32_t cycles, int32_t repeats) {
    if (repeats <= 0) return;
    if (cycles < 0) {
        for (int32_t n = 0; n < repeats; ++n) LitStep(lamp, cycles);
        return;
    }
    constexpr int64_t limit = render::kLampTimeLimit;
    const int64_t c = cycles;
    const int64_t on0 = std::max(lamp.LampOnTime, 0);
    const auto onAfter = [&](int64_t k) { return k == 0 ? on0 : std::min(on0 + k * c, limit); };
    const auto reached = [&](int64_t k) { return std::min(onAfter(k - 1) + c, 2 * limit); };
    const int64_t first = reached(1);
    const int64_t last = reached(repeats);
    if (repeats >= 2 && (last > reached(2) || first < reached(2))) {
        lamp.LampOnTimeHeld = static_cast<int32_t>(last);
    } else if (lamp.LampLastOnTime < first) {
        lamp.LampOnTimeHeld = static_cast<int32_t>(first);
    }
    lamp.LampLastOnTime = static_cast<int32_t>(last);
    lamp.LampOnTime = static_cast<int32_t>(onAfter(repeats));
    lamp.LampOffTime = 0;
}

// Dark steps of 0 or more cycles add up: each clamp only holds a value the
// next step would clamp again, so any run of them is one step by their sum.
inline void DarkTime(render::LampRecord& lamp, int64_t total) {
    lamp.LampOffTime = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(lamp.LampOffTime) + total, render::kLampTimeLimit));
    lamp.LampOnTime = static_cast<int32_t>(
        std::max<int64_t>(static_cast<int64_t>(lamp.LampOnTime) - total, -render::kLampTimeLimit));
}

inline void DarkSteps(render::LampRecord& lamp, int32_t cycles, int32_t repeats) {
    if (cycles < 0) {
        for (int32_t n = 0; n < repeats; ++n) DarkStep(lamp, cycles);
        return;
    }
    DarkTime(lamp, static_cast<int64_t>(cycles) * std::max(repeats, 0));
}

}  // namespace orvex::mpu4
