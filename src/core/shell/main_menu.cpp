/*
 * Holds the menu bar's table, works out which entries can be used and carries out the clicks. An
 * entry is usable when no SetEnabled veto stands against it and its own condition holds at the
 * time of asking, such as a running game, an installed hook or an available window. Whole menus
 * are judged apart from their items, by the title-screen hold and the online lock. Click tests
 * neither, so a caller has to ask Enabled and MenuEnabled first. Ticks are kept here, while their
 * effects go to the emulator, the shell state or the hooks.
 */
#include "core/shell/main_menu.h"

#include <algorithm>

#include "core/shell/services.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "render/model/edit_state.h"

namespace orvex::shell {

using core::TechType;

// The last column is the window that Enabled looks for and Click opens when the item has no case
// of its own in their switches. An entry with an empty window needs such a case in both, or it
// stays greyed and does nothing. Menu titles are compared as text with the lists below, ampersand
// included.
const std::vector<MenuEntry> kMenuBar = {
    {MenuItem::ROMManager, "&Libraries", "ROM Library", ""},
    {MenuItem::GfxLibrary, "&Libraries", "Graphics Library", "ComponentGfxForm"},
    {MenuItem::LoadState, "&State", "Load", ""},
    {MenuItem::SaveState, "&State", "Save", ""},
    {MenuItem::EditSwitch, "&Layout", "Edit Mode", "LayoutToolsForm"},
    {MenuItem::SaveOrvex, "&Layout", "Orvex", ""},
    {MenuItem::SaveMAME, "&Layout", "MAME", "MameLayoutFrm"},
    {MenuItem::LayoutWiz, "&Layout", "Layout Wizards", "WizardForm"},
    {MenuItem::SmallIO, "&Layout", "Small IO Viewer", ""},
    {MenuItem::AlphaChannel, "&Tools", "Alpha Channel Editor", "AlphaChannel"},
    {MenuItem::BlackRemove, "&Tools", "Black Removal Tool", ""},
    {MenuItem::QuickSetTools, "&Tools", "Quick Settings Tools", "QuickSettingsFrm"},
    {MenuItem::LampImport, "&Tools", "Lamp Importer", ""},
    {MenuItem::ShowStatistics, "&View", "Show Statistics", "StatisticsForm"},
    {MenuItem::ShowChat, "&View", "Show Chat", ""},
    {MenuItem::ShowEmuSpeed, "&View", "Show Emu Speed", ""},
    {MenuItem::DoorSwitch, "&Switches", "Door Switch", ""},
    {MenuItem::CashDoor, "&Switches", "Cash Door", ""},
    {MenuItem::RefillSwitch, "&Switches", "Refill Key", ""},
    {MenuItem::TestSwitch, "&Switches", "Test", ""},
    {MenuItem::TestSwitch2, "&Switches", "Test2", ""},
    {MenuItem::CurrentTech, "&Options", "Current Tech", ""},
    {MenuItem::Emulator, "&Options", "Emulator", "EmuOptsFrm"},
    {MenuItem::Board1, "&Debug", "System Board 1", ""},
    {MenuItem::Board2, "&Debug", "System Board 2", ""},
    {MenuItem::SoundDebug, "&Debug", "Sound", ""},
    {MenuItem::EDC, "&Debug", "EDC", "EDCForm"},
    {MenuItem::ErrorLog, "&Debug", "Error Log", "ErrorForm"},
    {MenuItem::Volume, "&Sound", "Volume", "VolumeForm"},
    {MenuItem::SoundPlayer, "&Sound", "Samples", "MainSoundForm"},
    {MenuItem::RequestTotal, "Online", "Request Total", ""},
    {MenuItem::About, "&About", "", "AboutFrm"},
    {MenuItem::Exit, "&Exit", "", ""},
};

namespace {

// Greyed from the start until the title screen is passed.
constexpr std::array<std::string_view, 8> kHeldMenus = {
    "&Libraries", "&Layout", "&View", "&Switches", "&Options", "&Debug", "&Sound", "&About"};

// Online play greys these while a shared game is taken over or runs, so the
// player cannot load another layout or state, or change the machine.
constexpr std::array<MenuItem, 21> kOnlineLocked = {
    MenuItem::AlphaChannel,   MenuItem::BlackRemove,  MenuItem::Board1,     MenuItem::Board2,
    MenuItem::CashDoor,       MenuItem::CurrentTech,  MenuItem::DoorSwitch, MenuItem::EDC,
    MenuItem::EditSwitch,     MenuItem::ErrorLog,     MenuItem::GfxLibrary, MenuItem::LayoutWiz,
    MenuItem::LoadState,      MenuItem::RefillSwitch, MenuItem::ROMManager, MenuItem::SaveState,
    MenuItem::ShowStatistics, MenuItem::SmallIO,      MenuItem::SoundDebug, MenuItem::TestSwitch,
    MenuItem::TestSwitch2};
// Whole menus of the lock: the Layout and Libraries menus go with their
// items, saving the layout and its MAME export included.
constexpr std::array<std::string_view, 6> kOnlineLockedMenus = {
    "&State", "&Tools", "&Debug", "&Switches", "&Layout", "&Libraries"};
// None of these is in kOnlineLocked, so the two loops in LockMenus, and those in UnlockMenus,
// cannot undo each other.
constexpr std::array<MenuItem, 6> kOnlineKept = {MenuItem::Emulator,     MenuItem::ShowChat,
                                                 MenuItem::ShowEmuSpeed, MenuItem::Volume,
                                                 MenuItem::SoundPlayer,  MenuItem::About};

}  // namespace

// Items that neither list names, such as Lamp Importer and Quick Settings Tools, are held through
// onlineLocked_, which closes their whole menu in MenuEnabled.
void MainMenu::LockMenus() {
    for (MenuItem item : kOnlineKept) SetEnabled(item, true);
    for (MenuItem item : kOnlineLocked) SetEnabled(item, false);
    onlineLocked_ = true;
}

// The flags from before the lock are not remembered: the items handled here come back without a
// veto, so a caller that wants one greyed must set it again after the unlock.
void MainMenu::UnlockMenus() {
    for (MenuItem item : kOnlineLocked) SetEnabled(item, true);
    for (MenuItem item : kOnlineKept)
        if (item != MenuItem::About) SetEnabled(item, true);
    onlineLocked_ = false;
}

// A platform without facts gives empty names, which count as no window, so its Current Tech and
// Small IO entries are greyed.
boards::BoardWindowNames BoardWindowsOf(TechType tech) {
    const boards::PlatformFacts* facts = emulator::PlatformFactsOf(tech);
    return facts != nullptr ? facts->Windows : boards::BoardWindowNames{};
}

MainMenu::MainMenu(emulator::Emulator& emu, ShellState& state, const ShellHooks& hooks,
                   OnlineClient& online, FileDialogs& dialogs)
    : emu_(emu), state_(state), hooks_(hooks), online_(online), dialogs_(dialogs) {}

// The online lock is tested first and so holds even after the title screen has been passed. Before
// that, only the State, Tools, Online and Exit menus are open, the four missing from kHeldMenus.
bool MainMenu::MenuEnabled(std::string_view menu) const {
    if (onlineLocked_ && std::find(kOnlineLockedMenus.begin(), kOnlineLockedMenus.end(), menu) !=
                             kOnlineLockedMenus.end())
        return false;
    if (mainMenusEnabled_) return true;
    return std::find(kHeldMenus.begin(), kHeldMenus.end(), menu) == kHeldMenus.end();
}

// SetEnabled can only take an item away: with the veto lifted, the conditions below still decide.
// Nothing is cached, so the answer follows the current platform and game.
bool MainMenu::Enabled(MenuItem item) const {
    if (disabled_[static_cast<size_t>(item)]) return false;
    auto available = [&](std::string_view window) {
        return !window.empty() && Call(hooks_.windowAvailable, window);
    };
    const boards::BoardWindowNames board = BoardWindowsOf(emu_.CurrentTech);
    switch (item) {
        // "ROM Library" has no command of its own.
        case MenuItem::ROMManager: return false;
        case MenuItem::ShowChat:
        case MenuItem::ShowEmuSpeed:
        case MenuItem::DoorSwitch:
        case MenuItem::CashDoor:
        case MenuItem::RefillSwitch:
        case MenuItem::TestSwitch:
        case MenuItem::TestSwitch2:
        case MenuItem::RequestTotal:
        case MenuItem::Exit: return true;
        case MenuItem::EditSwitch: return state_.GameRunning != 0;
        case MenuItem::SaveOrvex: return hooks_.saveLayout != nullptr && state_.GameRunning != 0;
        // The saved-state code serves both requests: it installs loadState
        // together with the loop's save handler. A board without saved
        // states greys both: its loop never saves, and a state file holds
        // nothing it could restore.
        case MenuItem::LoadState:
        case MenuItem::SaveState: {
            // A platform with no board object is not greyed for that; only a board that reports no
            // saved states is.
            const boards::Board* running = emu_.BoardFor(emu_.CurrentTech);
            return hooks_.loadState != nullptr && state_.GameRunning != 0 &&
                   (running == nullptr || running->SavesState());
        }
        case MenuItem::BlackRemove: return hooks_.removeBlackFromFile != nullptr;
        case MenuItem::LampImport: return hooks_.importLamps != nullptr;
        // Either window is enough, as ShowBoardWindow asks for both and skips an empty hardware
        // name.
        case MenuItem::Board1: return available(board.Hardware) || available("MainDebug");
        // Only the boards with a second processor have a second debugger.
        case MenuItem::Board2: return !board.SecondCaption.empty() && available("MainDebug2");
        case MenuItem::CurrentTech: return available(board.Config);
        case MenuItem::SmallIO: return available(board.IO);
        case MenuItem::SoundDebug:
            return available("OKI6376Debug") || available("NEC7759Debug") ||
                   available("YMZ280Debug");
        default:
            for (const MenuEntry& entry : kMenuBar)
                if (entry.item == item) return available(entry.window);
            return false;
    }
}

bool MainMenu::Checked(MenuItem item) const {
    return checked_[static_cast<size_t>(item)];
}
void MainMenu::SetEnabled(MenuItem item, bool enabled) {
    disabled_[static_cast<size_t>(item)] = !enabled;
}
// Changes the tick alone. Code that turns a feature on elsewhere, as the launcher does for the
// chat after a sign-in, has to set the state itself.
void MainMenu::SetChecked(MenuItem item, bool checked) {
    checked_[static_cast<size_t>(item)] = checked;
}

// Ignoring an empty name lets callers pass a board's window names without testing each one.
void MainMenu::ShowWindow(std::string_view window, std::string_view caption) {
    if (!window.empty()) Call(hooks_.showWindow, window, caption);
}

void MainMenu::Click(MenuItem item) {
    switch (item) {
        case MenuItem::ROMManager: return;
        case MenuItem::LoadState: Call(hooks_.loadState); return;
        // Loading goes through its hook at once, while saving only leaves a request for the loop
        // to take up.
        case MenuItem::SaveState: state_.SaveStateRequest = 1; return;
        case MenuItem::EditSwitch: MenuEditSwitch_Click(); return;
        case MenuItem::SaveOrvex: Call(hooks_.saveLayout); return;
        case MenuItem::BlackRemove: BlackRemovalDialog(); return;
        case MenuItem::LampImport: Call(hooks_.importLamps); return;
        case MenuItem::ShowChat:
            // The chat state is what is flipped and the tick is copied from it. In classic chat
            // the window's shown flag follows as well.
            state_.Chat.ShowChat = state_.Chat.ShowChat ? 0 : 1;
            SetChecked(item, state_.Chat.ShowChat != 0);
            if (state_.Chat.ClassicChat) state_.Chat.ChatWindowShown = state_.Chat.ShowChat;
            return;
        case MenuItem::ShowEmuSpeed: {
            // Here the tick itself is the state that is flipped, and the speed meter follows it.
            bool on = !Checked(item);
            SetChecked(item, on);
            emu_.View.SpeedMeterOn = on ? 1 : 0;
            emu_.View.ShowMessage(on ? "FPS Meter Enabled" : "FPS Meter Disabled");
            return;
        }
        case MenuItem::DoorSwitch:
        case MenuItem::CashDoor:
        case MenuItem::RefillSwitch:
        case MenuItem::TestSwitch:
        case MenuItem::TestSwitch2: CabinetSwitch(item); return;
        case MenuItem::CurrentTech:
        case MenuItem::SmallIO:
        case MenuItem::Board1:
        case MenuItem::Board2: ShowBoardWindow(item); return;
        case MenuItem::SoundDebug: SoundDebug(); return;
        case MenuItem::RequestTotal:
            if (state_.OnlineGameRunning) online_.SendRequestTotal();
            return;
        case MenuItem::Exit:
            if (exitGame) exitGame();
            return;
        default:
            for (const MenuEntry& entry : kMenuBar)
                if (entry.item == item) ShowWindow(entry.window);
            return;
    }
}

void MainMenu::ShowBoardWindow(MenuItem item) {
    const boards::BoardWindowNames board = BoardWindowsOf(emu_.CurrentTech);
    switch (item) {
        case MenuItem::CurrentTech: ShowWindow(board.Config); return;
        case MenuItem::SmallIO:
            // Returning here also keeps the switch refresh below from running without a viewer.
            if (board.IO.empty()) return;
            ShowWindow(board.IO);
            if (board.IORefreshesSwitches) Call(hooks_.refreshSwitches, emu_.CurrentTech);
            return;
        case MenuItem::Board1:
            ShowWindow(board.Hardware);
            ShowWindow("MainDebug", board.DebugCaption);
            ShowWindow("PeripheralsViewer");
            return;
        case MenuItem::Board2:
            // The caption decides, as it does in Enabled; without this test the debugger and
            // peripherals windows would open even for a board with one processor.
            if (board.SecondCaption.empty()) return;
            ShowWindow(board.SecondHardware);
            ShowWindow("MainDebug2", board.SecondCaption);
            ShowWindow("PeripheralsViewer");
            return;
        default: return;
    }
}

// SoundSystemType selects the one debugger to open; 3, and values outside 1 to 4, open nothing.
void MainMenu::SoundDebug() {
    switch (SoundSystemType) {
        case 1: ShowWindow("OKI6376Debug"); return;
        case 2: ShowWindow("NEC7759Debug"); return;
        case 4: ShowWindow("YMZ280Debug"); return;
        default: return;
    }
}

// The two test items keep no tick and return early. The other three flip their tick first and then
// carry it to the switch matrix, provided the platform has a kit and the switch a cell there.
void MainMenu::CabinetSwitch(MenuItem item) {
    // Test and Test2 press the board's own switch, which its loop opens
    // again.
    if (item == MenuItem::TestSwitch || item == MenuItem::TestSwitch2) {
        emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
        if (kit != nullptr && kit->HoldTestSwitch(item == MenuItem::TestSwitch2))
            Call(hooks_.refreshSwitches, emu_.CurrentTech);
        return;
    }
    // Door Switch, Cash Door and Refill Key flip their tick.
    const bool ticked = !Checked(item);
    SetChecked(item, ticked);
    emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
    if (kit == nullptr) return;
    // The test items have already returned, so an item that is neither of the doors is Refill Key.
    const emulator::CabinetItem cabinet = item == MenuItem::DoorSwitch ? emulator::CabinetItem::Door
                                          : item == MenuItem::CashDoor
                                              ? emulator::CabinetItem::CashDoor
                                              : emulator::CabinetItem::Refill;
    // An item without a switch on this board, or whose switch lies beyond
    // the matrix, changes nothing but the tick.
    const emulator::CabinetSwitch sw = kit->CabinetSwitchOf(cabinet);
    machine::SwitchRecord* cell = emu_.Switches.Find(sw.Switch, emu_.CurrentProfile);
    if (cell == nullptr) return;
    // The comparison binds before the conditional, so the state is 1 when tick and polarity agree.
    // With ClosedWhenTicked false, ticking compares true with false and gives 0, and unticking
    // compares false with false and gives 1.
    cell->State = ticked == sw.ClosedWhenTicked ? 1 : 0;
    kit->StoreCabinetTick(cabinet, ticked);
    if (sw.RefreshesWindow) Call(hooks_.refreshSwitches, emu_.CurrentTech);
}

// The tick doubles as the mode, so each click goes the other way. LayoutEdited is set on entry and
// stays set on leaving, when only the mode, its tick and the two windows are undone.
void MainMenu::MenuEditSwitch_Click() {
    if (!Checked(MenuItem::EditSwitch)) {
        SetChecked(MenuItem::EditSwitch, true);
        render::EnterEditMode(emu_.Edit, emu_.Layout);
        state_.LayoutEdited = 1;
        ShowWindow("LayoutHelpersForm");
        ShowWindow("LayoutToolsForm");
        Call(hooks_.refreshSideBarPositions);
        return;
    }
    SetChecked(MenuItem::EditSwitch, false);
    render::LeaveEditMode(emu_.Edit, emu_.Layout);
    Call(hooks_.unloadWindow, "LayoutHelpersForm");
    Call(hooks_.unloadWindow, "LayoutToolsForm");
}

void MainMenu::BlackRemovalDialog() {
    FileDialogRequest request;
    request.title = "Select Image to Remove Black From";
    request.defaultExt = ".png";
    request.filter = "png(*.png)|*.png|All Files (*.*)|*.*";
    request.flags = 0x00281000;
    auto chosen = dialogs_.Run(request);
    // A dismissed dialog gives no path and nothing runs. The hook is the one whose presence
    // Enabled tests for this item.
    if (chosen) Call(hooks_.removeBlackFromFile, chosen->string());
}

}  // namespace orvex::shell
