/*
 * Tests the timer service and the panel's timers against a fake clock, so time passes only when a
 * test advances it. A test usually enables a timer, advances the clock past its interval and runs
 * one shell turn; the intro calls its handler directly instead. The panel fixture's hooks log
 * starts, saves, stops and chat lines, which makes the order of leaving a game visible. The exit
 * tests go through ExitGame or the Exit menu item and differ in window mode, online state and
 * whether the board's loop still runs.
 */
#include "shell_fixture.h"

namespace orvex::test {
namespace {

using core::TechType;
using platform::MsgBoxResult;
using std::chrono::milliseconds;
using ::testing::ElementsAre;

TEST(TimerService, AShortTimerTicksAtMostOncePerTurn) {
    platform::FakeClock clock;
    shell::TimerService timers(clock);
    int ticks = 0;
    shell::Timer& t = timers.Create(1, [&] { ++ticks; });
    timers.Tick();
    EXPECT_EQ(ticks, 0) << "disabled";
    t.SetEnabled(true);
    // A hundred intervals of the 1 ms timer pass at once, yet the two turns below give one tick:
    // missed ticks are dropped, and the second turn finds no new time.
    clock.Advance(milliseconds(100));
    timers.Tick();
    timers.Tick();
    EXPECT_EQ(ticks, 1);
    clock.Advance(milliseconds(1));
    timers.Tick();
    EXPECT_EQ(ticks, 2);
    t.SetEnabled(false);
    clock.Advance(milliseconds(50));
    timers.Tick();
    EXPECT_EQ(ticks, 2);
}

// The member p refers into c, and c refers to m, so the three must stay in this order. Saves,
// stops and chat lines share one list so that their order can be compared; board starts are kept
// apart with their tech type.
struct PanelFixture : ::testing::Test {
    Machine m;
    Copy c{m};
    shell::PanelTimers& p = c.shell.Panel;
    std::vector<TechType> started;
    std::vector<std::string> steps;
    PanelFixture() {
        c.shell.Hooks.runBoard = [this](TechType t) { started.push_back(t); };
        c.shell.Hooks.saveLayout = [this] { steps.push_back("save"); };
        c.shell.Hooks.stopBoard = [this](TechType) { steps.push_back("stop"); };
        c.shell.Hooks.addChatLine = [this](std::string_view line) { steps.emplace_back(line); };
    }
};

TEST_F(PanelFixture, GameStartRunsOnlyBoardsThatExist) {
    for (TechType t : {TechType::CastleRev2A, TechType::SpAce, TechType::M1}) {
        c.emu.CurrentTech = t;
        // Reset in each round, because the previous round left it at 1 and the check below would
        // then prove nothing.
        c.shell.State.GameStarted = 0;
        p.GameStartTimer.SetEnabled(true);
        c.clock.Advance(milliseconds(2));
        c.shell.Turn();
        // Set for a tech type without a board as well. The timer stops in either case, so the
        // start is not tried again on each turn; only M1 reaches runBoard.
        EXPECT_EQ(c.shell.State.GameStarted, 1);
        EXPECT_FALSE(p.GameStartTimer.Enabled());
    }
    EXPECT_THAT(started, ElementsAre(TechType::M1));
}

TEST_F(PanelFixture, TheLoadingLabelStaysUntilTheFrontEndIsFirstDrawn) {
    struct Case {
        int32_t gameRunning, gameStarted;
        bool shownAfter;
    };
    // A machine's frame leaves the label as it was; the front end hides it.
    for (const Case k : {Case{1, 1, true}, Case{0, 0, false}, Case{1, 0, false}}) {
        // Shown again for each case, since an earlier front-end frame may have hidden it.
        c.shell.State.LoadingLabelVisible = true;
        c.shell.State.GameRunning = k.gameRunning;
        c.shell.State.GameStarted = k.gameStarted;
        // Advancing 30 ms makes the render timer due for one frame. A game that is marked running
        // but not yet started still draws the front end, which is why the third case hides the
        // label.
        p.RenderTimer.SetEnabled(true);
        c.clock.Advance(milliseconds(30));
        c.shell.Turn();
        EXPECT_EQ(c.shell.State.LoadingLabelVisible, k.shownAfter)
            << k.gameRunning << k.gameStarted;
    }
}

TEST_F(PanelFixture, IntroFadesUpThenShowsCreditPagesThenTheTitle) {
    auto& fe = c.shell.State.FrontEnd;
    fe.ScreenState = 5;
    fe.Intro = {0.0f, 1, -2, true};
    int up = 0;
    while (fe.Intro.IntroFadeRising) {
        p.IntroTimer_Timer();
        ++up;
    }
    EXPECT_EQ(up, 256);
    // The fade down takes 256 ticks like the fade up, so one whole page lasts 512.
    for (int i = 0; i < 256; ++i) p.IntroTimer_Timer();
    EXPECT_EQ(fe.ScreenState, 6);
    EXPECT_EQ(fe.Intro.CreditsPage, 1) << "first page shows lines 1 to 3";
    // The handler is called directly and does not need the timer to be on; it is enabled so that
    // its stopping at the end can be seen.
    p.IntroTimer.SetEnabled(true);
    // Eight more pages of 512 ticks, 4096 in all, use up the credits and lead to screen 0, the
    // title.
    for (int page = 0; page < 8; ++page)
        for (int i = 0; i < 512; ++i) p.IntroTimer_Timer();
    EXPECT_EQ(fe.ScreenState, 0);
    EXPECT_FALSE(p.IntroTimer.Enabled());
    EXPECT_FALSE(fe.Intro.IntroTimerEnabled) << "the front end's own mark stops with the timer";
}

// The renderer asks for the timer after every frame that shows the message;
// the message must still go after five seconds, and a new one gets its own.
TEST_F(PanelFixture, MessageClearsFiveSecondsAfterItFirstShowsWhileFramesGoOn) {
    auto& view = c.emu.View;
    // Plays the renderer's part: a request for the timer in each frame that still shows the
    // message, then 20 ms and one turn. So 240 frames are 4.8 s, and 10 more make the full 5 s.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (view.MessageShown != 0) p.MessageFramePresented(5000);
            c.clock.Advance(milliseconds(20));
            c.shell.Turn();
        }
    };
    view.ShowMessage("FPS Meter Enabled");
    frames(240);
    EXPECT_EQ(view.MessageShown, 1) << "4.8 s";
    frames(10);
    EXPECT_EQ(view.MessageShown, 0) << "5 s";
    EXPECT_FALSE(p.MessageTimer.Enabled());

    view.ShowMessage("Scaled to Native Resolution Width");
    // The first message has been up for 3 s when the second replaces it. After 240 more frames 7.8
    // s have passed since the first one, so a timer left over from it would have cleared the
    // second long before.
    frames(150);
    view.ShowMessage("Scaled to Native Resolution Height");
    frames(240);
    EXPECT_EQ(view.MessageShown, 1) << "the second message is timed from its own first frame";
    frames(10);
    EXPECT_EQ(view.MessageShown, 0);
    frames(300);
    EXPECT_EQ(view.MessageShown, 0) << "no frame asks again once it is gone";
}

TEST_F(PanelFixture, MouseWheelScrollsWithinLimits) {
    c.shell.State.GameRunning = 1;
    c.emu.View.ScrollMaxY = 200;
    c.emu.View.ScrollY = 30;
    // The notch would take the position below 0 from 30, so it stops at the limit; the opposite
    // notch from 190 stops at 200 in the same way.
    p.MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(c.emu.View.ScrollY, 0);
    c.emu.View.ScrollY = 190;
    p.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(c.emu.View.ScrollY, 200);
    c.emu.View.ScrollMaxX = 100;
    // Passing 16 as the first argument scrolls sideways. One notch moves from 0 to 65, which is
    // inside the limit of 100 and therefore not cut off.
    p.MouseWheel(16, -120, 0, 0);
    EXPECT_EQ(c.emu.View.ScrollX, 65);

    c.shell.State.GameRunning = 0;
    c.shell.State.FrontEnd.ScreenState = 2;
    c.shell.State.FrontEnd.ListCount = 20;
    p.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(c.shell.State.FrontEnd.Nav.FrontEndScroll, 0) << "20 entries do not scroll";
    // The list scrolls by the entries beyond 20, so 22 entries allow 22 - 20 = 2. The third notch
    // changes nothing.
    c.shell.State.FrontEnd.ListCount = 22;
    p.MouseWheel(0, -120, 0, 0);
    p.MouseWheel(0, -120, 0, 0);
    p.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(c.shell.State.FrontEnd.Nav.FrontEndScroll, 2);
}

TEST_F(PanelFixture, ExitGameAsksAndLeavesInOrder) {
    c.shell.Launch.Form_Load("");
    c.shell.State.GameRunning = 1;
    // Edit mode and a scrolled view are set up so that leaving has something to undo. Both survive
    // a cancelled exit, which returns before any step is taken.
    c.shell.Menu.Click(shell::MenuItem::EditSwitch);
    c.emu.View.ScrollY = 40;

    c.boxes.answers = {MsgBoxResult::Cancel};
    p.ExitGame();
    EXPECT_EQ(c.shell.State.GameRunning, 1) << "Cancel leaves the game running";
    EXPECT_TRUE(steps.empty());

    c.boxes.answers = {MsgBoxResult::Yes};
    p.ExitGame();
    // The layout is saved before the board is stopped; the list shows the order as well as the
    // fact.
    EXPECT_THAT(steps, ElementsAre("save", "stop"));
    EXPECT_EQ(c.shell.State.GameRunning, 0);
    EXPECT_EQ(c.emu.Edit.EditMode, 0);
    EXPECT_FALSE(c.shell.Menu.Checked(shell::MenuItem::EditSwitch));
    // With no game running the edit item is greyed as well as unticked, and the render timer stays
    // on to draw the front end.
    EXPECT_FALSE(c.shell.Menu.Enabled(shell::MenuItem::EditSwitch));
    EXPECT_EQ(c.shell.State.FrontEnd.ScreenState, 1);
    EXPECT_EQ(c.emu.View.ScrollY, 0);
    EXPECT_TRUE(p.RenderTimer.Enabled());
}

TEST_F(PanelFixture, ExitGameAsksToSaveEvenAnUnchangedLayout) {
    c.shell.Launch.Form_Load("");
    c.shell.Hooks.layoutChanged = [] { return false; };
    // The answer decides both outcomes: Cancel does nothing, No stops the board without saving,
    // and Yes saves first.
    struct Case {
        MsgBoxResult answer;
        std::vector<std::string> steps;
        int32_t running;
    };
    for (const Case& k : {Case{MsgBoxResult::Cancel, {}, 1}, Case{MsgBoxResult::No, {"stop"}, 0},
                          Case{MsgBoxResult::Yes, {"save", "stop"}, 0}}) {
        steps.clear();
        c.boxes.shown.clear();
        c.shell.State.GameRunning = 1;
        c.boxes.answers = {k.answer};
        p.ExitGame();
        ASSERT_EQ(c.boxes.shown.size(), 1u);
        EXPECT_EQ(c.boxes.shown[0].text, "Do you want to save changes to your layout?");
        EXPECT_EQ(steps, k.steps);
        EXPECT_EQ(c.shell.State.GameRunning, k.running);
    }
}

TEST_F(PanelFixture, FullScreenExitSavesWithoutAskingEvenOnline) {
    c.shell.Launch.Form_Load("");
    c.shell.State.GameRunning = 1;
    c.shell.State.OnlineGameRunning = 1;
    // No answer is scripted, because full screen must not show a box at all. It takes the path of
    // a Yes, saving and then stopping, even with an online game marked as running.
    c.shell.Display.FullScreen = 1;
    p.ExitGame();
    EXPECT_TRUE(c.boxes.shown.empty());
    EXPECT_EQ(c.emu.View.MessageText, "Exiting...");
    EXPECT_THAT(steps, ElementsAre("save", "stop"));
}

TEST_F(PanelFixture, OnlineExitWithTheLoopStoppedLosesDataWithAChatLine) {
    c.shell.Launch.Form_Load("");
    c.shell.State.GameRunning = 1;
    c.shell.State.OnlineGameRunning = 1;
    // While the board's loop runs, the exit only raises the request and leaves the game up. Once
    // the hook reports the loop as stopped, nobody would act on the request, so the second call
    // ends the game itself.
    c.shell.Hooks.boardRunning = [](TechType) { return true; };
    p.ExitGame();
    EXPECT_EQ(c.shell.State.EndOnlineGameRequest, 1) << "the running loop ends the game";
    EXPECT_EQ(c.shell.State.GameRunning, 1);

    c.shell.Hooks.boardRunning = [](TechType) { return false; };
    p.ExitGame();
    // The chat line comes last, after whatever other steps the exit has taken.
    EXPECT_EQ(steps.back(),
              "An error occured, you have been exited from the game but some data has been "
              "lost.");
    EXPECT_EQ(c.shell.State.GameRunning, 0);
}

TEST_F(PanelFixture, ExitWithoutAGameClosesTheMainWindow) {
    c.Launch();
    // With no game running, the menu item goes on to the main window's close, whose exit question
    // needs this Yes. This is the only copy, so it holds slot 1 and frees Inst1.
    c.boxes.answers = {MsgBoxResult::Yes};
    c.shell.Menu.Click(shell::MenuItem::Exit);
    EXPECT_TRUE(c.shell.State.EndProgram);
    EXPECT_EQ(m.Get("Inst1"), "0");
}

TEST_F(PanelFixture, DragTimerFollowsTheMainWindow) {
    // The values are left, top, width and height. The panel docks one unit below the window, at
    // 450 + 690 + 1 = 1141, and takes over its width.
    p.Placement.Main = {300, 450, 9000, 690, true};
    c.clock.Advance(milliseconds(200));
    c.shell.Turn();
    EXPECT_EQ(p.LastMainLeft, 300);
    EXPECT_EQ(p.Placement.Panel.Top, 450 + 690 + 1);
    EXPECT_EQ(p.Placement.Panel.Width, 9000);
}

}  // namespace
}  // namespace orvex::test
