// A Castle program ROM is outside input: any image, and anything it makes
// the HD6303Y do (undefined opcodes, SLP, stacks running through the
// register file and the empty ranges), must run without a fault. The input
// is the ROM image, placed to end at $FFFF as the loader places it. One
// board serves every input and each run is a few short slices, so the
// fuzzer spends its time in the program and not in building a machine.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "boards/castle/castle_board.h"
#include "common/write_file.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using namespace orvex;

constexpr int32_t kSliceCycles = 2000;

struct Rig {
    Rig() {
        folder = std::filesystem::temp_directory_path() /
                 ("orvex-fuzz-castle-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        log.SetHaltHandlers([this](core::TechType) { board.Stop(); }, [] {});
        board.SetRomFolder(folder);
        board.SetProgramRomNames({"rom.bin", "", "", ""});
    }
    std::filesystem::path folder;
    core::TechType tech = core::TechType::CastleRev1E;
    int32_t profile = 0;
    std::string layoutName = "fuzz";
    platform::RecordingMessageBoxes boxes;
    core::MessageLog log{tech};
    core::ErrorList errors{layoutName, boxes};
    std::unique_ptr<render::LayoutModel> layout = std::make_unique<render::LayoutModel>();
    machine::SwitchMatrix switches;
    machine::MeterTable meters;
    machine::SolenoidTable solenoids;
    machine::MeterPulseTimers meterPulses;
    machine::LampStrobe strobe;
    machine::RunControl run;
    castle::CastleRunFlags running;
    std::unique_ptr<core::MemoryImages> memory = std::make_unique<core::MemoryImages>();
    debugger::DebuggerSettings debug;
    core::OpcodeTables opTables;
    platform::FakeClock clock;
    core::SeededRandom random;
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    castle::CastleBoard board{
        castle::CastleMachine{tech, profile, *layout, switches, meters, solenoids, meterPulses,
                              strobe, run, running, log, errors, *memory, debug, opTables},
        castle::CastleServices{clock, random, boxes, online, samples, stats, frames}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x10000) return 0;
    static Rig rig;
    fuzz::WriteFile(rig.folder / "rom.bin", data, size);
    rig.debug.MainDebugState.RTrace = data[0] & 1;
    rig.debug.MainDebugState.STrace = data[0] & 2;
    if (!rig.board.LoadROMs()) __builtin_trap();
    rig.board.Reset();
    // A halt (an undefined opcode, SLP) ends the run; the second start takes
    // the program past its first stop.
    for (int pass = 0; pass < 2; ++pass) {
        if (!rig.board.Start()) __builtin_trap();
        rig.run.CyclesPerFrame = kSliceCycles;
        if (rig.board.Running()) rig.board.RunSlice();
        rig.board.Stop();
        rig.board.RunSlice();
    }
    rig.board.Castle1DisplayDebug();
    // Cleared after the run, not before the next: an input that frees what
    // it made is not run a second time for a leak check.
    rig.log.ClearOutPutList();
    rig.boxes.shown.clear();
    return 0;
}
