#pragma once
// The AY-3-8910/8912 programmable sound generator: three square-wave tone
// channels, a noise generator, an envelope generator and the mixer, behind
// the 16 registers. The chip renders at a fixed output rate (64000 values a
// second) from counters in units of 1/32768 of an output value; the chip
// clock only scales the periods, so the output never depends on the host's
// audio rate.
//
//   ay_8910.cpp     registers, reset, the boards' bus routines
//   ay_render.cpp   the renderer and the push to the PSG stream

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "chips/ay8910/ay8910_state.h"
#include "platform/audio/audio_library.h"

namespace orvex::chips {

inline constexpr int32_t kPSGOutputRate = 64000;

// The clock and the four configuration words each board's reset gives.
struct AYBoardSetup {
    int32_t clockHz = 0;
    std::array<int32_t, 4> config{};  // ConfigA-ConfigD of entry 0
};
inline constexpr AYBoardSetup kAYOnMPU4{1720000, {820, 500, 0, 10000}};
inline constexpr AYBoardSetup kAYOnMPU3{1000000, {820, 500, 0, 10000}};
inline constexpr AYBoardSetup kAYOnSystem83{1000000, {2000, 100, 0, 0}};
inline constexpr AYBoardSetup kAYOnM1{2000000, {820, 500, 0, 10000}};
inline constexpr AYBoardSetup kAYOnScorpion1{2000000, {820, 500, 0, 10000}};
inline constexpr AYBoardSetup kAYOnSystem85{1000000, {820, 500, 0, 10000}};

class AY8910 {
  public:
    // The volume table, the board's rate, clock and configuration, then a
    // chip reset.
    void AY8912_init(const AYBoardSetup& board);
    void Reset();
    // The System 83's reset also loads its DIP switches (bit i set: switch
    // i on) into the port images, 0-7 on port A and 8-15 on port B; a
    // switch that is on reads as 0 through R14/R15.
    void LoadSystem83Dips(uint16_t switchesOn);
    // Register numbers above 15 are ignored on write and read as 0.
    void WriteRegister(int32_t r, int32_t v);
    int32_t ReadRegister(int32_t r) const;

    // The boards' bus routines.
    void WriteAddressOrData(int32_t value, int32_t addressFlag);  // M1, Scorpion 1
    void Sys83Write(int32_t address, int32_t value);
    int32_t Sys83Read(int32_t address) const;
    void LatchAddress(int32_t value) { State.RegisterLatch = value & 15; }  // System 85
    void WriteData(int32_t value) { WriteRegister(State.RegisterLatch, value); }
    int32_t ReadData() const { return ReadRegister(State.RegisterLatch); }
    int32_t ReadAddress() const { return State.RegisterLatch; }

    // Renders n + 1 values into out[0..n] (out holds at least n + 1): the
    // chip runs one value ahead of what is queued.
    void Render(int32_t n, std::span<int16_t> out);
    // Render, but the values from the start that are silence are left
    // unwritten: it returns how many (the rest are written).
    int32_t RenderLeavingSilence(int32_t n, std::span<int16_t> out);

    // Tops the PSG stream up to its queue target (32000 bytes, 64000 on the
    // M1), creating or restarting the stream as needed.
    void AY8912Update(platform::audio::AudioLibrary& audio, platform::audio::Handle& stream,
                      int32_t queueTarget, std::vector<int16_t>& buffer);

    AY8910State State;

  private:
    void SetPeriod(int32_t& period, int32_t& count, int32_t p);
};

}  // namespace orvex::chips
