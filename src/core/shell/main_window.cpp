/*
 * Brings the main window up once and takes it down again through the shared `Shell`. Loading sets
 * up device, components and sound by way of the hooks. Unloading puts its questions to the user,
 * writes settings and forever totals, then gives up the instance slot, sound, device and network.
 * A false return leaves the program running; only the path that reaches the end sets `EndProgram`.
 */
#include "core/shell/main_window.h"

#include "core/common/check_instances.h"
#include "core/shell/shell.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"

namespace orvex::shell {

using platform::MsgBoxButtons;
using platform::MsgBoxResult;

// `loaded_` is not cleared by the unload, so the start-up steps run at most once for each window
// object.
void MainWindow::EnsureLoaded() {
    if (!loaded_) Form_Load();
}

void MainWindow::Form_Load() {
    // Set before the hooks run, so a hook that comes back to `EnsureLoaded` does not start a
    // second load.
    loaded_ = true;
    Shell& s = shell_;
    // The hardware debug windows start with "Disable Debug" ticked: the
    // processors run without watches, traces or interrupt texts until the
    // user asks for them.
    s.Emu.Debug.DebugDisabled = {1, 1};
    s.State.AeroEnable = s.Settings.ReadNumber<int32_t>("AeroEnable");
    Call(s.Hooks.initialiseDevice);
    Call(s.Hooks.loadComponentElement, 2);
    Call(s.Hooks.loadSoundPack);
    if (!s.State.OfflineMode) s.Services.online.SendUpdateRequest();
    Call(s.Hooks.clearPackageBuffers);
    s.Panel.RefreshSideBarPositions();
}

void MainWindow::ShowMessage(std::string_view text) {
    shell_.Services.boxes.Show(text, MsgBoxButtons::OK, "Orvex");
}

bool MainWindow::Form_Unload(Closing how) {
    Shell& s = shell_;
    core::StartUpSettings& settings = s.Settings;
    platform::MessageBoxes& boxes = s.Services.boxes;
    const bool asking = how == Closing::Asking;
    // Either answer keeps the window open: Yes only raises the request to end the game, and
    // nothing is stored or released on this pass.
    if (s.State.OnlineGameRunning && asking) {
        if (boxes.Show("Exit Online Game?", MsgBoxButtons::YesNo, "Orvex") == MsgBoxResult::Yes)
            s.State.EndOnlineGameRequest = 1;
        return false;
    }

    const ChatOptions& chat = s.State.Chat;
    const SoundVolumes& volumes = s.State.Volumes;
    // Everything below is written in one go when the unload ends.
    platform::SettingsStore::Batch writes(settings.Store());
    // These writes come before the closing questions below, so a cancelled close has stored them
    // too.
    settings.WriteInteger("Sounds", chat.ChatSounds);
    settings.WriteInteger("Classic", chat.ClassicChat);
    settings.WriteInteger("MiniGamesEnable", chat.MiniGamesEnable);
    settings.WriteInteger("ShowTotal", chat.ShowTotal);
    settings.WriteSingle("ExtraVol", volumes.ExtraVol);
    settings.WriteSingle("MachineVol", volumes.MachineVol);
    settings.WriteInteger("MachineMute", volumes.MachineMute);
    settings.WriteInteger("ExtraMute", volumes.ExtraMute);
    settings.WriteInteger("StereoDelay", volumes.StereoDelay);
    settings.WriteInteger("StereoEnable", volumes.StereoEnable);

    MoneyStatistics& stats = s.Statistics;
    ForeverScope& forever = stats.Forever;
    bool fullScreen = s.Display.FullScreen != 0;
    // The spins are passed in because the two branches differ. With 500 stored and 20 short-term
    // spins, a running game writes 520, while without one the stored 500 is written back.
    auto writeForever = [&](float spins) {
        settings.WriteSessionTime(forever.Time);
        settings.WriteSingle("CashIn", forever.CashIn);
        settings.WriteSingle("CashOut", forever.CashOut);
        settings.WriteSingle("TokenIn", forever.TokenIn);
        settings.WriteSingle("TokenOut", forever.TokenOut);
        settings.WriteSingle("SLSpins", spins);
    };
    // `UpdateForever` adds the session's elapsed time to the stored time, so that must be brought
    // up to date first.
    stats.Session.Elapsed = s.Services.nowDays() - stats.Session.Start;
    stats.UpdateForever();
    if (s.State.GameRunning) {
        forever.StoredSpins = forever.Spins;
        writeForever(forever.Spins);
        // In a window the question is always asked. Full screen skips it, but
        // our question is drawn over the panel there too, so a layout with
        // unsaved edits is never dropped without asking.
        if (asking && (!fullScreen || (s.State.LayoutEdited && LayoutChanged(s.Hooks)))) {
            MsgBoxResult answer = boxes.Show("Do you want to save changes to your layout?",
                                             MsgBoxButtons::YesNoCancel, "Orvex");
            if (answer == MsgBoxResult::Cancel) return false;
            if (answer == MsgBoxResult::Yes) Call(s.Hooks.saveLayout);
        }
        // Done after the question, so that Cancel leaves the folder as it is and a wanted save has
        // already run.
        s.Clear.CurrentFolderCleanUp(s.State.InstanceNumber);
    } else {
        writeForever(forever.StoredSpins);
        if (!fullScreen && asking) {
            if (boxes.Show("Do you really want to exit?", MsgBoxButtons::YesNo, "Orvex") !=
                MsgBoxResult::Yes)
                return false;
            s.Panel.RenderTimer.SetEnabled(false);
        }
    }

    // From here on nothing can cancel the close; each return of false has to stay above this
    // point.
    core::FreeInstance(s.Services.slots, settings);
    s.Panel.DragTimer.SetInterval(1000);
    s.Panel.DragTimer.SetEnabled(false);
    s.Services.audio.Free();
    Call(s.Hooks.releaseDevice);
    if (!s.State.OfflineMode) s.Services.online.Close();
    s.State.EndProgram = true;
    return true;
}

}  // namespace orvex::shell
