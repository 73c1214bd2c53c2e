// The System 85 as the program sounds it: our test program's PSG tone
// reaches the mixed output through the program's sound board.

#include <gtest/gtest.h>

#include "core/common/random.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/m1sys85_sound.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/clock.h"
#include "sound/peak_frequency.h"
#include "sys85_fixture.h"

namespace orvex::sys85::test {
namespace {

namespace audio = platform::audio;

// Runs our test ROM on the Emulator's own System 85 board for two emulated seconds and checks the
// pitch that comes out of the mixer. Control alternates between the board, which runs one slice,
// and the capture device, which then advances the mix by the same stretch of time. The captured
// samples end in a frequency search.
TEST(SYS85Sound, TheTestProgramsToneReachesTheMix) {
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    audio::CaptureDevice capture{mixer};
    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    sound::SoundSystem sound(mixer, settings, {"/nonexistent", "/nonexistent", "/nonexistent"},
                             errors);
    emulator::M1SoundBoard chips{sound};
    platform::FakeClock clock;
    core::SeededRandom random{7};
    emulator::Emulator emu{boxes};
    emu.CurrentTech = core::TechType::System85;
    emu.InstallBoardServices({.clock = &clock, .random = &random, .boardSound = &chips});

    SYS85Board& board = SYS85KitOf(emu).Board();
    board.SetRomFolder(RomFolder());
    board.SetProgramRomNames({"sys85_test.bin", "", "", ""});
    ASSERT_TRUE(board.LoadROMs());
    board.Reset();
    ASSERT_TRUE(board.Start());
    // The mix advances with the emulated time of each slice.
    while (board.CPU().regs.TotalCycles < 2 * kSYS85CyclesPerSecond && board.Running()) {
        const int64_t before = board.CPU().regs.TotalCycles;
        board.RunSlice();
        const int64_t cycles = board.CPU().regs.TotalCycles - before;
        // The share of one slice: cycles times 48000 over the cycles per second. The division
        // drops any fraction of a frame, so the capture runs slightly short of two seconds; the
        // size check below asks for only half of that.
        capture.Advance(static_cast<size_t>(cycles * 48000 / kSYS85CyclesPerSecond));
    }
    const std::vector<int16_t>& frames = capture.Frames();
    ASSERT_GT(frames.size(), 2u * 48000);
    const std::vector<int16_t> last(frames.end() - 2 * 24000, frames.end());
    // 1000000 / 3904 is about 256.1 Hz, inside the searched 200 to 320; the 1% tolerance allows
    // about 2.6 Hz either way.
    const double expected = 1000000.0 / (16 * 244);
    EXPECT_NEAR(orvex::test::PeakHz(last, 48000, 200, 320), expected, expected * 0.01);
}

}  // namespace
}  // namespace orvex::sys85::test
