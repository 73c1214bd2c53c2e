/*
 * Connects the wizard window to the running program. The ROM target hands out references into the
 * live session data, so names are edited in place and take effect through a separate reload. A
 * classic build leaves the running game, builds and saves through callbacks into shell and
 * session, and only after a successful save loads the result and refreshes the layout list.
 */
#include "app/wizard_wiring.h"

#include <algorithm>

#include "app/app.h"
#include "core/common/paths.h"
#include "wizard/layout_build.h"

namespace orvex::app {

// Sound names are shared by the whole layout, so they are returned before a profile is chosen. For
// the other kinds the current profile is clamped to the list: with three profiles, 5 selects index
// 2 and -1 selects index 0.
std::array<std::string, wizard::kRomSlots>& SessionRomTarget::Names(wizard::RomKind kind) {
    layoutfiles::LayoutFileData& data = session_.Data();
    if (kind == wizard::RomKind::Sound) return data.Sound.SndRom;
    const auto profile =
        size_t(std::clamp(emu_.CurrentProfile, 0, int32_t(data.Profiles.size()) - 1));
    return kind == wizard::RomKind::DotMatrix ? data.Profiles[profile].DotRom
                                              : data.Profiles[profile].ProRom;
}

void SessionRomTarget::Reload(wizard::RomKind kind) {
    switch (kind) {
        case wizard::RomKind::Program: session_.ReloadProgramROMs(); return;
        // The sound window is set up afresh; the files are read by the next load.
        case wizard::RomKind::Sound: tool_.Form_Load(); return;
        case wizard::RomKind::DotMatrix: session_.ReloadDotMatrixROMs(); return;
    }
}

void SessionRomTarget::ClearSoundROM() {
    std::fill(sound_.Roms.SoundROM.begin(), sound_.Roms.SoundROM.end(), uint8_t{0});
}

void App::CreateWizard() {
    const core::Paths paths = core::Paths::FromEnvironment(env_);
    // The order matters: the wizard keeps a raw pointer to this target, and the view below is
    // built on the wizard.
    romTarget_ = std::make_unique<SessionRomTarget>(emu_, *session_, *sound_, *soundTool_);
    wizard_ = std::make_unique<wizard::WizardForm>(wizard::WizardServices{
        boxes_, dialogs_, emu_.Errors, paths, wizardPaths_,
        [this] { return shell_->State.GameRunning != 0; }, romTarget_.get()});
    wizardView_ = std::make_unique<wizard_views::WizardView>(
        *wizard_, [this](std::function<void()> command) { Defer(std::move(command)); },
        [this] { RunClassicWizard(); });
}

void App::RunClassicWizard() {
    shell::Shell& s = *shell_;
    // The build replaces the loaded layout: a running one is left first, as
    // the wizard's start warned.
    if (s.State.GameRunning) s.Panel.LeaveGame(false);
    // Read once, so that the save callback and the later load use the same instance number.
    const int32_t instance = s.State.InstanceNumber;
    wizard::BuildServices services{emu_, session_->Data(), core::Paths::FromEnvironment(env_)};
    services.instanceNumber = instance;
    services.boxes = &boxes_;
    services.textures = artwork_.get();
    services.refreshSwitches = [this](core::TechType tech) {
        shell::Call(shell_->Hooks.refreshSwitches, tech);
    };
    services.setCaption = [this](std::string_view caption) {
        shell_->State.MainCaption = std::string(caption);
    };
    services.enableLayoutMenus = [this] {
        shell_->Menu.SetEnabled(shell::MenuItem::EditSwitch, true);
        shell_->Menu.SetEnabled(shell::MenuItem::SaveOrvex, true);
    };
    services.saveLayout = [this, instance] { return session_->SaveBuiltLayout(instance); };
    const wizard::BuildResult result = wizard::ClassicWizardCommon(
        wizard_->Answers, wizardPaths_, services, wizard_->MakeLayoutList);
    // The wizard hears of failure as well as success, so this comes before the early return.
    wizard_->BuildFinished(result.saved, result.why);
    if (!result.saved) return;

    // The saved layout is started like any other, from its working folder.
    s.State.GameRunning = 0;
    s.Panel.RenderTimer.SetEnabled(true);
    s.State.FrontEnd.ScreenState = shell::Screen::LayoutRunning;
    shell::Call(s.Hooks.loadScreenComponents);
    // One frame is drawn ahead of the load, and only when a device exists.
    if (device_) DrawPanelFrame();
    session_->LoadBuiltLayout(instance);
    viewer_.ScanLayouts();
    // The version is optional; the session is told only when the scan above left one.
    if (const auto version = viewer_.LastPackageVersion()) session_->PackageLookedAt(*version);
    s.State.FrontEnd.ListCount = viewer_.List().Count();
}

}  // namespace orvex::app
