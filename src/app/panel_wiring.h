#pragma once
// What the panel input reaches of the rest of the program, answered by the
// shell and the designer's windows.

#include <cstdint>
#include <functional>
#include <string_view>

#include "input/panel_host.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::shell {
class Shell;
}
namespace orvex::online {
class OnlineClient;
}
namespace orvex::render {
struct ChatOverlay;
class PanelRenderer;
}
namespace orvex::shell {
struct ShellState;
}

namespace orvex::app {

namespace designer_views {
class DesignerViews;
}
namespace artwork_views {
class ArtworkViews;
}

// Whether the panel shows the chat overlay now: the front end draws it over
// every screen, a machine's frame gives way to the F1 help.
bool ChatOverlayDrawn(const shell::ShellState& state, bool shortcutHelpHeld);
// The chat's own window stands in for the overlay only with classic chat.
bool ChatWindowWanted(const shell::ShellState& state);
// The overlay as the front end's frame ends: drawn into the open scene after
// the screen, when it is wanted.
void DrawFrontEndChat(render::PanelRenderer& renderer, const shell::ShellState& state);

class ShellPanelHost final : public input::PanelHost {
  public:
    explicit ShellPanelHost(shell::Shell& shell) : shell_(shell) {}

    // The panel's size in window pixels, kept by the application.
    render::WindowSize Window{1024.0f, 768.0f};
    // The pointer the edit-mode tools ask for; the window shows it.
    input::PointerShape Pointer = input::PointerShape::Default;
    // The designer's windows, which edit mode's clicks and keys reach.
    designer_views::DesignerViews* Designer = nullptr;
    // The artwork tools, which edit mode's lamp-art clicks reach.
    artwork_views::ArtworkViews* Artwork = nullptr;
    // The online client, which the chat overlay's lines go to, and the
    // overlay whose typed line they are.
    online::OnlineClient* Online = nullptr;
    render::ChatOverlay* Chat = nullptr;
    // Ticks or clears the volume window's machine and extra mute boxes.
    std::function<void(bool muted)> SetMuteBoxes;

    bool GameRunning() const override;
    bool MiniGameActive() const override;
    bool OnlineGameRunning() const override;
    bool ChallengeActive() const override;
    bool ChatOverlayShown() const override;
    render::WindowSize PanelWindow() const override { return Window; }
    void RefreshSwitchWindow() override;
    void ExitGame() override;
    void WriteBackBrightBox(std::string_view text) override;
    // Every frame sets the anti-aliasing states from the view.
    void SetAntiAliasStates(int32_t) override {}
    bool PlatformWindows() const override;
    std::string_view TechResetText(bool playMode) const override;
    bool BoardResets(bool playMode) const override;
    bool AutoSpeedTicked() const override;
    void SetAutoSpeedTicked(bool ticked) override;
    void ShowConfigWindow() override;
    void ShowSwitchWindow() override;
    void ToggleEditMode() override;
    void ToggleSpeedMeter() override;
    void GridUnusedLamps() override;
    void HideUnusedLamps() override;
    void ToggleLampAutoSizeBox() override;
    bool MachineMuted() const override;
    void SetAllMuted(bool muted) override;
    void SaveLayout() override;
    void ShowWizard() override;
    void StopBoard() override;
    void ResetBoard() override;
    void RunBoard() override;
    void SetRenderTimer(bool enabled) override;
    void RefreshTools(render::EditKind kind) override;
    void ShowToolTab(render::EditKind kind, int32_t number, int32_t led) override;
    int32_t LampAutoSize(int32_t lamp, int32_t x, int32_t y) override;
    int32_t CheckForMenuEnable(int32_t x, int32_t y) override;
    void OpenLampArtMenu(float x, float y) override;
    void ClearMultiSelList() override {}
    void AddMultiSelListEntry(std::string_view) override {}
    void SetPointer(input::PointerShape shape) override { Pointer = shape; }
    void SendChatLine() override;
    void ChatKeyDown(int32_t keyCode, int32_t shift) override;

  private:
    shell::Shell& shell_;
};

}  // namespace orvex::app
