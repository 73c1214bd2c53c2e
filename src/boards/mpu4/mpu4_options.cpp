#include "boards/mpu4/mpu4_options.h"

#include "boards/common/slice_loop.h"

namespace orvex::mpu4 {

int32_t MPU4CyclesPerFrame(int32_t fpsDefault) {
    // A negative rate from a hand-made layout would give a negative frame
    // length, which no loop can count down to; it is taken as unset, like 0.
    return boards::FixedFrameLength(kMPU4CyclesPerSecond, fpsDefault);
}

}  // namespace orvex::mpu4
