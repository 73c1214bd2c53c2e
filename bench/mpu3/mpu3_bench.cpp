// One emulated second of an MPU3 machine running our test program, which
// sweeps the lamp strobes, reads the switch columns, writes the displays and
// takes a PTM interrupt every 1000 cycles, headless. The goal is 200
// emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "emulator/emulator.h"
#include "emulator/board_registry.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void BM_MPU3EmulatedSecond(benchmark::State& state) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->CurrentTech = core::TechType::MPU3;
    emu->MPU3Options.FadeTime = 175000;
    emu->MPU3Options.GlowTime = 25000;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(core::TechType::MPU3);
    setup.ReloadConfigWindow();
    setup.LoadROMs({ORVEX_BINARY_DIR "/tests/roms/mpu3", {"mpu3_test.bin", "", "", ""}});
    setup.Reset();
    mpu3::MPU3Board& board = emu->MPU3();
    if (!board.Start()) {
        state.SkipWithError("mpu3_test.bin not built");
        return;
    }
    int64_t cycles = 0;
    for (auto _ : state) {
        int64_t second = 0;
        int32_t last = board.CPU().regs.TotalCycles;
        while (second < mpu3::kMPU3CyclesPerSecond) {
            board.RunSlice();
            int64_t delta = static_cast<int64_t>(board.CPU().regs.TotalCycles) - last;
            if (delta < 0) delta += cpu6800::kTotalCyclesLimit + 1;
            second += delta;
            last = board.CPU().regs.TotalCycles;
        }
        cycles += second;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / mpu3::kMPU3CyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MPU3EmulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace
