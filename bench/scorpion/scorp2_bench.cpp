// One emulated second of a Scorpion 2 machine, headless: our demo game in
// its attract mode, and our test program, which pages the ROM, strobes 16
// lamp columns, reads the switch columns and takes the timer interrupt
// every 2000 cycles. Each with the sound off (the stand-in chips) and on
// (the OKI ticking and the chips rendering into the mixer). The goal is 200
// emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/bench_sound.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void Scorp2Second(benchmark::State& state, const char* folder, const char* rom) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>(1);
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = core::TechType::Scorpion2;
    emu->Scorp2Options.MDM = 1;
    emu->Scorp2Options.FadeTime = 115000;
    emu->Scorp2Options.GlowTime = 1000;
    scorpion::Scorp2Board& board = emu->Scorp2();
    board.SetRomFolder(folder);
    board.SetProgramRomNames({rom, "", "", ""});
    if (!board.LoadROMs()) {
        state.SkipWithError("the program is not built");
        return;
    }
    board.Reset();
    board.Start();
    int64_t cycles = 0;
    for (auto _ : state)
        cycles += bench::RunEmulatedSecond(board, scorpion::kScorpCyclesPerSecond,
                                           cpu6809::kTotalCyclesWrap, sound.get());
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / scorpion::kScorpCyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(Scorp2Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_scorp2_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scorp2Second, test, ORVEX_BINARY_DIR "/tests/roms/scorpion", "scorp2_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
