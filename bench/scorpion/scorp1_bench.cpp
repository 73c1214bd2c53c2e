// One emulated second of a Scorpion 1 machine running our demo game (its
// lamp chase) and our test program, headless: serial display text, lamps
// through the two latches, the timer interrupt and an OKI sample. With the
// sound off (the stand-in chips) and on (the OKI and the AY-3-8910
// rendering into the mixer). The goal is 200 emulated seconds per wall
// second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/bench_sound.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void Scorp1Second(benchmark::State& state, const char* folder, const char* rom) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>(1);
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = core::TechType::Scorpion1;
    emu->Scorp1Options.MDM = 1;
    emu->Scorp1Options.FadeTime = 115000;
    emu->Scorp1Options.GlowTime = 1000;
    scorpion::Scorp1Board& board = emu->Scorp1();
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
BENCHMARK_CAPTURE(Scorp1Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_scorp1_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scorp1Second, test, ORVEX_BINARY_DIR "/tests/roms/scorpion", "scorp1_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
