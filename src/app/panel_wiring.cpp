/*
 * Answers the questions of the panel's input and carries out its requests, mostly by reading the
 * shell's state or calling its hooks. Requests about the board go to the kit or the facts of the
 * shell's current technology, looked up again on each call, so that a change of layout needs no
 * rewiring here. Chat, designer and artwork requests go through pointers set from outside; while
 * one is null, its requests do nothing or give 0. The free functions decide between the chat
 * overlay and the chat window from the same options.
 */
#include "app/panel_wiring.h"

#include "app/artwork_views/artwork_views.h"
#include "app/designer_views/designer_views.h"
#include "core/shell/main_menu.h"
#include "core/shell/shell.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "online/online_client.h"
#include "render/panel/chat_overlay.h"
#include "render/panel/panel_renderer.h"

namespace orvex::app {

using shell::Call;

namespace {

// Nothing is kept between calls, so the kit follows CurrentTech. It can be null, and callers test
// for that before use.
emulator::BoardKit* CurrentKit(shell::Shell& shell) {
    return shell.Emu.KitFor(shell.Emu.CurrentTech);
}

}  // namespace

bool ShellPanelHost::GameRunning() const {
    return shell_.State.GameRunning != 0;
}

bool ShellPanelHost::MiniGameActive() const {
    return shell_.State.MiniGameActive != 0;
}

bool ShellPanelHost::OnlineGameRunning() const {
    return shell_.State.OnlineGameRunning != 0;
}

bool ShellPanelHost::ChallengeActive() const {
    return shell_.State.ChallengeActive != 0;
}

// Offline, with chat switched off, or with classic chat the answer is no before the help key is
// looked at.
bool ChatOverlayDrawn(const shell::ShellState& state, bool shortcutHelpHeld) {
    if (state.OfflineMode != 0 || state.Chat.ShowChat == 0 || state.Chat.ClassicChat != 0)
        return false;
    // A box not drawn takes neither clicks nor the keyboard.
    const bool machineFrame = state.GameRunning != 0 && state.MiniGameActive == 0;
    // A running machine with the shortcut help held gives false. On the front end, or while a mini
    // game is active, machineFrame is false and the overlay stays whether the help is held or not.
    return !machineFrame || !shortcutHelpHeld;
}

bool ChatWindowWanted(const shell::ShellState& state) {
    return state.OfflineMode == 0 && state.Chat.ShowChat != 0 && state.Chat.ClassicChat != 0;
}

// Copies the online status first, since the renderer would otherwise draw the chat with the values
// its Status last held.
void DrawFrontEndChat(render::PanelRenderer& renderer, const shell::ShellState& state) {
    // No machine frame prepares the status on the front end.
    renderer.Status.OfflineMode = state.OfflineMode;
    renderer.Status.OnlineGameRunning = state.OnlineGameRunning;
    // As the machine's frame decides it, from the overlay's own switches.
    const render::ChatOverlay& chat = renderer.Chat;
    // The overlay's copies of the switches are tested, not state.Chat, so a changed option shows
    // here only once FeedChatOverlay has copied it. Offline mode comes straight from the state.
    if (state.OfflineMode == 0 && chat.ShowChat != 0 && chat.ClassicChat == 0)
        renderer.RenderChatWindow();
}

bool ShellPanelHost::ChatOverlayShown() const {
    return ChatOverlayDrawn(shell_.State, shell_.Emu.View.ShortcutHelpHeld != 0);
}

// Sends the typed line as it stands; ChatKeyDown is the path that strips line breaks first.
void ShellPanelHost::SendChatLine() {
    if (Online == nullptr || Chat == nullptr) return;
    // The overlay's Send is the chat window's Send: an empty line sends
    // nothing, and a sent line leaves the input empty.
    if (Chat->ChatTypedLine.empty()) return;
    Online->SendChat(Chat->ChatTypedLine);
    Chat->ChatTypedLine.clear();
}

// Sends on key code 13, the value of '\r', and ignores other keys.
void ShellPanelHost::ChatKeyDown(int32_t keyCode, int32_t) {
    if (Online == nullptr || Chat == nullptr || keyCode != 13) return;
    // A reference, so stripping and clearing change the overlay's own input. A line of only "\r\n"
    // is stripped to nothing and not sent, which also leaves the input empty.
    std::string& line = Chat->ChatTypedLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) return;
    Online->SendChat(line);
    line.clear();
}

void ShellPanelHost::RefreshSwitchWindow() {
    Call(shell_.Hooks.refreshSwitches, shell_.Emu.CurrentTech);
}

void ShellPanelHost::ShowConfigWindow() {
    // An empty name means that the current technology has no such window. The hook is then asked
    // whether the named window is available before it is shown.
    const std::string_view window = shell::BoardWindowsOf(shell_.Emu.CurrentTech).Config;
    if (!window.empty() && Call(shell_.Hooks.windowAvailable, window))
        Call(shell_.Hooks.showWindow, window, std::string_view{});
}

void ShellPanelHost::ShowSwitchWindow() {
    const std::string_view window = shell::BoardWindowsOf(shell_.Emu.CurrentTech).IO;
    if (!window.empty() && Call(shell_.Hooks.windowAvailable, window))
        Call(shell_.Hooks.showWindow, window, std::string_view{});
}

void ShellPanelHost::WriteBackBrightBox(std::string_view text) {
    // The box's change stores it in the layout.
    if (emulator::BoardKit* kit = CurrentKit(shell_)) kit->SetBackBright(text);
}

// Judged by the name of the configuration window alone: a kit whose facts leave it empty counts as
// having no windows, and BoardResets relies on this.
bool ShellPanelHost::PlatformWindows() const {
    const emulator::BoardKit* kit = CurrentKit(shell_);
    return kit != nullptr && !kit->Facts().Windows.Config.empty();
}

// Gives an empty text when the current technology has no facts.
std::string_view ShellPanelHost::TechResetText(bool playMode) const {
    const boards::PlatformFacts* facts = emulator::PlatformFactsOf(shell_.Emu.CurrentTech);
    if (facts == nullptr) return {};
    return playMode ? facts->Reset.Play : facts->Reset.Edit;
}

// A kit without windows gives true for edit mode and false for play mode; without a kit both are
// false.
bool ShellPanelHost::BoardResets(bool playMode) const {
    // A board without its windows resets only from edit mode.
    return PlatformWindows() || (!playMode && CurrentKit(shell_) != nullptr);
}

bool ShellPanelHost::AutoSpeedTicked() const {
    emulator::BoardKit* kit = CurrentKit(shell_);
    return kit != nullptr && kit->AutoSpeedTicked();
}

void ShellPanelHost::SetAutoSpeedTicked(bool ticked) {
    if (emulator::BoardKit* kit = CurrentKit(shell_)) kit->SetAutoSpeedTicked(ticked);
}

void ShellPanelHost::ToggleSpeedMeter() {
    shell_.Menu.Click(shell::MenuItem::ShowEmuSpeed);
}

void ShellPanelHost::ExitGame() {
    shell_.Panel.ExitGame();
}

void ShellPanelHost::ToggleEditMode() {
    shell_.Menu.MenuEditSwitch_Click();
}

bool ShellPanelHost::MachineMuted() const {
    return shell_.State.Volumes.MachineMute != 0;
}

// When SetMuteBoxes is set it does the whole job and the state is not written here. Without it the
// two mute fields are set directly.
void ShellPanelHost::SetAllMuted(bool muted) {
    // The volume window's two boxes, whose handlers mute the output.
    if (SetMuteBoxes) return SetMuteBoxes(muted);
    shell_.State.Volumes.MachineMute = muted ? 1 : 0;
    shell_.State.Volumes.ExtraMute = muted ? 1 : 0;
}

void ShellPanelHost::ShowWizard() {
    Call(shell_.Hooks.showWindow, "WizardForm", std::string_view{});
}

void ShellPanelHost::SaveLayout() {
    Call(shell_.Hooks.saveLayout);
}

void ShellPanelHost::StopBoard() {
    Call(shell_.Hooks.stopBoard, shell_.Emu.CurrentTech);
}

void ShellPanelHost::ResetBoard() {
    Call(shell_.Hooks.resetBoard, shell_.Emu.CurrentTech);
}

void ShellPanelHost::RunBoard() {
    Call(shell_.Hooks.runBoard, shell_.Emu.CurrentTech);
}

void ShellPanelHost::SetRenderTimer(bool enabled) {
    shell_.Panel.RenderTimer.SetEnabled(enabled);
}

void ShellPanelHost::GridUnusedLamps() {
    if (Designer) Designer->Helpers().Vis(designer::VisCommand::GridUnusedLamps);
}

void ShellPanelHost::HideUnusedLamps() {
    if (Designer) Designer->Helpers().Vis(designer::VisCommand::HideUnusedLamps);
}

// Flips the box through its Set: 0 becomes 1, and another value becomes 0.
void ShellPanelHost::ToggleLampAutoSizeBox() {
    if (!Designer) return;
    designer::Choice& box = Designer->Helpers().LampAutoSizeChk;
    box.Set(box.Value() != 0 ? 0 : 1);
}

void ShellPanelHost::RefreshTools(render::EditKind kind) {
    if (Designer) Designer->Tools().RefreshTools(kind);
}

void ShellPanelHost::ShowToolTab(render::EditKind kind, int32_t number, int32_t led) {
    if (Designer) Designer->Tools().ShowToolTab(kind, number, led);
}

int32_t ShellPanelHost::LampAutoSize(int32_t lamp, int32_t x, int32_t y) {
    return Artwork != nullptr ? Artwork->LampAutoSize(lamp, x, y) : 0;
}

int32_t ShellPanelHost::CheckForMenuEnable(int32_t x, int32_t y) {
    return Artwork != nullptr ? Artwork->CheckForMenuEnable(x, y) : 0;
}

void ShellPanelHost::OpenLampArtMenu(float x, float y) {
    if (Artwork != nullptr) Artwork->OpenLampArtMenu(x, y);
}

}  // namespace orvex::app
