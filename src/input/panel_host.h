#pragma once
// What the panel input needs of the rest of the program. The application
// implements these over the running board, the shell's windows and menus,
// the layout designer, online play and the front end; tests use recording
// fakes. Each call is made on the window thread between emulation slices.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/tech_type.h"
#include "input/coin_signals.h"
#include "render/model/edit_state.h"
#include "render/model/view_state.h"

namespace orvex::input {

enum class PointerShape : int32_t { Default, Plus, VerticalSize, HorizontalSize };

// The front-end screens' share of the panel's mouse events; called while no
// machine runs or while a mini-game screen is up.
class FrontEndInput {
  public:
    virtual ~FrontEndInput() = default;
    virtual void FrontEndMouseDown(int32_t button, int32_t shift, float x, float y) = 0;
    virtual void FrontEndMouseMove(int32_t buttons, int32_t shift, float x, float y) = 0;
    virtual void FrontEndMouseUp(int32_t button, int32_t shift, float x, float y) = 0;
    // The pointer went where the screen no longer hears it (off the window,
    // or onto the menu bar and the windows over the screen).
    virtual void FrontEndPointerGone() = 0;
};

// The running platform's coin inputs and the panel's sounds.
class CoinInput {
  public:
    virtual ~CoinInput() = default;
    // The inline sound's coin-reject state: coins are bounced with a sound.
    virtual bool CoinRejectFlag() const = 0;
    // How the running board's coin inputs take a panel coin.
    virtual CoinWiring Wiring() const = 0;
    // A coin from the panel is still signalled or locked out.
    virtual bool CoinInProgress() const = 0;
    virtual void SetCoinInProgress() = 0;
    virtual void SetLastCoinKind(int32_t coinType) = 0;
    // Applies a coin to the platform's inputs: the pattern, S10 switches or
    // coin line of the signal, CoinDelay from the platform's coin-delay box
    // when the signal sets it, and on the MPU4 the CB1 rule of PIA IC5.
    virtual void SignalCoin(const CoinSignal& signal) = 0;
    // Plays one of the extra samples at the extra-sound volume and centre pan.
    virtual void PlayExtraSample(int32_t index) = 0;
};

class PanelHost {
  public:
    virtual ~PanelHost() = default;

    // Program state the routing reads.
    virtual bool GameRunning() const = 0;
    virtual bool MiniGameActive() const = 0;
    virtual bool OnlineGameRunning() const = 0;
    virtual bool ChallengeActive() const = 0;
    // Whether the chat overlay is drawn on the panel this frame.
    virtual bool ChatOverlayShown() const = 0;
    virtual render::WindowSize PanelWindow() const = 0;

    // The current platform's switch window redraws from the switch matrix.
    virtual void RefreshSwitchWindow() = 0;

    // Play keys.
    virtual void ExitGame() = 0;
    // Writes the current platform's brightness box, whose handler stores it.
    virtual void WriteBackBrightBox(std::string_view text) = 0;
    virtual void SetAntiAliasStates(int32_t on) = 0;

    // Ctrl keys; the platform-window calls name the current platform's.
    // Whether the current platform has configuration and switch windows.
    virtual bool PlatformWindows() const = 0;
    // Ctrl+R's log text on the current platform in this mode; empty where
    // the key does nothing.
    virtual std::string_view TechResetText(bool playMode) const = 0;
    // Whether Ctrl+R resets the current platform's board in this mode.
    virtual bool BoardResets(bool playMode) const = 0;
    virtual bool AutoSpeedTicked() const = 0;
    virtual void SetAutoSpeedTicked(bool ticked) = 0;
    virtual void ShowConfigWindow() = 0;
    virtual void ShowSwitchWindow() = 0;
    virtual void ToggleEditMode() = 0;
    virtual void ToggleSpeedMeter() = 0;
    virtual void GridUnusedLamps() = 0;
    virtual void HideUnusedLamps() = 0;
    virtual void ToggleLampAutoSizeBox() = 0;
    virtual bool MachineMuted() const = 0;
    virtual void SetAllMuted(bool muted) = 0;
    virtual void SaveLayout() = 0;
    virtual void ShowWizard() = 0;
    // Run control: requests served by the top-level loop, which runs the
    // board's slices; a key handler never runs a loop of its own.
    virtual void StopBoard() = 0;
    virtual void ResetBoard() = 0;
    virtual void RunBoard() = 0;
    virtual void SetRenderTimer(bool enabled) = 0;

    // The layout designer.
    virtual void RefreshTools(render::EditKind kind) = 0;
    // Shows a tab of the layout tool window with the component in its number
    // boxes (led is -1 unless an LED of a group was picked).
    virtual void ShowToolTab(render::EditKind kind, int32_t number, int32_t led) = 0;
    // Fits lamp n to the lamp art around a canvas point; 0 when none is there.
    virtual int32_t LampAutoSize(int32_t lamp, int32_t x, int32_t y) = 0;
    // Enables the lamp-art menu's entries for a canvas point; 0 outside the machine.
    virtual int32_t CheckForMenuEnable(int32_t x, int32_t y) = 0;
    virtual void OpenLampArtMenu(float x, float y) = 0;
    virtual void ClearMultiSelList() = 0;
    virtual void AddMultiSelListEntry(std::string_view entry) = 0;
    virtual void SetPointer(PointerShape shape) = 0;

    // Online chat: the Send button, and each key typed on the panel.
    virtual void SendChatLine() = 0;
    virtual void ChatKeyDown(int32_t keyCode, int32_t shift) = 0;
};

}  // namespace orvex::input
