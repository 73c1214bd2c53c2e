#pragma once
// The program-wide values the shell keeps for the rest of the program, and
// the hooks through which it reaches subsystems that plug in from outside
// (front end, packages, renderer, boards, their windows). A hook left empty
// does nothing, so the shell runs before those subsystems exist.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/tech_type.h"
#include "core/shell/front_end_state.h"
#include "sound/sound_settings.h"

namespace orvex::shell {

using SoundVolumes = sound::SoundSettings;

// The chat and online options the launcher reads and the options window sets.
struct ChatOptions {
    uint8_t MiniGamesEnable = 0;
    uint8_t ChatSounds = 0;
    uint8_t ClassicChat = 0;
    int32_t ShowTotal = 0;
    int16_t ChatPlacement = 0;
    int16_t ChatHeight = 0;
    int16_t ChatWidth = 0;
    int32_t ShowChat = 0;  // `ChatShown`
    // The separate chat window of the classic chat style is shown.
    int32_t ChatWindowShown = 0;
};

struct ShellState {
    int32_t InstanceNumber = 0;
    int32_t OfflineMode = 0;
    int32_t ForcedTech = 0;
    double SessionStartTime = 0.0;
    double SessionWinLoss = 0.0;
    std::array<int32_t, 2> StartRequestAllowed{};

    int32_t GameRunning = 0;
    int32_t GameStarted = 0;
    int32_t MiniGameActive = 0;
    int32_t OnlineGameRunning = 0;
    int32_t ChallengeActive = 0;
    int32_t EndOnlineGameRequest = 0;
    int32_t SaveStateRequest = 0;
    int32_t AeroEnable = 0;
    int32_t LayoutPackageVersion = 0;  // format word of the loaded package
    std::string MainCaption = "Orvex";
    std::string LoadingLabel;
    // The label shows over the panel until the front end is first drawn.
    bool LoadingLabelVisible = true;
    // Set once edit mode was entered for the loaded layout: closing in full
    // screen then still asks whether to save it.
    int32_t LayoutEdited = 0;

    SoundVolumes Volumes;
    FrontEndState FrontEnd;
    ChatOptions Chat;

    // The top-level loop ends the program once this is set.
    bool EndProgram = false;
};

// Window names as the menus, the clear and the views know them.
using WindowName = std::string_view;

struct ShellHooks {
    // Start-up and launch.
    std::function<void()> loadGfxLibrary;
    std::function<void()> initFontMetrics;
    // Scans the library, telling `progress` each layout name as it is read.
    std::function<void(const std::function<void(const std::string&)>& progress)> scanLayoutLibrary;
    // Handles the window's waiting events and shows the window as it now is.
    std::function<void()> runPendingEvents;
    std::function<void()> loadScreenComponents;
    std::function<void(int32_t)> loadComponentElement;
    std::function<void()> loadSoundPack;
    std::function<void()> clearPackageBuffers;
    std::function<void()> updateVolumeForm;
    // The main window's load: create the panel's device.
    std::function<void()> initialiseDevice;
    std::function<void()> releaseDevice;

    // Windows of other subsystems.
    std::function<bool(WindowName)> windowAvailable;
    std::function<void(WindowName, std::string_view caption)> showWindow;
    std::function<void(WindowName)> unloadWindow;

    // Layout, boards and renderer.
    std::function<void()> saveLayout;
    // Whether the loaded layout was edited since it was loaded or saved;
    // unset, it always counts as edited.
    std::function<bool()> layoutChanged;
    std::function<void()> loadState;
    std::function<void()> releaseLayoutTextures;
    std::function<void()> clearSoundTables;
    std::function<void()> clearLayoutBuffers;
    std::function<void(core::TechType)> resetBoard;
    // Sets the board running; the top-level loop runs its slices.
    std::function<void(core::TechType)> runBoard;
    std::function<bool(core::TechType)> boardRunning;
    std::function<void(core::TechType)> stopBoard;
    std::function<void(core::TechType)> refreshSwitches;
    std::function<void()> renderGameFrame;
    std::function<void()> renderFrontEnd;
    std::function<void(std::string_view)> addChatLine;
    std::function<void(const std::string&)> removeBlackFromFile;
    std::function<void()> importLamps;
    std::function<void()> refreshSideBarPositions;
};

// Whether leaving the loaded layout should ask to save it.
inline bool LayoutChanged(const ShellHooks& hooks) {
    return !hooks.layoutChanged || hooks.layoutChanged();
}

template <class F, class... A>
auto Call(const std::function<F>& hook, A&&... args) {
    using R = typename std::function<F>::result_type;
    if (!hook) return R();
    return hook(std::forward<A>(args)...);
}

}  // namespace orvex::shell
