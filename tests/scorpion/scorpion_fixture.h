#pragma once
// A fresh Emulator set to a Scorpion board on recording services and a
// clock that only moves when a test moves it, with helpers to place a
// program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chips/descrambler/rom_descrambler.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "emulator/scorpion_kit.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvex::scorpion::test {

inline std::filesystem::path RomFolder() {
    return std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "scorpion";
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image as the board's ROM holds it: every byte at the exchanged
// address with its data lines exchanged, so the loader's descramble gives
// the program back.
inline std::vector<uint8_t> Scramble(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> raw(image.size());
    for (uint32_t a = 0; a < image.size(); ++a) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 256; ++bit) {
            if (chips::PermuteData(static_cast<uint8_t>(bit)) == image[chips::PermuteAddress(a)]) {
                byte = static_cast<uint8_t>(bit);
                break;
            }
        }
        raw[a] = byte;
    }
    return raw;
}

class ScorpionFixture : public ::testing::Test {
  protected:
    ScorpionFixture() {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock,
                                   .random = &random,
                                   .online = &online,
                                   .samples = &samples,
                                   .statistics = &stats,
                                   .frames = &frames,
                                   .boardSound = &sound});
        emu->CurrentTech = core::TechType::Scorpion2;
    }

    Scorp2Board& Board() { return Scorp2KitOf(*emu).Board(); }
    core::MemoryImages& Mem() { return emu->Memory(); }
    machine::SwitchRecord& Switch(int32_t s) { return emu->Switches.At(s, emu->CurrentProfile); }

    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(roms.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    bool Load(const std::filesystem::path& folder, std::array<std::string, 4> names) {
        Board().SetRomFolder(folder);
        Board().SetProgramRomNames(std::move(names));
        return Board().LoadROMs();
    }

    // One of our assembled programs, loaded without the descramble.
    void TestProgram(const std::string& name) {
        Scorp2KitOf(*emu).Options.MDM = 1;
        Scorp2KitOf(*emu).Options.FadeTime = 115000;
        Scorp2KitOf(*emu).Options.GlowTime = 1000;
        ASSERT_TRUE(Load(RomFolder(), {name, "", "", ""}));
        Board().Reset();
    }

    // Runs slices until `n` frames were drawn.
    void RunFrames(int64_t n) {
        if (!Board().Running()) {
            ASSERT_TRUE(Board().Start());
        }
        const int64_t until = frames.frames + n;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
    }

    int32_t RamWord(size_t a) { return Mem().RAMSpace[a] * 256 + Mem().RAMSpace[a + 1]; }

    bool Logged(const std::string& line) const {
        const auto& lines = emu->Log.OutPutList();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    orvex::test::TempFolder roms;
    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    core::SeededRandom random{12345};
    boards::RecordingOnlineMoney online;
    boards::RecordingSamples samples;
    boards::RecordingStatistics stats;
    boards::CountingFrameSink frames;
    RecordingScorpSound sound;
    std::unique_ptr<emulator::Emulator> emu;
};

// The fixture as a plain object, for tests that hold several machines at once
// (an eager board against a lazy one): its parts open to the test.
struct ScorpionRig : ScorpionFixture {
    void TestBody() override {}
    using ScorpionFixture::Board;
    using ScorpionFixture::clock;
    using ScorpionFixture::emu;
    using ScorpionFixture::frames;
    using ScorpionFixture::Load;
    using ScorpionFixture::Mem;
    using ScorpionFixture::roms;
    using ScorpionFixture::Switch;
    using ScorpionFixture::TestProgram;
    using ScorpionFixture::WriteRom;
};

}  // namespace orvex::scorpion::test
