// One emulated second of a System 83 machine, headless: our demo game in
// its attract mode, and our test program, which takes the 10,000-cycle NMI
// and the PTM's IRQ, writes the display and the lamps through the data
// latch and plays a tone on the AY-3-8912. Each with the sound off (the
// stand-in chips) and on (the AY rendering into the mixer). The goal is 200
// emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/bench_sound.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void SYS83Second(benchmark::State& state, const char* folder, const char* rom) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>();
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = core::TechType::System83;
    emu->SYS83Options.FadeTime = 115000;
    emu->SYS83Options.GlowTime = 1000;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(core::TechType::System83);
    setup.ReloadConfigWindow();
    setup.LoadROMs({folder, {rom, "", "", ""}});
    setup.Reset();
    sys83::SYS83Board& board = emu->SYS83();
    if (!board.Start()) {
        state.SkipWithError("the program is not built");
        return;
    }
    int64_t cycles = 0;
    for (auto _ : state)
        cycles += bench::RunEmulatedSecond(board, sys83::kSYS83CyclesPerSecond,
                                           int64_t{cpu6800::kTotalCyclesLimit} + 1, sound.get());
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / sys83::kSYS83CyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(SYS83Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_sys83_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SYS83Second, test, ORVEX_BINARY_DIR "/tests/roms/sys83", "sys83_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
