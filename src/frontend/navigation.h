#pragma once
// Front-end navigation: the mouse side of the front-end screens. For each
// screen the regions that react, the hover and press marks the screens draw,
// and what a release does. The panel input dispatch calls the three handlers
// while no layout runs or while a mini-game screen is up.

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/front_end_state.h"
#include "input/panel_host.h"

namespace orvex::layoutfiles {
class GameViewer;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::frontend {

// Results of online play's last library check of the chosen game or
// challenge: 0 all present, 1 one missing, 2 none set.
struct LibraryCheckResult {
    int32_t DotMatrix = 0;
    int32_t ProgramRoms = 0;
    int32_t SoundRoms = 0;
    int32_t Layout = 0;
};

// What the handlers reach outside the front end. A hook left empty does
// nothing; a count left empty reads 0.
struct NavigationHooks {
    std::function<void()> LoadScreenComponents;
    // Draws one front-end frame at once and runs pending window events.
    std::function<void()> DrawNow;
    std::function<void()> EnableMenus;
    std::function<void()> ShowWizard;
    std::function<void()> UnloadMainWindow;
    std::function<void(int32_t listPosition)> LoadPreviewGfx;
    std::function<void()> ReleasePreviewGfx;
    // The local game viewer's Play, with the program's load hooks.
    std::function<void()> PlaySelected;

    std::function<void(int32_t)> SendScreenState;
    std::function<void()> SendRequestArcadeList;
    std::function<void(int32_t arcadeIndex)> SendRequestArcadeInfo;
    std::function<void()> SendRequestGameDetails;
    std::function<void()> SendRequestGameStart;
    std::function<void()> SendRequestChallengeDetails;
    std::function<void()> SendRequestChallengeStart;
    std::function<void()> CallForBingo;
    std::function<void()> StopSpin;
    std::function<bool()> SpinWaitingForStop;
    std::function<int32_t()> ArcadeCount;
    std::function<int32_t()> ArcadeGameCount;
    // ArcadeGameList status of the chosen game (1 "Available To Play").
    std::function<int32_t()> ChosenGameStatus;
    std::function<LibraryCheckResult()> LastLibraryCheck;
};

class FrontEndNavigation final : public input::FrontEndInput {
  public:
    FrontEndNavigation(FrontEndState& state, layoutfiles::GameViewer& viewer,
                       platform::MessageBoxes& boxes, NavigationHooks hooks)
        : state_(state), viewer_(viewer), boxes_(boxes), hooks_(std::move(hooks)) {}

    // Window pixel positions; every mouse button acts alike.
    void FrontEndMouseDown(int32_t button, int32_t shift, float x, float y) override;
    void FrontEndMouseMove(int32_t buttons, int32_t shift, float x, float y) override;
    void FrontEndMouseUp(int32_t button, int32_t shift, float x, float y) override;
    // A button pressed or hovered returns to its normal look; the press is
    // abandoned, so coming back and releasing does not act on it.
    void FrontEndPointerGone() override;

    // The item of the current screen under a window pixel, 0 for none.
    int32_t ItemAt(float x, float y) const;

    // The display resolution of the display settings.
    float ResolutionWidth = 1024.0f;
    float ResolutionHeight = 768.0f;

  private:
    void ChangeScreen(int32_t screen);
    bool Inside(int32_t item, float x, float y) const;
    void ReleaseMainMenu(float x, float y);
    void ReleaseLibrary(float x, float y);
    void ReleaseLayoutInfo(float x, float y);
    void ReleaseArcadeList(float x, float y);
    void ReleaseArcadeInfo(float x, float y);
    void ReleaseStartScreen(float x, float y, bool challenge);
    // The refusal text of the start button's checks; empty when all pass.
    std::string StartRefusal(bool challenge) const;

    FrontEndState& state_;
    layoutfiles::GameViewer& viewer_;
    platform::MessageBoxes& boxes_;
    NavigationHooks hooks_;
};

}  // namespace orvex::frontend
