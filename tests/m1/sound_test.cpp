// The M1 as the program sounds it: our test program's PSG tone reaches the
// mixed output through the program's M1 sound board, the NEC's sample
// numbers past the lookup's 128 rows start nothing, and the OKI's NAR rising
// in its timer tick requests the FIRQ.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/common/random.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/m1sys85_sound.h"
#include "m1_fixture.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/clock.h"
#include "sound/peak_frequency.h"

namespace orvex::m1::test {
namespace {

namespace audio = platform::audio;

struct SoundingM1 {
    explicit SoundingM1(audio::AudioLibrary& library)
        : sound(library, settings, {"/nonexistent", "/nonexistent", "/nonexistent"}, errors) {
        emu.CurrentTech = core::TechType::M1;
        emu.InstallBoardServices({.clock = &clock, .random = &random, .boardSound = &chips});
    }
    bool Boot() {
        M1Board& board = M1KitOf(emu).Board();
        board.SetRomFolder(RomFolder());
        board.SetProgramRomNames({"m1_test.bin", "m1_bank1.bin", "", ""});
        if (!board.LoadROMs()) return false;
        board.Reset();
        return board.Start();
    }

    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    sound::SoundSystem sound;
    emulator::M1SoundBoard chips{sound};
    platform::FakeClock clock;
    core::SeededRandom random{7};
    emulator::Emulator emu{boxes};
};

TEST(M1Sound, TheTestProgramsToneReachesTheMix) {
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    audio::CaptureDevice capture{mixer};
    SoundingM1 m(mixer);
    ASSERT_TRUE(m.Boot());
    M1Board& board = M1KitOf(m.emu).Board();
    // The mix advances with the emulated time of each slice.
    while (board.CPU().regs.TotalCycles < 2 * kM1CyclesPerSecond && board.Running()) {
        const int64_t before = board.CPU().regs.TotalCycles;
        board.RunSlice();
        const int64_t cycles = board.CPU().regs.TotalCycles - before;
        capture.Advance(static_cast<size_t>(cycles * 48000 / kM1CyclesPerSecond));
    }
    const std::vector<int16_t>& frames = capture.Frames();
    ASSERT_GT(frames.size(), 2u * 48000);
    const std::vector<int16_t> last(frames.end() - 2 * 24000, frames.end());
    const double expected = 2000000.0 / (16 * 244);
    EXPECT_NEAR(orvex::test::PeakHz(last, 48000, 440, 580), expected, expected * 0.01);
}

TEST(M1Sound, NecSampleNumbersPastTheLookupPlayNothing) {
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    SoundingM1 m(mixer);
    m.sound.Tables.NECSampleLookup[5][1] = 9;
    m.chips.ResetNec();
    m.chips.NecStartSample(5, 1);
    EXPECT_EQ(m.chips.NecCurrentSample(), 9);
    EXPECT_EQ(m.chips.NecReady(), 0);
    for (int number : {128, 200, 255}) {
        m.chips.NecStartSample(number, 0);
        EXPECT_EQ(m.chips.NecCurrentSample(), 0) << number;
    }
}

// A program that never polls 2412: FIRQ enabled, then an endless branch;
// the handler reads 2410, which clears the request, and returns. Only the
// OKI's own tick can raise the FIRQ here, and NAR rises once after reset.
TEST(M1Sound, OkiNarRisingInItsTickRequestsOneFirq) {
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    std::vector<uint8_t> image(0x8000, 0x12);
    const uint8_t code[] = {0x1C, 0xBF, 0x20, 0xFE};     // ANDCC #$BF; BRA *
    const uint8_t handler[] = {0xB6, 0x24, 0x10, 0x3B};  // LDA $2410; RTI
    std::copy(std::begin(code), std::end(code), image.begin() + 0x6000);
    std::copy(std::begin(handler), std::end(handler), image.begin() + 0x7000);
    for (size_t v = 0x7FF2; v < 0x7FFE; v += 2) image[v] = 0xF0, image[v + 1] = 0x00;
    image[0x7FFE] = 0xE0;
    image[0x7FFF] = 0x00;
    orvex::test::TempFolder folder;
    std::ofstream(folder.Path() / "firq.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    const struct {
        int32_t soundType;
        int64_t firqs;
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SoundingM1 m(mixer);
        m.sound.Roms.SoundSystemType = c.soundType;
        M1Board& board = M1KitOf(m.emu).Board();
        board.SetRomFolder(folder.Path());
        board.SetProgramRomNames({"firq.bin", "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        ASSERT_TRUE(board.Start());
        while (board.CPU().regs.TotalCycles < 200000 && board.Running()) board.RunSlice();
        EXPECT_EQ(board.FIRQEntries(), c.firqs) << "sound type " << c.soundType;
        if (c.soundType == 1) {
            EXPECT_EQ(m.chips.OkiNAR(), 1);
        }
    }
}

}  // namespace
}  // namespace orvex::m1::test
