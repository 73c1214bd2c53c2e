// The M1's saved-state stream: its exact size, a save that loads and saves
// again byte for byte and runs on as the original, and a damaged stream
// refused without touching the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "m1/m1_fixture.h"
#include "savestate/saved_states.h"
#include "savestate/tech_streams.h"

namespace orvex::m1::test {
namespace {

// The Emulator's own M1 board, loaded with our test program as a layout
// load would.
struct M1Machine {
    M1Machine() {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        emu->CurrentTech = core::TechType::M1;
        M1KitOf(*emu).Options.FPSDefault = 50;
        M1KitOf(*emu).Options.FadeTime = 115000;
        M1KitOf(*emu).Options.GlowTime = 1000;
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
        emulator::BoardSetup& setup = *boards->Find(core::TechType::M1);
        setup.ReloadConfigWindow();
        setup.LoadROMs({RomFolder(), {"m1_test.bin", "m1_bank1.bin", "", ""}});
        setup.Reset();
        states = std::make_unique<savestate::SavedStates>(*emu, nullptr, home.Path());
    }
    M1Board& Board() { return M1KitOf(*emu).Board(); }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    orvex::test::TempFolder home;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<emulator::EmulatorBoards> boards;
    std::unique_ptr<savestate::SavedStates> states;
};

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

TEST(M1State, SaveLoadSaveIsByteIdenticalAtTheStreamsSize) {
    M1Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 30; ++i) m.Board().RunSlice();
    m.Board().Latch().M1Bank = 1;
    const std::vector<uint8_t> saved = m.states->BuildStream();
    ASSERT_EQ(saved.size(), savestate::kM1StreamBytes);

    M1Machine other;
    ASSERT_TRUE(other.Board().Start());
    for (int i = 0; i < 7; ++i) other.Board().RunSlice();
    const savestate::StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(FirstDifference(other.states->BuildStream(), saved), saved.size());
    EXPECT_EQ(other.Board().Latch().M1Bank, 1);
    for (int slice = 0; slice < 20; ++slice) {
        m.Board().RunSlice();
        other.Board().RunSlice();
        const std::vector<uint8_t> a = m.states->BuildStream();
        const std::vector<uint8_t> b = other.states->BuildStream();
        ASSERT_EQ(FirstDifference(a, b), a.size()) << "after slice " << slice;
    }
}

// A program counter beyond 16 bits and a short stream are refused whole.
TEST(M1State, AStreamThatCouldNotRunIsRefusedAndChangesNothing) {
    M1Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 5; ++i) m.Board().RunSlice();
    const std::vector<uint8_t> kept = m.states->BuildStream();
    // The program counter is the CPU block's eighth word.
    const size_t pc = 12 + 8192 + 7 * 4 + 2;
    for (const auto& [at, value] : {std::pair{pc, 1}, std::pair{kept.size(), 0}}) {
        std::vector<uint8_t> bad = kept;
        if (at < bad.size()) {
            bad[at] = static_cast<uint8_t>(value);
        } else {
            bad.pop_back();
        }
        EXPECT_FALSE(m.states->LoadStream(bad).ok) << at;
        EXPECT_EQ(m.states->BuildStream(), kept) << at;
    }
}

// The stream holds the multiplex's first two lamp columns only: the others
// keep what the running machine holds until the game writes them again.
TEST(M1State, TheLampColumnsNotInTheStreamKeepTheirValues) {
    M1Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 3; ++i) m.Board().RunSlice();
    m1sys85::LampMux& mux = m.Board().Mux();
    mux.Lamps1.fill(0);
    mux.Lamps2.fill(0);
    const std::vector<uint8_t> dark = m.states->BuildStream();
    mux.Lamps1.fill(255);
    mux.Lamps2.fill(7);
    ASSERT_TRUE(m.states->LoadStream(dark).ok);
    EXPECT_EQ(mux.Lamps1[0], 0);
    EXPECT_EQ(mux.Lamps1[1], 0);
    for (size_t c = 2; c < mux.Lamps1.size(); ++c) EXPECT_EQ(mux.Lamps1[c], 255) << c;
    for (size_t c = 0; c < mux.Lamps2.size(); ++c) EXPECT_EQ(mux.Lamps2[c], 7) << c;
}

// The 8279 masks its row and address, the DUART starts a ring position off
// its ring at entry 0, and the run flag and bank are tested for nonzero and
// an odd flip phase stands still: such words load as the stream has them.
TEST(M1State, WordsNothingIndexesWithLoadAsTheyCome) {
    M1Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 5; ++i) m.Board().RunSlice();
    const std::vector<uint8_t> kept = m.states->BuildStream();
    // The 8279 block follows the 940-byte options block; the DUART follows
    // it, the PIAs and the ACIA.
    const size_t options = 12 + 8192 + 88 + 24;
    const size_t keyboard = options + 940;
    const size_t duart = keyboard + 180 + 1008 + 72;
    for (const auto& [at, value] : {std::pair{options + 5 * 4, 2},      // run flag
                                    std::pair{options + 6 * 4, 2},      // bank
                                    std::pair{options + 8 * 4, 3},      // flip phase
                                    std::pair{keyboard + 41 * 4, 9},    // sensor row
                                    std::pair{keyboard + 42 * 4, 200},  // display address
                                    std::pair{keyboard + 33 * 4, 77},   // changed entry
                                    std::pair{duart + 31 * 4, 70},      // ring position A
                                    std::pair{duart + 32 * 4, 255}}) {  // ring position B
        std::vector<uint8_t> odd = kept;
        odd[at] = static_cast<uint8_t>(value);
        const savestate::StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << at << " " << outcome.message;
        EXPECT_EQ(FirstDifference(m.states->BuildStream(), odd), odd.size()) << at;
    }
}

}  // namespace
}  // namespace orvex::m1::test
