#pragma once
// A System 85 board over a fresh Emulator's records, on recording services
// and a clock that only moves when a test moves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boards/sys85/sys85_board.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::sys85::test {

inline std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "sys85";
}

// Matches a whole line exactly; a part of a line does not count.
inline bool Logged(const emulator::Emulator& emu, const std::string& line) {
    const auto& lines = emu.Log.OutPutList();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SYS85Fixture : public ::testing::Test {
  protected:
    SYS85Fixture() {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->CurrentTech = core::TechType::System85;
        config.FadeTime = 115000;
        config.GlowTime = 1000;
        config.MinDimLevel = 63;
        config.CoinDelay = 130000;
        board = std::make_unique<SYS85Board>(
            SYS85Machine{{emu->CurrentTech, emu->CurrentProfile, emu->Layout, emu->Switches,
                          emu->Meters, emu->Solenoids, emu->MeterPulses, emu->Strobe, emu->Run,
                          running, emu->Log, emu->Errors, emu->Memory(), emu->Debug, emu->OpTables},
                         config},
            SYS85Services{{clock, random, boxes, online, samples, stats, frames}, sound});
    }

    SYS85Board& Board() { return *board; }
    core::MemoryImages& Mem() { return emu->Memory(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }
    // High byte first, as the 6809 stores words: bytes 01 2C read as 300.
    int32_t RamWord(int32_t a) const {
        const auto& ram = emu->Memory().RAMSpace;
        return ram[static_cast<size_t>(a)] * 256 + ram[static_cast<size_t>(a) + 1];
    }

    // Binary mode keeps byte values such as 0A unchanged, and the stream closes on return, so the
    // file is complete before a load reads it.
    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Loads without a reset; the callers reset afterwards.
    void Load(const std::filesystem::path& folder, std::array<std::string, 4> names) {
        Board().SetRomFolder(folder);
        Board().SetProgramRomNames(std::move(names));
        Board().LoadSYS85ROM();
    }

    // A plain 32 KB ROM (loaded as read) holding `code` at $8000; every
    // vector points at `handler`.
    void Program(const std::vector<uint8_t>& code, uint16_t handler = 0xF000) {
        std::vector<uint8_t> image(0x8000, 0x12);
        std::copy(code.begin(), code.end(), image.begin());
        // Offset 7000 is address $F000, the default handler, so an interrupt returns at once. Code
        // must stay below 7000 bytes hex, or this byte lands inside it.
        image[0x7000] = 0x3B;  // RTI
        // Fills the six vectors $FFF2 to $FFFC, high byte first. The reset vector at $FFFE is set
        // apart, to $8000, where the code starts.
        for (size_t v = 0x7FF2; v < 0x7FFE; v += 2) {
            image[v] = static_cast<uint8_t>(handler >> 8);
            image[v + 1] = static_cast<uint8_t>(handler);
        }
        image[0x7FFE] = 0x80;
        image[0x7FFF] = 0x00;
        WriteRom("prog.bin", image);
        // Set only around this load, so later loads go by the default again.
        config.AvoidDescramble = 1;
        Load(roms.Path(), {"prog.bin", "", "", ""});
        config.AvoidDescramble = 0;
        Board().ResetSYS85();
    }

    void TestProgram() {
        Load(RomFolder(), {"sys85_test.bin", "", "", ""});
        Board().ResetSYS85();
    }

    // The limit is compared with the board's running total, and whole slices run, so the count can
    // end past it. A failed start leaves only this helper, not the calling test.
    void RunCycles(int32_t cycles) {
        ASSERT_TRUE(Board().Start());
        while (Board().CPU().regs.TotalCycles < cycles && Board().Running()) Board().RunSlice();
    }

    orvex::test::TempFolder roms;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{4321};
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    boards::RecordingPSG sound;
    m1sys85::SYS85Config config;
    SYS85RunFlags running;
    std::unique_ptr<emulator::Emulator> emu;
    // Declared last and so destroyed first, while the Emulator and the services it was built on
    // still exist.
    std::unique_ptr<SYS85Board> board;
};

}  // namespace orvex::sys85::test
