// Cost of one emulated second of chip clocking as the MPU4 board drives it:
// per instruction the main PTM, the control-line pass over the six main PIAs
// and the six reel ticks; every 1000 instructions the hoppers. The reels are
// kept stepping so that the bounce and opto paths run too.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "chips/hoppers/hoppers.h"
#include "chips/pia6821/pia_6821.h"
#include "chips/ptm6840/ptm_6840.h"
#include "chips/reels/reel_drivers.h"
#include "chips/services.h"
#include "core/common/random.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

class QuietOnline final : public chips::OnlineMoney {
  public:
    bool OnlineGameRunning() const override { return false; }
    int32_t OnlineMode() const override { return 0; }
    bool ChallengeActive() const override { return false; }
    int32_t ChallengeMode() const override { return 0; }
    void SendCoinIn(int32_t) override {}
    void SendCoinOut(int32_t) override {}
    void SendTokenIn(int32_t) override {}
    void SendTokenOut(int32_t) override {}
    void SendDataCaptureMessage(std::string_view) override {}
    void AddToRunningTotal(int32_t) override {}
};

class QuietSound final : public chips::SamplePlayback {
  public:
    void PlayExtraSample(int32_t, float, float) override {}
    void PlayExtraSampleAt(int32_t, float, int32_t, float) override {}
    float ExtraVol() const override { return 1.0f; }
};

constexpr int64_t kMPU4Clock = 1720000;
// A spread of 6809 instruction lengths averaging 4.5 cycles.
constexpr std::array<int32_t, 6> kInstructionCycles = {2, 3, 4, 5, 6, 7};
constexpr std::array<int32_t, 8> kHalfSteps = {9, 8, 12, 4, 6, 2, 3, 1};

void BM_MPU4ChipSecond(benchmark::State& state) {
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log(tech);
    chips::PIAm6821 pias(log);
    chips::PTMm6840 ptms(log);
    QuietOnline online;
    QuietSound sound;
    core::SeededRandom random;
    platform::RecordingMessageBoxes boxes;
    std::array<chips::ReelDriveState, 6> reels{};
    for (auto& r : reels) {
        r.ReelBounceEnable = 1;
        r.ReelBounceMax = 30;
        r.ReelOptoS = 10;
        r.ReelOptoE = 14;
    }
    chips::ReelDrivers<chips::ReelDriveState> drivers(reels, random, boxes);
    chips::Hoppers hoppers(online, sound, random);

    pias.BoardHooks().computeIrqOutputs = true;
    pias.ResetPIAs();
    ptms.ResetPTMs();
    ptms.WritePTM(0, 1, 0x43);  // timer 2 internal clock with IRQ; CR1 at register 0
    ptms.WritePTM(0, 0, 0x42);  // timer 1 released, internal clock with IRQ
    ptms.WritePTM(0, 2, 0x07);
    ptms.WritePTM(0, 3, 0xFF);
    ptms.WritePTM(0, 4, 0x03);
    ptms.WritePTM(0, 5, 0x00);
    pias.WritePIA(1, 1, 0x05);
    pias.WritePIA(2, 3, 0x04);
    hoppers.InitHopper(0);
    hoppers.SetMPU4HopperMotor(0x10);
    hoppers.SetHopperMotor(0, 1);

    for (auto _ : state) {
        int64_t cycles = 0;
        int64_t instructions = 0;
        int64_t nextStep = 0;
        size_t phase = 0;
        while (cycles < kMPU4Clock) {
            const int32_t c = kInstructionCycles[static_cast<size_t>(instructions % 6)];
            cycles += c;
            ++instructions;
            ptms.ClockMPU4PTM(c);
            pias.UpdateControlLines(1, 6);
            drivers.RunMPU4Reels(5, c, pias.PIAs[2], 2);
            if (cycles >= nextStep) {
                // Reels step every 2 ms for the first half second, then stop.
                nextStep += 3440;
                if (cycles < kMPU4Clock / 2) {
                    phase = (phase + 1) % kHalfSteps.size();
                    for (int32_t reel = 0; reel < 6; ++reel)
                        drivers.WriteMPU4Reel(kHalfSteps[phase], reel);
                }
            }
            if (instructions % 1000 == 0) {
                hoppers.RunMPU4Hoppers();
                hoppers.RunHopper(0);
            }
        }
        benchmark::DoNotOptimize(pias.PIAs[1].IRQA);
        benchmark::DoNotOptimize(ptms.PTMs[0].Status);
        benchmark::DoNotOptimize(reels[0].ReelBounceOffset);
    }
    state.SetLabel("one emulated MPU4 second");
}
BENCHMARK(BM_MPU4ChipSecond)->Unit(benchmark::kMillisecond);

}  // namespace
