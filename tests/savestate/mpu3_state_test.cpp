// The saved-state stream of the MPU3: its size, a save that loads into
// another machine and saves again byte for byte and runs on as the
// original, the state file, and a damaged stream refused without touching
// the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/temp_folder.h"
#include "mpu3/mpu3_fixture.h"
#include "savestate/saved_states.h"

namespace orvex::savestate::test {
namespace {

class Mpu3Machine : public mpu3::test::Mpu3Fixture {
  public:
    Mpu3Machine() {
        std::filesystem::create_directories(home.Path() / "Manager");
        emu->LayoutFileName = "MPU3 Layout";
        states = std::make_unique<SavedStates>(*emu, nullptr, home.Path());
    }
    void TestBody() override {}
    void Start() {
        TestProgram();
        ASSERT_TRUE(Board().Start());
    }
    void Run(int32_t slices) {
        for (int32_t i = 0; i < slices; ++i) Board().RunSlice();
    }
    using Mpu3Fixture::Board;
    using Mpu3Fixture::emu;
    using Mpu3Fixture::Mem;

    orvex::test::TempFolder home;
    std::unique_ptr<SavedStates> states;
};

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                               a.begin());
}

// The blocks in the MPU3's order, each of its size.
TEST(Mpu3State, TheStreamHasItsBlocksInOrderAndSize) {
    Mpu3Machine m;
    m.Start();
    m.Run(30);
    std::vector<uint8_t> bytes;
    StateStream s = StateStream::Writer(bytes);
    CarriedWords carry;
    sound::SampleChannelState channels;
    sound::SoundROMState roms;
    sound::SampleTables tables;
    sound::SoundSettings settings;
    sound::AdpcmState adpcm;
    int32_t synth = 0, alternate = 0;
    MachineParts parts{*m.emu, {channels, roms, tables, settings, adpcm, synth, alternate}, carry};
    MPU3Stream(s, parts);
    struct Block {
        const char* name;
        size_t bytes;
    };
    const Block expected[] = {
        {"RAM", 2048},          {"CPU", 56},       {"MPU3 IRQ", 16},    {"PIAs", 1008},
        {"PTMs", 632},          {"ACIA", 72},      {"Coins", 40},       {"RS232", 68},
        {"Inline sound", 1074}, {"AY8910", 540},   {"Reels", 2184},     {"7-segs", 24800},
        {"Alpha", 656},         {"Lamps", 102400}, {"Switches", 12288}, {"MPU3 options", 1256},
        {"Decals", 13568},
    };
    const auto& marks = s.Blocks();
    ASSERT_EQ(marks.size(), std::size(expected));
    for (size_t i = 0; i < marks.size(); ++i) {
        const size_t end = i + 1 < marks.size() ? marks[i + 1].offset : bytes.size();
        EXPECT_EQ(marks[i].name, expected[i].name);
        EXPECT_EQ(end - marks[i].offset, expected[i].bytes) << expected[i].name;
    }
    EXPECT_EQ(bytes.size() + kStateHeaderBytes, kMPU3StreamBytes);
}

TEST(Mpu3State, SavesLoadsAndSavesAgainByteForByteAndRunsOnAsTheOriginal) {
    Mpu3Machine m;
    m.Start();
    m.emu->Switches.At(2 * 8 + 5, 3).State = 1;  // another profile's switch travels too
    m.Board().InsertCoin(2);
    m.Run(30);
    ASSERT_GT(m.Board().IrqEntries(), 0);
    const std::vector<uint8_t> saved = m.states->BuildStream();
    ASSERT_EQ(saved.size(), kMPU3StreamBytes);
    EXPECT_EQ(m.states->BuildStream(), saved);

    // The tone's timer copy runs as its stream's queue empties, not with the
    // board's cycles: the other machine's queue is filled as the first's.
    Mpu3Machine other;
    other.Start();
    other.Run(30);
    const StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(FirstDifference(other.states->BuildStream(), saved), saved.size());
    EXPECT_EQ(other.emu->Switches.At(2 * 8 + 5, 3).State, 1);
    EXPECT_EQ(other.Board().CPU().regs.PC, m.Board().CPU().regs.PC);
    for (int32_t slice = 0; slice < 20; ++slice) {
        m.Board().RunSlice();
        other.Board().RunSlice();
        const std::vector<uint8_t> a = m.states->BuildStream();
        const std::vector<uint8_t> b = other.states->BuildStream();
        ASSERT_EQ(FirstDifference(a, b), a.size()) << "after slice " << slice;
    }
}

// The display-port option is taken as the layout gives it: a value that
// names no port drives nothing, and a state carries it like any other.
TEST(Mpu3State, ADisplayPortOutsideTheThreeTravels) {
    Mpu3Machine m;
    m.Start();
    m.Run(5);
    MPU3KitOf(*m.emu).Options.Display = 5;
    const std::vector<uint8_t> saved = m.states->BuildStream();
    Mpu3Machine other;
    other.Start();
    const StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(MPU3KitOf(*other.emu).Options.Display, 5);
    other.Run(5);
}

// The options block's spare words, the tone timer's bookkeeping words and
// the run flag load whatever they hold, and the next save writes them again.
TEST(Mpu3State, SpareWordsTravelWithTheState) {
    Mpu3Machine m;
    m.Start();
    m.Run(5);
    const std::vector<uint8_t> saved = m.states->BuildStream();
    const size_t options = kMPU3StreamBytes - 13568 - 1256;
    for (const size_t at : {136, 140, 144, 188, 196, 256, 316, 340}) {
        std::vector<uint8_t> odd = saved;
        odd[options + at] = 2;
        odd[options + at + 3] = 0x40;
        const StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << at << " " << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size()) << at;
        ASSERT_TRUE(m.states->LoadStream(saved).ok);
    }
}

// The lamp strobe is read from the three PIAs' CA2 output words, which a
// state carries as it comes: the strobe takes one bit of each and stays a
// switch column.
TEST(Mpu3State, ACA2OutputWordWiderThanABitKeepsTheStrobeOnTheBoard) {
    Mpu3Machine m;
    m.Start();
    m.Run(5);
    std::vector<uint8_t> odd = m.states->BuildStream();
    // PIA record 3's CA2 output level, the fifth field of its 36.
    const size_t pias = 12 + 2048 + 56 + 16;
    for (size_t record : {1, 2, 3}) odd[pias + record * 144 + 4 * 4] = 101;
    const StateOutcome outcome = m.states->LoadStream(odd);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    m.Board().SingleStep();
    m.Run(1);
    EXPECT_EQ(m.emu->Strobe.CurrentStrobe, 7);
}

TEST(Mpu3State, TheStateFileRoundTripsAndADamagedStreamChangesNothing) {
    Mpu3Machine m;
    m.Start();
    m.Run(10);
    const StateOutcome saved = m.states->SaveToFile();
    ASSERT_TRUE(saved.ok) << saved.message;
    const std::vector<uint8_t> before = m.states->BuildStream();
    m.Run(10);
    const StateOutcome loaded = m.states->LoadFromFile();
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(FirstDifference(m.states->BuildStream(), before), before.size());

    // A short stream is refused, the machine as it was.
    const size_t cpu = 12 + 2048;
    std::vector<uint8_t> shortStream(before.begin(), before.end() - 1);
    EXPECT_FALSE(m.states->LoadStream(shortStream).ok);
    EXPECT_EQ(FirstDifference(m.states->BuildStream(), before), before.size());
    // The registers load whatever they hold, wider than the chip's or
    // negative, and the machine runs on from them: A, B, X, PC and S are
    // words 0, 1, 5, 7 and 9 of the CPU block.
    for (const size_t word : {0u, 1u, 5u, 7u, 9u}) {
        SCOPED_TRACE(word);
        for (const uint8_t high : {uint8_t{0x01}, uint8_t{0xFF}}) {
            std::vector<uint8_t> wide = before;
            wide[cpu + word * 4 + 2] = 0x03;
            wide[cpu + word * 4 + 3] = high;
            ASSERT_TRUE(m.states->LoadStream(wide).ok);
            EXPECT_EQ(FirstDifference(m.states->BuildStream(), wide), wide.size());
            m.Run(2);
        }
    }
    ASSERT_TRUE(m.states->LoadStream(before).ok);
    // Bits 6 and up of CC are dropped: the flags come back as the other
    // six. The run and WAI flags load whatever they hold.
    std::vector<uint8_t> highCc = before;
    highCc[cpu + 13 * 4] = 0xFF;
    highCc[cpu + 13 * 4 + 1] = 0x01;
    highCc[cpu + 8 * 4] = 5;
    highCc[cpu + 12 * 4] = 2;
    ASSERT_TRUE(m.states->LoadStream(highCc).ok);
    EXPECT_EQ(m.Board().CPU().regs.HFlag, cpu6800::Flag::H);
    EXPECT_EQ(m.Board().CPU().regs.CFlag, cpu6800::Flag::C);
    EXPECT_EQ(m.Board().CPU().regs.Running, 5);
    EXPECT_EQ(m.Board().CPU().regs.WaiWait, 2);
}

// The options block's second copy of the run flag, which nothing reads,
// loads whatever it holds and is saved again as loaded.
TEST(Mpu3State, TheRunFlagsSecondCopyLoadsAsItComes) {
    Mpu3Machine m;
    m.Start();
    m.Run(3);
    int32_t& companion = MPU3KitOf(*m.emu).Running.Companion;
    const int32_t kept = companion;
    companion = 0x0123ABCD;
    const std::vector<uint8_t> marked = m.states->BuildStream();
    companion = kept;
    const uint8_t marker[] = {0xCD, 0xAB, 0x23, 0x01};
    const auto found =
        std::search(marked.begin(), marked.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(found, marked.end());
    std::vector<uint8_t> odd = m.states->BuildStream();
    odd[static_cast<size_t>(found - marked.begin())] = 2;
    const StateOutcome outcome = m.states->LoadStream(odd);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(companion, 2);
    EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
}

// The coin-in-progress flag, the decoder's select lines and pulse, the
// square-wave inputs' levels and toggle flags, the tone timer's control
// words, high-byte buffer, divide-by-8 count and high count, and the carried
// coin-mechanism states index nothing: whatever they hold loads, is saved
// again as loaded, and the machine runs on with it.
TEST(Mpu3State, CoinWordsLoadAsTheyCome) {
    Mpu3Machine m;
    m.Start();
    m.Run(3);
    struct Case {
        const char* name;
        int32_t* cell;
        int32_t width;
    };
    int32_t s10 = 0;
    mpu3::MPU3Oscillators& osc = m.Board().Tone().Oscillators;
    chips::PTMState& tone = m.Board().Tone().MPU3Snd;
    for (const Case& c :
         {Case{"coin in progress", &m.Board().Loop().CoinInProgress, 4},
          Case{"select lines", &m.Board().LS138().State.LS138Select, 4},
          Case{"retrigger pulse", &m.Board().LS138().State.RetriggerPulse, 4},
          Case{"first level", &osc.Osc1Level, 4}, Case{"first toggled", &osc.Osc1Toggled, 4},
          Case{"second level", &osc.Osc2Level, 4}, Case{"second toggled", &osc.Osc2Toggled, 4},
          Case{"tone control register", &tone.CR[1], 4},
          Case{"tone high-byte buffer", &tone.MSBBuffer, 4},
          Case{"tone timer 3 prescaled", &tone.CRBit0[2], 4},
          Case{"tone divide-by-8 count", &tone.Prescaler, 4},
          Case{"tone high count", &tone.HighCount[0], 4}, Case{"coin mechanism state", &s10, 2}}) {
        SCOPED_TRACE(c.name);
        const uint8_t marker[] = {0xCD, 0xAB, 0x23, 0x01};
        if (c.width == 4) {
            *c.cell = 0x0123ABCD;
        } else {
            m.states->Carry.S10State[1] = static_cast<int16_t>(0xABCD);
        }
        const std::vector<uint8_t> marked = m.states->BuildStream();
        *c.cell = 0;
        m.states->Carry.S10State[1] = 0;
        const auto found = std::search(marked.begin(), marked.end(), std::begin(marker),
                                       std::begin(marker) + c.width);
        ASSERT_NE(found, marked.end());
        std::vector<uint8_t> odd = m.states->BuildStream();
        // Beyond a byte, and beyond each word's former limit.
        const auto at = static_cast<size_t>(found - marked.begin());
        odd[at] = 9;
        odd[at + 1] = 1;
        const StateOutcome outcome = m.states->LoadStream(odd);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size());
        m.Run(2);
    }
}

}  // namespace
}  // namespace orvex::savestate::test
