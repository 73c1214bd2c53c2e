// One emulated second of a Castle Rev 1E machine running our test program
// (its main loop counts, walks a bit through Port1 and flips a RAM byte with
// the bit instructions), headless, frame by frame. The goal is 200 emulated
// seconds per wall second on one core.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "boards/castle/castle_board.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

void BM_CastleEmulatedSecond(benchmark::State& state) {
    core::TechType tech = core::TechType::CastleRev1E;
    int32_t profile = 0;
    std::string layoutName = "bench";
    platform::RecordingMessageBoxes boxes;
    core::MessageLog log{tech};
    core::ErrorList errors{layoutName, boxes};
    auto layout = std::make_unique<render::LayoutModel>();
    auto switches = std::make_unique<machine::SwitchMatrix>();
    auto meters = std::make_unique<machine::MeterTable>();
    auto solenoids = std::make_unique<machine::SolenoidTable>();
    machine::MeterPulseTimers meterPulses;
    machine::LampStrobe strobe;
    machine::RunControl run;
    castle::CastleRunFlags running;
    auto memory = std::make_unique<core::MemoryImages>();
    debugger::DebuggerSettings debug;
    core::OpcodeTables opTables;
    platform::FakeClock clock;
    core::SeededRandom random;
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    castle::CastleBoard board(
        castle::CastleMachine{tech, profile, *layout, *switches, *meters, *solenoids, meterPulses,
                              strobe, run, running, log, errors, *memory, debug, opTables},
        castle::CastleServices{clock, random, boxes, online, samples, stats, frames});
    log.SetHaltHandlers([&board](core::TechType) { board.Stop(); }, [] {});
    board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/castle");
    board.SetProgramRomNames({"castle_test.bin", "", "", ""});
    if (!board.LoadROMs()) {
        state.SkipWithError("castle_test.bin not built");
        return;
    }
    board.Reset();
    board.Start();
    int64_t cycles = 0;
    for (auto _ : state) {
        int64_t second = 0;
        int32_t last = board.CPU().regs.TotalCycles;
        while (second < castle::kCastleCyclesPerSecond) {
            board.RunSlice();
            int64_t delta = static_cast<int64_t>(board.CPU().regs.TotalCycles) - last;
            if (delta < 0) delta += cpu6303::kTotalCyclesLimit + 1;
            second += delta;
            last = board.CPU().regs.TotalCycles;
        }
        cycles += second;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(cycles) / castle::kCastleCyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CastleEmulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace
