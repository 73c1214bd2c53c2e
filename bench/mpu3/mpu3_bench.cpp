// One emulated second of an MPU3 machine, headless: our demo game in its
// attract mode, and our test program, which sweeps the lamp strobes, reads
// the switch columns, writes the displays and takes a PTM interrupt every
// 1000 cycles. Each with the sound off (the tone captured in memory) and on
// (the tone rendering into the mixer). The goal is 200 emulated seconds per
// wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/bench_sound.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void MPU3Second(benchmark::State& state, const char* folder, const char* rom) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>();
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = core::TechType::MPU3;
    emu->MPU3Options.FadeTime = 175000;
    emu->MPU3Options.GlowTime = 25000;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(core::TechType::MPU3);
    setup.ReloadConfigWindow();
    setup.LoadROMs({folder, {rom, "", "", ""}});
    setup.Reset();
    mpu3::MPU3Board& board = emu->MPU3();
    if (!board.Start()) {
        state.SkipWithError("the program is not built");
        return;
    }
    int64_t cycles = 0;
    for (auto _ : state)
        cycles += bench::RunEmulatedSecond(board, mpu3::kMPU3CyclesPerSecond,
                                           int64_t{cpu6800::kTotalCyclesLimit} + 1, sound.get());
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / mpu3::kMPU3CyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(MPU3Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_mpu3_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MPU3Second, test, ORVEX_BINARY_DIR "/tests/roms/mpu3", "mpu3_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
