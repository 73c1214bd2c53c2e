// One emulated second of a Scorpion machine, headless: our demo game and our
// test program, each with the sound off (the stand-in chips) and on (the
// board's chips rendering into the mixer, the sample chip the layout's sound
// ROM selects). The Scorpion 2's demo runs its attract mode with the
// dot-matrix board its layout fits (a second 6809 beside the main one), and
// its test program pages the ROM, strobes 16 lamp
// columns, reads the switch columns and takes the timer interrupt every 2000
// cycles; the Scorpion 1's demo runs its lamp chase, and its test program
// sends serial display text, drives lamps through the two latches, takes the
// timer interrupt and plays an OKI sample (with the AY-3-8910 beside it when
// the sound is on). The goal is 200 emulated seconds per wall second on one
// core. The target's ORVEX_BENCH_TECH names the board.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "common/bench_sound.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

// The demo layouts' fittings: the dot-matrix program (none: no board) and the
// sound system of their sound ROM (1 OKI, 4 YMZ280B).
struct ScorpionFit {
    const char* dotMatrixRom;
    int32_t soundSystem;
};

template <class Board>
void ScorpionSecond(benchmark::State& state, core::TechType tech, const char* folder,
                    const char* rom, ScorpionFit fit) {
    std::unique_ptr<bench::BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<bench::BenchSound>(fit.soundSystem);
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = tech;
    emulator::BoardKit& kit = *emu->KitFor(tech);
    for (const char* option : {"MDM=1", "FadeTime=115000", "GlowTime=1000"}) kit.SetOption(option);
    auto& board = static_cast<Board&>(kit.Machine());
    if (fit.dotMatrixRom != nullptr &&
        !emu->DotMatrix().LoadDotMatrixROM(folder, {fit.dotMatrixRom, "", "", ""})) {
        state.SkipWithError("the dot-matrix program is not built");
        return;
    }
    if (!bench::StartProgram(state, board, folder, rom)) return;
    bench::CountEmulatedSeconds(state, board, scorpion::kScorpCyclesPerSecond,
                                cpu6809::kTotalCyclesWrap, sound.get());
}

struct ScorpionBench {
    core::TechType tech;
    const char* name;
    const char* demo;
    const char* test;
    ScorpionFit demoFit;
    void (*second)(benchmark::State&, core::TechType, const char*, const char*, ScorpionFit);
};

constexpr ScorpionBench kBenches[] = {
    {core::TechType::Scorpion2,
     "Scorp2Second",
     "orvex_scorp2_demo.bin",
     "scorp2_test.bin",
     {"orvex_scorp2_dmd_demo.bin", 4},
     &ScorpionSecond<scorpion::Scorp2Board>},
    {core::TechType::Scorpion1,
     "Scorp1Second",
     "orvex_scorp1_demo.bin",
     "scorp1_test.bin",
     {nullptr, 1},
     &ScorpionSecond<scorpion::Scorp1Board>},
};

[[maybe_unused]] const bool kRegistered = [] {
    for (const ScorpionBench& bench : kBenches) {
        if (bench.tech != core::TechType::ORVEX_BENCH_TECH) continue;
        struct Program {
            const char* name;
            const char* folder;
            const char* rom;
            ScorpionFit fit;
        };
        const Program programs[] = {
            {"demo", ORVEX_BINARY_DIR "/demo", bench.demo, bench.demoFit},
            {"test", ORVEX_BINARY_DIR "/tests/roms/scorpion", bench.test, {nullptr, 1}},
        };
        for (const Program& program : programs) {
            benchmark::RegisterBenchmark((std::string(bench.name) + "/" + program.name).c_str(),
                                         bench.second, bench.tech, program.folder, program.rom,
                                         program.fit)
                ->ArgName("sound")
                ->Arg(0)
                ->Arg(1)
                ->Apply(bench::FixedSeconds);
        }
    }
    return true;
}();

}  // namespace
