// One emulated second of a Castle Rev 1E machine, headless: our demo
// program and our test program, each of which counts its main loop's
// passes, walks a bit through Port1 and flips a RAM byte with the bit
// instructions (the test program checks the board's map first). The board
// as modelled has no sound chips, so there is no sound-on figure. The goal
// is 200 emulated seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include "common/board_seconds.h"
#include "emulator/castle_kit.h"

namespace {

using namespace orvex;

void CastleSecond(benchmark::State& state, const char* folder, const char* rom) {
    bench::EmulatedSeconds(
        state, core::TechType::CastleRev1E, {folder, rom}, [](emulator::Emulator&) {},
        [](emulator::Emulator& emu) -> castle::CastleBoard& { return CastleKitOf(emu).Board(); },
        castle::kCastleCyclesPerSecond, int64_t{cpu6303::kTotalCyclesLimit} + 1);
}
BENCHMARK_CAPTURE(CastleSecond, demo, ORVEX_BINARY_DIR "/demo", "orvex_castle_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(CastleSecond, test, ORVEX_BINARY_DIR "/tests/roms/castle", "castle_test.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Apply(bench::FixedSeconds);

}  // namespace
