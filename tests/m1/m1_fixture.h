#pragma once
// A fresh Emulator's own M1 board, on recording services and a clock that
// only moves when a test moves it, with helpers to place a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boards/m1/m1_board.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::m1::test {

inline std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "m1";
}

inline bool Logged(const emulator::Emulator& emu, const std::string& line) {
    const auto& lines = emu.Log.OutPutList();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class M1Fixture : public ::testing::Test {
  protected:
    M1Fixture() {
        emu->CurrentTech = core::TechType::M1;
        config.FadeTime = 115000;
        config.GlowTime = 1000;
        config.MinDimLevel = 63;
        config.CoinDelay = 130000;
        config.FPSDefault = 50;
        Rebuild();
    }

    // The board made afresh on the fixture's services (and `boardClock`
    // in place of the fixture's clock when one is given).
    void Rebuild(const platform::Clock* boardClock = nullptr) {
        emu->InstallBoardServices({.clock = boardClock != nullptr ? boardClock : &clock,
                                   .random = &random,
                                   .online = &online,
                                   .samples = &samples,
                                   .statistics = &stats,
                                   .frames = &frames,
                                   .boardSound = &sound});
    }

    M1Board& Board() { return M1KitOf(*emu).Board(); }
    core::MemoryImages& Mem() { return emu->Memory(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }
    int32_t RamWord(int32_t a) const {
        const auto& ram = emu->Memory().RAMSpace;
        return ram[static_cast<size_t>(a)] * 256 + ram[static_cast<size_t>(a) + 1];
    }

    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    void Load(const std::filesystem::path& folder, std::array<std::string, 4> names) {
        Board().SetRomFolder(folder);
        Board().SetProgramRomNames(std::move(names));
        Board().LoadM1ROM();
    }

    // A 32 KB ROM holding `code` at $E000 (NOPs after it); every vector
    // points at `handler`.
    void Program(const std::vector<uint8_t>& code, uint16_t handler = 0xF000) {
        std::vector<uint8_t> image(0x8000, 0x12);
        std::copy(code.begin(), code.end(), image.begin() + 0x6000);
        image[0x7000] = 0x3B;  // RTI
        for (size_t v = 0x7FF2; v < 0x7FFE; v += 2) {
            image[v] = static_cast<uint8_t>(handler >> 8);
            image[v + 1] = static_cast<uint8_t>(handler);
        }
        image[0x7FFE] = 0xE0;
        image[0x7FFF] = 0x00;
        WriteRom("prog.bin", image);
        Load(roms.Path(), {"prog.bin", "", "", ""});
        Board().ResetM1();
    }

    void TestProgram() {
        Load(RomFolder(), {"m1_test.bin", "m1_bank1.bin", "", ""});
        Board().ResetM1();
    }

    // Runs slices until `n` frames were drawn or the board stops.
    void RunFrames(int64_t n) {
        ASSERT_TRUE(Board().Start());
        const int64_t until = frames.frames + n;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
    }

    // Runs until the processor's total passes `cycles`.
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
    m1sys85::RecordingM1Sound sound;
    std::unique_ptr<emulator::Emulator> emu = std::make_unique<emulator::Emulator>(boxes);
    m1sys85::M1Config& config = M1KitOf(*emu).Options;
};

}  // namespace orvex::m1::test
