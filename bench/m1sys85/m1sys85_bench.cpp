// One emulated second of each of our M1 and System 85 programs, headless.
// The test programs: the M1's lamp columns through the 8279s, the flip
// timer's NMI, the DUART's IRQ, the sample chip's FIRQ, the switch scan and
// reels; the System 85's timer IRQ, lamp columns, switch rows and reels.
// The demo games in their attract mode, set up as their layouts set them.
// The goal is 200 emulated seconds per wall second on one core. Each with
// the sound off (the stand-in chips) and on (the OKI and the AY-3-8910
// rendering into the mixer).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "boards/m1/m1_board.h"
#include "boards/sys85/sys85_board.h"
#include "common/bench_sound.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

struct Services {
    std::unique_ptr<bench::BenchSound> mixed;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{99};
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    m1sys85::RecordingM1Sound recorded;

    explicit Services(bool soundOn) {
        if (soundOn) mixed = std::make_unique<bench::BenchSound>(1);
    }
    m1sys85::M1SoundChips& Sound() {
        return mixed ? mixed->M1Chips() : static_cast<m1sys85::M1SoundChips&>(recorded);
    }
};

// A program: its folder, its ROM files and the frame rate its layout sets.
// The demo layouts also set the dim level and coin delay; the test
// programs' figures were taken without them.
struct Program {
    const char* folder;
    std::array<std::string, 4> roms;
    int32_t fps;
    bool demoOptions;
};

template <class Config>
void Configure(Config& config, const Program& program) {
    config.FadeTime = 115000;
    config.GlowTime = 1000;
    config.FPSDefault = program.fps;
    if (program.demoOptions) {
        config.MinDimLevel = 63;
        config.CoinDelay = 130000;
    }
}

void M1Second(benchmark::State& state, Program program) {
    Services s(state.range(0) != 0);
    auto emu = std::make_unique<emulator::Emulator>(s.boxes);
    m1sys85::M1Config config;
    Configure(config, program);
    m1::M1RunFlags running;
    m1::M1Board board(
        m1::M1Machine{{emu->CurrentTech, emu->CurrentProfile, emu->Layout, emu->Switches,
                       emu->Meters, emu->Solenoids, emu->MeterPulses, emu->Strobe, emu->Run,
                       running, emu->Log, emu->Errors, emu->Memory(), emu->Debug, emu->OpTables},
                      config},
        m1::M1Services{{s.clock, s.random, s.boxes, s.online, s.samples, s.stats, s.frames},
                       s.Sound()});
    board.SetRomFolder(program.folder);
    board.SetProgramRomNames(program.roms);
    board.LoadM1ROM();
    board.ResetM1();
    if (!board.Start()) {
        state.SkipWithError("the program is not built");
        return;
    }
    bench::CountEmulatedSeconds(state, board, m1::kM1CyclesPerSecond, cpu6809::kTotalCyclesWrap,
                                s.mixed.get());
}
BENCHMARK_CAPTURE(
    M1Second, test,
    Program{ORVEX_BINARY_DIR "/tests/roms/m1", {"m1_test.bin", "m1_bank1.bin", "", ""}, 50, false})
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(M1Second, demo,
                  Program{ORVEX_BINARY_DIR "/demo", {"orvex_m1_demo.bin", "", "", ""}, 50, true})
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);

void SYS85Second(benchmark::State& state, Program program) {
    Services s(state.range(0) != 0);
    auto emu = std::make_unique<emulator::Emulator>(s.boxes);
    m1sys85::SYS85Config config;
    Configure(config, program);
    sys85::SYS85RunFlags running;
    sys85::SYS85Board board(
        sys85::SYS85Machine{
            {emu->CurrentTech, emu->CurrentProfile, emu->Layout, emu->Switches, emu->Meters,
             emu->Solenoids, emu->MeterPulses, emu->Strobe, emu->Run, running, emu->Log,
             emu->Errors, emu->Memory(), emu->Debug, emu->OpTables},
            config},
        sys85::SYS85Services{{s.clock, s.random, s.boxes, s.online, s.samples, s.stats, s.frames},
                             s.Sound()});
    board.SetRomFolder(program.folder);
    board.SetProgramRomNames(program.roms);
    board.LoadSYS85ROM();
    board.ResetSYS85();
    if (!board.Start()) {
        state.SkipWithError("the program is not built");
        return;
    }
    bench::CountEmulatedSeconds(state, board, sys85::kSYS85CyclesPerSecond,
                                cpu6809::kTotalCyclesWrap, s.mixed.get());
}
BENCHMARK_CAPTURE(
    SYS85Second, test,
    Program{ORVEX_BINARY_DIR "/tests/roms/sys85", {"sys85_test.bin", "", "", ""}, 40, false})
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);
BENCHMARK_CAPTURE(SYS85Second, demo,
                  Program{ORVEX_BINARY_DIR "/demo", {"orvex_sys85_demo.bin", "", "", ""}, 40, true})
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Apply(bench::FixedSeconds);

}  // namespace
