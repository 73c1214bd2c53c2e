// The Scorpion 2 and Scorpion 1 saved-state streams: their sizes, a save
// that loads and saves again byte for byte and runs on as the original, and
// a stream whose display window names no position refused.

#include <gtest/gtest.h>

#include <filesystem>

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
