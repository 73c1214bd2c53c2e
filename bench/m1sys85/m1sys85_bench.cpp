// One emulated second of each of our M1 and System 85 test programs,
// headless: the M1's lamp columns through the 8279s, the flip timer's NMI,
// the DUART's IRQ, the switch scan and reels; the System 85's timer IRQ,
// lamp columns, switch rows and reels. The goal is 200 emulated seconds per
// wall second on one core. Each with the sound off (the stand-in chips) and
// on (the OKI and the AY-3-8910 rendering into the mixer).

#include <benchmark/benchmark.h>

#include <memory>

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

void BM_M1EmulatedSecond(benchmark::State& state) {
    Services s(state.range(0) != 0);
    auto emu = std::make_unique<emulator::Emulator>(s.boxes);
    m1sys85::M1Config config;
    config.FadeTime = 115000;
    config.GlowTime = 1000;
    config.FPSDefault = 50;
    m1::M1RunFlags running;
    m1::M1Board board(
        m1::M1Machine{{emu->CurrentTech, emu->CurrentProfile, emu->Layout, emu->Switches,
                       emu->Meters, emu->Solenoids, emu->MeterPulses, emu->Strobe, emu->Run,
                       running, emu->Log, emu->Errors, emu->Memory(), emu->Debug, emu->OpTables},
                      config},
        m1::M1Services{{s.clock, s.random, s.boxes, s.online, s.samples, s.stats, s.frames},
                       s.Sound()});
    board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/m1");
    board.SetProgramRomNames({"m1_test.bin", "m1_bank1.bin", "", ""});
    board.LoadM1ROM();
    board.ResetM1();
    if (!board.Start()) {
        state.SkipWithError("m1_test.bin not built");
        return;
    }
    bench::CountEmulatedSeconds(state, board, m1::kM1CyclesPerSecond, cpu6809::kTotalCyclesWrap,
                                s.mixed.get());
}
BENCHMARK(BM_M1EmulatedSecond)->ArgName("sound")->Arg(0)->Arg(1)->Apply(bench::FixedSeconds);

void BM_SYS85EmulatedSecond(benchmark::State& state) {
    Services s(state.range(0) != 0);
    auto emu = std::make_unique<emulator::Emulator>(s.boxes);
    m1sys85::SYS85Config config;
    config.FadeTime = 115000;
    config.GlowTime = 1000;
    config.FPSDefault = 40;
    sys85::SYS85RunFlags running;
    sys85::SYS85Board board(
        sys85::SYS85Machine{
            {emu->CurrentTech, emu->CurrentProfile, emu->Layout, emu->Switches, emu->Meters,
             emu->Solenoids, emu->MeterPulses, emu->Strobe, emu->Run, running, emu->Log,
             emu->Errors, emu->Memory(), emu->Debug, emu->OpTables},
            config},
        sys85::SYS85Services{{s.clock, s.random, s.boxes, s.online, s.samples, s.stats, s.frames},
                             s.Sound()});
    board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/sys85");
    board.SetProgramRomNames({"sys85_test.bin", "", "", ""});
    board.LoadSYS85ROM();
    board.ResetSYS85();
    if (!board.Start()) {
        state.SkipWithError("sys85_test.bin not built");
        return;
    }
    bench::CountEmulatedSeconds(state, board, sys85::kSYS85CyclesPerSecond,
                                cpu6809::kTotalCyclesWrap, s.mixed.get());
}
BENCHMARK(BM_SYS85EmulatedSecond)->ArgName("sound")->Arg(0)->Arg(1)->Apply(bench::FixedSeconds);

}  // namespace
