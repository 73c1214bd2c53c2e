#include "boards/mpu4/mpu4_options.h"

namespace orvex::mpu4 {

int32_t MPU4CyclesPerFrame(int32_t fpsDefault) {
    // A negative rate from a hand-made layout would give a negative frame
    // length, which no loop can count down to; it is taken as unset, like 0.
    const int32_t fps = fpsDefault > 0 ? fpsDefault : 60;
    return kMPU4CyclesPerSecond / fps;
}

}  // namespace orvex::mpu4
