/*
 * Gives each test a CastleBoard wired to records, services and memory that the test can set and
 * inspect directly as members. The constructor builds the board and points it at a temporary ROM
 * folder; Program or TestProgram then loads an image and resets the CPU. From there a test
 * single-steps, runs slices or calls RunFrames, and checks the log, memory, traces or registers.
 * The board must be loaded before it is expected to run a particular program.
 */
#pragma once
// A Castle board over its own set of program-wide records, on a clock that
// only moves when a test moves it, a seeded generator and a counting frame
// sink; with helpers to place a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boards/castle/castle_board.h"
#include "core/temp_folder.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::castle::test {

inline std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "castle";
}

class CastleFixture : public ::testing::Test {
  public:
    CastleFixture() {
        // The handler reads board when it is called, not here, so it may be installed while board
        // is still null; no halting line may be logged before the next statement has filled it.
        log.SetHaltHandlers([this](core::TechType) { board->Stop(); }, [] {});
        board = std::make_unique<CastleBoard>(
            CastleMachine{tech, profile, layout, switches, meters, solenoids, meterPulses, strobe,
                          run, running, log, errors, *memory, debug, opTables},
            CastleServices{clock, random, boxes, online, samples, stats, frames});
        board->SetRomFolder(roms.Path());
    }

    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // A 32 KB ROM holding `code` at 8000 (NOPs after it), all vectors 8000,
    // the IRQ vector `irq`; loaded and reset.
    void Program(const std::vector<uint8_t>& code, uint16_t irq = 0x8000) {
        // A 32 KB image is placed to end at FFFF, so offset X in it lands at address 8000 + X.
        std::vector<uint8_t> image(0x8000, 0x01);
        std::copy(code.begin(), code.end(), image.begin());
        for (size_t v = 0x7FF8; v < 0x8000; v += 2) {
            image[v] = 0x80;
            image[v + 1] = 0x00;
        }
        // Replaces the pair at FFF8, high byte first: an irq of 9000 stores 90 00 and leaves the
        // other three vectors at 8000.
        image[0x7FF8] = static_cast<uint8_t>(irq >> 8);
        image[0x7FF9] = static_cast<uint8_t>(irq);
        WriteRom("prog.bin", image);
        board->SetProgramRomNames({"prog.bin", "", "", ""});
        // A failed ASSERT returns from this helper only, so the calling test goes on with its next
        // statement.
        ASSERT_TRUE(board->LoadROMs());
        board->Reset();
    }

    // The crasm-assembled test program.
    void TestProgram() {
        // The board keeps this folder afterwards, while WriteRom still writes to the temporary
        // one.
        board->SetRomFolder(RomFolder());
        board->SetProgramRomNames({"castle_test.bin", "", "", ""});
        ASSERT_TRUE(board->LoadROMs());
        board->Reset();
    }

    // Runs slices until `n` frames were drawn or the board stopped.
    void RunFrames(int64_t n) {
        ASSERT_TRUE(board->Start());
        // The target is relative to the frames already drawn, so repeated calls in one test add
        // up.
        const int64_t until = frames.frames + n;
        // A slice that ends for another reason than EventPump leaves the loop, so a halted program
        // cannot hang it, but fewer than n frames may have been drawn.
        while (frames.frames < until && board->RunSlice() == boards::SliceEnd::EventPump) {
        }
    }

    cpu6303::HD6303YRegisters& Regs() { return board->CPU().regs; }
    bool Logged(const std::string& line) const {
        const auto& list = log.OutPutList();
        return std::find(list.begin(), list.end(), line) != list.end();
    }

    // Declaration order matters: log, errors and layout are initialized from members above them,
    // and board comes last so that it is destroyed first, while what it was given still exists.
    core::TechType tech = core::TechType::CastleRev1E;
    int32_t profile = 0;
    std::string layoutName = "castle";
    platform::RecordingMessageBoxes boxes;
    core::MessageLog log{tech};
    core::ErrorList errors{layoutName, boxes};
    std::unique_ptr<render::LayoutModel> layoutHolder = std::make_unique<render::LayoutModel>();
    render::LayoutModel& layout = *layoutHolder;
    machine::SwitchMatrix switches;
    machine::MeterTable meters;
    machine::SolenoidTable solenoids;
    machine::MeterPulseTimers meterPulses;
    machine::LampStrobe strobe;
    machine::RunControl run;
    CastleRunFlags running;
    std::unique_ptr<core::MemoryImages> memory = std::make_unique<core::MemoryImages>();
    debugger::DebuggerSettings debug;
    core::OpcodeTables opTables;
    platform::FakeClock clock;
    core::SeededRandom random;
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    orvex::test::TempFolder roms;
    std::unique_ptr<CastleBoard> board;
};

}  // namespace orvex::castle::test
