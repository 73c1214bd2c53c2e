#include "boards/mpu4/mpu4_board.h"

namespace orvex::mpu4 {

namespace {

constexpr int32_t kMPU3CyclesPerSecond = 1000000;

}  // namespace

// The answer arrives on PIA 2's port B bit 7 and its CB1.
void MPU4Board::SetRS232Input(int32_t level) {
    chips::PIAState& p = pia_.PIAs[2];
    p.IRB = level ? (p.IRB | 0x80) : (p.IRB & 0x7F);
    p.CB1 = level ? 1 : 0;
    piaDirty_ |= 1u << 2;
}

void MPU4Board::ResetMPU4RS232() {
    const int32_t clock =
        m_.CurrentTech == core::TechType::MPU3 ? kMPU3CyclesPerSecond : kMPU4CyclesPerSecond;
    dataLine_.Reset(clock);
    SetRS232Input(1);
}

// The machine sends on PIA 3's CA2.
void MPU4Board::RunMPU4RS232() {
    dataLine_.Run(cpu_.regs.InstrCycles, pia_.PIAs[3].CA2Out,
                  [this](int32_t level) { SetRS232Input(level); });
}

}  // namespace orvex::mpu4
