// Sound ROM loading, detection, the sample-table decoders and the WAV export,
// through the sound tool's load command on small ROM sets built here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/status_log.h"
#include "core/temp_folder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sample_decode.h"
#include "platform/message_box.h"
#include "sound/sound_system.h"
#include "sound/windows/sound_tool.h"

namespace orvex::sound {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the sound tool against ROM files written into a temporary folder. A test fills name slots
// through Rom, clicks the load command, then checks the tool's log lines, the sound memory and the
// decoded tables.
class SoundRoms : public ::testing::Test {
  protected:
    SoundRoms()
        : sound(mixer, settings,
                {folder.Path() / "ROMs", folder.Path() / "Sounds", folder.Path() / "Export"},
                errors),
          tool(sound, boxes) {
        // Only the ROMs folder is made here. The load is what has to bring the Export folder into
        // being, as the OKI test finds a WAV there.
        std::filesystem::create_directories(folder.Path() / "ROMs");
        mixer.Init(-1, 48000, 0);
    }

    void Rom(int slot, const std::string& name, const Bytes& bytes) {
        // The stream is a temporary, so the file is closed and complete by the end of this
        // statement and can be loaded straight away. The slot keeps its name until it is set
        // again, so a later load in the same test still sees it.
        std::ofstream(folder.Path() / "ROMs" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        sound.Roms.SoundROMNames[static_cast<size_t>(slot)] = name;
    }
    bool Logged(const std::string& line) const {
        // Compares whole lines, tabs included; part of a message does not match.
        return std::find(tool.OutPutList.begin(), tool.OutPutList.end(), line) !=
               tool.OutPutList.end();
    }

    // Later members are built from earlier ones: errors from layoutName and boxes, sound from
    // mixer, settings, errors and paths under folder, and tool from sound and boxes. Moving one
    // can hand a constructor something not yet built.
    test::TempFolder folder;
    platform::audio::Mixer mixer{platform::audio::Output::Manual};
    SoundSettings settings;
    std::string layoutName;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    SoundSystem sound;
    SoundTool tool;
};

// An OKI table entry: rate select in bits 7-6 of the first byte, a 22-bit start.
void OkiEntry(Bytes& rom, size_t table, int s, int select, int32_t start) {
    // An entry takes four bytes, of which the first three are written. Select 2 with start 0x1000
    // gives 0x80, 0x10, 0x00; the mask keeps a large start from spilling into the rate bits.
    rom[table + 4 * s] = static_cast<uint8_t>(select << 6 | ((start >> 16) & 0x3F));
    rom[table + 4 * s + 1] = static_cast<uint8_t>(start >> 8);
    rom[table + 4 * s + 2] = static_cast<uint8_t>(start);
}

Bytes OkiRom(size_t size) {
    // The size must be at least 7 for the signature bytes to fit.
    Bytes rom(size, 0);
    rom[5] = 0x02;
    rom[6] = 0x20;  // the OKI signature, which is also entry 1: a sample at 0x220
    return rom;
}

TEST_F(SoundRoms, DetectsEachSystemWithItsStatusLine) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> sign;
        int32_t type;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"nec", [](Bytes& r) { r[0] = 0x77, r[1] = 0x5A, r[2] = 0xA5, r[3] = 0x69, r[4] = 0x55; },
         2, "SUCCESS\t\tSound System is detected as NEC7759"},
        {"oki", [](Bytes& r) { r[5] = 0x02, r[6] = 0x20; }, 1,
         "SUCCESS\t\tSound System is detected as OKI6376"},
        {"scorp2",
         [](Bytes& r) {
             // Marks the second byte of twenty 16-byte entries, at offsets 1, 17 and so on up to
             // 305.
             for (int k = 0; k < 20; ++k) r[1 + 16 * k] = 0x20;
         },
         4, "SUCCESS\t\tSound System is detected as YMZ280B - Scorp2"},
        {"epoch1", [](Bytes& r) { r[5] = 0x40, r[0x41] = 0x43, r[0x43] = 0x30, r[0x44] = 0x30; }, 8,
         "SUCCESS\t\tSound System is detected as YMZ280B - Epoch Style 1"},
        {"epoch2", [](Bytes& r) { r[12] = 0x2B, r[13] = 0x11, r[14] = 0x02; }, 32,
         "SUCCESS\t\tSound System is detected as YMZ280B - Epoch Style 2"},
        {"scorp4", [](Bytes& r) { r[4] = 0x50, r[5] = 0x52; }, 16,
         "SUCCESS\t\tSound System is detected as YMZ280B - Scorp4"},
        {"unknown", [](Bytes&) {}, 0, "FAILURE\t\tROM is Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a blank 4096-byte image, so the bytes its sign function writes
        // are the only thing detection can go by. The size also accounts for the 4k in the log
        // lines.
        Bytes rom(4096, 0);
        c.sign(rom);
        Rom(0, c.name, rom);
        for (int slot = 1; slot < 4; ++slot)
            sound.Roms.SoundROMNames[static_cast<size_t>(slot)] = "NULL";
        tool.MenuLoadSound_Click();
        EXPECT_EQ(sound.Roms.SoundSystemType, c.type);
        EXPECT_TRUE(Logged(c.line)) << ::testing::PrintToString(tool.OutPutList);
        EXPECT_TRUE(Logged("SUCCESS\t\t1 Sound ROMs to be loaded"));
        EXPECT_TRUE(Logged("INFORMATION\tSound ROM 0 size: 4k"));
        EXPECT_TRUE(Logged("INFORMATION \tTotal Sound ROM Size: 4k"));
        // Expected in the unknown case too, where the type is 0, so this line alone doesn't mean
        // that a sound system was recognised.
        EXPECT_TRUE(Logged("SUCCESS\t\tLoad Successfull"));
    }
}

TEST_F(SoundRoms, LoadFailuresAndConflictsAreReported) {
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("FAILURE\t\tNo Rom Assigned"));
    EXPECT_EQ(sound.Roms.SoundSystemType, 0);

    sound.Roms.SoundROMNames[0] = "absent.bin";
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("FAILURE\t\tROM file absent.bin not found"));
    // A missing file does not end the load early: detection still runs, finds no signature and
    // reports the ROM as unknown.
    EXPECT_TRUE(Logged("FAILURE\t\tROM is Unknown"));

    // A name from a layout that is not a bare file name is never opened.
    sound.Roms.SoundROMNames[0] = "../escape.bin";
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("FAILURE\t\tROM file ../escape.bin not found"));

    Bytes oki = OkiRom(2048), nec(2048, 0);
    // The signature sits in bytes 1 to 4; byte 0 is left at zero and the ROM still counts as NEC.
    // Together with the OKI signature in the other ROM this makes the conflict.
    nec[1] = 0x5A, nec[2] = 0xA5, nec[3] = 0x69, nec[4] = 0x55;
    Rom(0, "a.bin", oki);
    Rom(1, "b.bin", nec);
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("FAILURE\t\tSound ROMs have conflicting signatures"));
    EXPECT_TRUE(Logged("FAILURE\t\tROM Load Aborted"));
    EXPECT_EQ(sound.Roms.SoundSystemType, kLoadAborted);

    // More than the sound memory holds is sized and fails whole, never cut
    // short, with the load's own failure line.
    Rom(0, "big.bin", Bytes(3 * 1024 * 1024, 7));
    // 3072k and 2048k make the 5120k in the log.
    Rom(1, "big2.bin", Bytes(2 * 1024 * 1024, 0));
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("INFORMATION\tSound ROM 1 size: 2048k"));
    EXPECT_TRUE(Logged("INFORMATION \tTotal Sound ROM Size: 5120k"));
    EXPECT_TRUE(Logged("FAILURE\t\tInternal Unknown Error"));
    EXPECT_TRUE(Logged("FAILURE\t\tROM is Unknown"));
    // big.bin is filled with 7, so a zero here shows that not even the first ROM's bytes were left
    // in the sound memory.
    EXPECT_EQ(sound.Roms.SoundROM[0], 0);
}

TEST_F(SoundRoms, ReversedOkiPairIsSwappedOnYes) {
    Bytes first(1024, 0x11), second = OkiRom(1024);
    Rom(0, "lo.bin", first);
    Rom(1, "hi.bin", second);
    // The answer has to be queued before the load, which asks its question while it runs.
    boxes.answers.push_back(platform::MsgBoxResult::Yes);
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("IMPORTANT\tROMs 0 and 1 appear to be loaded backwards"));
    EXPECT_TRUE(Logged("SUCCESS\t\tROMs Reversed Successfully"));
    // After the swap the ROM with the signature lies at 0, so its byte 5 is at address 5, and the
    // other one begins at 1024, the size of the first.
    EXPECT_EQ(sound.Roms.SoundROM[5], 0x02);
    EXPECT_EQ(sound.Roms.SoundROM[1024], 0x11);

    // Slot 0 still names lo.bin with 1024 bytes against 512 here. Even with a Yes the swap is
    // refused, and lo.bin's 0x11 stays at address 0.
    Rom(1, "short.bin", OkiRom(512));
    boxes.answers.push_back(platform::MsgBoxResult::Yes);
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("FAILED\tROMs 0 and 1 are not the same size"));
    EXPECT_EQ(sound.Roms.SoundROM[0], 0x11);

    // With a signature in both ROMs neither order is wrong, so nothing is swapped. Each ROM
    // becomes a bank of its own, starting at 0 and 1024.
    Rom(0, "both.bin", OkiRom(1024));
    Rom(1, "both2.bin", OkiRom(1024));
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("SUCCESS\t\tROM order appears to be correct"));
    EXPECT_TRUE(Logged("INFORMATION\tRequires Alternate Bankswitch"));
    EXPECT_EQ(sound.Roms.OKIAlternateBankswitch, 1);
    EXPECT_EQ(sound.Roms.OKIBankStarts, (std::vector<int32_t>{0, 1024}));
}

TEST_F(SoundRoms, OkiTableDecodesRowsAndExportsWavs) {
    Bytes rom = OkiRom(0x10000);
    // Sample 2: one block of six bytes at 8 kHz; sample 3: a full block and a last one.
    OkiEntry(rom, 0, 2, 2, 0x1000);
    // A block's header holds its byte count less one: 0x05 means six bytes. At two samples a byte
    // that is 12 samples, and the end is 0x1000 + 1 + 6 = 0x1007.
    rom[0x1000] = 0x05;
    for (int i = 1; i <= 6; ++i) rom[0x1000 + i] = 0x17;
    OkiEntry(rom, 0, 3, 0, 0x2000);
    // 0xFF heads a full block of 127 bytes, so the next header comes 128 bytes on. Its 0x09 adds
    // ten bytes, giving 137 in all and an end of 0x208B, counting both headers.
    rom[0x2000] = 0xFF;
    rom[0x2000 + 128] = 0x09;
    for (int s = 4; s <= 111; ++s) OkiEntry(rom, 0, s, 0, 0x3000);
    Rom(0, "oki.bin", rom);
    tool.MenuLoadSound_Click();
    ASSERT_EQ(sound.Roms.SoundSystemType, 1);
    const SampleRow& two = sound.Tables.OKISampleTable[2];
    EXPECT_EQ(two.Samples, 12);
    EXPECT_EQ(two.Rate, 8000);
    EXPECT_EQ(two.Divider, 16);
    EXPECT_EQ(two.Dummy, 255);
    EXPECT_EQ(two.End, 0x1007);
    // One value more than the 12 samples; the comparison with the WAV below leaves that last value
    // out.
    EXPECT_EQ(sound.Tables.DecodedSamples[2].size(), 13u);
    const SampleRow& three = sound.Tables.OKISampleTable[3];
    EXPECT_EQ(three.Bytes, 127 + 10);
    EXPECT_EQ(three.End, 0x2000 + 1 + 127 + 1 + 10);
    // Row 0 stands for silence: two samples at 16000 Hz, with its start borrowed from row 1.
    const SampleRow& silence = sound.Tables.OKISampleTable[0];
    EXPECT_EQ(silence.Samples, 2);
    EXPECT_EQ(silence.Rate, 16000);
    EXPECT_EQ(silence.Start, sound.Tables.OKISampleTable[1].Start);
    // Rows 1 to 111 in the grid, sample 0 not.
    ASSERT_EQ(tool.Grid.size(), 111u);
    // Grid rows begin with sample 1, so index 1 holds sample 2.
    EXPECT_EQ(tool.Grid[1], (std::vector<std::string>{"2", "001000", "001007", "12", "6", "0KB",
                                                      "8000", "0", "2", "0.1", "Yes"}));
    EXPECT_TRUE(tool.SampleBoxes[2].visible);

    const std::filesystem::path wav = folder.Path() / "Export" / "2.wav";
    // Nothing but the load was asked for, so the load itself must write the WAV files.
    ASSERT_TRUE(std::filesystem::exists(wav));
    // The export spends four bytes on a sample, so 12 samples take 48 after the 44-byte header.
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + 12 * 4);
    std::ifstream in(wav, std::ios::binary);
    Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<platform::audio::DecodedSound> read = platform::audio::DecodeWav(image);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rate, 8000u);
    EXPECT_EQ(std::vector<int16_t>(sound.Tables.DecodedSamples[2].begin(),
                                   sound.Tables.DecodedSamples[2].end() - 1),
              read->pcm);
    // sox is a second opinion on the header, independent of the decoder used above. Where it isn't
    // installed the test fails rather than passing without the check.
    if (std::system("command -v sox > /dev/null 2>&1") == 0) {
        const std::string command = "sox --i \"" + wav.string() + "\" > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    } else {
        ADD_FAILURE() << "sox is not installed (scripts/install-deps.sh installs it)";
    }
}

TEST_F(SoundRoms, NecPagesGiveRowsAndWarnings) {
    Bytes rom(0x40000, 0);
    // Page 0: one sample (n = 0 gives one), a 0x4F block of 128 bytes at 10 kHz.
    rom[0] = 0, rom[1] = 0x5A, rom[2] = 0xA5, rom[3] = 0x69, rom[4] = 0x55;
    // Offsets are stored in units of two bytes: 0x0010 points to 0x20. The block command follows
    // at 0x21 and its 128 data bytes from 0x22, which makes 256 samples of one nibble each.
    rom[5] = 0x00, rom[6] = 0x10;  // offset 0x20
    rom[0x21] = 0x4F;
    for (int i = 0; i < 128; ++i) rom[0x22 + static_cast<size_t>(i)] = 0x11;
    // Page 1: a bad header.
    rom[0x20001] = 0x12;
    Rom(0, "nec.bin", rom);
    tool.MenuLoadSound_Click();
    ASSERT_EQ(sound.Roms.SoundSystemType, 2);
    EXPECT_TRUE(Logged("SOUND\t\tValid Header in Page 0"));
    // Byte 0 holds the number of the last sample, not a count. Zero is logged as 0 samples with a
    // warning, yet one sample is there; with 1 below, the page has two.
    EXPECT_TRUE(Logged("WARNING\t\t0 Samples in Page 0"));
    EXPECT_TRUE(Logged("WARNING\t\tInvalid Header in Page 1"));

    rom[0] = 1;
    rom[7] = 0x00, rom[8] = 0x80;  // second sample at 0x100: command 0x42 of 4 nibbles...
    // The byte after the command is the nibble count less one, so 3 means four nibbles, 0x12 and
    // 0x34, and four samples.
    rom[0x101] = 0x82, rom[0x102] = 3, rom[0x103] = 0x12, rom[0x104] = 0x34;
    Rom(0, "nec2.bin", rom);
    tool.MenuLoadSound_Click();
    EXPECT_TRUE(Logged("SOUND\t\t1 Samples in Page 0"));
    const SampleRow& first = sound.Tables.NECSampleTable[1];
    EXPECT_EQ(first.Samples, 256 + 0);
    EXPECT_EQ(first.Rate, 10000);
    const SampleRow& second = sound.Tables.NECSampleTable[2];
    EXPECT_EQ(second.Samples, 4);
    // Both rates fit 160000 / (low bits of the command + 1): 0x4F gives 160000 / 16 = 10000, and
    // 0x82 gives 160000 / 3 = 53333.
    EXPECT_EQ(second.Rate, 53333);
    // The lookup goes by sample number within the page, then by page, and gives the table row.
    // Rows count from 1, so sample 1 of page 0 is row 2.
    EXPECT_EQ(sound.Tables.NECSampleLookup[1][0], 2);
}

TEST_F(SoundRoms, YmzTablesAreBoundedBySoundMemory) {
    Bytes rom(0x1000, 0);
    for (int k = 0; k < 20; ++k) rom[1 + 16 * static_cast<size_t>(k)] = 0x20;
    // Entry 0: 0x400 to 0x410 at (0x3F + 1) * 172.2656 Hz.
    rom[0] = 0x3F;
    // Start and end are interleaved: bytes 2, 4 and 6 make the start and 3, 5 and 7 the end, high
    // byte first. That gives 0x000400 and 0x000410, 16 bytes or 32 samples.
    rom[4] = 0x04, rom[6] = 0x00, rom[5] = 0x04, rom[7] = 0x10;
    // Entry 1: an end far beyond the sound memory.
    rom[16 + 3] = 0xFF, rom[16 + 5] = 0xFF, rom[16 + 7] = 0xFF;
    rom[16 + 2] = 0xF0;
    Rom(0, "ymz.bin", rom);
    tool.MenuLoadSound_Click();
    ASSERT_EQ(sound.Roms.SoundSystemType, 4);
    const SampleRow& one = sound.Tables.YMZSampleTable[1];
    EXPECT_EQ(one.Start, 0x400);
    EXPECT_EQ(one.End, 0x410);
    EXPECT_EQ(one.Samples, 32);
    // (0x3F + 1) * 172.2656 = 11025.
    EXPECT_EQ(one.Rate, 11025);
    EXPECT_EQ(sound.Tables.DecodedSamples[1].size(), 32u);
    EXPECT_TRUE(Logged("WARNING\t\tSample 2 lies outside the sound memory; skipped"));
    // The skipped entry still keeps its place in the count, so the rows after it aren't
    // renumbered.
    EXPECT_GE(sound.Tables.NumSamples, 2);
}

TEST(AdpcmSteps, FollowTheirTables) {
    AdpcmState s;
    s.YMZStep[0] = 127;
    // Nibble 7 adds 15/8 of the step: 127 * 15 / 8 = 238 in whole numbers. The step then grows for
    // the next nibble.
    EXPECT_EQ(YMZStep(s, 0, 7), 238);
    EXPECT_EQ(s.YMZStep[0], 304);
    AdpcmState o;
    EXPECT_EQ(OKIStep(o, 7), 16 / 8 + 16 / 4 + 16 / 2 + 16);
    EXPECT_EQ(o.OKIIndex, 8);
    // The first call left the signal at 2 + 4 + 8 + 16 = 30 and moved the index to 8, where the
    // step is 34. Nibble 8 is a minus sign with no magnitude bits, so only the eighth is taken
    // off: 30 - 4 = 26.
    EXPECT_EQ(OKIStep(o, 8), 30 - 34 / 8);
    AdpcmState n;
    EXPECT_EQ(NECStep(n, 7), 10 * 128);
    EXPECT_EQ(n.NECState, 3);
    // The signal is carried between calls and scaled by 128 on output: 10 first, then 10 - 19 =
    // -9, which gives -1152.
    EXPECT_EQ(NECStep(n, 15), (10 - 19) * 128);
}

// The run of zeros is filled, not stepped, once the decoder can no longer
// move: runs that end before, at and after that point, from several states.
TEST(AdpcmSteps, YmzBytesDecodeAsTheirNibblesStepped) {
    Bytes bytes;
    for (size_t zeros : {0u, 1u, 7u, 9u, 1100u, 1101u, 3000u, 17u, 5000u}) {
        bytes.insert(bytes.end(), zeros, 0);
        // The varied bytes between the runs move the decoder away from where the zeros left it, so
        // each run starts from a different state. The cast keeps the low eight bits.
        for (int k = 0; k < 40; ++k) bytes.push_back(static_cast<uint8_t>(k * 37 + zeros));
    }
    bytes.insert(bytes.end(), 4099, 0);
    for (uint8_t first : {0x00, 0x77, 0x88}) {
        bytes[0] = first;
        AdpcmState stepped, decoded;
        std::vector<int16_t> want;
        for (uint8_t b : bytes) {
            want.push_back(static_cast<int16_t>(YMZStep(stepped, 0, b >> 4)));
            want.push_back(static_cast<int16_t>(YMZStep(stepped, 0, b & 15)));
        }
        // Zeros are not silence to this decoder: a long enough run drives the signal to its upper
        // limit. If the last value were below it, the filled path would go untested and the
        // comparisons would prove little.
        ASSERT_EQ(want.back(), 32767) << "the data reaches the point where zeros are filled";
        std::vector<int16_t> got(2 * bytes.size());
        DecodeYMZBytes(decoded, bytes.data(), bytes.size(), got.data());
        EXPECT_EQ(got, want) << int{first};
        // The end state must match as well as the samples, or a decode carried on from here would
        // drift away from the stepped one.
        EXPECT_EQ(decoded.YMZSignal, stepped.YMZSignal);
        EXPECT_EQ(decoded.YMZStep, stepped.YMZStep);
    }
}

TEST(WaveArray, HeaderAndFramesAsWritten) {
    const std::vector<std::vector<int16_t>> data = {{1, 2, 3}, {-1, -2, -3}};
    const Bytes wav = CreateWaveArray(data, 3, 16000, 16);
    // 44 header bytes plus 3 frames * 2 channels * 2 bytes = 56. The header fields follow from it:
    // 56 - 8 = 48, 16000 * 4 = 64000 bytes a second, and 12 bytes of data.
    ASSERT_EQ(wav.size(), 56u);
    auto le32 = [&wav](size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24;
    };
    EXPECT_EQ(le32(4), 48);
    EXPECT_EQ(le32(28), 64000);
    EXPECT_EQ(wav[32], 4);
    EXPECT_EQ(le32(40), 12);
    EXPECT_EQ(wav[44], 1);
    // Frames are interleaved, so the right channel's -1 comes directly after the left channel's 1
    // and its low byte is at 46.
    EXPECT_EQ(wav[46], 0xFF);
    const Bytes eight = CreateWaveArray(data, 3, 8000, 8);
    EXPECT_EQ(eight.size(), 44u + 6);
    // At 8 bits a value takes one byte, which puts the right channel's -1 at 45, as 0xFF.
    EXPECT_EQ(eight[45], 0xFF);
}

}  // namespace
}  // namespace orvex::sound
