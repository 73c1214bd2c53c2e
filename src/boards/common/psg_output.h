#pragma once
// The output of a PSG the board keeps itself (its AY-3-8910 or AY-3-8912 is
// part of its state): the sound side only renders it into the machine-sound
// stream. The M1, the System 85 and the System 83 play their PSG this way.

#include <cstdint>

#include "boards/common/board_sound.h"

namespace orvex::chips {
class AY8910;
}

namespace orvex::boards {

// The bytes of PSG output a board keeps queued; the M1 keeps twice as many.
inline constexpr int32_t kPSGQueueTarget = 32000;

class PSGOutput : public BoardSound {
  public:
    // Tops the PSG's output stream up from the chip to `queueTarget` bytes.
    virtual void AYUpdate(chips::AY8910& ay, int32_t queueTarget) = 0;
};

// Counts the updates a board asked for: the stand-in of tests and silent
// runs.
class RecordingPSG final : public PSGOutput {
  public:
    void AYUpdate(chips::AY8910&, int32_t queueTarget) override {
        ++ayUpdates;
        psgQueueTarget = queueTarget;
    }
    int64_t ayUpdates = 0;
    int32_t psgQueueTarget = 0;
};

}  // namespace orvex::boards
