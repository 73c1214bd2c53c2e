/*
 * Drives the closing of the main window, and the loading that comes before it, by calling the
 * handlers directly and then reading back message boxes, settings, folder contents and shell
 * state. The close tests start two copies over one settings store, so the copy under test holds
 * the second slot and its effects show under Inst2 and KnownInstances. State, hooks and scripted
 * answers have to be in place before Form_Unload is called, because the questions are answered
 * during that call. A false result means the window stays open; true comes with the slot given
 * back and EndProgram set.
 */
#include <fstream>

#include "shell_fixture.h"

namespace orvex::test {
namespace {

using platform::MsgBoxResult;
using ::testing::ElementsAre;

// Keeps the texts in the order shown, so an ElementsAre on the result checks the wording, the
// order and that no further box appeared.
std::vector<std::string> Questions(const Copy& c) {
    std::vector<std::string> texts;
    for (const auto& box : c.boxes.shown) texts.push_back(box.text);
    return texts;
}

// Two copies on one machine. The first only loads its form, which is enough to occupy slot 1, so
// the launched copy gets slot 2. The machine is declared first because both copies hold references
// into it and must be destroyed before it.
struct Launched {
    Machine m;
    Copy first{m};
    Copy c{m};
    Launched() {
        first.shell.Launch.Form_Load("");
        c.Launch();
        // Drops whatever start-up recorded, so the tests see only the boxes and closes that the
        // unload causes.
        c.boxes.shown.clear();
        c.online.closes = 0;
    }
};

TEST(MainWindowUnload, OnlineGameOnlyAsksAndStaysOpen) {
    // Either answer keeps the window open. Yes merely raises EndOnlineGameRequest, which leaves
    // the ending of the game to whoever reads that request.
    for (auto answer : {MsgBoxResult::Yes, MsgBoxResult::No}) {
        Launched l;
        l.c.shell.State.OnlineGameRunning = 1;
        l.c.boxes.answers = {answer};
        // A marker value: an unload that went on to store the settings would replace the 9.
        l.m.Set("Sounds", "9");
        EXPECT_FALSE(l.c.shell.Main.Form_Unload());
        EXPECT_THAT(Questions(l.c), ElementsAre("Exit Online Game?"));
        EXPECT_EQ(l.c.shell.State.EndOnlineGameRequest, answer == MsgBoxResult::Yes ? 1 : 0);
        EXPECT_EQ(l.m.Get("Sounds"), "9") << "nothing written";
        EXPECT_FALSE(l.c.shell.State.EndProgram);
    }
}

TEST(MainWindowUnload, CancelAtTheSaveQuestionKeepsTheSlot) {
    Launched l;
    l.c.shell.State.GameRunning = 1;
    // The unload writes this field to the Sounds setting, so the 1 coming back shows that the
    // settings were stored.
    l.c.shell.State.Chat.ChatSounds = 1;
    l.c.boxes.answers = {MsgBoxResult::Cancel};
    EXPECT_FALSE(l.c.shell.Main.Form_Unload());
    EXPECT_THAT(Questions(l.c), ElementsAre("Do you want to save changes to your layout?"));
    // Settings and session time are written even though the close is cancelled. Only the release
    // of the slot waits for the answer: Inst2 keeps its in-use value 255 and the count stays at 2.
    EXPECT_EQ(l.m.Get("Sounds"), "1");
    EXPECT_FALSE(l.m.Get("SessionTime").empty());
    EXPECT_EQ(l.m.Get("Inst2"), "255");
    EXPECT_EQ(l.m.Get("KnownInstances"), "2");
}

TEST(MainWindowUnload, GameLoadedStoresForeverTotalsCleansAndFreesTheSlot) {
    Launched l;
    int saves = 0;
    l.c.shell.Hooks.saveLayout = [&] { ++saves; };
    l.c.shell.State.GameRunning = 1;
    // The lifetime total is the stored part plus the running session: 5 + 3 is written as CashIn
    // 8. The 4 short-term spins go out separately as SLSpins.
    l.c.shell.Statistics.Forever.StoredCashIn = 5;
    l.c.shell.Statistics.Session.CashIn = 3;
    l.c.shell.Statistics.ShortTerm.Spins = 4;
    // The working folder is named after the slot number, so the copy in slot 2 cleans Current/2.
    auto folder = l.m.program / "Current" / "2";
    std::ofstream(folder / "Layout.gam") << "x";
    l.c.boxes.answers = {MsgBoxResult::Yes};
    EXPECT_TRUE(l.c.shell.Main.Form_Unload());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(l.m.Get("CashIn"), "8");
    EXPECT_EQ(l.m.Get("SLSpins"), "4");
    EXPECT_FALSE(std::filesystem::exists(folder / "Layout.gam"));
    EXPECT_EQ(l.m.Get("Inst2"), "0");
    EXPECT_EQ(l.m.Get("KnownInstances"), "1");
    // Slot 0 means that no slot is held any more.
    EXPECT_EQ(l.c.slots.Slot(), 0);
    EXPECT_FALSE(l.c.shell.Panel.DragTimer.Enabled());
    EXPECT_EQ(l.c.online.closes, 0) << "offline: the online client is not touched";
    EXPECT_TRUE(l.c.shell.State.EndProgram);
}

TEST(MainWindowUnload, ExitQuestionAndFullScreen) {
    {
        Launched l;
        // Windowed and without a game, the plain exit question is asked instead of the save
        // question, and No leaves the slot taken.
        l.c.boxes.answers = {MsgBoxResult::No};
        EXPECT_FALSE(l.c.shell.Main.Form_Unload());
        EXPECT_THAT(Questions(l.c), ElementsAre("Do you really want to exit?"));
        EXPECT_EQ(l.m.Get("Inst2"), "255");
    }
    {
        // Full screen without a game: no question.
        Launched l;
        l.c.shell.Display.FullScreen = 1;
        EXPECT_TRUE(l.c.shell.Main.Form_Unload());
        EXPECT_TRUE(l.c.boxes.shown.empty());
    }
    {
        // Full screen with a layout that was never edited: nothing asked.
        Launched l;
        l.c.shell.Display.FullScreen = 1;
        l.c.shell.State.GameRunning = 1;
        EXPECT_TRUE(l.c.shell.Main.Form_Unload());
        EXPECT_TRUE(l.c.boxes.shown.empty());
    }
    {
        // Full screen with an edited layout still asks, so edits are not lost.
        Launched l;
        l.c.shell.Display.FullScreen = 1;
        l.c.shell.State.GameRunning = 1;
        // Entering edit mode is enough to count as an edit here, since no layoutChanged hook is
        // installed to say otherwise.
        l.c.shell.Menu.Click(shell::MenuItem::EditSwitch);
        l.c.boxes.answers = {MsgBoxResult::Cancel};
        EXPECT_FALSE(l.c.shell.Main.Form_Unload());
        EXPECT_THAT(Questions(l.c), ElementsAre("Do you want to save changes to your layout?"));
    }
}

// In a window the save question comes whether or not the layout changed; in
// full screen only unsaved edits bring it.
TEST(MainWindowUnload, AWindowAsksToSaveEvenAnUnchangedLayout) {
    for (bool changed : {false, true}) {
        Launched l;
        int saves = 0;
        l.c.shell.Hooks.saveLayout = [&] { ++saves; };
        // Both values must give the same single question and the same single save; the hook has no
        // say while the program is in a window.
        l.c.shell.Hooks.layoutChanged = [&] { return changed; };
        l.c.shell.State.GameRunning = 1;
        l.c.boxes.answers = {MsgBoxResult::Yes};
        EXPECT_TRUE(l.c.shell.Main.Form_Unload()) << changed;
        EXPECT_THAT(Questions(l.c), ElementsAre("Do you want to save changes to your layout?"));
        EXPECT_EQ(saves, 1) << changed;
    }
    Launched full;
    full.c.shell.Display.FullScreen = 1;
    full.c.shell.State.GameRunning = 1;
    // The edit mark alone would bring the question in full screen, but the hook reports no
    // difference from the saved layout, and that report wins.
    full.c.shell.State.LayoutEdited = 1;
    full.c.shell.Hooks.layoutChanged = [] { return false; };
    EXPECT_TRUE(full.c.shell.Main.Form_Unload());
    EXPECT_TRUE(full.c.boxes.shown.empty()) << "edits already saved leave nothing to lose";
}

// SIGTERM and SIGINT close the window quietly: whatever runs, nothing is
// asked and no layout saved, but the settings, the statistics and the slot
// are stored as a close stores them.
TEST(MainWindowUnload, QuietCloseAsksNothingSavesNoLayoutAndEnds) {
    struct Case {
        const char* what;
        int32_t game;
        int32_t online;
    };
    for (const Case& k : {Case{"no game", 0, 0}, Case{"a game", 1, 0}, Case{"online", 1, 1}}) {
        SCOPED_TRACE(k.what);
        Launched l;
        int saves = 0;
        l.c.shell.Hooks.saveLayout = [&] { ++saves; };
        // Reports unsaved edits in each case, so zero saves shows that the quiet close skips the
        // layout even when there is something to save.
        l.c.shell.Hooks.layoutChanged = [] { return true; };
        l.c.shell.State.GameRunning = k.game;
        l.c.shell.State.OnlineGameRunning = k.online;
        l.c.shell.State.Chat.ChatSounds = 1;
        // Nothing was stored before, so the lifetime total is 0 + 3 and CashIn reads 3.
        l.c.shell.Statistics.Session.CashIn = 3;
        EXPECT_TRUE(l.c.shell.Main.Form_Unload(shell::Closing::Quietly));
        EXPECT_TRUE(l.c.boxes.shown.empty());
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(l.m.Get("Sounds"), "1");
        EXPECT_EQ(l.m.Get("CashIn"), "3");
        EXPECT_EQ(l.m.Get("Inst2"), "0");
        EXPECT_TRUE(l.c.shell.State.EndProgram);
    }
}

TEST(MainWindowUnload, KnownInstancesMissingIsNotWrittenButTheSlotIs) {
    Launched l;
    // An empty value stands for a missing count. The unload leaves it empty instead of counting
    // down from nothing, yet still frees its own slot.
    l.m.Set("KnownInstances", "");
    EXPECT_TRUE(l.c.shell.Main.Form_Unload());
    EXPECT_EQ(l.m.Get("KnownInstances"), "");
    EXPECT_EQ(l.m.Get("Inst2"), "0");
}

TEST(MainWindowLoad, ReadsAeroSwitchesDebuggingOffAndSendsTheUpdateRequestOnlyOnline) {
    Machine m;
    m.Set("AeroEnable", "1");
    Copy c(m);
    int devices = 0;
    // Counts device initialisations across both calls below; loading and applying together must
    // make exactly one.
    c.shell.Hooks.initialiseDevice = [&] { ++devices; };
    c.shell.Launch.Form_Load("");
    c.shell.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(devices, 1);
    EXPECT_THAT(c.emu.Debug.DebugDisabled, ElementsAre(1, 1));
    EXPECT_EQ(c.shell.State.AeroEnable, 1);
    // The launch ran without signing in, so no update request may go out.
    EXPECT_EQ(c.online.updateRequests, 0);
    EXPECT_EQ(c.shell.Panel.Placement.Main.Height, 860);
}

}  // namespace
}  // namespace orvex::test
