#pragma once
// The NEC uPD7759 one-channel ADPCM player as the boards drive it: the data
// port, the reset and start lines, the busy countdown, the serial receiver
// of the MPU4 boards wired for serial control, and the sample and bank
// selection through the sound ROMs' lookup table. It plays on sample
// channel 0 from the PCM decoded at sound ROM load.

#include <climits>
#include <cstdint>

#include "chips/upd7759/nec_state.h"

namespace orvex::sound {
class SoundSystem;
}

namespace orvex::chips {

class NEC7759 {
  public:
    explicit NEC7759(sound::SoundSystem& sound) : sound_(sound) {}

    void ResetChip();
    void ResetLine();
    // Every instruction: kept where the board's loop can inline it.
    void Tick(int32_t cycles) {
        if (State.BusyTimer > 0) {
            State.BusyTimer -= cycles;
            if (State.BusyTimer <= 0) {
                State.BusyTimer = 0;
                State.Busy = 1;
            }
        }
    }
    // How many cycles Tick can be handed in one call with the same result as
    // handing them over instruction by instruction: any total below this
    // leaves BUSY as it is. INT32_MAX while BUSY is not timed.
    int32_t QuietCycles() const { return State.BusyTimer > 0 ? State.BusyTimer : INT32_MAX; }
    void WritePort(int32_t byte) { State.PortByte = byte & 0xFF; }
    void WriteControl(int32_t reset, int32_t start);
    void StartLatchedSample();  // Scorpion 2
    void SerialClock(int32_t byte);
    void DoNECSerial(int32_t byte);
    void SerialReset();
    void StartChannel(int32_t c, int32_t stereo, int32_t echo);
    void StopChannel(int32_t c);
    // The channel player reached the sample's end.
    void SampleEnded() { State.BusyTimer = kNECBusyDelay; }

    NECSound State;

  private:
    // The lookup's row, or 0 (nothing) for numbers past its table.
    int32_t Lookup(int32_t sample, int32_t bank) const;

    sound::SoundSystem& sound_;
};

// Stops a sample channel as the NEC and YMZ280B key-offs do.
void StopSampleChannel(sound::SoundSystem& sound, int32_t c);

}  // namespace orvex::chips
