#pragma once
// The automatic-speed ladder of the two 6800 boards: the next CyclesPerFrame
// after a 20 ms window in which d cycles ran (20,000 is the boards' real
// speed). The rules add up; the steps are small near the target and large
// only far above it.

#include <cstdint>

#include "boards/common/slice_loop.h"

namespace orvex::mpu3sys83 {

inline int32_t SixEightAutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    return boards::AutoSpeedStep(cyclesPerFrame, d, 20000);
}

}  // namespace orvex::mpu3sys83
