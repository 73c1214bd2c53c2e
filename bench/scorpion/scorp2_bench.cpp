// One emulated second of a Scorpion 2 machine running our test program,
// which pages the ROM, strobes 16 lamp columns, reads the switch columns
// and takes the timer interrupt every 2000 cycles, headless. The goal is
// 200 emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void BM_Scorp2EmulatedSecond(benchmark::State& state) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->CurrentTech = core::TechType::Scorpion2;
    emu->Scorp2Options.MDM = 1;
    emu->Scorp2Options.FadeTime = 115000;
    emu->Scorp2Options.GlowTime = 1000;
    scorpion::Scorp2Board& board = emu->Scorp2();
    board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/scorpion");
    board.SetProgramRomNames({"scorp2_test.bin", "", "", ""});
    if (!board.LoadROMs()) {
        state.SkipWithError("scorp2_test.bin not built");
        return;
    }
    board.Reset();
    board.Start();
    int64_t cycles = 0;
    for (auto _ : state) {
        int64_t second = 0;
        int32_t last = board.CPU().regs.TotalCycles;
        while (second < scorpion::kScorpCyclesPerSecond) {
            board.RunSlice();
            int64_t delta = static_cast<int64_t>(board.CPU().regs.TotalCycles) - last;
            if (delta < 0) delta += cpu6809::kTotalCyclesWrap;
            second += delta;
            last = board.CPU().regs.TotalCycles;
        }
        cycles += second;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / scorpion::kScorpCyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scorp2EmulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace
