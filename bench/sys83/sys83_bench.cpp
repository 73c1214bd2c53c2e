// One emulated second of a System 83 machine, headless: our demo game in
// its attract mode, and our test program, which takes the 10,000-cycle NMI,
// writes the display and the lamps through the data latch once and plays a
// tone on the AY-3-8912 while it idles. Both with the demo layout's options,
// each with the sound off (the stand-in chips) and on (the AY rendering into
// the mixer). The goal is 200 emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include "common/board_seconds.h"
#include "emulator/mpu3sys83_kit.h"

namespace {

using namespace orvex;

void SYS83Second(benchmark::State& state, const char* folder, const char* rom) {
    bench::EmulatedSeconds(
        state, core::TechType::System83, {folder, rom},
        [](emulator::Emulator& emu) {
            bench::SetLayoutOptions(SYS83KitOf(emu),
                                    {"FPSDefault=50", "MinDimLevel=63", "CoinDelay=130000",
                                     "FadeTime=115000", "GlowTime=1000"});
        },
        [](emulator::Emulator& emu) -> sys83::SYS83Board& { return SYS83KitOf(emu).Board(); },
        sys83::kSYS83CyclesPerSecond, int64_t{cpu6800::kTotalCyclesLimit} + 1);
}
BENCHMARK_CAPTURE(SYS83Second, demo, ORVEX_BINARY_DIR "/demo", "orvex_sys83_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(SYS83Second, test, ORVEX_BINARY_DIR "/tests/roms/sys83", "sys83_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);

}  // namespace
