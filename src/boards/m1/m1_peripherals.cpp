#include <algorithm>
#include <cmath>

#include "boards/m1/m1_board.h"
#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/outputs.h"
#include "chips/brightness/brightness.h"

namespace orvex::m1 {

namespace {

constexpr int32_t kMeterCountsAfter = 17200;

}  // namespace

// PIA 1's port A: bit 6 the display's reset (low resets), bit 5 its clock,
// bit 4 its data.
void M1Board::M1AlphaSerialInput(int32_t d) {
    render::AlphaSerialInput(m_.Layout.Alphas[0], (d & 0x40) != 0, (d & 0x20) != 0, (d & 0x10) != 0,
                             render::SerialAlphaCommand::IgnoreLowCommands);
}

void M1Board::RunM1Meters() {
    m1sys85::CountMeterPulses(kMeterCountsAfter, m_.CurrentProfile, m_.Meters, m_.MeterPulses,
                              {s_.Online, s_.Samples, s_.Statistics, s_.Random});
}

}  // namespace orvex::m1
