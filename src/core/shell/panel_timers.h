#pragma once
// The panel window's timers and the public methods that glue the renderer to
// the rest of the program: the front end's render timer, game start, the
// intro fades, the on-screen message, the spin-wheel hand-over, docking,
// leaving a game, side-bar positions and the mouse wheel.

#include <cstdint>
#include <functional>

#include "core/shell/shell_state.h"
#include "core/shell/timer_service.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::shell {

class EmulatorClear;
class MainMenu;
class OnlineClient;
struct DisplaySettings;

// A window's place in twips.
struct WindowRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Visible = false;
};

struct WindowPlacement {
    WindowRect Main;
    bool MainMinimised = false;
    bool MainMaximised = false;
    WindowRect Panel;
    WindowRect LayoutHelpers;
    WindowRect LayoutTools;
};

inline constexpr int32_t kTwipsPerPixel = 15;

class PanelTimers {
  public:
    PanelTimers(TimerService& timers, ShellState& state, emulator::Emulator& emu,
                const DisplaySettings& display, platform::MessageBoxes& boxes,
                const ShellHooks& hooks, OnlineClient& online, MainMenu& menu,
                EmulatorClear& clear);

    Timer& RenderTimer;
    Timer& GameStartTimer;
    Timer& IntroTimer;
    Timer& MessageTimer;
    Timer& SpinTimer;
    Timer& DragTimer;

    int32_t SpinTicks = 0;
    int32_t LastMainLeft = 0;
    int32_t LastMainTop = 0;
    WindowPlacement Placement;

    // Closing the main window (its unload); set by the shell.
    std::function<void()> unloadMainWindow;
    std::function<void()> sendSpinResults;

    void RenderTimer_Timer();
    void GameStartTimer_Timer();
    void IntroTimer_Timer();
    void MessageTimer_Timer();
    // A frame showing the panel's message was presented: the message timer
    // starts for a message it is not already timing.
    void MessageFramePresented(int32_t interval);
    void SpinTimer_Timer();
    void DragTimer_Timer();

    void ExitGame();
    // Leaves the running game: its board stops, the working folder and the
    // emulator are cleared and the front end's main menu shows.
    void LeaveGame(bool dataLost);
    void RefreshSideBarPositions();
    void MouseWheel(int32_t mouseKeys, int32_t rotation, int32_t xPos, int32_t yPos);

    // The server ended the shared game (message 22): the machine is left,
    // the working folder emptied and the main menu shown, whether or not a
    // game ran.
    void ReceiveGameEnd();

  private:
    bool BoardLoopRunning() const;

    uint32_t timedMessage_ = 0;

    ShellState& state_;
    emulator::Emulator& emu_;
    const DisplaySettings& display_;
    platform::MessageBoxes& boxes_;
    const ShellHooks& hooks_;
    OnlineClient& online_;
    MainMenu& menu_;
    EmulatorClear& clear_;
};

}  // namespace orvex::shell
