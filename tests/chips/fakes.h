/*
 * Implements the chips' online and sound interfaces by recording each call in a list rather than
 * acting on it. Tests set the public fields to choose what the queries answer, run the chip, then
 * compare the lists, which keep call order and grow until a test clears them.
 */
#pragma once
// Test stand-ins for the services the chips use.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chips/services.h"

namespace orvex::chips::testing {

class FakeOnline final : public OnlineMoney {
  public:
    bool OnlineGameRunning() const override { return gameRunning; }
    int32_t OnlineMode() const override { return onlineMode; }
    bool ChallengeActive() const override { return challengeActive; }
    int32_t ChallengeMode() const override { return challengeMode; }

    void SendCoinIn(int32_t pence) override { sent.emplace_back("CoinIn", pence); }
    void SendCoinOut(int32_t pence) override { sent.emplace_back("CoinOut", pence); }
    void SendTokenIn(int32_t pence) override { sent.emplace_back("TokenIn", pence); }
    void SendTokenOut(int32_t pence) override { sent.emplace_back("TokenOut", pence); }
    void SendDataCaptureMessage(std::string_view text) override { messages.emplace_back(text); }
    void AddToRunningTotal(int32_t pence) override { sent.emplace_back("RunningTotal", pence); }

    bool gameRunning = false;
    int32_t onlineMode = 0;
    bool challengeActive = false;
    int32_t challengeMode = 0;
    // All money calls share one list, each labelled by kind, so a test also sees their order
    // across kinds and any unexpected extra call.
    std::vector<std::pair<std::string, int32_t>> sent;
    std::vector<std::string> messages;
};

class FakeSound final : public SamplePlayback {
  public:
    struct Played {
        int32_t sample;
        float volume;
        float pan;
        int32_t frequencyHz = 0;  // 0: at the sample's own rate
    };
    void PlayExtraSample(int32_t sample, float volume, float pan) override {
        // The omitted last field takes its default of 0, which tells this call apart from one with
        // a given rate.
        played.push_back({sample, volume, pan});
    }
    void PlayExtraSampleAt(int32_t sample, float volume, int32_t frequencyHz, float pan) override {
        played.push_back({sample, volume, pan, frequencyHz});
    }
    // A fixed value other than 1, so a test can tell that the volume was really passed on.
    float ExtraVol() const override { return 0.75f; }

    std::vector<Played> played;
};

}  // namespace orvex::chips::testing
