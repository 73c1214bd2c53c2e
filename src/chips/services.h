#pragma once
// What the chips and devices need from the rest of the program, as small
// interfaces: the online session's money side and the extra-sound samples.
// The program wires the real services; tests install fakes.

#include <cstdint>
#include <string_view>

namespace orvex::chips {

struct OKISound;
struct NECSound;
struct YMZ280BSound;
struct AY8910State;

// The sample chips a board plays through, as their debug windows read them;
// a chip the board's sound lacks is null.
struct SampleChipStates {
    const OKISound* oki = nullptr;
    const NECSound* nec = nullptr;
    const YMZ280BSound* ymz = nullptr;
};

// The sound chips' records a saved state walks, as the board's sound keeps
// them; a chip it keeps none of is null and travels in the stream's carried
// record instead.
struct SoundChipRecords {
    OKISound* OKI = nullptr;
    NECSound* NEC = nullptr;
    YMZ280BSound* YMZ = nullptr;
    AY8910State* AY = nullptr;
};

// The online session as the money-reporting devices see it.
class OnlineMoney {
  public:
    virtual ~OnlineMoney() = default;

    virtual bool OnlineGameRunning() const = 0;
    // 0 when a shared game counts money from the emulated coin paths,
    // non-zero when it counts from data-capture messages.
    virtual int32_t OnlineMode() const = 0;
    virtual bool ChallengeActive() const = 0;
    virtual int32_t ChallengeMode() const = 0;

    virtual void SendCoinIn(int32_t pence) = 0;
    virtual void SendCoinOut(int32_t pence) = 0;
    virtual void SendTokenIn(int32_t pence) = 0;
    virtual void SendTokenOut(int32_t pence) = 0;
    virtual void SendDataCaptureMessage(std::string_view text) = 0;
    virtual void AddToRunningTotal(int32_t pence) = 0;
};

// Playback of the extra sounds by their `ExtraSamples` index.
class SamplePlayback {
  public:
    virtual ~SamplePlayback() = default;
    virtual void PlayExtraSample(int32_t sample, float volume, float pan) = 0;
    // An extra sound at a given playback rate (the meter clicks, each meter
    // at its own pitch).
    virtual void PlayExtraSampleAt(int32_t sample, float volume, int32_t frequencyHz,
                                   float pan) = 0;
    virtual float ExtraVol() const = 0;
};

}  // namespace orvex::chips
