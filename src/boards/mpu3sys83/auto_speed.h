#pragma once
// The automatic-speed ladder of the two 6800 boards: the next CyclesPerFrame
// after a 20 ms window in which d cycles ran (20,000 is the boards' real
// speed). The rules add up; the steps are small near the target and large
// only far above it.

#include <algorithm>
#include <cstdint>

#include "machine/io_records.h"

namespace orvex::mpu3sys83 {

inline int32_t SixEightAutoSpeedStep(int32_t cyclesPerFrame, int32_t d) {
    int32_t cpf = cyclesPerFrame;
    if (d > 30000) cpf -= 5000;
    if (d > 28000) cpf -= 35;
    if (d > 26000) cpf -= 30;
    if (d > 24000) cpf -= 25;
    if (d > 22000) cpf -= 10;
    if (d > 20000) cpf -= 7;
    if (d < 20000) cpf += 5;
    if (d < 18000) cpf += 10;
    if (d < 16000) cpf += 20;
    if (d < 14000) cpf += 30;
    if (d < 12000) cpf += 40;
    if (d < 10000) cpf += 50;
    return std::clamp(cpf, machine::kMinCyclesPerFrame, machine::kMaxCyclesPerFrame);
}

}  // namespace orvex::mpu3sys83
