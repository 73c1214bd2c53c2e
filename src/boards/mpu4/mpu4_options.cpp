/*
 * Turns a frames-per-second setting into a frame length in processor cycles.
 */
#include "boards/mpu4/mpu4_options.h"

#include "boards/common/slice_loop.h"

namespace orvex::mpu4 {

int32_t MPU4CyclesPerFrame(int32_t fpsDefault) {
    return boards::FixedFrameLength(kMPU4CyclesPerSecond, fpsDefault);
}

}  // namespace orvex::mpu4
