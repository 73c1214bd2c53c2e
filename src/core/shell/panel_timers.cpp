/*
 * Runs the shell's timed work and the ways out of a game. The constructor registers its timers
 * with the shared TimerService, whose Tick calls the handlers here. They act by changing
 * ShellState, the emulator's view and the rectangles in Placement, and reach the renderer and the
 * boards through ShellHooks. ExitGame asks the user what it must, and where it leaves at once it
 * goes through LeaveGame, which resets the state and turns RenderTimer back on for the front end.
 */
#include "core/shell/panel_timers.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/shell/display_settings.h"
#include "core/shell/emulator_clear.h"
#include "core/shell/main_menu.h"
#include "core/shell/services.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"

namespace orvex::shell {

using platform::MsgBoxButtons;
using platform::MsgBoxResult;

PanelTimers::PanelTimers(TimerService& timers, ShellState& state, emulator::Emulator& emu,
                         const DisplaySettings& display, platform::MessageBoxes& boxes,
                         const ShellHooks& hooks, OnlineClient& online, MainMenu& menu,
                         EmulatorClear& clear)
    : RenderTimer(timers.Create(30, [this] { RenderTimer_Timer(); })),
      GameStartTimer(timers.Create(1, [this] { GameStartTimer_Timer(); })),
      IntroTimer(timers.Create(1, [this] { IntroTimer_Timer(); })),
      MessageTimer(timers.Create(5000, [this] { MessageTimer_Timer(); })),
      SpinTimer(timers.Create(1, [this] { SpinTimer_Timer(); })),
      DragTimer(timers.Create(200, [this] { DragTimer_Timer(); })),
      state_(state),
      emu_(emu),
      display_(display),
      boxes_(boxes),
      hooks_(hooks),
      online_(online),
      menu_(menu),
      clear_(clear) {
    // Timers are created stopped, so only docking runs from the start; the callbacks capture this,
    // so the panel must outlive the last Tick.
    DragTimer.SetEnabled(true);
}

void PanelTimers::RenderTimer_Timer() {
    // A started game gets one frame from here and the timer then stops itself; LeaveGame starts it
    // again.
    if (state_.GameRunning && !state_.MiniGameActive && state_.GameStarted) {
        Call(hooks_.renderGameFrame);
        RenderTimer.SetEnabled(false);
        return;
    }
    state_.LoadingLabelVisible = false;
    try {
        Call(hooks_.renderFrontEnd);
    } catch (const std::exception&) {
        boxes_.Show("An error occured while rendering, (non critical). Fake Renderer",
                    MsgBoxButtons::OK, "Orvex");
    }
}

void PanelTimers::GameStartTimer_Timer() {
    // Until this is set, RenderTimer_Timer keeps drawing the front end even though GameRunning is
    // set.
    state_.GameStarted = 1;
    GameStartTimer.SetEnabled(false);
    if (emu_.KitFor(emu_.CurrentTech) != nullptr) Call(hooks_.runBoard, emu_.CurrentTech);
}

// Moves the fade one step per call and returns true once the title screen is reached. A cycle from
// level 0 takes 512 calls: 255 up, one to turn round, 255 down, and one at zero that advances the
// screen.
bool IntroTimerTick(FrontEndState& fe, const std::function<void()>& loadScreenComponents) {
    IntroState& intro = fe.Intro;
    if (intro.IntroFadeRising) {
        if (intro.IntroFadeLevel < 255)
            intro.IntroFadeLevel += 1;
        else
            intro.IntroFadeRising = 0;
        return false;
    }
    if (intro.IntroFadeLevel > 0) {
        intro.IntroFadeLevel -= 1;
        return false;
    }
    intro.IntroFadeRising = 1;
    if (fe.ScreenState == Screen::Intro) {
        fe.ScreenState = Screen::Credits;
        if (loadScreenComponents) loadScreenComponents();
    }
    // Not an else: the call that leaves Intro also makes the first step of CreditsPage. From 21
    // the step gives 24, which still gets its own fade; the next gives 27 and opens the title.
    if (fe.ScreenState == Screen::Credits) {
        intro.CreditsPage += 3;
        if (intro.CreditsPage > 24) {
            fe.ScreenState = Screen::Title;
            if (loadScreenComponents) loadScreenComponents();
            intro.IntroTimerEnabled = false;
            return true;
        }
    }
    return false;
}

void PanelTimers::IntroTimer_Timer() {
    if (IntroTimerTick(state_.FrontEnd, hooks_.loadScreenComponents)) IntroTimer.SetEnabled(false);
}

void PanelTimers::MessageTimer_Timer() {
    emu_.View.MessageShown = 0;
    MessageTimer.SetEnabled(false);
}

void PanelTimers::MessageFramePresented(int32_t interval) {
    // Every frame that shows the message asks for the timer; restarting it
    // each time would keep the message up for as long as frames come.
    if (MessageTimer.Enabled() && timedMessage_ == emu_.View.MessageNumber) return;
    timedMessage_ = emu_.View.MessageNumber;
    // SetInterval also moves the due time, so a new message arriving while the timer runs gets its
    // full interval; SetEnabled alone would not restart it.
    MessageTimer.SetInterval(interval);
    MessageTimer.SetEnabled(true);
}

void PanelTimers::SpinTimer_Timer() {
    // The wait is counted in ticks, not time. The timer fires at most once per loop turn, so with
    // 16 ms turns 400 ticks last about 6.4 seconds.
    if (++SpinTicks < 400) return;
    SpinTicks = 0;
    if (sendSpinResults) sendSpinResults();
    // Stopping comes after the callback, so a restart made inside sendSpinResults would be undone
    // here.
    SpinTimer.SetEnabled(false);
}

void PanelTimers::DragTimer_Timer() {
    if (display_.FullScreen) return;
    const WindowRect& main = Placement.Main;
    // The position is polled, and nothing moves until the main window has.
    if (main.Left == LastMainLeft && main.Top == LastMainTop) return;
    LastMainLeft = main.Left;
    LastMainTop = main.Top;
    RefreshSideBarPositions();
    // Replaces the panel place RefreshSideBarPositions has just set. With main at Left 1000, Top
    // 500 and Height 690, that call gives 1045 and 1190, and these lines make it 1000 and 1191.
    Placement.Panel.Left = main.Left;
    Placement.Panel.Top = main.Top + main.Height + 1;
    Placement.Panel.Width = main.Width;
}

void PanelTimers::RefreshSideBarPositions() {
    if (display_.FullScreen || Placement.MainMinimised || Placement.MainMaximised) return;
    WindowRect& main = Placement.Main;
    Placement.Panel.Left = main.Left + 45;
    // The height is fixed by AeroEnable and must be set before the panel's top is worked out from
    // it.
    main.Height = state_.AeroEnable ? 860 : 690;
    Placement.Panel.Top = main.Top + main.Height;
    int32_t offset = 0;
    if (Placement.LayoutHelpers.Visible) {
        Placement.LayoutHelpers.Top = main.Top;
        Placement.LayoutHelpers.Left = main.Left + main.Width + 1;
        // Stacks the tools under the helpers: a helpers height of 300 puts the tools 301 below
        // main.Top, while hidden helpers leave them level with it.
        offset = Placement.LayoutHelpers.Height + 1;
    }
    if (Placement.LayoutTools.Visible) {
        Placement.LayoutTools.Top = main.Top + offset;
        Placement.LayoutTools.Left = main.Left + main.Width + 1;
    }
}

void PanelTimers::MouseWheel(int32_t mouseKeys, int32_t rotation, int32_t, int32_t) {
    render::ViewState& view = emu_.View;
    if (state_.GameRunning) {
        bool horizontal = mouseKeys == 16;
        int32_t& scroll = horizontal ? view.ScrollX : view.ScrollY;
        int32_t limit = horizontal ? view.ScrollMaxX : view.ScrollMaxY;
        // Clamped at both ends: at 40, a positive rotation gives max(-25, 0) = 0. A rotation of
        // zero counts as scrolling on.
        scroll = rotation <= 0 ? std::min(scroll + 65, limit) : std::max(scroll - 65, 0);
        return;
    }
    FrontEndState& fe = state_.FrontEnd;
    if (fe.ScreenState != Screen::Library) return;
    // The list moves one row at a time and stops 20 short of the count: 50 entries stop at 30, and
    // 20 or fewer never leave 0.
    int32_t& top = fe.Nav.FrontEndScroll;
    if (rotation > 0)
        top = std::max(top - 1, 0);
    else if (top < fe.ListCount - 20)
        top += 1;
}

// A kit whose loop always runs settles it; otherwise the hook answers, and an empty hook means
// false.
bool PanelTimers::BoardLoopRunning() const {
    const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    if (kit != nullptr && kit->LoopAlwaysRuns()) return true;
    return Call(hooks_.boardRunning, emu_.CurrentTech);
}

void PanelTimers::ExitGame() {
    if (!state_.GameRunning) {
        if (unloadMainWindow) unloadMainWindow();
        return;
    }
    // Full screen asks nothing: the layout is saved unprompted, and the frame is rendered directly
    // so that the message appears before the teardown.
    if (display_.FullScreen) {
        emu_.View.ShowMessage("Exiting...");
        Call(hooks_.renderGameFrame);
        Call(hooks_.saveLayout);
        LeaveGame(online_.ConnectionLost());
        return;
    }
    if (state_.OnlineGameRunning) {
        if (boxes_.Show("Do you want to end Online Game?", MsgBoxButtons::YesNo, "Orvex") !=
            MsgBoxResult::Yes)
            return;
        bool stopped = !BoardLoopRunning();
        if (stopped || online_.ConnectionLost()) {
            LeaveGame(true);
            return;
        }
        // With the board still running and the connection up, only the request is raised; the game
        // is not left in this call.
        state_.EndOnlineGameRequest = 1;
        return;
    }
    if (state_.ChallengeActive) {
        if (boxes_.Show("Do you want to end challenge?", MsgBoxButtons::YesNo, "Orvex") !=
            MsgBoxResult::Yes)
            return;
        if (BoardLoopRunning() && !online_.ConnectionLost()) state_.EndOnlineGameRequest = 1;
        return;
    }
    MsgBoxResult answer = boxes_.Show("Do you want to save changes to your layout?",
                                      MsgBoxButtons::YesNoCancel, "Orvex");
    // Cancel keeps the game running; No leaves without saving.
    if (answer == MsgBoxResult::Cancel) return;
    if (answer == MsgBoxResult::Yes) Call(hooks_.saveLayout);
    LeaveGame(false);
}

void PanelTimers::ReceiveGameEnd() {
    LeaveGame(false);
    state_.OnlineGameRunning = 0;
    state_.FrontEnd.Nav.FrontEndMessage.clear();
}

void PanelTimers::LeaveGame(bool dataLost) {
    Call(hooks_.clearLayoutBuffers);
    Call(hooks_.stopBoard, emu_.CurrentTech);
    if (emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech)) kit->Machine().Stop();
    clear_.CurrentFolderCleanUp(state_.InstanceNumber);
    clear_.ClearEmulator();
    state_.GameRunning = 0;
    state_.MainCaption = "Orvex";
    state_.LayoutEdited = 0;
    emu_.View.ScrollX = 0;
    emu_.View.ScrollY = 0;
    // Ticked and disabled, so that the click leaves edit mode.
    menu_.SetEnabled(MenuItem::EditSwitch, false);
    menu_.SetChecked(MenuItem::EditSwitch, true);
    menu_.MenuEditSwitch_Click();
    menu_.SetEnabled(MenuItem::SaveOrvex, false);
    state_.FrontEnd.ScreenState = Screen::MainMenu;
    Call(hooks_.loadScreenComponents);
    // Comes after GameRunning is cleared and the menu screen is loaded, so the next tick draws the
    // main menu and not a game frame.
    RenderTimer.SetEnabled(true);
    if (dataLost)
        Call(hooks_.addChatLine,
             "An error occured, you have been exited from the game but some data has been lost.");
}

}  // namespace orvex::shell
