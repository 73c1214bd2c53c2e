#pragma once
// A fresh Emulator with an MPU4 board on recording services and a clock
// that only moves when a test moves it, plus helpers to place a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "cpu6809/reset.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::mpu4::test {

class Mpu4Fixture : public ::testing::Test {
  protected:
    Mpu4Fixture() {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock,
                                   .random = &random,
                                   .online = &online,
                                   .samples = &samples,
                                   .statistics = &stats,
                                   .frames = &frames,
                                   .boardSound = &sound});
    }

    MPU4Board& Board() { return MPU4KitOf(*emu).Board(); }
    chips::PIAState& Pia(int32_t n) { return Board().PIA().PIAs[static_cast<size_t>(n)]; }
    core::MemoryImages& Mem() { return emu->Memory(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }
    machine::MeterRecord& Meter(int32_t m) { return emu->Meters.At(m, emu->CurrentProfile); }
    machine::CoinRecord& Coin(int32_t c) { return emu->Solenoids.At(c, emu->CurrentProfile); }

    // Writes a ROM file into the test's ROM folder.
    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    bool LoadRoms(std::array<std::string, 4> names) {
        Board().SetRomFolder(roms.Path());
        Board().SetProgramRomNames(std::move(names));
        return Board().LoadROMs();
    }

    // Loads a 16 KB ROM holding `code` at $C000, reset vector $C000 and the
    // IRQ vector given, then resets the board.
    void Program(const std::vector<uint8_t>& code, uint16_t irq = 0xC000) {
        std::vector<uint8_t> image(0x4000, 0x12);  // NOPs
        std::copy(code.begin(), code.end(), image.begin());
        image[0x3FF8] = static_cast<uint8_t>(irq >> 8);
        image[0x3FF9] = static_cast<uint8_t>(irq);
        image[0x3FFE] = 0xC0;
        image[0x3FFF] = 0x00;
        WriteRom("prog.bin", image);
        ASSERT_TRUE(LoadRoms({"prog.bin", "", "", ""}));
        Board().Reset();
    }

    // Selects data registers of a main-board PIA (control bit 2 set).
    void DataMode(int32_t pia) {
        Pia(pia).CRA |= 0x04;
        Pia(pia).CRB |= 0x04;
    }

    bool Logged(std::string_view text) const {
        const auto& list = emu->Log.OutPutList();
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& line) { return line == text; });
    }

    orvex::test::TempFolder roms;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{12345};
    RecordingSoundChips sound;
    RecordingOnlineMoney online;
    RecordingSamples samples;
    RecordingStatistics stats;
    CountingFrameSink frames;
    std::unique_ptr<emulator::Emulator> emu;
};

}  // namespace orvex::mpu4::test
