// The System 85 saved-state stream: its exact size, a save that loads and saves
// again byte for byte and runs on as the original, and a damaged stream
// refused without touching the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "savestate/saved_states.h"
#include "savestate/tech_streams.h"
#include "sys85/sys85_fixture.h"

namespace orvex::sys85::test {
namespace {

// The Emulator's own System 85 board, loaded with our test program (or the
// given one) as a layout load would.
struct SYS85Machine {
    explicit SYS85Machine(const std::string& rom = "sys85_test.bin",
                          const std::filesystem::path& folder = RomFolder()) {
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        emu->CurrentTech = core::TechType::System85;
        SYS85KitOf(*emu).Options.FPSDefault = 50;
        SYS85KitOf(*emu).Options.FadeTime = 115000;
        SYS85KitOf(*emu).Options.GlowTime = 1000;
        boards = std::make_unique<emulator::EmulatorBoards>(*emu);
        emulator::BoardSetup& setup = *boards->Find(core::TechType::System85);
        setup.ReloadConfigWindow();
        setup.LoadROMs({folder, {rom, "", "", ""}});
        setup.Reset();
        states = std::make_unique<savestate::SavedStates>(*emu, nullptr, home.Path());
    }
    SYS85Board& Board() { return SYS85KitOf(*emu).Board(); }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    orvex::test::TempFolder home;
    std::unique_ptr<emulator::Emulator> emu;
    std::unique_ptr<emulator::EmulatorBoards> boards;
    std::unique_ptr<savestate::SavedStates> states;
};

// Steps without the decoder's checks, each opcode read straight from the
// image, give, slice for slice, the state the checked steps give: on our
// test program and on our demo game, through a coin and START.
TEST(SYS85Steps, UncheckedStepsMatchTheCheckedBoard) {
    for (const auto& [rom, folder] :
         {std::pair<std::string, std::filesystem::path>{"sys85_test.bin", RomFolder()},
          {"orvex_sys85_demo.bin", std::filesystem::path(ORVEX_BINARY_DIR) / "demo"}}) {
        SCOPED_TRACE(rom);
        SYS85Machine checked(rom, folder);
        SYS85Machine fast(rom, folder);
        // A cycle break never reached and the instruction trace: the steps
        // keep every check.
        debugger::DebuggerSettings& debug = checked.emu->Debug;
        debug.DebugDisabled[0] = 0;
        debug.MainDebugState.BreakCyclesEnabled = 1;
        debug.MainDebugState.BreakCyclesValue = 1 << 30;
        debug.MainDebugState.STrace = 1;
        ASSERT_TRUE(checked.Board().CPU().DecoderChecksWanted());
        ASSERT_FALSE(fast.Board().CPU().DecoderChecksWanted());
        for (SYS85Machine* m : {&checked, &fast}) ASSERT_TRUE(m->Board().Start());
        for (int32_t step = 1; step <= 80; ++step) {
            for (SYS85Machine* m : {&checked, &fast}) {
                if (step == 15) {
                    ASSERT_TRUE(m->Board().InsertCoin(8));
                }
                machine::SwitchRecord& start = m->emu->Switches.At(8, m->emu->CurrentProfile);
                if (step == 40) start.State = 1;
                if (step == 48) start.State = 0;
                while (m->Board().CPU().regs.TotalCycles < step * 20000 && m->Board().Running())
                    m->Board().RunSlice();
            }
            SYS85Board& a = fast.Board();
            SYS85Board& b = checked.Board();
            ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles) << "step " << step;
            ASSERT_TRUE(fast.states->BuildStream() == checked.states->BuildStream())
                << "step " << step;
            ASSERT_EQ(a.IRQEntries(), b.IRQEntries()) << "step " << step;
            ASSERT_EQ(a.FIRQEntries(), b.FIRQEntries()) << "step " << step;
            ASSERT_EQ(a.DisplayText(), b.DisplayText()) << "step " << step;
            for (size_t i = 0; i < fast.emu->Layout.Lamps.size(); ++i) {
                const auto& x = fast.emu->Layout.Lamps[i];
                const auto& y = checked.emu->Layout.Lamps[i];
                ASSERT_EQ(std::tie(x.LampOnTime, x.LampOffTime, x.LampLevel),
                          std::tie(y.LampOnTime, y.LampOffTime, y.LampLevel))
                    << "lamp " << i << " step " << step;
            }
        }
        EXPECT_GT(fast.Board().IRQEntries(), 0);
    }
}

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

TEST(SYS85State, SaveLoadSaveIsByteIdenticalAtTheStreamsSize) {
    SYS85Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 30; ++i) m.Board().RunSlice();
    m.emu->Memory().RAMSpace[0x1FF0] = 0x5A;  // beyond the first 2 KB
    const std::vector<uint8_t> saved = m.states->BuildStream();
    ASSERT_EQ(saved.size(), savestate::kSYS85StreamBytes + savestate::kSYS85RAMTrailerBytes);

    SYS85Machine other;
    ASSERT_TRUE(other.Board().Start());
    for (int i = 0; i < 7; ++i) other.Board().RunSlice();
    const savestate::StateOutcome outcome = other.states->LoadStream(saved);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(FirstDifference(other.states->BuildStream(), saved), saved.size());
    EXPECT_EQ(other.emu->Memory().RAMSpace[0x1FF0], 0x5A);
    // A stream of the older layout, without the trailer, loads too and
    // leaves RAM 0800-1FFF as it was.
    other.emu->Memory().RAMSpace[0x1FF0] = 0x11;
    const std::span<const uint8_t> older(saved.data(), savestate::kSYS85StreamBytes);
    ASSERT_TRUE(other.states->LoadStream(older).ok);
    EXPECT_EQ(other.emu->Memory().RAMSpace[0x1FF0], 0x11);
    ASSERT_TRUE(other.states->LoadStream(saved).ok);
    for (int slice = 0; slice < 20; ++slice) {
        m.Board().RunSlice();
        other.Board().RunSlice();
        const std::vector<uint8_t> a = m.states->BuildStream();
        const std::vector<uint8_t> b = other.states->BuildStream();
        ASSERT_EQ(FirstDifference(a, b), a.size()) << "after slice " << slice;
    }
}

// The program counter reaches the image unmasked: a stream whose values
// could not run is refused whole.
TEST(SYS85State, AStreamThatCouldNotRunIsRefusedAndChangesNothing) {
    SYS85Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 5; ++i) m.Board().RunSlice();
    const std::vector<uint8_t> kept = m.states->BuildStream();
    // The program counter is the CPU block's eighth word.
    const size_t pc = 12 + 2048 + 7 * 4 + 2;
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

// The options block's run flag is only tested for nonzero, and every use
// of the switch row takes its low three bits: any value of theirs loads,
// is saved again as loaded, and the board runs on with it.
TEST(SYS85State, TheOptionsRunFlagAndTheSwitchRowLoadAsTheyCome) {
    SYS85Machine m;
    ASSERT_TRUE(m.Board().Start());
    for (int i = 0; i < 5; ++i) m.Board().RunSlice();
    const std::vector<uint8_t> kept = m.states->BuildStream();
    // The switch row is the 48th field of the options block, which ends
    // 752 + 24 bytes before the RS232 (68) and Decals (13,568) blocks; the
    // run flag is five fields after it.
    const size_t row = savestate::kSYS85StreamBytes - 13568 - 68 - 1000 + 188;
    const size_t loop = row + 5 * 4;
    for (const auto& [at, value] :
         {std::pair{loop, 2}, std::pair{row, 8}, std::pair{row + 3, 0x80}}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> odd = kept;
        odd[at] = static_cast<uint8_t>(value);
        const savestate::StateOutcome outcome = m.states->LoadStream(odd);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(m.states->BuildStream(), odd);
        m.Board().RunSlice();
        ASSERT_TRUE(m.states->LoadStream(kept).ok);
    }
}

}  // namespace
}  // namespace orvex::sys85::test
