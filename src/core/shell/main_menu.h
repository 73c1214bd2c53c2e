#pragma once
// The main window's menu bar: its items, the per-board dispatch tables, the
// cabinet switches, edit mode, the chat and speed-meter switches. Items whose
// window belongs to a subsystem not built yet stay present and disabled.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "boards/platform_facts.h"
#include "core/common/tech_type.h"
#include "core/shell/shell_state.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::shell {

class FileDialogs;
class OnlineClient;

enum class MenuItem {
    ROMManager,
    GfxLibrary,
    LoadState,
    SaveState,
    EditSwitch,
    SaveOrvex,
    SaveMAME,
    LayoutWiz,
    SmallIO,
    AlphaChannel,
    BlackRemove,
    QuickSetTools,
    LampImport,
    ShowStatistics,
    ShowChat,
    ShowEmuSpeed,
    DoorSwitch,
    CashDoor,
    RefillSwitch,
    TestSwitch,
    TestSwitch2,
    CurrentTech,
    Emulator,
    Board1,
    Board2,
    SoundDebug,
    EDC,
    ErrorLog,
    Volume,
    SoundPlayer,
    RequestTotal,
    About,
    Exit,
};

struct MenuEntry {
    MenuItem item;
    std::string_view menu;     // caption of its menu ("&Libraries", ...)
    std::string_view caption;  // the item's caption; empty for a menu that is a command
    std::string_view window;   // the window it shows; empty when it acts itself
};

// The bar in order.
extern const std::vector<MenuEntry> kMenuBar;

// The windows of "System Board 1", "System Board 2", "Current Tech" and
// "Small IO Viewer" on a platform; empty names where it has none.
boards::BoardWindowNames BoardWindowsOf(core::TechType tech);

class MainMenu {
  public:
    MainMenu(emulator::Emulator& emu, ShellState& state, const ShellHooks& hooks,
             OnlineClient& online, FileDialogs& dialogs);

    void Click(MenuItem item);
    // An item's own state; a greyed menu greys all of its items as well.
    bool Enabled(MenuItem item) const;
    // The menus of the bar ("&Libraries", ...): the front end's title
    // screen enables those it holds back until the user passes it.
    bool MenuEnabled(std::string_view menu) const;
    void EnableMainMenus() { mainMenusEnabled_ = true; }
    // `LockMenus` and `UnlockMenus` around online play: the lock greys the
    // items and menus that would change or replace the machine; the unlock
    // gives every one of them back.
    void LockMenus();
    void UnlockMenus();
    bool OnlineLocked() const { return onlineLocked_; }
    bool Checked(MenuItem item) const;
    void SetEnabled(MenuItem item, bool enabled);
    void SetChecked(MenuItem item, bool checked);

    // The detected sound system (`SoundSystemType`), set by the sound code.
    int32_t SoundSystemType = 0;
    // "&Exit" runs the panel window's ExitGame through this.
    std::function<void()> exitGame;

    // Edit mode's click: toggles by the tick.
    void MenuEditSwitch_Click();
    void BlackRemovalDialog();

  private:
    void ShowBoardWindow(MenuItem item);
    void CabinetSwitch(MenuItem item);
    void SoundDebug();
    void ShowWindow(std::string_view window, std::string_view caption = {});

    emulator::Emulator& emu_;
    ShellState& state_;
    const ShellHooks& hooks_;
    OnlineClient& online_;
    FileDialogs& dialogs_;
    std::array<bool, static_cast<size_t>(MenuItem::Exit) + 1> disabled_{};
    std::array<bool, static_cast<size_t>(MenuItem::Exit) + 1> checked_{};
    bool mainMenusEnabled_ = false;
    bool onlineLocked_ = false;
};

}  // namespace orvex::shell
