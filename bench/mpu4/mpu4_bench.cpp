// One emulated second of an MPU4 machine, headless: our demo program, which
// strobes lamps, steps reels and takes 50 Hz and PTM interrupts, and our AY
// tone program. Each with the sound off (the stand-in chips) and on (the
// AY-3-8910 rendering into the mixer). The goal is 200 emulated seconds per
// wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "common/bench_sound.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void MPU4Second(benchmark::State& state, const char* rom) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>();
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->Debug.DebugDisabled[0] = 1;  // as the start-up sequence leaves it
    MPU4KitOf(*emu).Options.FPSDefault = 50;
    MPU4KitOf(*emu).Options.FadeTime = 50000;
    MPU4KitOf(*emu).Options.GlowTime = 20000;
    if (sound) MPU4KitOf(*emu).Sound.SoundSynthType = 1;
    MPU4KitOf(*emu).Config();
    mpu4::MPU4Board& board = MPU4KitOf(*emu).Board();
    if (!bench::StartProgram(state, board, ORVEX_BINARY_DIR "/tests/roms/mpu4", rom)) return;
    bench::CountEmulatedSeconds(state, board, mpu4::kMPU4CyclesPerSecond, cpu6809::kTotalCyclesWrap,
                                sound.get());
}
BENCHMARK_CAPTURE(MPU4Second, demo, "mpu4_demo.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MPU4Second, ay_tone, "mpu4_ay_tone.bin")
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
