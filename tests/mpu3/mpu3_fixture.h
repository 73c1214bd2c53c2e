#pragma once
// A fresh Emulator set to the MPU3 on recording services and a clock that
// only moves when a test moves it, with helpers to place a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::mpu3::test {

inline std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "mpu3";
}

class Mpu3Fixture : public ::testing::Test {
  protected:
    Mpu3Fixture() {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock,
                                   .random = &random,
                                   .online = &online,
                                   .samples = &samples,
                                   .statistics = &stats,
                                   .frames = &frames,
                                   .boardSound = &tone});
        emu->CurrentTech = core::TechType::MPU3;
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
    }

    MPU3Board& Board() { return MPU3KitOf(*emu).Board(); }
    emulator::BoardSetup& Mpu3Setup() { return *boards->Find(core::TechType::MPU3); }
    chips::PIAState& Pia(int32_t n) { return Board().PIA().PIAs[static_cast<size_t>(n)]; }
    core::MemoryImages& Mem() { return emu->Memory(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }

    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Loads a 16 KB ROM holding `code` at $C000 (NOPs after it), reset
    // vector $C000, and resets the board.
    void Program(const std::vector<uint8_t>& code, uint16_t irq = 0xC000) {
        std::vector<uint8_t> image(0x4000, 0x01);
        std::copy(code.begin(), code.end(), image.begin());
        image[0x3FF8] = static_cast<uint8_t>(irq >> 8);
        image[0x3FF9] = static_cast<uint8_t>(irq);
        image[0x3FFE] = 0xC0;
        image[0x3FFF] = 0x00;
        WriteRom("prog.bin", image);
        Mpu3Setup().LoadROMs({roms.Path(), {"prog.bin", "", "", ""}});
        Mpu3Setup().Reset();
    }

    // The crasm-assembled test program, loaded as a layout load would.
    void TestProgram() {
        MPU3KitOf(*emu).Options.FadeTime = 175000;
        MPU3KitOf(*emu).Options.GlowTime = 1000;
        Mpu3Setup().ReloadConfigWindow();
        Mpu3Setup().TickAutoSpeed();
        Mpu3Setup().LoadROMs({RomFolder(), {"mpu3_test.bin", "", "", ""}});
        Mpu3Setup().Reset();
    }

    // Our demo game, with the fade and glow times its layout sets.
    void Demo() {
        MPU3KitOf(*emu).Options.FadeTime = 175000;
        MPU3KitOf(*emu).Options.GlowTime = 1000;
        Mpu3Setup().ReloadConfigWindow();
        Mpu3Setup().LoadROMs({std::filesystem::path(ORVEX_BINARY_DIR) / "demo",
                              {"orvex_mpu3_demo.bin", "", "", ""}});
        Mpu3Setup().Reset();
    }

    // Runs slices until `n` frames were drawn.
    void RunFrames(int64_t n) {
        ASSERT_TRUE(Board().Start());
        const int64_t until = frames.frames + n;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
    }

    orvex::test::TempFolder roms;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{12345};
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    CapturedToneStream tone;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<emulator::EmulatorBoards> boards;
};

}  // namespace orvex::mpu3::test
