#pragma once
// The OKI MSM6376 two-channel ADPCM player as the boards drive it: the
// sample number latch, the start (ST) and channel-2 (CH2) inputs with their
// pulse counting, the volume clock, the NAR and BUSY outputs and both
// channels' queues. Chip channel 1 plays on sample channel 0 and chip
// channel 2 on sample channel 1, from the PCM decoded at sound ROM load.

#include <cstdint>
#include <functional>

#include "chips/okim6376/oki_state.h"

namespace orvex::core {
class MessageLog;
}
namespace orvex::sound {
class SoundSystem;
}

namespace orvex::chips {

enum class OKIBoard { MPU4, M1, Scorpion1 };

class OKI6376 {
  public:
    OKI6376(OKIBoard board, sound::SoundSystem& sound) : board_(board), sound_(sound) {}

    // The MPU4 sound board's sample clock from its PTM; other boards have
    // a fixed clock.
    void SetPTMClock(std::function<int32_t()> ptmClock) { ptmClock_ = std::move(ptmClock); }
    void SetLog(core::MessageLog* log) { log_ = log; }
    // The M1's sound-ready flag rises with NAR.
    void SetSoundReady(std::function<void()> ready) { ready_ = std::move(ready); }

    void Reset();
    // The boards tick the chip every instruction, and mostly neither line
    // is timed: that case stays in the caller.
    void Tick(int32_t cycles) {
        if (State.NARTimer > 0 || State.BusyTimer > 0) TickTimers(cycles);
    }
    // How many cycles Tick can be handed in one call with the same result as
    // handing them over instruction by instruction: any total below this
    // raises neither NAR nor BUSY. INT32_MAX while neither line is timed.
    int32_t QuietCycles() const;
    void WriteData(int32_t byte);    // MPU4
    void LatchSample(int32_t byte);  // M1, Scorpion 1
    void WriteStart(int32_t byte);   // Scorpion 1
    void WriteOkiControl(int32_t st, int32_t ch2, int32_t clk, int32_t dir);
    void ChannelEnded(int32_t c);
    void StartChannel(int32_t c, int32_t s, int32_t stereo, int32_t echo);
    void StopChannel(int32_t c);
    // The sound PTM's clock in Hz (MPU4).
    int32_t PTMClock() const { return ptmClock_ ? ptmClock_() : 0; }

    OKISound State;

  private:
    void TickTimers(int32_t cycles);
    void Message(const std::string& text);
    void Start1();
    void StartLatch2();

    OKIBoard board_;
    sound::SoundSystem& sound_;
    std::function<int32_t()> ptmClock_;
    std::function<void()> ready_;
    core::MessageLog* log_ = nullptr;
};

// The MPU4 sound PTM's sample clock from its timer 3 and timer 1 latches.
int32_t OKIClockFromPTM(int32_t timer3Latch, int32_t timer1Latch);

}  // namespace orvex::chips
