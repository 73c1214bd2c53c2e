// The saved-state stream of the MPU4: its size and block layout, the field
// encodings, a save that loads and saves again byte for byte and runs on as
// the original, the loader refusing damaged streams without touching the
// machine, and the state file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "emulator/mpu4_kit.h"
#include "mpu4/mpu4_fixture.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "savestate/saved_states.h"
#include "sound/sound_system.h"
#include "sound/windows/chip_debug.h"

namespace orvex::savestate::test {
namespace {

// PTM 0 interrupts every 0x200 cycles and the handler counts at $0100; the
// main loop adds at $0102, drives lamp port A of PIA 1 and steps reels 0
// and 1 through port B of PIA 4 with the interrupt count.
const std::vector<uint8_t> kProgram = {
    0x10, 0xCE, 0x07, 0xF0,        // C000 LDS #$07F0
    0x86, 0x01, 0xB7, 0x09, 0x01,  // LDA #1; STA $0901
    0x86, 0x02, 0xB7, 0x09, 0x02,  // LDA #2; STA $0902
    0x86, 0x00, 0xB7, 0x09, 0x03,  // LDA #0; STA $0903
    0x86, 0x42, 0xB7, 0x09, 0x00,  // LDA #$42; STA $0900
    0x86, 0xFF, 0xB7, 0x0A, 0x00,  // LDA #$FF; STA $0A00 (DDRA)
    0xB7, 0x0D, 0x02,              // STA $0D02 (DDRB)
    0x86, 0x04, 0xB7, 0x0A, 0x01,  // LDA #4; STA $0A01
    0xB7, 0x0D, 0x03,              // STA $0D03
    0x1C, 0xEF,                    // ANDCC #$EF
    0xFC, 0x01, 0x02,              // C02A LDD $0102
    0xC3, 0x00, 0x03,              //      ADDD #3
    0xFD, 0x01, 0x02,              //      STD $0102
    0xB7, 0x0A, 0x00,              //      STA $0A00
    0xF6, 0x01, 0x00,              //      LDB $0100
    0xF7, 0x0D, 0x02,              //      STB $0D02
    0x20, 0xEC,                    //      BRA C02A
    0xB6, 0x09, 0x01,              // C03E LDA $0901
    0xB6, 0x09, 0x02,              //      LDA $0902
    0x7C, 0x01, 0x00,              //      INC $0100
    0x3B,                          //      RTI
};
constexpr uint16_t kIrq = 0xC03E;

class Machine : public mpu4::test::Mpu4Fixture {
  public:
    Machine() {
        std::filesystem::create_directories(home.Path() / "Manager");
        emu->LayoutFileName = "Demo Layout";
        for (int32_t r = 0; r < 2; ++r) emu->Layout.Reels[static_cast<size_t>(r)].ReelSteps = 96;
        states = std::make_unique<SavedStates>(*emu, nullptr, home.Path());
    }
    void TestBody() override {}
    void Start() {
        Program(kProgram, kIrq);
        ASSERT_TRUE(Board().Start());
    }
    void Run(int32_t slices) {
        for (int32_t i = 0; i < slices; ++i) Board().RunSlice();
    }
    using Mpu4Fixture::Board;
    using Mpu4Fixture::emu;
    using Mpu4Fixture::Mem;

    orvex::test::TempFolder home;
    std::unique_ptr<SavedStates> states;
};

class SavedState : public ::testing::Test {
  protected:
    Machine m;
};

// A sound side of the stream's own, for walking blocks without a program.
struct SoundSide {
    sound::SampleChannelState channels;
    sound::SoundROMState roms;
    sound::SampleTables tables;
    sound::SoundSettings settings;
    sound::AdpcmState adpcm;
    int32_t synth = 0;
    int32_t alternate = 0;
    sound::SoundDebugFlags debug;
    SoundParts Parts() {
        return {channels, roms, tables, settings, adpcm, synth, alternate, &debug};
    }
};

// Where the block of that name begins in an MPU4 stream, header included.
size_t BlockStart(emulator::Emulator& emu, const std::vector<uint8_t>& stream,
                  std::string_view name) {
    StateStream walk = StateStream::Checker(std::span<const uint8_t>(stream).subspan(12));
    CarriedWords carry;
    SoundSide sound;
    MachineParts parts{emu, sound.Parts(), carry};
    MPU4Stream(walk, parts);
    for (const BlockMark& mark : walk.Blocks())
        if (mark.name == name) return 12 + mark.offset;
    ADD_FAILURE() << name;
    return 0;
}

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

TEST_F(SavedState, TheMPU4StreamHasItsBlocksInOrderAndSize) {
    std::vector<uint8_t> bytes;
    StateStream s = StateStream::Writer(bytes);
    CarriedWords carry;
    SoundSide sound;
    MachineParts parts{*m.emu, sound.Parts(), carry};
    MPU4Stream(s, parts);
    struct Block {
        const char* name;
        size_t bytes;
    };
    const Block expected[] = {
        {"RAM", 2048},          {"CPU", 88},       {"PIAs", 1008},
        {"PTMs", 632},          {"ACIA", 72},      {"DUART", 68},
        {"Hoppers", 36},        {"Coins", 40},     {"RS232", 68},
        {"Inline sound", 1074}, {"OKI", 9270},     {"NEC", 4816},
        {"AY8910", 540},        {"Reels", 2184},   {"7-segs", 24800},
        {"Alpha", 656},         {"Lamps", 102400}, {"Switches", 12288},
        {"MPU4 options", 964},  {"Decals", 13568},
    };
    const auto& marks = s.Blocks();
    ASSERT_EQ(marks.size(), std::size(expected));
    for (size_t i = 0; i < marks.size(); ++i) {
        const size_t end = i + 1 < marks.size() ? marks[i + 1].offset : bytes.size();
        EXPECT_EQ(marks[i].name, expected[i].name);
        EXPECT_EQ(end - marks[i].offset, expected[i].bytes) << expected[i].name;
    }
    EXPECT_EQ(bytes.size() + kStateHeaderBytes, kMPU4StreamBytes);
}

TEST_F(SavedState, TheHeaderAndFieldsAreEncodedAsTheFileFormatHasThem) {
    m.emu->CurrentProfile = 3;
    cpu6809::M6809Registers& r = m.Board().CPU().regs;
    r.DecomposeCC(0xD4);
    m.emu->Meters.At(2, 5).MeterValue = 123456;
    m.emu->Layout.Lamps[0].LampX = 100.5f;
    m.emu->Layout.Lamps[1].LampX = 101.5f;
    m.emu->Layout.Lamps[2].LampBrightness = 255.0;
    m.emu->Layout.Lamps[3].LampStoredLevel = 40;
    m.emu->Layout.Lamps[3].LampSpare = 7;
    m.emu->Layout.Lamps[4].LampX = 3e9f;  // beyond 32 bits: written 0 and logged
    m.Mem().RAMSpace[0] = 0xAB;
    const size_t errorsBefore = m.emu->Errors.Lines().size();
    std::vector<uint8_t> bytes = m.states->BuildStream();
    ASSERT_EQ(m.emu->Errors.Lines().size(), errorsBefore + 1);
    EXPECT_NE(m.emu->Errors.Lines().back().find("TypeLong"), std::string::npos);
    ASSERT_EQ(bytes.size(), kMPU4StreamBytes);
    const std::vector<uint8_t> header = {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0xAB};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));

    const auto four = [&](size_t at) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(at),
                                    bytes.begin() + static_cast<ptrdiff_t>(at) + 4);
    };
    const size_t cpu = 12 + 2048;
    EXPECT_EQ(four(cpu + 8 * 4), (std::vector<uint8_t>{212, 0, 0, 0}));
    const size_t lamps = kMPU4StreamBytes - 13568 - 964 - 12288 - 102400;
    EXPECT_EQ(four(lamps + 38 * 4), (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_EQ(four(lamps + 400 + 38 * 4), (std::vector<uint8_t>{102, 0, 0, 0}));
    EXPECT_EQ(four(lamps + 800 + 4), (std::vector<uint8_t>{255, 0, 0, 0}));
    // A lamp's two spare words are written as the lamp and the state hold them.
    const size_t lamp3 = lamps + 3 * 400;
    EXPECT_EQ(four(lamp3 + 22 * 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(four(lamp3 + 24 * 4), (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(four(lamps + 4 * 400 + 38 * 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    const size_t meters = kMPU4StreamBytes - 13568 + 16 * 16;
    EXPECT_EQ(four(meters + (5 * 16 + 2) * 24 + 8), (std::vector<uint8_t>{0x40, 0xE2, 0x01, 0x00}));

    // The NEC block's 13th and 14th words are the output limits; its
    // tables begin with state 0's change and deltas.
    const size_t nec = 12 + 2048 + 88 + 1008 + 632 + 72 + 68 + 36 + 40 + 68 + 1074 + 9270;
    EXPECT_EQ(four(nec + 12 * 4), (std::vector<uint8_t>{0xFF, 0x7F, 0, 0}));
    EXPECT_EQ(four(nec + 13 * 4), (std::vector<uint8_t>{0, 0x80, 0xFF, 0xFF}));
    const size_t necTables = nec + 17 * 4 + 128 * 32 + 32 + 48;
    std::vector<int16_t> state0;
    for (size_t i = 0; i < 17; ++i)
        state0.push_back(
            static_cast<int16_t>(bytes[necTables + 2 * i] | bytes[necTables + 2 * i + 1] << 8));
    EXPECT_EQ(state0,
              (std::vector<int16_t>{-1, 0, 0, 1, 2, 3, 5, 7, 10, 0, 0, -1, -2, -3, -5, -7, -10}));

    // Loading puts the CC byte back into the flag words (bits above them are
    // dropped, not refused), and a lamp's spare words back.
    r.DecomposeCC(0);
    bytes[cpu + 8 * 4 + 1] = 0x01;
    bytes[lamp3 + 22 * 4] = 9;
    bytes[lamp3 + 24 * 4] = 9;
    m.emu->Layout.Lamps[3].LampStoredLevel = 5;
    m.emu->Layout.Lamps[3].LampSpare = 0;
    // The limits are read and dropped, whatever a stream holds there.
    const std::vector<uint8_t> limits = four(nec + 12 * 4);
    bytes[nec + 12 * 4] = 0x40;
    bytes[nec + 13 * 4 + 3] = 0x40;
    const StateOutcome loaded = m.states->LoadStream(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    const std::vector<uint8_t> again = m.states->BuildStream();
    EXPECT_TRUE(std::equal(limits.begin(), limits.end(), again.begin() + nec + 12 * 4));
    EXPECT_EQ(r.E, 128);
    EXPECT_EQ(r.F, 64);
    EXPECT_EQ(r.I, 16);
    EXPECT_EQ(r.Z, 4);
    EXPECT_EQ(r.N + r.H + r.V + r.C, 0);
    EXPECT_EQ(m.emu->Layout.Lamps[0].LampX, 100.0f);
    EXPECT_EQ(m.emu->Layout.Lamps[1].LampX, 102.0f);
    EXPECT_EQ(m.emu->Layout.Lamps[3].LampStoredLevel, 5);
    EXPECT_EQ(m.emu->Layout.Lamps[3].LampSpare, 9);
    EXPECT_EQ(m.states->Carry.Spares.LampSpareB[3], 9);
}

TEST(StateFields, ConvertAsTheWriterDoes) {
    struct Case {
        double value;
        int32_t stored;
    };
    const Case cases[] = {{2.5, 2},        {3.5, 4},           {-2.5, -2},
                          {1433.33, 1433}, {16777.216, 16777}, {8388.608, 8389},
                          {0.75, 1},       {0.5, 0},           {3e10, 0}};
    for (const Case& c : cases) EXPECT_EQ(ToStateLong(c.value), c.stored) << c.value;
    EXPECT_EQ(ToStateLong(true), -1);

    std::vector<uint8_t> bytes;
    StateStream w = StateStream::Writer(bytes);
    int16_t minusTwo = -2;
    int32_t big = 70000;
    int32_t minusOne = -1;
    w.Two(minusTwo);
    w.Two(big);
    w.Four(minusOne);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0x70, 0x11, 0xFF, 0xFF, 0xFF, 0xFF}));
    StateStream r = StateStream::Reader(bytes);
    int32_t a = 0, b = 0, c = 0;
    r.Two(a);
    r.Two(b);
    r.Four(c);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x1170);
    EXPECT_EQ(c, -1);
}

TEST_F(SavedState, ALoadedStateSavesAgainByteForByteAndRunsOnAsTheOriginal) {
    m.Start();
    m.emu->Switches.At(9, 5).State = 1;  // another profile's switch travels too
    m.Run(40);
    ASSERT_GT(m.Mem().RAMSpace[0x100], 0) << "the timer never interrupted";
    const std::vector<uint8_t> saved = m.states->BuildStream();
    EXPECT_EQ(m.states->BuildStream(), saved);

    Machine other;
    other.Start();
    const StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(other.states->BuildStream(), saved);
    EXPECT_EQ(other.emu->Switches.At(9, 5).State, 1);
    for (int32_t slice = 0; slice < 40; ++slice) {
        m.Board().RunSlice();
        other.Board().RunSlice();
        const std::vector<uint8_t> a = m.states->BuildStream();
        const std::vector<uint8_t> b = other.states->BuildStream();
        ASSERT_EQ(FirstDifference(a, b), a.size()) << "after slice " << slice;
    }
}

TEST_F(SavedState, ADamagedStreamIsRefusedAndChangesNothing) {
    m.Start();
    m.Run(10);
    const std::vector<uint8_t> good = m.states->BuildStream();
    // Block starts, from the order of the stream.
    const size_t cpu = 12 + 2048, tail = kMPU4StreamBytes - 13568 - 964 + 4 * 53;
    const size_t reels = kMPU4StreamBytes - 13568 - 964 - 12288 - 102400 - 656 - 24800 - 2184;

    struct Case {
        const char* name;
        size_t cut;     // keep this many bytes; 0: keep all
        size_t at;      // byte to change
        uint8_t value;  // its new value
        const char* says;
    };
    std::vector<Case> cases = {
        {"header only", 12, 0, 0, "its end in the RAM block"},
        {"too short for a header", 11, 0, 0, "too short"},
        {"other tech", 0, 0, 3, "Scorpion 2"},
        {"unknown tech", 0, 0, 77, "unknown machine type"},
        {"profile", 0, 8, 16, "profile"},
        // A refusal names the field, its value and its range. The direct
        // page and the address registers reach pc, which indexes images.
        {"dp beyond a byte", 0, cpu + 2 * 4 + 1, 1, "it holds dp of "},
        {"X beyond 16 bits", 0, cpu + 3 * 4 + 2, 1, "X of "},
        {"pc beyond 16 bits", 0, cpu + 7 * 4 + 2, 1, "it holds pc of "},
        {"pc beyond 16 bits", 0, cpu + 7 * 4 + 2, 1, "range 0 to 65535, in the CPU block"},
        {"reel phase", 0, reels + 42 * 4, 9, "ReelPhase of 9, out of its range 0 to 7"},
        {"strobe", 0, tail + 92 * 4, 8,
         "CurrentStrobe of 8, out of its range 0 to 7, in the MPU4 "
         "options block"},
        // The loops add cycles to the frame's count and take it from the
        // frame's length: a count at the end of 32 bits overflows.
        {"frame count", 0, tail + 101 * 4 + 3, 0x80, "FrameCycles of -21474836"},
    };
    // Cut at every block boundary and inside the last block.
    StateStream walk = StateStream::Checker(std::span<const uint8_t>(good).subspan(12));
    CarriedWords carry;
    SoundSide sound;
    MachineParts parts{*m.emu, sound.Parts(), carry};
    MPU4Stream(walk, parts);
    std::vector<std::string> names;
    for (const BlockMark& mark : walk.Blocks()) names.push_back(mark.name);
    for (size_t i = 1; i < walk.Blocks().size(); ++i)
        cases.push_back({names[i].c_str(), 12 + walk.Blocks()[i].offset, 0, 0, "its end"});
    // The bank latches select ROM: BS0 forms the next bank, and the base
    // starts one.
    const auto options = std::find(names.begin(), names.end(), "MPU4 options") - names.begin();
    const size_t bankBase = 12 + walk.Blocks()[static_cast<size_t>(options)].offset +
                            4 * (7 + 1 + 15 + 4 + MPU4KitOf(*m.emu).Options.S10Delay.size() +
                                 MPU4KitOf(*m.emu).Options.S10Switches.size() + 3);
    cases.push_back({"bank switch beyond its bits", 0, bankBase + 4, 9, "BS0 of 9"});
    cases.push_back({"bank base off its bank", 0, bankBase + 1, 0x34, "do not fit together"});
    // A negative divide-by-8 count overflows the clock's subtraction or
    // sends it through that many time-outs; the lowest high count overflows
    // when the clock lowers it.
    const auto ptms = std::find(names.begin(), names.end(), "PTMs") - names.begin();
    const size_t ptm = 12 + walk.Blocks()[static_cast<size_t>(ptms)].offset;
    cases.push_back(
        {"lowest high count", 0, ptm + 19 * 4 + 2 * 4 + 3, 0x80, "PTM high count of -2147483648"});
    cases.push_back({"negative prescaler", 0, ptm + 8 * 4 + 3, 0x80, "Prescaler of -21474836"});
    cases.push_back({"inside Decals", kMPU4StreamBytes - 1, 0, 0, "its end in the Decals block"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        if (c.cut != 0)
            bad.resize(c.cut);
        else
            bad[c.at] = c.value;
        const StateOutcome outcome = m.states->LoadStream(bad);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        ASSERT_EQ(FirstDifference(m.states->BuildStream(), good), good.size());
    }
    // Bytes after the last block are not read.
    std::vector<uint8_t> longer = good;
    longer.resize(good.size() + 100, 0xEE);
    EXPECT_TRUE(m.states->LoadStream(longer).ok);
}

// What the header's format number, the accumulators and the MPU4 options
// words that are only compared or shown hold loads as it comes, and is
// saved again as loaded.
TEST_F(SavedState, WordsNothingIndexesWithLoadAsTheyCome) {
    m.Start();
    m.Run(4);
    const std::vector<uint8_t> good = m.states->BuildStream();
    const size_t cpu = 12 + 2048;
    // The MPU4 options block lies before the Decals block; its bank words
    // start after the settings.
    const size_t options = kMPU4StreamBytes - 13568 - 964;
    const size_t bank = options + 4 * (7 + 1 + 15 + 4 + 3 + 12);  // AltBankHold
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    for (const Case& c :
         {Case{"format 2", 4, 2}, Case{"format negative", 7, 0x80},
          Case{"A beyond a byte", cpu + 1, 0x12}, Case{"B negative", cpu + 4 + 3, 0xFF},
          Case{"alternate bank hold", bank, 2}, Case{"BS1", bank + 20, 9},
          Case{"run flag", bank + 36, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> odd = good;
        odd[c.at] = c.value;
        const StateOutcome outcome = m.states->LoadStream(odd);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        // The writer always writes format 1.
        std::vector<uint8_t> again = odd;
        if (c.at < 12) again[c.at] = good[c.at];
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), again), again.size());
        ASSERT_TRUE(m.states->LoadStream(good).ok);
    }
}

// The hopper's phase, the coin mechanisms' states and the switches' strobe
// and bit index nothing: whatever they hold loads and is saved again.
TEST_F(SavedState, DeviceWordsNothingIndexesWithLoadAsTheyCome) {
    m.Start();
    m.Run(4);
    const std::vector<uint8_t> good = m.states->BuildStream();
    const auto start = [&](std::string_view name) { return BlockStart(*m.emu, good, name); };
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    for (const Case& c : {Case{"hopper phase", start("Hoppers") + 7 * 4, 9},
                          Case{"coin mechanism state", start("Coins") + 26, 7},
                          Case{"switch strobe", start("Switches"), 12},
                          Case{"switch bit", start("Switches") + 4, 0xFF}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> odd = good;
        odd[c.at] = c.value;
        const StateOutcome outcome = m.states->LoadStream(odd);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
        m.Run(2);
        ASSERT_TRUE(m.states->LoadStream(good).ok);
    }
}

// The layout model's lamp and segment levels, the alphanumeric display's
// brightness code, picture type and bit count are not indexes: whatever a stream holds
// there loads and is saved again, and the machine runs on.
TEST_F(SavedState, LayoutLevelsLoadAsTheyCome) {
    m.Start();
    m.Run(3);
    render::LayoutModel& layout = m.emu->Layout;
    struct Case {
        const char* name;
        int32_t* cell;
    };
    for (const Case& c : {Case{"lamp level", &layout.Lamps[5].LampLevel},
                          Case{"segment level", &layout.Segs7[2].Segs7SegLevel[3]},
                          Case{"alpha brightness", &layout.Alphas[0].AlphaBrightness},
                          Case{"alpha bit count", &layout.Alphas[0].AlphaBitCount},
                          Case{"alpha picture type", &layout.Alphas[0].AlphaGfxType}}) {
        SCOPED_TRACE(c.name);
        const int32_t kept = *c.cell;
        *c.cell = 0x0123ABCD;
        const std::vector<uint8_t> marked = m.states->BuildStream();
        *c.cell = kept;
        const uint8_t marker[] = {0xCD, 0xAB, 0x23, 0x01};
        const auto found =
            std::search(marked.begin(), marked.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(found, marked.end());
        std::vector<uint8_t> odd = m.states->BuildStream();
        const auto at = static_cast<size_t>(found - marked.begin());
        odd[at] = 0x40;
        odd[at + 1] = 0x9C;  // 40,000
        const StateOutcome outcome = m.states->LoadStream(odd);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
        m.Run(2);
    }
}

// The spare words of the layout blocks and of the options block's shared
// tail, and the reel's inertia, travel with the state: whatever a stream
// holds there loads, and the next save writes it again.
TEST_F(SavedState, SpareWordsTravelWithTheState) {
    m.Start();
    m.Run(10);
    const std::vector<uint8_t> good = m.states->BuildStream();
    const auto start = [&](std::string_view name) { return BlockStart(*m.emu, good, name); };
    struct Case {
        const char* block;
        size_t record;  // record size times record number, or 0
        size_t at;      // byte of the spare word in its record or block
    };
    const Case cases[] = {
        {"Reels", 0, 36},
        {"Reels", 364, 76},
        {"Reels", 0, 136},
        {"Reels", 0, 152},
        {"7-segs", 0, 56},
        {"7-segs", 620, 60},
        {"Alpha", 0, 24},
        {"Alpha", 328, 28},
        {"Alpha", 0, 144},
        {"Lamps", 0, 88},
        {"Lamps", 400, 96},
        {"Decals", 0, 12},
        {"Decals", 0, 252},
        // The options block's shared tail starts at its 54th word.
        {"MPU4 options", 0, 212 + 272},
        {"MPU4 options", 0, 212 + 492},
        {"MPU4 options", 0, 212 + 748},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.record + c.at));
        const size_t at = start(c.block) + c.record + c.at;
        std::vector<uint8_t> odd = good;
        odd[at] = 2;
        odd[at + 3] = 0x40;
        const StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
        ASSERT_TRUE(m.states->LoadStream(good).ok);
    }
}

// Words the machine only tests bit by bit, or steps through with a switch,
// load whatever the stream holds, and the next save writes them back.
TEST_F(SavedState, WordsNoTableIsIndexedWithLoadAsTheyCome) {
    m.Start();
    m.Run(10);
    const std::vector<uint8_t> good = m.states->BuildStream();
    const auto start = [&](std::string_view name) { return BlockStart(*m.emu, good, name); };
    struct Case {
        const char* block;
        size_t at;  // byte of the field in its block
        int32_t value;
        int width;
    };
    const Case cases[] = {
        {"PIAs", 16 * 4, 0x1234, 4},                        // control register A
        {"PIAs", 36 * 4 + 26 * 4, -7, 4},                   // output register A of record 1
        {"Hoppers", 7 * 4, 9, 4},                           // phase
        {"Switches", 0, 12, 4},                             // strobe
        {"Switches", 4, -1, 4},                             // bit
        {"Coins", 26, 5, 2},                                // first coin mechanism's state
        {"OKI", 34 * 4 + 49 * 2 + 2 * 2 + 8 * 4, 3000, 2},  // decoder signal
        {"NEC", 17 * 4 + 128 * 32 + 8 * 4 + 4, 1000, 4},    // decoder sample
        {"MPU4 options", 168, 2, 4},                        // bank hold
        {"MPU4 options", 188, -3, 4},                       // BS1
        {"MPU4 options", 204, 2, 4},                        // run flag
        {"PTMs", 8 * 4, 1000000, 4},                        // divide-by-8 count far above 7
        {"MPU4 options", 53 * 4 + 96 * 4, 9, 4},            // first lamp of the strobe last driven
        {"MPU4 options", 53 * 4 + 101 * 4, -2000000, 4},    // frame count far below 0
        {"PTMs", 19 * 4 + 2 * 4, -5, 4},                    // high count of timer 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.at));
        std::vector<uint8_t> odd = good;
        const size_t at = start(c.block) + c.at;
        for (int i = 0; i < c.width; ++i)
            odd[at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
        const StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
        ASSERT_TRUE(m.states->LoadStream(good).ok);
    }
}

// A restored state brings the saver's volumes, as whole numbers, with its
// mute, stereo and debug-window switches.
TEST(StateSound, RestoringBringsTheSaversVolumesAndSoundSwitches) {
    struct Case {
        float saved, restored;
        int32_t mute;
    };
    for (const Case& c :
         {Case{0.75f, 1.0f, 0}, Case{0.25f, 0.0f, 0}, Case{0.5f, 0.0f, 0}, Case{0.0f, 0.0f, 1}}) {
        SCOPED_TRACE(c.saved);
        SoundSide side;
        side.synth = 1;
        sound::SoundSettings& settings = side.settings;
        sound::SampleChannelState& channels = side.channels;
        CarriedWords carry;
        SoundParts parts = side.Parts();
        settings.MachineVol = c.saved;
        settings.ExtraVol = c.saved;
        settings.MachineMute = c.mute;
        settings.StereoEnable = 1;
        settings.StereoDelay = 300;
        channels.Inline.PlayChannelOnClick = -1;
        channels.CurrentSample[3] = 17;
        side.debug.OKIDebugEnable = 1;
        std::vector<uint8_t> bytes;
        StateStream w = StateStream::Writer(bytes);
        InlineSoundBlock(w, parts, carry);
        ASSERT_EQ(bytes.size(), 1074u);
        EXPECT_EQ(bytes[928 + 4], 0xFF);
        EXPECT_EQ(bytes[928 + 6 + 40], c.restored);  // MachineVol as a whole number
        EXPECT_EQ(bytes[928 + 6 + 68], 1);           // the OKI window's switch, as it is

        settings.MachineVol = settings.ExtraVol = 0.6f;
        settings.MachineMute = 1 - c.mute;
        settings.StereoEnable = 0;
        settings.StereoDelay = 0;
        channels.CurrentSample[3] = 0;
        side.synth = 0;
        side.debug.OKIDebugEnable = 0;
        StateStream r = StateStream::Reader(bytes);
        InlineSoundBlock(r, parts, carry);
        EXPECT_EQ(settings.MachineVol, c.restored);
        EXPECT_EQ(settings.ExtraVol, c.restored);
        EXPECT_EQ(settings.MachineMute, c.mute);
        EXPECT_EQ(settings.StereoEnable, 1);
        EXPECT_EQ(settings.StereoDelay, 300);
        EXPECT_EQ(side.debug.OKIDebugEnable, 1);
        EXPECT_EQ(channels.CurrentSample[3], 17);
        EXPECT_EQ(side.synth, 1);
    }
}

// A state saved muted plays silent once loaded: the machine-sound streams
// take the restored volume, not the one the user had before the load.
TEST(StateSound, AStateSavedMutedIsHeardMuted) {
    Machine m;
    platform::audio::Mixer mixer(platform::audio::Output::Manual);
    ASSERT_TRUE(mixer.Init(-1, 44100, 0));
    sound::SoundSettings settings;
    std::string layout;
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layout, boxes};
    sound::SoundSystem sound(mixer, settings, {}, errors);
    sound.Roms.SoundSystemType = 1;
    sound.Output.InitBassSound();
    SavedStates states(*m.emu, &sound, m.home.Path());
    m.Start();
    m.Run(2);
    settings.MachineVol = 0.0f;
    settings.MachineMute = 1;
    const std::vector<uint8_t> muted = states.BuildStream();

    settings.MachineVol = 0.8f;
    settings.MachineMute = 0;
    sound.Output.ApplyMachineVolume();
    const StateOutcome outcome = states.LoadStream(muted);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(settings.MachineMute, 1);
    EXPECT_EQ(settings.MachineVol, 0.0f);
    for (const platform::audio::Handle stream :
         {sound.Channels.Inline.StreamL[0], sound.Output.PSGStream, sound.Output.SynthStream})
        EXPECT_EQ(mixer.ChannelGetAttribute(stream, platform::audio::Attribute::Volume), 0.0f);
}

// The OKI decoder's signal, held to its range by the next decode step,
// loads whatever the stream holds.
TEST(StateSound, TheOKISignalLoadsAsItComes) {
    SoundSide side;
    chips::OKISound oki{};
    DecoderSlots slots{};
    SoundParts parts = side.Parts();
    side.adpcm.OKISignal = 0x0ABC;  // a marker
    std::vector<uint8_t> bytes;
    StateStream w = StateStream::Writer(bytes);
    OKIBlock(w, oki, parts, slots);
    const uint8_t marker[] = {0xBC, 0x0A};
    const auto found =
        std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(found, bytes.end());
    *found = 0xB8;  // 3000, beyond the decoder's 2048
    *(found + 1) = 0x0B;
    StateStream check = StateStream::Checker(bytes);
    OKIBlock(check, oki, parts, slots);
    EXPECT_TRUE(check.Good()) << check.Problem();
    StateStream r = StateStream::Reader(bytes);
    OKIBlock(r, oki, parts, slots);
    EXPECT_EQ(side.adpcm.OKISignal, 3000);
}

TEST_F(SavedState, TheStateFileIsWrittenWholeAndReadBack) {
    m.Start();
    m.Run(5);
    const std::filesystem::path file = m.home.Path() / "Manager" / "SaveStateDemo Layout.Ste";
    EXPECT_EQ(m.states->StateFilePath(), file);
    // A missing file loads nothing and shows nothing.
    const std::vector<uint8_t> before = m.states->BuildStream();
    StateOutcome missing = m.states->LoadFromFile();
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "");
    EXPECT_EQ(m.states->BuildStream(), before);

    ASSERT_TRUE(m.states->SaveToFile().ok);
    const std::vector<uint8_t> saved = m.states->BuildStream();
    EXPECT_EQ(std::filesystem::file_size(file), saved.size());
    m.Run(5);
    ASSERT_TRUE(m.states->LoadFromFile().ok);
    EXPECT_EQ(m.states->BuildStream(), saved);
    // A save over a longer earlier file leaves that file's tail after the
    // new stream, and the file still loads.
    {
        std::ofstream longer(file, std::ios::binary | std::ios::app);
        longer << "tail";
    }
    ASSERT_TRUE(m.states->SaveToFile().ok);
    const std::vector<uint8_t> again = m.states->BuildStream();
    ASSERT_EQ(std::filesystem::file_size(file), again.size() + 4);
    std::ifstream written(file, std::ios::binary);
    std::vector<uint8_t> whole((std::istreambuf_iterator<char>(written)),
                               std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
    EXPECT_EQ(std::string(whole.end() - 4, whole.end()), "tail");
    ASSERT_TRUE(m.states->LoadFromFile().ok);
    EXPECT_EQ(m.states->BuildStream(), again);
    // Nothing but the state file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator{}),
              1);

    // Without the Manager folder the save fails, says so and logs it.
    std::filesystem::remove_all(m.home.Path() / "Manager");
    const StateOutcome failed = m.states->SaveToFile();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find("not saved"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_FALSE(m.emu->Errors.Lines().empty());
    EXPECT_NE(m.emu->Errors.Lines().back().find("OnlineSaveState"), std::string::npos);
}

TEST_F(SavedState, TheBoardsSaveRequestIsServedAtTheFrameBoundary) {
    m.Start();
    m.states->Attach(m.Board());
    m.Board().Loop().SaveStateRequest = 1;
    m.Run(2);
    EXPECT_TRUE(m.states->LastSave().ok);
    EXPECT_TRUE(std::filesystem::exists(m.states->StateFilePath()));
    m.Board().Loop().EndOnlineGameRequest = 1;
    m.Run(1);
    EXPECT_EQ(m.states->StateBuffer.size(), kMPU4StreamBytes);
    EXPECT_FALSE(m.Board().Running());
}

}  // namespace
}  // namespace orvex::savestate::test
