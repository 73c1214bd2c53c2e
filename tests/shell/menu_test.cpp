/*
 * Clicks menu items by their enum value and checks what reaches the outside: windows opened,
 * switch records, board options, request flags and hook calls. The fixture reports windows as
 * available and logs the ones opened, so a test can compare whole sequences. What a click does
 * depends on the emulator's current tech type and profile, which tests set before clicking.
 * Enabling is checked at two levels, the single item and the top-level menu, with the online lock
 * laid over both. The last tests cover the clearing of the emulator and of a slot's working
 * folder.
 */
#include <fstream>

#include "emulator/m1sys85_kit.h"
#include "emulator/mpu4_kit.h"
#include "shell_fixture.h"

namespace orvex::test {
namespace {

using core::TechType;
using shell::MenuItem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Logs each window opened as its name, or as name:caption when a caption is given, in the order of
// opening. The hooks capture this, so the fixture must outlive the clicks that use them.
struct MenuFixture : ::testing::Test {
    Machine m;
    Copy c{m};
    std::vector<std::string> shown;
    MenuFixture() {
        // Without this, items could be greyed for want of a window and the dispatch tests would
        // see nothing. Tests about greying replace the hook with a stricter one.
        c.shell.Hooks.windowAvailable = [](std::string_view) { return true; };
        c.shell.Hooks.showWindow = [this](std::string_view window, std::string_view caption) {
            shown.push_back(std::string(window) +
                            (caption.empty() ? "" : ":" + std::string(caption)));
        };
    }
    // Looks up the profile at each call, so it follows a test that changes CurrentProfile. Use
    // Switches.At directly to look at another profile.
    machine::SwitchRecord& Switch(int n) { return c.emu.Switches.At(n, c.emu.CurrentProfile); }
};

// Expected windows for one tech type, in opening order, for the Board1, Board2 and CurrentTech
// items. An empty list is an expectation too: the click must open nothing.
struct BoardCase {
    TechType tech;
    std::vector<std::string> board1;
    std::vector<std::string> board2;
    std::vector<std::string> config;
};

TEST_F(MenuFixture, BoardWindowDispatchPerTechType) {
    const std::vector<BoardCase> cases = {
        {TechType::MPU4,
         {"MPU4HWDebugFrm", "MainDebug:Barcrest MPU4 Debug Suite", "PeripheralsViewer"},
         {},
         {"MPU4ConfigFrm"}},
        {TechType::Scorpion2,
         {"Scorp2HWDebugFrm", "MainDebug:BFM Scorpion 2 Debug Suite", "PeripheralsViewer"},
         {"DotMatrixHWDebugFrm", "MainDebug2:Dot Matrix Debug", "PeripheralsViewer"},
         {"Scorp2ConfigFrm"}},
        {TechType::CastleRev1E,
         {"Castle1HWDebugFrm", "MainDebug:Castle Rev 1E CPU1 Debug Suite", "PeripheralsViewer"},
         {"MainDebug2:Castle Rev 1E CPU2 Debug Suite", "PeripheralsViewer"},
         {}},
        {TechType::SpAce, {"MainDebug:SPACE Debug Suite", "PeripheralsViewer"}, {}, {}},
        {TechType::System85,
         {"SYS85HWDebugFrm", "MainDebug:System 85 Debug Suite", "PeripheralsViewer"},
         {},
         {"SYS85ConfigFrm"}},
    };
    for (const BoardCase& k : cases) {
        c.emu.CurrentTech = k.tech;
        // Empties the log before the click and returns a copy of it, so each expectation sees the
        // windows of its own click alone.
        auto run = [&](MenuItem item) {
            shown.clear();
            c.shell.Menu.Click(item);
            return shown;
        };
        EXPECT_THAT(run(MenuItem::Board1), ElementsAreArray(k.board1)) << int(k.tech);
        EXPECT_THAT(run(MenuItem::Board2), ElementsAreArray(k.board2)) << int(k.tech);
        EXPECT_THAT(run(MenuItem::CurrentTech), ElementsAreArray(k.config)) << int(k.tech);
    }
}

TEST_F(MenuFixture, SmallIoRefreshesSwitchesOnlyWhereTheTableSays) {
    std::vector<TechType> refreshed;
    // Recorded apart from the windows: all three tech types open their form, but System83 must be
    // absent from this list.
    c.shell.Hooks.refreshSwitches = [&](TechType t) { refreshed.push_back(t); };
    for (TechType t : {TechType::MPU4, TechType::System83, TechType::System85}) {
        c.emu.CurrentTech = t;
        c.shell.Menu.Click(MenuItem::SmallIO);
    }
    EXPECT_THAT(shown, ElementsAre("MPU4IOForm", "Sys83IOForm", "SYS85IOForm"));
    EXPECT_THAT(refreshed, ElementsAre(TechType::MPU4, TechType::System85));
}

TEST_F(MenuFixture, ItemsOfMissingSubsystemsAreDisabled) {
    // Only the statistics window exists here. Exit needs no window and stays enabled, while items
    // that open some other window grey out.
    c.shell.Hooks.windowAvailable = [](std::string_view w) { return w == "StatisticsForm"; };
    EXPECT_TRUE(c.shell.Menu.Enabled(MenuItem::ShowStatistics));
    EXPECT_FALSE(c.shell.Menu.Enabled(MenuItem::GfxLibrary));
    EXPECT_FALSE(c.shell.Menu.Enabled(MenuItem::Board1));
    EXPECT_FALSE(c.shell.Menu.Enabled(MenuItem::SoundDebug));
    EXPECT_TRUE(c.shell.Menu.Enabled(MenuItem::Exit));
    // Items with nothing behind them yet stay greyed, game or not.
    c.shell.State.GameRunning = 1;
    for (MenuItem item : {MenuItem::ROMManager, MenuItem::LoadState, MenuItem::SaveState,
                          MenuItem::LayoutWiz, MenuItem::AlphaChannel, MenuItem::BlackRemove,
                          MenuItem::QuickSetTools, MenuItem::LampImport, MenuItem::SaveMAME})
        EXPECT_FALSE(c.shell.Menu.Enabled(item)) << int(item);
    // One hook decides both items: installing loadState enables SaveState as well, although
    // nothing is installed for saving.
    c.shell.Hooks.loadState = [] {};
    EXPECT_TRUE(c.shell.Menu.Enabled(MenuItem::LoadState));
    EXPECT_TRUE(c.shell.Menu.Enabled(MenuItem::SaveState));
    // The Castle Rev 1E has no saved states to save or load.
    c.emu.CurrentTech = TechType::CastleRev1E;
    // The hook is still installed and a game still marked as running, so the tech type alone turns
    // both items off again.
    EXPECT_FALSE(c.shell.Menu.Enabled(MenuItem::SaveState));
    EXPECT_FALSE(c.shell.Menu.Enabled(MenuItem::LoadState));
}

TEST_F(MenuFixture, TheTitleScreenEnablesTheHeldMenus) {
    // Menus are looked up by their literal caption, ampersand included; Online is the one that has
    // none. These eight stay off until EnableMainMenus is called.
    const std::vector<std::string_view> held = {"&Libraries", "&Layout", "&View",  "&Switches",
                                                "&Options",   "&Debug",  "&Sound", "&About"};
    for (std::string_view menu : held) EXPECT_FALSE(c.shell.Menu.MenuEnabled(menu)) << menu;
    for (std::string_view menu : {"&State", "&Tools", "Online", "&Exit"})
        EXPECT_TRUE(c.shell.Menu.MenuEnabled(menu)) << menu;
    c.shell.Menu.EnableMainMenus();
    for (std::string_view menu : held) EXPECT_TRUE(c.shell.Menu.MenuEnabled(menu)) << menu;
}

TEST_F(MenuFixture, OnlinePlayLocksTheMenusAndTheUnlockGivesEveryOneBack) {
    c.shell.Menu.EnableMainMenus();
    std::vector<bool> before;
    // Walks the enum from 0 up to Exit, which relies on the values being contiguous and Exit being
    // the last. An item added behind Exit would be left out of this comparison.
    for (size_t i = 0; i <= static_cast<size_t>(MenuItem::Exit); ++i)
        before.push_back(c.shell.Menu.Enabled(static_cast<MenuItem>(i)));
    c.shell.Menu.LockMenus();
    for (MenuItem item :
         {MenuItem::LoadState, MenuItem::SaveState, MenuItem::EditSwitch, MenuItem::LayoutWiz,
          MenuItem::GfxLibrary, MenuItem::DoorSwitch, MenuItem::ErrorLog, MenuItem::CurrentTech})
        EXPECT_FALSE(c.shell.Menu.Enabled(item)) << static_cast<int>(item);
    // State and Tools are enabled without EnableMainMenus, yet the lock takes them as well, so it
    // is more than a return to the title screen's held state.
    for (std::string_view menu :
         {"&State", "&Tools", "&Debug", "&Switches", "&Layout", "&Libraries"})
        EXPECT_FALSE(c.shell.Menu.MenuEnabled(menu)) << menu;
    for (std::string_view menu : {"&View", "&Sound", "&Options", "Online", "&Exit", "&About"})
        EXPECT_TRUE(c.shell.Menu.MenuEnabled(menu)) << menu;
    c.shell.Menu.UnlockMenus();
    // The comparison runs one way: whatever was enabled before the lock must be enabled after it.
    // Items that were disabled before are not checked here.
    for (size_t i = 0; i <= static_cast<size_t>(MenuItem::Exit); ++i)
        if (before[i]) {
            EXPECT_TRUE(c.shell.Menu.Enabled(static_cast<MenuItem>(i))) << i;
        }
    EXPECT_TRUE(c.shell.Menu.Enabled(MenuItem::About));
    for (std::string_view menu : {"&State", "&Layout", "&Libraries"})
        EXPECT_TRUE(c.shell.Menu.MenuEnabled(menu)) << menu;
}

TEST_F(MenuFixture, MpuFourDoorsShareSwitch23AndKeepTheirOptions) {
    // A profile other than 0, so that a write to the wrong profile would show in the check on
    // profile 0 below.
    c.emu.CurrentProfile = 3;
    c.shell.Menu.Click(MenuItem::DoorSwitch);
    EXPECT_EQ(Switch(23).State, 1);
    EXPECT_EQ(MPU4KitOf(c.emu).Options.BackDoor, 1);
    // The cash door drives the same switch 23 but keeps an option of its own, so the two doors can
    // be told apart although the board sees one switch.
    c.shell.Menu.Click(MenuItem::CashDoor);
    EXPECT_EQ(MPU4KitOf(c.emu).Options.CashDoor, 1);
    // The latest click decides the shared switch. The back door goes from 1 to 0 and takes switch
    // 23 with it, even though the cash door was set to 1 in between.
    c.shell.Menu.Click(MenuItem::DoorSwitch);
    EXPECT_EQ(Switch(23).State, 0);
    EXPECT_EQ(MPU4KitOf(c.emu).Options.BackDoor, 0);
    EXPECT_EQ(c.emu.Switches.At(23, 0).State, 0) << "only the current profile";
    c.shell.Menu.Click(MenuItem::RefillSwitch);
    EXPECT_EQ(Switch(22).State, 1);
    EXPECT_EQ(MPU4KitOf(c.emu).Options.Refill, 1);
}

// The same menu item closes a different switch on each board: TestSwitch is 21 on the MPU4, 13 on
// Scorpion2 and 5 on Scorpion1. The test checks the closing only, plus the hold counter of the
// MPU4 loop.
TEST_F(MenuFixture, MomentarySwitchesCloseAndTheBoardHoldsThem) {
    struct Case {
        TechType tech;
        MenuItem item;
        int sw;
    };
    for (Case k : {Case{TechType::MPU4, MenuItem::TestSwitch, 21},
                   Case{TechType::System83, MenuItem::TestSwitch2, 26},
                   Case{TechType::M1, MenuItem::TestSwitch2, 8},
                   Case{TechType::Scorpion2, MenuItem::TestSwitch, 13},
                   Case{TechType::Scorpion1, MenuItem::TestSwitch, 5}}) {
        c.emu.CurrentTech = k.tech;
        c.shell.Menu.Click(k.item);
        EXPECT_EQ(Switch(k.sw).State, 1);
    }
    // The MPU4's loop counts the hold; pressed again while held, it restarts.
    c.emu.CurrentTech = TechType::MPU4;
    // As if a press were nearly over, with 3 counts left. The new press must put the counter back
    // to the full 150, not add to the rest.
    MPU4KitOf(c.emu).Board().Loop().TestSwitchHold = 3;
    c.shell.Menu.Click(MenuItem::TestSwitch);
    EXPECT_EQ(MPU4KitOf(c.emu).Board().Loop().TestSwitchHold, 150);
    // Zeroed so that any start of a hold by TestSwitch2 would be visible.
    MPU4KitOf(c.emu).Board().Loop().TestSwitchHold = 0;
    c.shell.Menu.Click(MenuItem::TestSwitch2);
    EXPECT_EQ(MPU4KitOf(c.emu).Board().Loop().TestSwitchHold, 0) << "no Test2 on the MPU4";
}

// On the M1 the BackDoor option holds a switch number, unlike the MPU4, where it holds the door's
// 0 or 1. While it is unset, a click changes the tick and touches no switch.
TEST_F(MenuFixture, MOneDoorsAreInvertedAndNeedASwitchNumber) {
    c.emu.CurrentTech = TechType::M1;
    c.shell.Menu.Click(MenuItem::DoorSwitch);
    EXPECT_TRUE(c.shell.Menu.Checked(MenuItem::DoorSwitch));
    // Scans the records of all profiles, since a door without a number must not fall back to some
    // default switch.
    for (const auto& rec : c.emu.Switches.Elements) EXPECT_EQ(rec.State, 0);
    // The door is ticked at this point, so the next click unticks it and closes switch 12, and the
    // one after ticks it and opens the switch again.
    M1KitOf(c.emu).Options.BackDoor = 12;
    c.shell.Menu.Click(MenuItem::DoorSwitch);  // unticked: set
    EXPECT_EQ(Switch(12).State, 1);
    c.shell.Menu.Click(MenuItem::DoorSwitch);  // ticked: cleared
    EXPECT_EQ(Switch(12).State, 0);
}

TEST_F(MenuFixture, LeavingEditModeClearsTheSelectionsButTheLastEightDigits) {
    auto& model = c.emu.Layout;
    c.shell.Menu.Click(MenuItem::EditSwitch);
    EXPECT_EQ(c.emu.Edit.EditMode, 1);
    // Entering edit mode selects lamp 0 by itself, so leaving has a selection to clear even if the
    // user picked nothing.
    EXPECT_EQ(model.Lamps[0].LampSelected, 1);
    // One digit from the range that keeps its selection, 32 to 39, and one from below it. The reel
    // shows that the clearing covers other element types as well.
    model.Segs7[39].Segs7Selected = 1;
    model.Segs7[5].Segs7Selected = 1;
    model.Reels[2].ReelSelected = 1;
    c.shell.Menu.Click(MenuItem::EditSwitch);
    EXPECT_EQ(c.emu.Edit.EditMode, 0);
    EXPECT_EQ(model.Lamps[0].LampSelected, 0);
    EXPECT_EQ(model.Segs7[39].Segs7Selected, 1) << "digits 32 to 39 keep theirs";
    EXPECT_EQ(model.Segs7[5].Segs7Selected, 0);
    EXPECT_EQ(model.Reels[2].ReelSelected, 0);
}

TEST_F(MenuFixture, SwitchesOfTheViewMenuAndOnline) {
    c.shell.Menu.Click(MenuItem::ShowEmuSpeed);
    EXPECT_EQ(c.emu.View.SpeedMeterOn, 1);
    EXPECT_EQ(c.emu.View.MessageText, "FPS Meter Enabled");
    c.shell.Menu.Click(MenuItem::ShowEmuSpeed);
    EXPECT_EQ(c.emu.View.MessageText, "FPS Meter Disabled");

    // Without an online game the click must send nothing; the same click sends one request once
    // OnlineGameRunning is set.
    c.shell.Menu.Click(MenuItem::RequestTotal);
    EXPECT_EQ(c.online.requestTotals, 0);
    c.shell.State.OnlineGameRunning = 1;
    c.shell.Menu.Click(MenuItem::RequestTotal);
    EXPECT_EQ(c.online.requestTotals, 1);

    // The click only raises a request flag; no state is written at this point.
    c.shell.Menu.Click(MenuItem::SaveState);
    EXPECT_EQ(c.shell.State.SaveStateRequest, 1);

    // The debug window depends on the sound system: type 3 opens nothing, type 2 opens the NEC7759
    // window.
    c.shell.Menu.SoundSystemType = 3;
    shown.clear();
    c.shell.Menu.Click(MenuItem::SoundDebug);
    EXPECT_TRUE(shown.empty());
    c.shell.Menu.SoundSystemType = 2;
    c.shell.Menu.Click(MenuItem::SoundDebug);
    EXPECT_THAT(shown, ElementsAre("NEC7759Debug"));
}

TEST_F(MenuFixture, BlackRemovalDialogCancelledDoesNothing) {
    std::vector<std::string> files;
    c.shell.Hooks.removeBlackFromFile = [&](const std::string& f) { files.push_back(f); };
    // The fake dialog has no answer yet, which counts as a cancel. The request is still recorded,
    // so its filter and flags can be checked even though no file is processed.
    c.shell.Menu.Click(MenuItem::BlackRemove);
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(c.dialogs.requests.size(), 1u);
    EXPECT_EQ(c.dialogs.requests[0].filter, "png(*.png)|*.png|All Files (*.*)|*.*");
    EXPECT_EQ(c.dialogs.requests[0].flags, 0x00281000u);
    c.dialogs.answer = "/tmp/x.png";
    c.shell.Menu.Click(MenuItem::BlackRemove);
    EXPECT_THAT(files, ElementsAre("/tmp/x.png"));
}

TEST_F(MenuFixture, ClearRunsItsStepsInOrderAndFoldsSpinsOnce) {
    // The hooks for textures, windows and sound tables all write to this one list, which makes the
    // order between the different kinds of step testable.
    std::vector<std::string> steps;
    c.shell.Hooks.releaseLayoutTextures = [&] { steps.push_back("textures"); };
    c.shell.Hooks.unloadWindow = [&](std::string_view w) { steps.emplace_back(w); };
    c.shell.Hooks.clearSoundTables = [&] { steps.push_back("samples"); };
    c.emu.Switches.At(5, 2).State = 1;
    c.emu.Memory().RAMSpace[100] = 7;
    // The first clear moves these 6 spins into the session base and the stored total. The second
    // finds none left, so both stay at 6 where a repeated fold would give 12.
    c.shell.Statistics.ShortTerm.Spins = 6;
    // Both marks start at 0, so the test can tell which of the two the clear sets.
    c.emu.Debug.DebugDisabled = {0, 0};

    c.shell.Clear.ClearEmulator();
    c.shell.Clear.ClearEmulator();
    // The main processor's "Disable Debug" is ticked again; the dot-matrix
    // window stays loaded with its own box.
    EXPECT_EQ(c.emu.Debug.DebugDisabled, (std::array<int32_t, 2>{1, 0}));
    EXPECT_EQ(c.shell.Statistics.Session.SpinsBase, 6);
    EXPECT_EQ(c.shell.Statistics.Forever.StoredSpins, 6);
    EXPECT_EQ(c.emu.Switches.At(5, 2).State, 0);
    EXPECT_EQ(c.emu.Memory().RAMSpace[100], 0);

    // Every registered board's windows, board by board, then the others;
    // the dot-matrix board's window stays loaded.
    size_t boardWindows = 0;
    // Derives the expected count from the board registry, so registering another board does not
    // break the test. Blank names are skipped because they must not lead to an unload call.
    for (const emulator::BoardEntry& entry : emulator::BoardEntries())
        for (std::string_view window : entry.Facts->Windows.ClosedByClear())
            boardWindows += window.empty() ? 0 : 1;
    // Searches the steps of both clears, not just the first half.
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "DotMatrixHWDebugFrm"), steps.end());
    // Both clears record the same steps, so the first half of the list is the first clear.
    std::vector<std::string> once(steps.begin(), steps.begin() + steps.size() / 2);
    // With N board windows the list has N + 10 entries: the textures at index 0, the boards at 1
    // to N, and nine further steps. PeripheralsViewer is therefore at N + 1, NEC7759Debug at N +
    // 4, and the last three at N + 7 to N + 9.
    ASSERT_EQ(once.size(), boardWindows + 10);
    EXPECT_EQ(once.front(), "textures");
    EXPECT_EQ(once[1], "MPU4HWDebugFrm");
    EXPECT_EQ(once[3], "MPU4ConfigFrm");
    EXPECT_NE(std::find(once.begin(), once.end(), "Castle1HWDebugFrm"), once.end());
    EXPECT_EQ(once[1 + boardWindows], "PeripheralsViewer");
    EXPECT_EQ(once[4 + boardWindows], "NEC7759Debug");
    EXPECT_THAT(std::vector<std::string>(once.end() - 3, once.end()),
                ElementsAre("VolumeForm", "MainSoundForm", "samples"));
}

TEST_F(MenuFixture, FolderCleanUpDeletesFilesOnly) {
    auto folder = m.program / "Current" / "4";
    c.shell.Clear.CurrentFolderCleanUp(4);
    EXPECT_TRUE(c.shell.DebugList.Lines().empty()) << "a missing folder counts as empty";
    // A folder that contains only a subfolder has nothing to delete, so the next clean-up must
    // stay silent as well.
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "keep.txt") << "k";
    c.shell.Clear.CurrentFolderCleanUp(4);
    EXPECT_TRUE(c.shell.DebugList.Lines().empty());
    std::ofstream(folder / "RAM0.ram") << "r";
    std::ofstream(folder / "Layout.gam") << "g";
    c.shell.Clear.CurrentFolderCleanUp(4);
    // Two files are deleted but one line is logged, and the two earlier runs added none: the
    // message reports a run that removed something, not each file.
    EXPECT_THAT(c.shell.DebugList.Lines(), ElementsAre("Current Folder Cleaned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "RAM0.ram"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "keep.txt"));
}

}  // namespace
}  // namespace orvex::test
