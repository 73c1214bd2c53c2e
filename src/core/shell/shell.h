#pragma once
// The application shell: the launcher, the main window with its menus, the
// options, statistics and About windows, the emulator clear and the panel
// timers, over one Emulator and the outside services. The App owns one; a
// test builds one with fakes.

#include <functional>
#include <memory>

#include "core/common/paths.h"
#include "core/common/settings.h"
#include "core/shell/about.h"
#include "core/shell/display_settings.h"
#include "core/shell/emulator_clear.h"
#include "core/shell/emulator_options.h"
#include "core/shell/launcher.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/money_statistics.h"
#include "core/shell/panel_timers.h"
#include "core/shell/services.h"
#include "core/shell/shell_state.h"
#include "core/shell/status_log_window.h"
#include "core/shell/timer_service.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::platform {
class Clock;
class InstanceSlots;
class MessageBoxes;
class SecretStore;
class SettingsStore;
}  // namespace orvex::platform

namespace orvex::shell {

struct ShellServices {
    platform::SettingsStore& store;
    platform::InstanceSlots& slots;
    platform::MessageBoxes& boxes;
    const platform::Clock& clock;
    GraphicsHardware& graphics;
    // Where "Save Password" keeps the password: never the settings file.
    platform::SecretStore& secrets;
    OnlineClient& online;
    AudioDevice& audio;
    ProgramStarter& starter;
    FileDialogs& dialogs;
    core::Paths paths;
    // The present moment as a date-time: days since 30 December 1899.
    std::function<double()> nowDays;
};

// Days since 30 December 1899 of the local time now.
double LocalNowDays();

class Shell {
  public:
    Shell(emulator::Emulator& emu, ShellServices services);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    emulator::Emulator& Emu;
    ShellServices Services;
    core::StartUpSettings Settings;
    ShellState State;
    ShellHooks Hooks;
    DisplaySettings Display;
    MoneyStatistics Statistics;
    TimerService Timers;

    core::DebugList DebugList;
    EmulatorClear Clear;
    MainMenu Menu;
    EmulatorOptions Options;
    StatisticsWindow StatisticsForm;
    AboutBox About;
    StatusLogWindow StatusLog;
    PanelTimers Panel;
    MainWindow Main;
    Launcher Launch;

    // One turn's share of the shell: the sign-in wait, the due timers and
    // the requests served between slices.
    void Turn();
};

}  // namespace orvex::shell
