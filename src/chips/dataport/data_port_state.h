#pragma once
// The machine data port: the serial line's bit-level fields (kept by the
// MPU4 and MPU3 serial lines) and the message decoder's progress, in record
// order. One record serves whichever board runs.

#include <cstdint>
#include <vector>

namespace orvex::chips {

struct DataPortState {
    int16_t LineLevel = 0;
    int16_t LineLevelLast = 0;
    int16_t RxBitCount = 0;
    int32_t RxShift = 0;
    int16_t RxInFrame = 0;
    int16_t RxParity = 0;
    int16_t ReceivedByte = 0;
    int16_t PendingType = 0;
    int16_t Remaining = 0;
    int16_t BodyLength = 0;
    // Body bytes newest first: the k-th byte received is at BodyLength - k.
    std::vector<int16_t> Body = std::vector<int16_t>(1, 0);
    int16_t RxActive = 0;
    float RxTimer = 0.0f;
    int16_t SpareA = 0;
    int16_t SpareB = 0;
    int16_t AckByte = 0;
    int16_t Response = 0;
    int16_t TxCount = 0;
    int16_t TxShift = 0;
    int16_t TxShifting = 0;
    int16_t TxParity = 0;
    int16_t SpareC = 0;
    int16_t SpareD = 0;
    int16_t TxActive = 0;
    float TxTimer = 0.0f;
    float BitTime = 0.0f;
    int32_t HalfBit = 0;
    int32_t Baud = 0;
    int32_t SpareE = 0;
};

}  // namespace orvex::chips
