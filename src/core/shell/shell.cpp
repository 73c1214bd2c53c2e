#include "core/shell/shell.h"

#include <chrono>
#include <ctime>

#include "emulator/emulator.h"
#include "platform/secret_store.h"

namespace orvex::shell {

double LocalNowDays() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
    return localSeconds / 86400.0 + 25569.0;
}

Shell::Shell(emulator::Emulator& emu, ShellServices services)
    : Emu(emu),
      Services(std::move(services)),
      Settings(Services.store, &Services.secrets),
      Timers(Services.clock),
      Clear(emu, Statistics, Services.paths, DebugList, emu.Errors, Hooks),
      Menu(emu, State, Hooks, Services.online, Services.dialogs),
      Options(Settings, State, Display, Services.online, Hooks, emu.Layout.Alphas[0].AlphaGfxType),
      StatisticsForm(Statistics, State, emu, Services.boxes, Hooks, Services.nowDays),
      StatusLog(emu.Log),
      Panel(Timers, State, emu, Display, Services.boxes, Hooks, Services.online, Menu, Clear),
      Main(*this),
      Launch(*this) {
    Panel.unloadMainWindow = [this] { Main.Form_Unload(); };
    Menu.exitGame = [this] { Panel.ExitGame(); };
    Hooks.refreshSideBarPositions = [this] { Panel.RefreshSideBarPositions(); };
    // The statistics window's refresh: it works the spins out, so it runs
    // while the window's model is loaded, shown or not.
    Timers
        .Create(100,
                [this] {
                    if (StatisticsForm.Loaded()) StatisticsForm.UpdateDisplay();
                })
        .SetEnabled(true);
}

void Shell::Turn() {
    Timers.Tick();
    // After the timers: a sign-in that completes opens the main window and
    // starts its render timer, whose first frame must come with a window
    // frame of its own, not the launcher's.
    Launch.Poll();
    StatisticsForm.ServeLongTermRestart();
}

}  // namespace orvex::shell
