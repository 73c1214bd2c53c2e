#pragma once
// A board's emulated seconds as a benchmark: the board set up from its kit
// as a layout load would, started, and run one emulated second per
// iteration, with the sound off (the stand-in chips) or on (state.range(0)
// non-zero: its chips rendering into a real mixer). The figure is emulated
// seconds per wall second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/bench_sound.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::bench {

struct BoardProgram {
    const char* folder;
    const char* rom;
    // With the sound on, the sample chip the layout's sound ROMs select (0
    // none, 1 OKI, 2 NEC).
    int32_t soundSystem = 0;
};

// The options a board's layout sets, as NAME=VALUE; one the kit refuses is
// a fault of the bench.
inline void SetLayoutOptions(emulator::BoardKit& kit,
                             std::initializer_list<std::string_view> options) {
    for (std::string_view option : options) {
        if (kit.SetOption(option) != machine::OptionTextError::None)
            throw std::logic_error("option refused: " + std::string(option));
    }
}

// `configure` sets the options the layout would; `board` picks the board
// from the emulator once its kit has loaded it.
template <class Configure, class PickBoard>
void EmulatedSeconds(benchmark::State& state, core::TechType tech, BoardProgram program,
                     Configure configure, PickBoard board, int32_t cyclesPerSecond, int64_t wrap) {
    std::unique_ptr<BenchSound> sound;
    if (state.range(0) != 0) sound = std::make_unique<BenchSound>(program.soundSystem);
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    emu->Debug.DebugDisabled = {1, 1};  // as the start-up sequence leaves it
    emu->InstallBoardServices(sound ? sound->Services(&clock)
                                    : emulator::Emulator::BoardServices{.clock = &clock});
    emu->CurrentTech = tech;
    configure(*emu);
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(tech);
    setup.ReloadConfigWindow();
    setup.LoadROMs({program.folder, {program.rom, "", "", ""}});
    setup.Reset();
    auto& running = board(*emu);
    if (!running.Start()) {
        state.SkipWithError("the program is not built");
        return;
    }
    CountEmulatedSeconds(state, running, cyclesPerSecond, wrap, sound.get());
}

}  // namespace orvex::bench
