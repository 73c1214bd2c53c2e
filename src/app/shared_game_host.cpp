/*
 * Builds the callbacks through which a take-over of a shared online game drives the shell, the
 * game session and the board. Every callback that uses the parts holds its own copy of them, but
 * the emulator, shell and session inside are references, so those must outlive the returned host.
 * Loading leaves the board stopped, and applying a state starts it. The load, roll-back and
 * running callbacks share one flag that decides whether a roll-back has a layout to drop.
 */
#include "app/shared_game_host.h"

#include <memory>

#include "app/game_session.h"
#include "core/shell/shell.h"
#include "emulator/emulator.h"
#include "online/lobby.h"
#include "savestate/saved_states.h"

namespace orvex::app {

namespace {

// Loads the shared game's layout from the library, stopped, and says what it
// holds for the take-over's checks.
std::optional<online::LoadedLayout> LoadForTakeOver(const SharedGameParts& p, bool& loadedHere,
                                                    const std::string& name) {
    // Cleared before the two refusals below, so a roll-back after either of them leaves a game
    // that was already running alone.
    loadedHere = false;
    const std::filesystem::path package = online::LayoutPackage(p.layoutsFolder, name);
    if (package.empty() || !std::filesystem::is_regular_file(package)) return std::nullopt;
    if (p.shell.State.GameRunning) return std::nullopt;
    // Set before PlayPackage is tried, so a load that fails part way is still dropped by rollBack.
    loadedHere = true;
    // As a local start does: the running-game screen's pictures first, so
    // the pictures the layout's displays load next are not released again.
    p.shell.State.FrontEnd.ScreenState = shell::Screen::LayoutRunning;
    shell::Call(p.shell.Hooks.loadScreenComponents);
    if (!p.session.PlayPackage(package, name)) return std::nullopt;
    // The machine waits, stopped, for its state.
    shell::Call(p.shell.Hooks.stopBoard, p.emu.CurrentTech);
    online::LoadedLayout layout;
    layout.tech = static_cast<int32_t>(p.emu.CurrentTech);
    layout.layoutVersion = p.emu.Layout.Settings.LayoutVersionNum;
    layout.layoutName = p.emu.Layout.Settings.LayoutName;
    const layoutfiles::LayoutFileData& data = p.session.Data();
    // A layout may hold fewer profiles than there are slots; the slots beyond its last profile
    // keep their initial values.
    for (size_t profile = 0; profile < layout.programRoms.size(); ++profile) {
        if (profile >= data.Profiles.size()) break;
        layout.programRoms[profile] = data.Profiles[profile].ProRom;
        layout.dotMatrixRoms[profile] = data.Profiles[profile].DotRom;
    }
    layout.soundRoms = data.Sound.SndRom;
    return layout;
}

}  // namespace

online::TakeOverHost MakeTakeOverHost(SharedGameParts p) {
    online::TakeOverHost host;
    // Only a layout the take-over loaded itself is ever dropped again.
    auto loadedHere = std::make_shared<bool>(false);
    host.status = [p](const std::string& text) {
        p.shell.State.FrontEnd.Nav.FrontEndMessage = text;
    };
    host.gameRunning = [p](bool running) { p.shell.State.OnlineGameRunning = running ? 1 : 0; };
    host.challengeActive = [p](bool active) { p.shell.State.ChallengeActive = active ? 1 : 0; };
    host.lockMenus = [p] {
        p.shell.State.StartRequestAllowed = {0, 0};
        p.shell.Menu.LockMenus();
    };
    host.unlockMenus = [p] {
        p.shell.Menu.UnlockMenus();
        p.shell.State.StartRequestAllowed = {1, 1};
        shell::NavigationState& nav = p.shell.State.FrontEnd.Nav;
        nav.StartButtonEnabled = 1;
        nav.BackButtonEnabled = 1;
    };
    host.loadLayout = [p, loadedHere](const std::string& name) {
        return LoadForTakeOver(p, *loadedHere, name);
    };
    // Checks against the machine that is current now, so loadLayout has to come first. An empty
    // result means the state passed.
    host.checkState = [p](std::span<const uint8_t> state) {
        const savestate::StateOutcome outcome =
            p.session.States().CheckStream(state, p.emu.CurrentTech);
        return outcome.ok ? std::string() : outcome.message;
    };
    // The board starts only once the state has loaded; on failure the loader's message is returned
    // and the board is not started here.
    host.applyState = [p](std::span<const uint8_t> state) {
        const savestate::StateOutcome outcome = p.session.States().LoadStream(state);
        if (!outcome.ok) return outcome.message;
        shell::Call(p.shell.Hooks.runBoard, p.emu.CurrentTech);
        return std::string();
    };
    host.rollBack = [p, loadedHere](int32_t screen) {
        shell::ShellState& state = p.shell.State;
        // Kept across the steps below, so the player still reads this message whatever leaving the
        // game or loading the screen writes there.
        const std::string status = state.FrontEnd.Nav.FrontEndMessage;
        if (*loadedHere) p.shell.Panel.LeaveGame(false);
        *loadedHere = false;
        state.FrontEnd.ScreenState = screen;
        shell::Call(p.shell.Hooks.loadScreenComponents);
        state.FrontEnd.Nav.FrontEndMessage = status;
    };
    // Clearing the flag hands the game over to the player: a later rollBack no longer drops it.
    host.running = [p, loadedHere](const std::string& caption, int32_t screen) {
        *loadedHere = false;
        shell::ShellState& state = p.shell.State;
        state.MainCaption = caption;
        // The screen's pictures were set before the layout loaded its own;
        // setting them again would release the displays' pictures.
        state.FrontEnd.ScreenState = screen;
    };
    // Goes by GameRunning rather than the flag, so it also ends a game that the running callback
    // has already handed over.
    host.leave = [p] {
        if (p.shell.State.GameRunning) p.shell.Panel.LeaveGame(false);
    };
    host.show = [p](int32_t screen) {
        p.shell.State.FrontEnd.ScreenState = screen;
        shell::Call(p.shell.Hooks.loadScreenComponents);
    };
    return host;
}

}  // namespace orvex::app
