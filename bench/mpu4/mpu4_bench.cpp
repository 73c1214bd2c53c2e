// One emulated second of an MPU4 machine, headless, each with the sound off
// (the stand-in chips) and on (the chips rendering into the mixer):
//   - demo: our demo game in its attract mode, with its layout's options
//     and the OKI sample chip its sound ROM selects;
//   - test: the busiest of our MPU4 test programs, which strobes lamps,
//     steps reels, writes the displays and takes the 50 Hz and PTM
//     interrupts, with the AY-3-8910 fitted (which it leaves silent);
//   - ay_tone: our AY tone program, which plays a steady tone and then idles,
//     so that the AY's own cost shows.
// The goal is 200 emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include "common/board_seconds.h"
#include "emulator/mpu4_kit.h"

namespace {

using namespace orvex;

void MPU4Second(benchmark::State& state, bench::BoardProgram program, int32_t soundSynth) {
    bench::EmulatedSeconds(
        state, core::TechType::MPU4, program,
        [soundSynth](emulator::Emulator& emu) {
            // What the demo layout sets.
            bench::SetLayoutOptions(MPU4KitOf(emu),
                                    {"CoinDelay=130000", "GlowTime=1000", "FadeTime=100000"});
            MPU4KitOf(emu).Sound.SoundSynthType = soundSynth;
        },
        [](emulator::Emulator& emu) -> mpu4::MPU4Board& { return MPU4KitOf(emu).Board(); },
        mpu4::kMPU4CyclesPerSecond, cpu6809::kTotalCyclesWrap);
}

constexpr const char* kTestRoms = ORVEX_BINARY_DIR "/tests/roms/mpu4";

BENCHMARK_CAPTURE(MPU4Second, demo, {ORVEX_BINARY_DIR "/demo", "orvex_demo.bin", 1}, 0)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(MPU4Second, test, {kTestRoms, "mpu4_demo.bin"}, 1)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(MPU4Second, ay_tone, {kTestRoms, "mpu4_ay_tone.bin"}, 1)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);

}  // namespace
