#pragma once
// A board's sound as the program asks every board's, whatever its chips:
// the sample chips its debug windows read and the chip records its saved
// state walks. Each board's own sound interface derives from it; the
// program's real chips answer, the recording stand-ins keep none.

#include "chips/services.h"

namespace orvex::boards {

class BoardSound {
  public:
    virtual ~BoardSound() = default;
    // The sample chips' records, as their debug windows read them.
    virtual chips::SampleChipStates ChipStates() const { return {}; }
    // Every chip record this sound keeps, for the saved state to walk.
    virtual chips::SoundChipRecords Records() { return {}; }
};

}  // namespace orvex::boards
