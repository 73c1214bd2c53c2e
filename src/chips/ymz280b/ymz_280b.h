#pragma once
// The YMZ280B eight-channel ADPCM chip's register file: per channel a 9-bit
// pitch, key on and off with mode and loop, level, pan and four 24-bit
// addresses; globally a memory read address, the interrupt mask and the
// key-on enable. The channels play through the sample channels, which
// decode the sound memory live between their addresses.

#include <cstdint>

#include "chips/ymz280b/ymz280b_state.h"

namespace orvex::sound {
class SoundSystem;
}

namespace orvex::chips {

class YMZ280B {
  public:
    explicit YMZ280B(sound::SoundSystem& sound) : sound_(sound) {}

    void Reset();
    void SelectRegister(int32_t v) { State.CurrentReg = v & 0xFF; }
    void WriteRegister(int32_t v);
    // The byte at the read address, which then moves on; past the sound
    // memory it reads 0.
    int32_t ReadMemory();
    // Status AND IRQMask; the read clears the status.
    int32_t ReadStatus();
    void StartChannel(int32_t n, int32_t stereo, int32_t echo);
    // The channel player reached channel n's end address.
    void ChannelEnded(int32_t n) { State.Status |= 1 << (n & 7); }

    YMZ280BSound State;

  private:
    sound::SoundSystem& sound_;
};

}  // namespace orvex::chips
