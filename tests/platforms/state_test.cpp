// Every board of the registry through the saved state, with no list kept
// here: a state saved from the board loads back and saves again byte for
// byte, and a frame rate at either end of what a layout or a window can
// hold, with automatic speed on or off, saves a state that loads.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boards/common/slice_loop.h"
#include "core/temp_folder.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "layoutfiles/layout_file.h"
#include "platform/message_box.h"
#include "savestate/saved_states.h"

namespace orvex::test {
namespace {

// The registry's boards whose machines save states.
std::vector<core::TechType> BoardsWithStates() {
    std::vector<core::TechType> techs;
    for (const emulator::BoardEntry& entry : emulator::BoardEntries())
        if (savestate::StreamFor(entry.Tech) != nullptr) techs.push_back(entry.Tech);
    return techs;
}

struct Machine {
    explicit Machine(core::TechType tech) {
        std::filesystem::create_directories(home.Path() / "Manager");
        emu.CurrentTech = tech;
        emu.LayoutFileName = "Every Board";
        states = std::make_unique<savestate::SavedStates>(emu, nullptr, home.Path());
        board = emu.BoardFor(tech);
    }

    TempFolder home;
    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu{boxes};
    std::unique_ptr<savestate::SavedStates> states;
    boards::Board* board = nullptr;
};

class EveryBoard : public ::testing::TestWithParam<core::TechType> {};

TEST_P(EveryBoard, SaveLoadSaveIsByteIdentical) {
    Machine m(GetParam());
    ASSERT_NE(m.board, nullptr);
    m.board->Reset();
    const std::vector<uint8_t> first = m.states->BuildStream();
    ASSERT_GT(first.size(), savestate::kStateHeaderBytes);
    const savestate::StateOutcome loaded = m.states->LoadStream(first);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(m.states->BuildStream(), first);
}

// A layout may hold any number; the layout load holds the frame rate to
// 0-1000, and a fixed rate's frame to what the automatic speed keeps, so
// the state the machine then saves passes the loader's checks.
TEST_P(EveryBoard, AStateSavedAtAnyFrameRateLoads) {
    for (const int32_t fps : {INT_MIN, -1, 0, 1, 8, 9, 1000, 1001, INT_MAX}) {
        for (const int32_t autoSpeed : {0, 1}) {
            Machine m(GetParam());
            ASSERT_NE(m.board, nullptr);
            m.board->Reset();
            layoutfiles::LayoutFileData data;
            layoutfiles::LayoutTargets targets = layoutfiles::TargetsOf(m.emu, data, 0);
            for (int32_t* rate :
                 {&targets.MPU4.FPSDefault, &targets.MPU3.FPSDefault, &targets.SYS83.FPSDefault,
                  &targets.Scorp2.FPSDefault, &targets.Scorp1.FPSDefault, &targets.M1.FPSDefault,
                  &targets.SYS85.FPSDefault})
                *rate = fps;
            layoutfiles::ReadLayoutText("", targets, m.emu.Errors);
            m.emu.Run.AutoSpeed = autoSpeed;
            // The fastest board's clock gives the longest frames.
            m.emu.Run.CyclesPerFrame = boards::FixedFrameLength(2000000, targets.M1.FPSDefault);
            const std::vector<uint8_t> saved = m.states->BuildStream();
            const savestate::StateOutcome loaded = m.states->LoadStream(saved);
            EXPECT_TRUE(loaded.ok)
                << "fps " << fps << ", auto " << autoSpeed << ": " << loaded.message;
        }
    }
}

std::string TechName(const ::testing::TestParamInfo<core::TechType>& info) {
    return "Tech" + std::to_string(static_cast<int>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryBoard, ::testing::ValuesIn(BoardsWithStates()), TechName);

}  // namespace
}  // namespace orvex::test
