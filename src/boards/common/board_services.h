#pragma once
// What every board reaches outside itself besides the chips' services: the
// money statistics its meters feed and the sink of its frames. The program
// wires the real services; tests, fuzz targets and the headless runner use
// the recording implementations below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chips/services.h"

namespace orvex::boards {

// The money statistics the meters feed, in meter units of 10p.
enum class MoneyKind { CashIn, CashOut, TokenIn, TokenOut, Refill, VTP };

class MoneyStatistics {
  public:
    virtual ~MoneyStatistics() = default;
    // The machine's short-term and the session's totals of a kind, +1 unit.
    virtual void CountPulse(MoneyKind kind) = 0;
    // A long-term machine statistic set from a meter's count.
    virtual void SetLongTerm(MoneyKind kind, double value) = 0;
};

// Receives the end of every emulated frame (the panel draws there) and the
// event-pump point of the main loop.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void Render() = 0;
    // The last steps of a reset, which belong to the windows: the
    // configuration's Auto Speed box ticked, the texture filters reloaded.
    virtual void AfterReset() {}
};

// Services that do nothing but count, for tests, fuzz targets and the
// headless runner.
class RecordingOnlineMoney final : public chips::OnlineMoney {
  public:
    bool OnlineGameRunning() const override { return gameRunning; }
    int32_t OnlineMode() const override { return 0; }
    bool ChallengeActive() const override { return challengeActive; }
    int32_t ChallengeMode() const override { return 0; }
    void SendCoinIn(int32_t pence) override { coinIn += pence; }
    void SendCoinOut(int32_t pence) override { coinOut += pence; }
    void SendTokenIn(int32_t pence) override { tokenIn += pence; }
    void SendTokenOut(int32_t pence) override { tokenOut += pence; }
    void SendDataCaptureMessage(std::string_view) override {}
    void AddToRunningTotal(int32_t pence) override { runningTotal += pence; }

    bool gameRunning = false;
    bool challengeActive = false;
    int32_t coinIn = 0, coinOut = 0, tokenIn = 0, tokenOut = 0, runningTotal = 0;
};

class RecordingSamples final : public chips::SamplePlayback {
  public:
    void PlayExtraSample(int32_t sample, float, float) override {
        ++played;
        lastSample = sample;
        lastFrequency = 0;
    }
    void PlayExtraSampleAt(int32_t sample, float, int32_t frequencyHz, float) override {
        ++played;
        lastSample = sample;
        lastFrequency = frequencyHz;
    }
    float ExtraVol() const override { return 1.0f; }
    int32_t played = 0;
    int32_t lastSample = -1;
    int32_t lastFrequency = 0;  // 0: played at the sample's own rate
};

class RecordingStatistics final : public MoneyStatistics {
  public:
    void CountPulse(MoneyKind kind) override { ++pulses[static_cast<size_t>(kind)]; }
    void SetLongTerm(MoneyKind kind, double value) override {
        longTerm[static_cast<size_t>(kind)] = value;
    }
    std::array<int32_t, 6> pulses{};
    std::array<double, 6> longTerm{};
};

class CountingFrameSink final : public FrameSink {
  public:
    void Render() override { ++frames; }
    int64_t frames = 0;
};

}  // namespace orvex::boards
