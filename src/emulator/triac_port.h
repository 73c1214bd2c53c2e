#pragma once
// The triac port the cabinet's triac lamp follows, for every picture of the
// panel (the window's frames and the headless runner's screenshots).

#include <cstdint>

namespace orvex::emulator {

class Emulator;

// ORB of the program's PIA record 6, whichever board runs: the MPU4 drives
// its triacs through it; the other boards never write it, so their triac
// lamp lights only when it is set to be always lit.
const int32_t* TriacPortORB(Emulator& emu);

}  // namespace orvex::emulator
