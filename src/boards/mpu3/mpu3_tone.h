#pragma once
// The MPU3's sound: a private copy of the 6840 timer at 8800, fed every
// write the program makes to the timer and clocked in audio time, rendered
// as the exclusive-or of the three timer outputs and PIA 1's CB2 into a push
// stream of 16-bit mono samples at 100,000 a second. Beside it the two free
// running oscillators the loop feeds into PIA inputs.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "boards/common/board_sound.h"
#include "chips/ptm6840/ptm_state.h"
#include "core/common/state_visit.h"

namespace orvex::core {
class MessageLog;
class ErrorList;
}  // namespace orvex::core

namespace orvex::mpu3 {

inline constexpr int32_t kToneRate = 100000;
inline constexpr int32_t kToneQueueTarget = 25000;
inline constexpr int32_t kToneHigh = 8192;

// The stream the tone pushes into, shared with the PSG of the other boards.
class ToneStream : public boards::BoardSound {
  public:
    // Bytes the stream holds; -1 when there is no valid stream.
    virtual int64_t QueuedBytes() = 0;
    // Creates the stream at the rate; false when that failed.
    virtual bool Create(int32_t rate) = 0;
    // Sets the playback rate of an existing stream.
    virtual void SetRate(int32_t rate) = 0;
    virtual void Play() = 0;
    virtual void Put(std::span<const int16_t> samples) = 0;
};

// Keeps what is pushed, at the rate it was set to; stands in where no audio
// device is wanted (tests, the headless runner, benchmarks). Nothing plays
// it unless Drain is called, so once full it takes no more.
class CapturedToneStream final : public ToneStream {
  public:
    int64_t QueuedBytes() override {
        return exists ? static_cast<int64_t>(2 * (samples.size() - played)) : -1;
    }
    // Plays up to n samples.
    void Drain(size_t n) { played = std::min(samples.size(), played + n); }
    bool Create(int32_t r) override {
        exists = true;
        rate = r;
        return true;
    }
    void SetRate(int32_t r) override { rate = r; }
    void Play() override {}
    void Put(std::span<const int16_t> s) override {
        if (samples.size() < kKeep) samples.insert(samples.end(), s.begin(), s.end());
    }

    static constexpr size_t kKeep = 1u << 20;
    bool exists = false;
    int32_t rate = 0;
    std::vector<int16_t> samples;
    size_t played = 0;
};

struct MPU3Oscillators {
    int32_t Osc1Level = 0;  // 0 or 2
    int32_t Osc1Count = 0;  // loop passes left until oscillator 1 toggles
    int32_t Osc1Toggled = 0;
    int32_t Osc2Level = 0;  // 0 or 1
    int32_t Osc2Count = 0;  // E cycles left until oscillator 2 toggles
    int32_t Osc2Toggled = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Osc1Level", Osc1Level);
        v(1, "Osc1Count", Osc1Count);
        v(2, "Osc1Toggled", Osc1Toggled);
        v(3, "Osc2Level", Osc2Level);
        v(4, "Osc2Count", Osc2Count);
        v(5, "Osc2Toggled", Osc2Toggled);
    }
};
static_assert(core::CheckedCells<MPU3Oscillators>() == 6);

class MPU3Tone {
  public:
    MPU3Tone(core::MessageLog& log, core::ErrorList& errors) : log_(log), errors_(errors) {}

    void SetStream(ToneStream* stream) {
        stream_ = stream;
        queueFull_ = false;
    }

    // A register write the memory map passed to the timer model (0-7).
    void WriteMPU3Snd(int32_t reg, int32_t value);
    // Tops the stream up to its target, each sample standing for
    // cyclesPerSample E cycles; cb2 is PIA 1's CB2 output.
    void MPU3SoundUpdate(int32_t cyclesPerSample, int32_t cb2);
    // The board's slice starts: the stream may have played since the last
    // one. Only the tone feeds it; the headless runs and the benches play it
    // between slices, and the window's device plays less of it in a slice
    // (a frame) than the 62.5 ms the tone runs ahead. So a stream found full
    // is not asked again until the next slice.
    void NewSlice() { queueFull_ = false; }
    void ClockMPU3Snd(int32_t n);
    void ResetMPU3Sound();

    void ResetMPU3Oscillators();
    // One loop pass that ran an instruction of `cycles` cycles.
    void StepMPU3Oscillators(int32_t cycles);

    // The speaker level the timers and CB2 give now: 0 or kToneHigh.
    int16_t Sample(int32_t cb2) const;

    chips::PTMState MPU3Snd;
    MPU3Oscillators Oscillators;

  private:
    void ReloadMPU3SndCounter(int32_t timer);
    void UpdateMPU3SndIRQ();
    std::string_view UnsupportedMode(size_t timer) const;
    // Cycles that surely pass before the speaker level can change: no
    // timer whose output is heard reaches its underflow sooner.
    int64_t CyclesUnchanged() const;

    core::MessageLog& log_;
    core::ErrorList& errors_;
    ToneStream* stream_ = nullptr;
    std::vector<int16_t> buffer_;
    // The stream was found full in this slice.
    bool queueFull_ = false;
};

}  // namespace orvex::mpu3
