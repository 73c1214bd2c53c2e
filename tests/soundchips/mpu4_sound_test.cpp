// The sound chips on the MPU4 board, driven by our 6809 programs: the AY
// add-on plays a tone through the mixer at the pitch its period gives and
// reads back through $0D02; the OKI card plays sample 5 into its channel's
// stream exactly as decoded, and its BUSY line tells the program the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <fstream>
#include <numbers>

#include "core/common/random.h"
#include "core/temp_folder.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "emulator/mpu4_sound.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/clock.h"
#include "sound/windows/sound_tool.h"
#include "soundchips_fixture.h"

namespace orvex::soundchips::test {
namespace {

// The board on our sound side: a fresh emulator whose sound services are
// the chips over the given audio library.
struct Machine {
    Machine(platform::audio::AudioLibrary& audio, const std::filesystem::path& roms)
        : sound(audio, settings, {roms, roms, roms}, errors) {
        // The emulator is handed the addresses of this object's own members. They are declared
        // before emu, so they are built before it and destroyed after it; keep emu last.
        emu.InstallBoardServices({.clock = &clock, .random = &random, .boardSound = &chips});
    }
    // Puts the named program in the first ROM slot, then resets and starts the board. It gives
    // false if the ROMs do not load or the board does not start, so callers assert on it.
    bool Load(const std::string& program) {
        mpu4::MPU4Board& board = MPU4KitOf(emu).Board();
        board.SetRomFolder(ORVEX_BINARY_DIR "/tests/roms/mpu4");
        board.SetProgramRomNames({program, "", "", ""});
        if (!board.LoadROMs()) return false;
        board.Reset();
        return board.Start();
    }
    uint8_t Ram(int address) { return emu.Memory().RAMSpace[static_cast<size_t>(address)]; }

    sound::SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    sound::SoundSystem sound;
    emulator::MPU4SoundBoard chips{sound};
    platform::FakeClock clock;
    core::SeededRandom random{7};
    emulator::Emulator emu{boxes};
};

// Finds the strongest frequency by correlating the signal with a rotating unit vector at every
// quarter hertz from one limit to the other. Only the even indices, the left channel, are read, so
// rate counts frames, not values. Silence gives 0, because no sum is above the starting best.
double PeakHz(const std::vector<int16_t>& stereo, double rate, double from, double to) {
    double best = 0, bestHz = 0;
    for (double hz = from; hz <= to; hz += 0.25) {
        std::complex<double> sum, w = 1.0;
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
        for (size_t i = 0; i < stereo.size(); i += 2) {
            sum += static_cast<double>(stereo[i]) * w;
            // Turning by a fixed step for each frame saves a sine and cosine per value.
            w *= step;
        }
        if (std::abs(sum) > best) best = std::abs(sum), bestHz = hz;
    }
    return bestHz;
}

TEST(MPU4Sound, AYAddOnPlaysTheProgramsTone) {
    platform::audio::Mixer mixer{platform::audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    platform::audio::CaptureDevice capture{mixer};
    Machine m(mixer, "/nonexistent");
    MPU4KitOf(m.emu).Sound.SoundSynthType = 1;
    ASSERT_TRUE(m.Load("mpu4_ay_tone.bin"));
    // The mix advances with the emulated time of each slice.
    for (int slice = 0; slice < 24; ++slice) {
        const int64_t before = MPU4KitOf(m.emu).Board().CPU().regs.TotalCycles;
        MPU4KitOf(m.emu).Board().RunSlice();
        const int64_t cycles = MPU4KitOf(m.emu).Board().CPU().regs.TotalCycles - before;
        // Converts CPU cycles to output frames at 1720000 cycles a second: 34400 cycles give 960
        // frames. The product is taken in 64 bits before dividing, and the fraction is dropped.
        capture.Advance(static_cast<size_t>(cycles * 48000 / 1720000));
    }
    EXPECT_EQ(m.Ram(0x0101), 1);
    EXPECT_EQ(m.Ram(0x0100), 0xF4);  // register 0 through $0D02
    const std::vector<int16_t>& frames = capture.Frames();
    // Two values make a frame, so this asks for more than one second. The pitch is then measured
    // on the last half second, which leaves out the start-up.
    ASSERT_GT(frames.size(), 2u * 48000);
    const std::vector<int16_t> last(frames.end() - 2 * 24000, frames.end());
    // The period is 244, the 0xF4 read back above, so the tone is 1720000 / 3904, about 440.6 Hz.
    const double expected = 1720000.0 / (16 * 244);
    EXPECT_NEAR(PeakHz(last, 48000, 380, 500), expected, expected * 0.01);
}

TEST(MPU4Sound, YM2413AddOnTakesTheBoardsWritesAndFillsTheSynthStream) {
    KeepingAudio audio;
    Machine m(audio, "/nonexistent");
    MPU4KitOf(m.emu).Sound.SoundSynthType = 2;
    ASSERT_TRUE(m.Load("mpu4_ay_tone.bin"));
    m.sound.Output.InitBassSound();
    mpu4::MPU4Board& board = MPU4KitOf(m.emu).Board();
    // A sine voice keyed at F-number 288, block 4, through $0880 and $0881.
    const int writes[][2] = {{0x00, 0x01}, {0x01, 0x21}, {0x02, 0x3F}, {0x04, 0xF0},
                             {0x05, 0xF0}, {0x30, 0x00}, {0x10, 0x20}, {0x20, 0x19}};
    // Each pair is a register number and its value. F-number 288 is 0x120: its low byte 0x20 goes
    // to register 0x10, and 0x19 in register 0x20 joins the key bit 0x10, block 4 shifted to 8,
    // and the ninth F-number bit.
    for (const auto& w : writes) {
        board.MPU4Write8(0x0880, w[0]);
        board.MPU4Write8(0x0881, w[1]);
    }
    m.chips.YMUpdate();
    // A reference into the map stays valid while the stream exists, so the size check after the
    // second update sees the same data.
    const std::vector<int16_t>& out = audio.streams[m.sound.Output.SynthStream].data;
    ASSERT_EQ(out.size(), 32000u);
    std::vector<int16_t> stereo;
    // The synth stream is mono; a zero after each value gives PeakHz the pairs it expects.
    for (int16_t v : out) stereo.insert(stereo.end(), {v, 0});
    // The 8 is 2 to the power of block minus 1, and the result is about 218.5 Hz.
    const double expected = 288 * (3579545 / 72.0) * 8 / 524288;
    EXPECT_NEAR(PeakHz(stereo, 64000, expected * 0.9, expected * 1.1), expected, expected * 0.01);
    // A full queue fetches nothing more.
    audio.queued = 16000;
    m.chips.YMUpdate();
    EXPECT_EQ(out.size(), 32000u);
}

TEST(MPU4Sound, NecCardAnswersOnTheSoundPort) {
    KeepingAudio audio;
    Machine m(audio, "/nonexistent");
    m.sound.Roms.SoundSystemType = 2;
    m.sound.Roms.SoundROMTotalSize = 0x80000;
    m.sound.Tables.NECSampleLookup[5][3] = 7;
    ASSERT_TRUE(m.Load("mpu4_ay_tone.bin"));
    mpu4::MPU4Board& board = MPU4KitOf(m.emu).Board();
    EXPECT_EQ(board.Mpu4Read8(0x0880), 0);  // busy after the reset
    // A start is not taken while the chip is busy, so the 15 cycles must pass before the start
    // line falls.
    m.chips.TickNec(15);
    EXPECT_EQ(board.Mpu4Read8(0x0880), 8);
    // The byte holds sample 5 in its low five bits and bank 3 in bits 5 and 6, which picks the
    // lookup cell set to 7 above. It has to be on the port before the start edge.
    board.MPU4Write8(0x0880, 0x65);
    board.MPU4Write8(0x0881, 0x09);  // reset high, start high
    board.MPU4Write8(0x0881, 0x08);  // start falls: sample 5 of bank 3
    EXPECT_EQ(m.chips.NEC().State.Tune, 7);
    EXPECT_EQ(m.sound.Channels.CurrentSample[0], 7);
    EXPECT_EQ(board.Mpu4Read8(0x0880), 0);
}

TEST(MPU4Sound, OkiSampleFiveReachesItsStreamBitExactly) {
    orvex::test::TempFolder folder;
    // An OKI ROM: the signature, sample 5 as two blocks, every other entry at one place.
    std::vector<uint8_t> rom(0x10000, 0);
    // Writes a four-byte table entry with the address high byte first and bit 6 set in the first
    // byte. Sample 5 at 0x1000 puts 0x40, 0x10, 0x00 at offsets 20 to 22.
    auto entry = [&rom](int s, int32_t start) {
        rom[4 * static_cast<size_t>(s)] = static_cast<uint8_t>(1 << 6 | ((start >> 16) & 0x3F));
        rom[4 * static_cast<size_t>(s) + 1] = static_cast<uint8_t>(start >> 8);
        rom[4 * static_cast<size_t>(s) + 2] = static_cast<uint8_t>(start);
    };
    rom[5] = 0x02;
    rom[6] = 0x20;
    // Starts at 2 because the signature lies in entry 1's bytes. Sample 5 is set after the loop,
    // which would otherwise overwrite it.
    for (int s = 2; s <= 111; ++s) entry(s, 0x3000);
    entry(5, 0x1000);
    // This head byte and 127 data bytes fill 0x1000 to 0x107F, so the second block's head falls at
    // 0x1080.
    rom[0x1000] = 0xFF;
    for (int i = 1; i <= 127; ++i)
        rom[0x1000 + static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37);
    rom[0x1000 + 128] = 0x20;
    for (int i = 1; i <= 33; ++i)
        rom[0x1080 + static_cast<size_t>(i)] = static_cast<uint8_t>(0x71 + i);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // sound tool reads it.
    std::ofstream(folder.Path() / "oki.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));

    KeepingAudio audio;
    audio.queued = 1500;  // each refill pushes a block of 2000 values
    Machine m(audio, folder.Path());
    m.sound.Roms.SoundROMNames = {"oki.bin", "", "", ""};
    sound::SoundTool tool(m.sound, m.boxes);
    tool.MenuLoadSound_Click();
    ASSERT_EQ(m.sound.Roms.SoundSystemType, 1);
    const sound::SampleRow& row = m.sound.Tables.OKISampleTable[5];
    // A minimum length keeps the searches below meaningful: an empty sequence would be found in
    // any stream that holds data.
    ASSERT_GT(row.Samples, 100);
    const std::vector<int16_t> pcm(m.sound.Tables.DecodedSamples[5].begin(),
                                   m.sound.Tables.DecodedSamples[5].begin() + row.Samples);

    ASSERT_TRUE(m.Load("mpu4_oki_sample.bin"));
    for (int slice = 0; slice < 4 && m.Ram(0x0102) == 0; ++slice)
        MPU4KitOf(m.emu).Board().RunSlice();
    EXPECT_EQ(m.Ram(0x0102), 1);
    // The program's 16-bit value is stored high byte first, as the 6809 stores words.
    EXPECT_GT(m.Ram(0x0100) * 256 + m.Ram(0x0101), 0);
    EXPECT_EQ(m.chips.OKI().State.Latch1, 5);

    const std::vector<int16_t>& left = audio.streams[m.sound.Channels.Inline.StreamL[0]].data;
    // The refill pushes whole blocks, so the sample may have other values around it; it must
    // appear somewhere as one unbroken run.
    EXPECT_NE(std::search(left.begin(), left.end(), pcm.begin(), pcm.end()), left.end());
    const std::vector<int16_t>& right = audio.streams[m.sound.Channels.Inline.StreamR[0]].data;
    EXPECT_NE(std::search(right.begin(), right.end(), pcm.begin(), pcm.end()), right.end());
}

}  // namespace
}  // namespace orvex::soundchips::test
