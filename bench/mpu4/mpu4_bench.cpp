// One emulated second of an MPU4 machine running our demo program, which
// strobes lamps, steps reels and takes 50 Hz and PTM interrupts, headless.
// The goal is 200 emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void BM_MPU4EmulatedSecond(benchmark::State& state) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->Debug.DebugDisabled[0] = 1;  // as the start-up sequence leaves it
    emu->MPU4Options.FPSDefault = 50;
    emu->MPU4Options.FadeTime = 50000;
    emu->MPU4Options.GlowTime = 20000;
    emu->MPU4Config();
    mpu4::MPU4Board& board = emu->MPU4();
    board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/mpu4");
    board.SetProgramRomNames({"mpu4_demo.bin", "", "", ""});
    if (!board.LoadROMs()) {
        state.SkipWithError("mpu4_demo.bin not built");
        return;
    }
    board.Reset();
    board.Start();
    int64_t cycles = 0;
    for (auto _ : state) {
        int64_t second = 0;
        int32_t last = board.CPU().regs.TotalCycles;
        while (second < mpu4::kMPU4CyclesPerSecond) {
            board.RunSlice();
            int64_t delta = static_cast<int64_t>(board.CPU().regs.TotalCycles) - last;
            if (delta < 0) delta += cpu6809::kTotalCyclesWrap;
            second += delta;
            last = board.CPU().regs.TotalCycles;
        }
        cycles += second;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / mpu4::kMPU4CyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MPU4EmulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace
