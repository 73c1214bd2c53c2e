#pragma once
// The board benches' emulated seconds and the boards' sound as a user hears
// it. Every run covers the same emulated seconds from the program's start,
// whatever the build's speed, so that two builds' figures measure the same
// stretch of the program. With the sound on every board's sound chips render
// into the mixer (not a null device), and the mixer is drained as emulated
// time passes, 48,000 frames per emulated second in device-sized pieces, so
// that the chips keep their queues topped up as they do with a sound card
// behind them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_sound.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"

namespace orvex::bench {

class BenchSound {
  public:
    static constexpr uint32_t kMixRate = 48000;
    static constexpr size_t kDeviceFrames = 1024;

    // `soundSystem`: the sample chip a board's sound ROMs would select (0
    // none, 1 OKI, 2 NEC, 4 the Scorpion 2's YMZ280B).
    explicit BenchSound(int32_t soundSystem = 0) {
        mixer_.Init(-1, kMixRate, 0);
        system_.Roms.SoundSystemType = soundSystem;
        system_.Output.InitBassSound();
    }

    // Every board's sound services, on `clock`: each kit makes its board's
    // sound on this sound side.
    emulator::Emulator::BoardServices Services(const platform::Clock* clock) {
        return {.clock = clock, .sound = &system_, .samples = &system_.Output};
    }

    // The M1 and System 85 boards' chips, for a board built outside the
    // Emulator.
    m1sys85::M1SoundChips& M1Chips() { return m1_; }

    // The mixer plays what `cycles` of a board running at `cyclesPerSecond`
    // would have played.
    void Advance(int64_t cycles, int32_t cyclesPerSecond) {
        owed_ += static_cast<double>(cycles) * kMixRate / cyclesPerSecond;
        while (owed_ >= kDeviceFrames) {
            mixer_.Pump();
            mixer_.Render(out_.data(), kDeviceFrames);
            owed_ -= kDeviceFrames;
        }
    }

  private:
    platform::audio::Mixer mixer_{platform::audio::Output::Manual};
    sound::SoundSettings settings_;
    std::string layoutName_;
    platform::RecordingMessageBoxes boxes_;
    core::ErrorList errors_{layoutName_, boxes_};
    sound::SoundSystem system_{mixer_, settings_, {"", "", ""}, errors_};
    emulator::M1SoundBoard m1_{system_};
    std::vector<int16_t> out_ = std::vector<int16_t>(2 * kDeviceFrames);
    double owed_ = 0.0;
};

// Runs slices until `cyclesPerSecond` cycles have passed, across the
// processor's total wrapping back to 0 at `wrap`; the sound, where there is
// one, keeps pace slice by slice. The cycles run. Kept out of line, so
// that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*RunEmulatedSecond*') sees the emulated second alone.
template <class Board>
[[gnu::noinline]] int64_t RunEmulatedSecond(Board& board, int32_t cyclesPerSecond, int64_t wrap,
                                            BenchSound* sound) {
    int64_t second = 0;
    int32_t last = board.CPU().regs.TotalCycles;
    while (second < cyclesPerSecond) {
        board.RunSlice();
        int64_t delta = static_cast<int64_t>(board.CPU().regs.TotalCycles) - last;
        if (delta < 0) delta += wrap;
        second += delta;
        last = board.CPU().regs.TotalCycles;
        if (sound != nullptr) sound->Advance(delta, cyclesPerSecond);
    }
    return second;
}

// The emulated seconds of one run, from the board's start.
inline constexpr int64_t kEmulatedSecondsPerRun = 20;

// Runs of each bench, whose median is the figure: 5, or ORVEX_BENCH_RUNS
// (1 for an instruction count, which is the same every run).
inline int BenchRuns() {
    const char* runs = std::getenv("ORVEX_BENCH_RUNS");
    const int asked = runs != nullptr ? std::atoi(runs) : 0;
    return asked > 0 ? asked : 5;
}

// Every board bench's registration ends in ->Apply(bench::FixedSeconds):
// its runs last kEmulatedSecondsPerRun emulated seconds each, and only the
// runs' mean, median and spread are reported.
inline void FixedSeconds(benchmark::internal::Benchmark* bench) {
    bench->Iterations(kEmulatedSecondsPerRun)
        ->Repetitions(BenchRuns())
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// One emulated second per iteration of a started board; the figure is
// emulated seconds per second of the process's time. A bench registered
// without FixedSeconds would run as far as the build's speed takes it, so
// it is refused.
template <class Board>
void CountEmulatedSeconds(benchmark::State& state, Board& board, int32_t cyclesPerSecond,
                          int64_t wrap, BenchSound* sound) {
    if (state.max_iterations != kEmulatedSecondsPerRun) {
        state.SkipWithError("registered without ->Apply(bench::FixedSeconds)");
        return;
    }
    int64_t cycles = 0;
    for (auto _ : state) cycles += RunEmulatedSecond(board, cyclesPerSecond, wrap, sound);
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / cyclesPerSecond, benchmark::Counter::kIsRate);
}

// The board's program ROM loaded from FOLDER, then reset and started;
// false (the benchmark skipped) when the program is not built.
template <class Board>
bool StartProgram(benchmark::State& state, Board& board, const char* folder, const char* rom) {
    board.SetRomFolder(folder);
    board.SetProgramRomNames({rom, "", "", ""});
    if (!board.LoadROMs()) {
        state.SkipWithError("the program is not built");
        return false;
    }
    board.Reset();
    board.Start();
    return true;
}

}  // namespace orvex::bench
