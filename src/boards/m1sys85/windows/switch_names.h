#pragma once
// The names the M1 and System 85 switch windows give the switches of a
// profile whenever they are shown. The layout keeps them; a layout whose
// switches differ by these alone was not edited.

#include <cstdint>

#include "machine/io_records.h"

namespace orvex::m1sys85 {

// The names the switch windows give. The M1's names every switch of the
// profile: an unnamed one "Sw: i", the DIL, test and percent switches their
// fixed labels. The System 85's names its opto switches "OPTO" and its DIP
// switches "DIP 1" to "DIP 16" whatever they were called.
void NameM1Switches(machine::SwitchMatrix& switches, int32_t profile);
void NameSYS85Switches(machine::SwitchMatrix& switches, int32_t profile);

}  // namespace orvex::m1sys85
