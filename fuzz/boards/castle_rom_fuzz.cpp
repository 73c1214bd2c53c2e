// A Castle program ROM is outside input: any image, and anything it makes
// the HD6303Y do (undefined opcodes, SLP, stacks running through the
// register file and the empty ranges), must run without a fault. The input
// is the ROM image, placed to end at $FFFF as the loader places it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "boards/castle/castle_board.h"
#include "platform/clock.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x10000) return 0;
    using namespace orvex;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-fuzz-castle-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "rom.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    core::TechType tech = core::TechType::CastleRev1E;
    int32_t profile = 0;
    std::string layoutName = "fuzz";
    platform::RecordingMessageBoxes boxes;
    core::MessageLog log{tech};
    core::ErrorList errors{layoutName, boxes};
    auto layout = std::make_unique<render::LayoutModel>();
    machine::SwitchMatrix switches;
    machine::MeterTable meters;
    machine::SolenoidTable solenoids;
    machine::MeterPulseTimers meterPulses;
    machine::LampStrobe strobe;
    machine::RunControl run;
    castle::CastleRunFlags running;
    auto memory = std::make_unique<core::MemoryImages>();
    debugger::DebuggerSettings debug;
    debug.MainDebugState.RTrace = data[0] & 1;
    debug.MainDebugState.STrace = data[0] & 2;
    core::OpcodeTables opTables;
    platform::FakeClock clock;
    core::SeededRandom random;
    mpu4::RecordingOnlineMoney online;
    mpu4::RecordingSamples samples;
    mpu4::RecordingStatistics stats;
    mpu4::CountingFrameSink frames;
    castle::CastleBoard board(
        castle::CastleMachine{tech, profile, *layout, switches, meters, solenoids, meterPulses,
                              strobe, run, running, log, errors, *memory, debug, opTables},
        castle::CastleServices{clock, random, boxes, online, samples, stats, frames});
    log.SetHaltHandlers([&board](core::TechType) { board.Stop(); }, [] {});
    board.SetRomFolder(folder);
    board.SetProgramRomNames({"rom.bin", "", "", ""});
    if (!board.LoadROMs()) __builtin_trap();
    board.Reset();
    // Each halt (an undefined opcode, SLP) ends a run; start again a few
    // times so the program gets past its first stop.
    for (int run = 0; run < 4; ++run) {
        if (!board.Start()) __builtin_trap();
        if (board.Running()) board.RunSlice();
        board.Stop();
        board.RunSlice();
    }
    board.Castle1DisplayDebug();
    return 0;
}
