// The Scorpion 2 and Scorpion 1 saved-state streams: their sizes, a save
// that loads and saves again byte for byte and runs on as the original, and
// a stream whose display window names no position refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/scorpion_kit.h"
#include "savestate/saved_states.h"
#include "savestate/tech_streams.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class ScorpState : public ScorpionFixture {
  protected:
    ScorpState() { states = std::make_unique<savestate::SavedStates>(*emu, nullptr, home.Path()); }

    // Runs the board and returns its stream.
    std::vector<uint8_t> RunAndSave(boards::Board& board, int32_t frames) {
        if (!board.Running()) {
            EXPECT_TRUE(board.Start());
        }
        const int64_t until = this->frames.frames + frames;
        while (this->frames.frames < until && board.Running()) board.RunSlice();
        return states->BuildStream();
    }

    orvex::test::TempFolder home;
    std::unique_ptr<savestate::SavedStates> states;
};

TEST_F(ScorpState, BothStreamsSaveLoadAndSaveAgainByteForByte) {
    struct Case {
        core::TechType tech;
        const char* rom;
        size_t size;
    };
    const Case cases[] = {
        {core::TechType::Scorpion2, "scorp2_test.bin", savestate::kScorp2StreamBytes},
        {core::TechType::Scorpion1, "scorp1_test.bin", savestate::kScorp1StreamBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        emu->CurrentTech = c.tech;
        boards::Board& board = *emu->BoardFor(c.tech);
        auto& base = dynamic_cast<ScorpBoardBase&>(board);
        Scorp2KitOf(*emu).Options.MDM = Scorp1KitOf(*emu).Options.MDM = 1;
        base.SetRomFolder(RomFolder());
        base.SetProgramRomNames({c.rom, "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        const std::vector<uint8_t> saved = RunAndSave(board, 10);
        ASSERT_EQ(saved.size(), c.size);
        const std::vector<uint8_t> later = RunAndSave(board, 5);
        ASSERT_NE(later, saved);
        const savestate::StateOutcome outcome = states->LoadStream(saved);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(states->BuildStream(), saved);
        EXPECT_EQ(RunAndSave(board, 5), later) << "the restored machine runs on as the original";
        board.Stop();
        board.RunSlice();
    }
}

// The options blocks' spare words, and those of the dot-matrix block with
// the ring entry, frame byte and dots the board has no use for, travel with
// the state: a loaded stream saves them again as it held them. The
// dot-matrix flags, status, ring, frame and dots load whatever they hold.
TEST_F(ScorpState, SpareWordsTravelWithTheState) {
    struct Case {
        core::TechType tech;
        const char* rom;
        size_t options;  // where the options block starts
        std::vector<size_t> words;
    };
    const size_t scorp2Options = 12 + 8192 + 88 + 44 + 72;
    const size_t dmd = scorp2Options + 1328 + emu->DotMatrix().RAM().size() + 88 + 44;
    const Case cases[] = {
        {core::TechType::Scorpion2,
         "scorp2_test.bin",
         scorp2Options,
         {0, 164, 568,
          // The dot-matrix block: spare, status, ring entry 500, frame byte
          // 189, dots 0 and 1400, the four spares.
          dmd - scorp2Options + 8, dmd - scorp2Options + 24, dmd - scorp2Options + 2036,
          dmd - scorp2Options + 2796, dmd - scorp2Options + 2800, dmd - scorp2Options + 8400,
          dmd - scorp2Options + 8432, dmd - scorp2Options + 8444}},
        {core::TechType::Scorpion1, "scorp1_test.bin", 12 + 8192 + 88 + 24 + 72, {0, 172, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        emu->CurrentTech = c.tech;
        boards::Board& board = *emu->BoardFor(c.tech);
        auto& base = dynamic_cast<ScorpBoardBase&>(board);
        Scorp2KitOf(*emu).Options.MDM = Scorp1KitOf(*emu).Options.MDM = 1;
        base.SetRomFolder(RomFolder());
        base.SetProgramRomNames({c.rom, "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        const std::vector<uint8_t> saved = RunAndSave(board, 3);
        for (const size_t at : c.words) {
            std::vector<uint8_t> odd = saved;
            odd[c.options + at] = 9;
            odd[c.options + at + 3] = 0x80;
            const savestate::StateOutcome outcome = states->LoadStream(odd);
            ASSERT_TRUE(outcome.ok) << at << " " << outcome.message;
            EXPECT_EQ(states->BuildStream(), odd) << at;
            ASSERT_TRUE(states->LoadStream(saved).ok);
        }
        board.Stop();
        board.RunSlice();
    }
}

// Both processors' register blocks load whatever their flag words and
// accumulators hold: CC is split into the flags by their bits, the wait and
// run flags and A and B are taken as they are, and the six reserved words
// are saved again as loaded; the dot-matrix interrupt block the same.
TEST_F(ScorpState, BothProcessorsTakeWhatTheirBlocksHold) {
    TestProgram("scorp2_test.bin");
    RunAndSave(Board(), 2);
    Board().Stop();
    Board().RunSlice();
    cpu6809::M6809Registers& dmd = emu->DotMatrix().CPU().regs;
    dmd.X = 0x1357;
    dmd.Y = 0x2468;
    const std::vector<uint8_t> saved = states->BuildStream();
    const uint8_t xy[] = {0x57, 0x13, 0, 0, 0x68, 0x24, 0, 0};
    const auto found = std::search(saved.begin(), saved.end(), std::begin(xy), std::end(xy));
    ASSERT_NE(found, saved.end());
    const size_t blocks[] = {12 + 8192, static_cast<size_t>(found - saved.begin()) - 12};
    for (const size_t cpu : blocks) {
        SCOPED_TRACE(cpu);
        std::vector<uint8_t> odd = saved;
        odd[cpu + 8 * 4] = 0xD0;  // CC 0x1D0
        odd[cpu + 8 * 4 + 1] = 0x01;
        odd[cpu + 10 * 4] = 2;  // CwaiWait
        for (const size_t field : {12u, 13u, 14u, 16u, 17u, 18u}) odd[cpu + field * 4] = 0x40;
        odd[cpu + 19 * 4] = 3;    // SyncWait
        odd[cpu + 1] = 0x01;      // A 0x1xx
        odd[cpu + 4 + 3] = 0xFF;  // B negative
        const savestate::StateOutcome outcome = states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        const cpu6809::M6809Registers& r = cpu == blocks[0] ? Board().CPU().regs : dmd;
        EXPECT_EQ(r.E + r.F + r.I, 0xD0);
        EXPECT_EQ(r.H + r.N + r.Z + r.V + r.C, 0);
        EXPECT_EQ(r.CwaiWait, 2);
        EXPECT_EQ(r.SyncWait, 3);
        EXPECT_EQ(r.Reserved1 + r.Reserved6, 0x80);
        EXPECT_GT(r.A, 0xFF);
        EXPECT_LT(r.B, 0);
        odd[cpu + 8 * 4 + 1] = 0;
        EXPECT_EQ(states->BuildStream(), odd);
    }
    // The dot-matrix interrupt block follows its register block: its flags
    // load whatever they hold, and its unused words are saved as loaded.
    const size_t irq = blocks[1] + 88;
    std::vector<uint8_t> odd = saved;
    for (const size_t field : {0u, 1u, 7u, 8u, 9u}) odd[irq + field * 4] = 0x40;
    odd[irq + 3 * 4] = 2;  // the IRQ request
    const savestate::StateOutcome outcome = states->LoadStream(odd);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(emu->DotMatrix().Interrupts().DataPending, 2);
    EXPECT_EQ(states->BuildStream(), odd);
}

// The board's coin-reject flag is saved and restored with the sound
// settings it travels among.
TEST_F(ScorpState, TheCoinRejectFlagTravelsWithTheState) {
    TestProgram("scorp2_test.bin");
    RunAndSave(Board(), 2);
    Board().Stop();
    Board().RunSlice();
    int32_t& inhibit = Board().Loop().CoinInhibit;
    const std::vector<uint8_t> open = states->BuildStream();
    inhibit = 1;
    const std::vector<uint8_t> rejecting = states->BuildStream();
    EXPECT_NE(rejecting, open);
    inhibit = 0;
    ASSERT_TRUE(states->LoadStream(rejecting).ok);
    EXPECT_EQ(inhibit, 1);
}

// The options blocks take the words nothing indexes with as they come: the
// write guard, the run flag, the settings' and the tail's automatic speed,
// the display mode, the user-defined byte count, a long strobe period and
// the coin mechanisms' carried states all load and are saved again as
// loaded.
TEST_F(ScorpState, OptionWordsNothingIndexesWithLoadAsTheyCome) {
    struct Word {
        size_t at;  // from the options block's start
        int32_t value;
        int32_t bytes = 4;
        size_t alsoAt = 0;  // another word the load sets to the same value
    };
    struct Case {
        core::TechType tech;
        const char* rom;
        size_t options;
        std::vector<Word> words;
    };
    const Case cases[] = {
        {core::TechType::Scorpion2,
         "scorp2_test.bin",
         12 + 8192 + 88 + 44 + 72,
         {{12, 2}, {24, 7}, {184, 20000000}, {200, 6}, {220, 5}, {576 + 428, 2}}},
        {core::TechType::Scorpion1,
         "scorp1_test.bin",
         12 + 8192 + 88 + 24 + 72,
         {{4, 0xFF},
          {20, 2},
          {32, -1},
          {192, 20000000},
          {208, 4},
          {228, 3},
          {588 + 428, 5},
          {1340 + 26, 7, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        emu->CurrentTech = c.tech;
        boards::Board& board = *emu->BoardFor(c.tech);
        auto& base = dynamic_cast<ScorpBoardBase&>(board);
        Scorp2KitOf(*emu).Options.MDM = Scorp1KitOf(*emu).Options.MDM = 1;
        base.SetRomFolder(RomFolder());
        base.SetProgramRomNames({c.rom, "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        const std::vector<uint8_t> saved = RunAndSave(board, 3);
        board.Stop();
        for (const Word& w : c.words) {
            SCOPED_TRACE(w.at);
            std::vector<uint8_t> odd = saved;
            for (int32_t b = 0; b < w.bytes; ++b)
                odd[c.options + w.at + static_cast<size_t>(b)] =
                    static_cast<uint8_t>(static_cast<uint32_t>(w.value) >> (8 * b));
            if (w.alsoAt != 0) odd[w.alsoAt] = static_cast<uint8_t>(w.value);
            const savestate::StateOutcome outcome = states->LoadStream(odd);
            ASSERT_TRUE(outcome.ok) << outcome.message;
            const std::vector<uint8_t> again = states->BuildStream();
            ASSERT_EQ(again.size(), odd.size());
            const auto differ = std::mismatch(again.begin(), again.end(), odd.begin());
            EXPECT_EQ(differ.first, again.end())
                << "first difference at " << (differ.first - again.begin());
            ASSERT_TRUE(states->LoadStream(saved).ok);
        }
    }
}

// The options block's run-flag word is the board's own two-cell flag; the
// processor's, which the loop tests too, is the CPU block's alone, whatever
// order the two blocks come in.
TEST_F(ScorpState, TheOptionsRunFlagIsTheBoardsAndTheCPUBlocksIsTheProcessors) {
    struct Case {
        core::TechType tech;
        const char* rom;
        size_t runWord;  // the options block's run-flag word in the stream
    };
    const Case cases[] = {
        {core::TechType::Scorpion2, "scorp2_test.bin", 12 + 8192 + 88 + 44 + 72 + 12},
        {core::TechType::Scorpion1, "scorp1_test.bin", 12 + 8192 + 88 + 24 + 72 + 20},
    };
    constexpr size_t kCPURunWord = 12 + 8192 + 15 * 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        emu->CurrentTech = c.tech;
        boards::Board& board = *emu->BoardFor(c.tech);
        auto& base = dynamic_cast<ScorpBoardBase&>(board);
        base.SetRomFolder(RomFolder());
        base.SetProgramRomNames({c.rom, "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        const std::vector<uint8_t> saved = RunAndSave(board, 3);
        for (const int32_t cpuWord : {0, 1}) {
            SCOPED_TRACE(cpuWord);
            std::vector<uint8_t> odd = saved;
            odd[kCPURunWord] = static_cast<uint8_t>(cpuWord);
            odd[c.runWord] = static_cast<uint8_t>(1 - cpuWord);
            ASSERT_TRUE(states->LoadStream(odd).ok);
            const int32_t cpuRunning = c.tech == core::TechType::Scorpion2
                                           ? Scorp2KitOf(*emu).Board().CPU().regs.Running
                                           : Scorp1KitOf(*emu).Board().CPU().regs.Running;
            EXPECT_EQ(cpuRunning, cpuWord);
            const boards::RunFlags& flags = c.tech == core::TechType::Scorpion2
                                                ? Scorp2KitOf(*emu).Running
                                                : Scorp1KitOf(*emu).Running;
            EXPECT_EQ(flags.Loop, 1 - cpuWord);
            EXPECT_EQ(flags.Companion, 1 - cpuWord);
            EXPECT_EQ(states->BuildStream(), odd);
        }
        board.Stop();
        board.RunSlice();
    }
}

// The dot-matrix board's flags, status, ring and frame bytes and dots
// index nothing: whatever a stream holds there loads, is saved again as
// loaded, and both boards run on.
TEST_F(ScorpState, DotMatrixWordsNothingIndexesWithLoadAsTheyCome) {
    TestProgram("scorp2_test.bin");
    RunAndSave(Board(), 2);
    dotmatrix::DotMatrixState& b = emu->DotMatrix().State();
    for (int32_t* cell : {&b.Running, &b.Status, &b.FrameChanged, &b.ReadBuf[3], &b.FrameBuf[10],
                          &b.Dots.DotMatrixDots[7]}) {
        const int32_t kept = *cell;
        *cell = 0x0123ABCD;
        const std::vector<uint8_t> marked = states->BuildStream();
        *cell = kept;
        const uint8_t marker[] = {0xCD, 0xAB, 0x23, 0x01};
        const auto found =
            std::search(marked.begin(), marked.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(found, marked.end());
        const auto at = static_cast<size_t>(found - marked.begin());
        SCOPED_TRACE(at);
        std::vector<uint8_t> odd = states->BuildStream();
        odd[at] = 0x40;
        odd[at + 1] = 0x9C;  // 40,000
        const savestate::StateOutcome outcome = states->LoadStream(odd);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(states->BuildStream(), odd);
        for (int i = 0; i < 3; ++i) Board().RunSlice();
    }
    Board().Stop();
    Board().RunSlice();
}

// The dot-matrix board's count toward its next timer tick loads as it
// comes, behind, at or past the tick, and the board runs on from it.
TEST_F(ScorpState, TheDotMatrixTimerCountLoadsAsItComes) {
    TestProgram("scorp2_test.bin");
    RunAndSave(Board(), 2);
    dotmatrix::DotMatrixInterruptState& q = emu->DotMatrix().Interrupts();
    for (const int32_t count : {-5000, dotmatrix::kNmiPeriod, 40000, 1 << 30, -(1 << 30)}) {
        SCOPED_TRACE(count);
        const int32_t kept = q.NmiTimer;
        q.NmiTimer = count;
        const std::vector<uint8_t> bytes = states->BuildStream();
        q.NmiTimer = kept;
        const savestate::StateOutcome outcome = states->LoadStream(bytes);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(q.NmiTimer, count);
        EXPECT_EQ(states->BuildStream(), bytes);
        for (int i = 0; i < 3; ++i) Board().RunSlice();
    }
    Board().Stop();
    Board().RunSlice();
}

TEST_F(ScorpState, AWindowOutsideTheDisplayIsRefused) {
    TestProgram("scorp2_test.bin");
    std::vector<uint8_t> bytes = RunAndSave(Board(), 3);
    // WindowStart: the 6th word of the alpha group, after the header, RAM,
    // CPU, IRQ, ACIA and 6 + 31 + 5 + 6 option words.
    const size_t at = 12 + 8192 + 88 + 44 + 72 + 4 * (6 + 31 + 5 + 6 + 5);
    ASSERT_EQ(bytes[at], 0);
    bytes[at] = 16;
    const std::vector<uint8_t> before = states->BuildStream();
    EXPECT_FALSE(states->LoadStream(bytes).ok);
    EXPECT_EQ(states->BuildStream(), before);
}

// Every frame rate the settings hold loads, and every frame length a rate or
// the automatic speed gives, up to one frame a second on the 2 MHz clock; a
// longer one, which no setting makes, is refused.
TEST_F(ScorpState, AnyFrameRateAndTheFrameLengthsItGivesLoad) {
    TestProgram("scorp2_test.bin");
    RunAndSave(Board(), 3);
    Scorp2KitOf(*emu).Options.FPSDefault = -7;
    emu->Run.CyclesPerFrame = 1999999;
    std::vector<uint8_t> bytes = states->BuildStream();
    Scorp2KitOf(*emu).Options.FPSDefault = 60;
    emu->Run.CyclesPerFrame = 100;
    const savestate::StateOutcome outcome = states->LoadStream(bytes);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(Scorp2KitOf(*emu).Options.FPSDefault, -7);
    EXPECT_EQ(emu->Run.CyclesPerFrame, 1999999);

    const uint8_t length[] = {0x7F, 0x84, 0x1E, 0x00};  // 1,999,999
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(length), std::end(length));
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(length), std::end(length)), bytes.end());
    at[0] = 0x81;  // 2,000,001
    const savestate::StateOutcome longer = states->LoadStream(bytes);
    EXPECT_FALSE(longer.ok);
    EXPECT_NE(longer.message.find("CyclesPerFrame of 2000001"), std::string::npos)
        << longer.message;
}

// A Scorpion's stream walks the records of the sound chips its board's
// sound keeps, not those of another board's chips, and a load puts them
// back there; the Scorpion 2's stream leaves the AY-3-8910 it lacks to the
// carried record.
TEST_F(ScorpState, TheStreamCarriesTheBoardsOwnSoundChips) {
    class KeptChips final : public RecordingScorpSound {
      public:
        chips::SoundChipRecords Records() override { return {&oki, &nec, &ymz, &ay}; }
        chips::OKISound oki;
        chips::NECSound nec;
        chips::YMZ280BSound ymz;
        chips::AY8910State ay;
    } kept;
    emu->InstallBoardServices({.clock = &clock, .frames = &frames, .boardSound = &kept});
    TestProgram("scorp2_test.bin");
    const std::vector<uint8_t> plain = RunAndSave(Board(), 2);
    Board().Stop();
    Board().RunSlice();
    kept.oki.Bank = 1;
    const std::vector<uint8_t> own = states->BuildStream();
    EXPECT_NE(own, plain);
    kept.oki.Bank = 0;
    const savestate::StateOutcome outcome = states->LoadStream(own);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(kept.oki.Bank, 1);
    EXPECT_EQ(states->Carry.OKI.Bank, 0) << "the carried record is left alone";
    EXPECT_EQ(states->BuildStream(), own);
    EXPECT_EQ(emu->KitFor(core::TechType::Scorpion2)->SavedSoundChips().AY, nullptr);
    EXPECT_EQ(emu->KitFor(core::TechType::Scorpion1)->SavedSoundChips().AY, &kept.ay);
}

}  // namespace
}  // namespace orvex::scorpion::test
