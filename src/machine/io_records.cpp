/*
 * Resets switches through their field table and works out their matrix positions.
 */
#include "machine/io_records.h"

namespace orvex::machine {

void SwitchMatrix::Clear() {
    // Strobe and Bit lack the Cleared flag, so they survive.
    for (SwitchRecord& sw : Elements) ClearMarkedFields(sw);
}

// Switch 13 gets Strobe 1, Bit 5.
void SwitchMatrix::SetStrobesAndBits(int32_t profile) {
    if (profile < 0 || profile >= kProfileCount) return;
    for (int32_t s = 0; s < kSwitchCount; ++s) {
        SwitchRecord& sw = At(s, profile);
        sw.Strobe = s / 8;
        sw.Bit = s % 8;
    }
}

}  // namespace orvex::machine
