// One emulated second of an MPU3 machine, headless: our demo game in its
// attract mode, our test program, which sweeps the lamp strobes, reads
// the switch columns, writes the displays and takes a PTM interrupt every
// 1000 cycles, and its waiting twin, which moves one strobe on at each of
// those interrupts and waits in WAI between them, as machine programs do. Each with the sound off (the tone captured in memory) and on
// (the tone rendering into the mixer). The goal is 200 emulated seconds per
// wall second on one core.

#include <benchmark/benchmark.h>

#include "common/board_seconds.h"
#include "emulator/mpu3sys83_kit.h"

namespace {

using namespace orvex;

void MPU3Second(benchmark::State& state, const char* folder, const char* rom, bool demo) {
    bench::EmulatedSeconds(
        state, core::TechType::MPU3, {folder, rom},
        [demo](emulator::Emulator& emu) {
            if (demo) {
                // What the demo layout sets.
                bench::SetLayoutOptions(
                    MPU3KitOf(emu),
                    {"FPSDefault=50", "MinDimLevel=63", "CoinDelay=130000", "FadeTime=175000",
                     "GlowTime=1000", "Display=1", "MeterMask=255", "TriacMask=255"});
            } else {
                MPU3KitOf(emu).Options.FadeTime = 175000;
                MPU3KitOf(emu).Options.GlowTime = 25000;
            }
        },
        [](emulator::Emulator& emu) -> mpu3::MPU3Board& { return MPU3KitOf(emu).Board(); },
        mpu3::kMPU3CyclesPerSecond, int64_t{cpu6800::kTotalCyclesLimit} + 1);
}
BENCHMARK_CAPTURE(MPU3Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_mpu3_demo.bin", true)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(MPU3Second, test, ORVEX_BINARY_DIR "/tests/roms/mpu3", "mpu3_test.bin", false)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(MPU3Second, wait, ORVEX_BINARY_DIR "/tests/roms/mpu3", "mpu3_wait.bin", false)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);

}  // namespace
