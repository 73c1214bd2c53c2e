/*
 * Builds the program around one emulator and turns its main loop until the shell's state says to
 * end. The constructor makes the long-lived objects and joins them with callbacks, while the
 * textures, renderer, screens and panel input live only between CreateDevice and ReleaseDevice, so
 * code that can run without a device tests those pointers first. Turn pumps events, draws the tool
 * windows, exchanges online messages, runs a board slice and then the commands queued in
 * deferred_. Panel events and window commands are queued there so that they run after drawing and
 * emulation, not inside them. The two frame painters share presented_, uiPending_ and
 * drawnFrontEnd_, which tell the loop what the back buffer holds and whether a frame is due.
 */
#include "app/app.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include "app/online_wiring.h"
#include "app/pack_check.h"
#include "app/shared_game_host.h"
#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/paths.h"
#include "emulator/board_registry.h"
#include "emulator/castle_kit.h"
#include "emulator/mpu4_kit.h"
#include "layoutfiles/sound_pack.h"
#include "platform/gfx/gfx_error.h"
#include "platform/termination.h"
#include "render/panel/device_setup.h"

namespace orvex::app {

namespace gfx = platform::gfx;

namespace {

// Runs a graphics query and hands its result back by value. A GfxError is turned into the shell's
// own error type here, so the callers of the four queries below need not know the graphics
// library's exceptions.
template <class F>
auto Query(F&& query) {
    try {
        return query();
    } catch (const gfx::GfxError& e) {
        // Only the error number is carried over. An exception of another type passes through Query
        // unchanged.
        throw shell::GraphicsQueryError{e.Number()};
    }
}

// The edit-mode tools' pointer over the panel.
ImGuiMouseCursor PanelCursor(input::PointerShape shape) {
    // Plus becomes the four-way move pointer; a shape without a case of its own gets the plain
    // arrow.
    switch (shape) {
        case input::PointerShape::Plus: return ImGuiMouseCursor_ResizeAll;
        case input::PointerShape::VerticalSize: return ImGuiMouseCursor_ResizeNS;
        case input::PointerShape::HorizontalSize: return ImGuiMouseCursor_ResizeEW;
        default: return ImGuiMouseCursor_Arrow;
    }
}

}  // namespace

uint32_t GlGraphicsHardware::AdapterCount() {
    return Query([&] { return direct3D_.GetAdapterCount(); });
}

gfx::AdapterIdentifier GlGraphicsHardware::AdapterIdentifier(uint32_t adapter) {
    return Query([&] { return direct3D_.GetAdapterIdentifier(adapter, 0); });
}

gfx::DeviceCaps GlGraphicsHardware::DeviceCaps(uint32_t adapter, gfx::DeviceType type) {
    return Query([&] { return direct3D_.GetDeviceCaps(adapter, type); });
}

int32_t GlGraphicsHardware::CheckMultiSample(uint32_t adapter, gfx::DeviceType type,
                                             uint32_t format, bool windowed, uint32_t samples) {
    return Query([&] {
        return direct3D_.CheckDeviceMultiSampleType(adapter, type, format, windowed, samples);
    });
}

// The braced list fills the dialog's own request by position, so a field added or moved in either
// type must be matched here. The optional result is passed on as it came.
std::optional<std::filesystem::path> ImGuiFileDialogs::Run(
    const shell::FileDialogRequest& request) {
    return dialog_.Run({request.title, request.defaultExt, request.fileName, request.filter,
                        request.flags, request.save});
}

// Wraps a view in a set of callbacks, so that the window hooks and Turn can treat views of
// unrelated types alike. The lambdas hold the view by reference: it must outlive the route, which
// it does here because App owns both.
template <class View>
App::WindowRoute App::RouteTo(View& view) {
    WindowRoute route;
    // The callers use this with a window name and no object, so Draws has to be a static member of
    // the view.
    route.draws = &View::Draws;
    route.show = [&view](std::string_view window, std::string_view caption) {
        // Only the debugger takes the caption the menu gives.
        if constexpr (requires { view.Show(window, caption); })
            view.Show(window, caption);
        else
            view.Show(window);
    };
    route.unload = [&view](std::string_view window) { view.Unload(window); };
    route.anyShown = [&view] { return view.AnyShown(); };
    route.draw = [&view] { view.Draw(); };
    // A view without ServeRunRequests gets a callback that does nothing, which lets Turn call it
    // on each route without a test.
    route.serveRunRequests = [&view] {
        if constexpr (requires { view.ServeRunRequests(); }) view.ServeRunRequests();
    };
    return route;
}

// Members are initialised in the order the class declares them, not in the order of this list.
// env_ has to be declared ahead of the members built from its folders, and boxes_ and emu_ ahead
// of those that take them or emu_.Errors.
App::App(platform::Environment env)
    : env_(std::move(env)),
      secrets_(MakeSecretStore()),
      store_(platform::SettingsStore::ForUser(env_)),
      slots_(platform::ConfigFolder(env_) / "instances"),
      window_("Orvex", 303, 207),
      boxes_(window_),
      fileDialog_(window_, boxes_, platform::ProgramFolder(env_)),
      dialogs_(fileDialog_),
      emu_(boxes_),
      online_(store_, boxes_, emu_.Errors, shell::EmulatorVersion),
      pack_(emu_.Errors, boxes_, core::Paths::FromEnvironment(env_).Components()),
      viewer_(core::Paths::FromEnvironment(env_).LibrariesLayouts(),
              core::Paths::FromEnvironment(env_).LibrariesROMs(), boxes_) {
    // The shell is made before the objects below because they are built from its parts: the sound
    // system and the volume form take State.Volumes, the panel host takes the shell itself.
    shell_ = std::make_unique<shell::Shell>(
        emu_, shell::ShellServices{store_, slots_, boxes_, clock_, graphics_, *secrets_, online_,
                                   audio_, starter_, dialogs_, core::Paths::FromEnvironment(env_),
                                   shell::LocalNowDays});
    const core::Paths paths = core::Paths::FromEnvironment(env_);
    sound_ = std::make_unique<sound::SoundSystem>(
        mixer_, shell_->State.Volumes,
        sound::SoundFolders{paths.LibrariesROMs(), paths.Components() / "Sounds", paths.Export()},
        emu_.Errors);
    soundTool_ = std::make_unique<sound::SoundTool>(*sound_, boxes_);
    // The form and the sound system work on the same Volumes. The callback is what makes a change
    // in the form heard, by having the sound output apply the machine volume again.
    volume_ = std::make_unique<sound::VolumeForm>(shell_->State.Volumes,
                                                  [this] { sound_->Output.ApplyMachineVolume(); });
    // Each window reads the loaded board's chips, as its kit gives them
    // when the window is shown and drawn.
    for (size_t i = 0; i < chipDebug_.size(); ++i) {
        // The index doubles as the window's Kind. ChipDebugIndex and DrawSoundWindows count on the
        // same order, so the array and the enumeration must change together.
        chipDebug_[i] = std::make_unique<sound::ChipDebugWindow>(
            static_cast<sound::ChipDebugWindow::Kind>(i), *sound_, sound_->DebugFlags);
    }
    // coins_ gets a plain pointer into sound_, so sound_ must not be replaced or destroyed while
    // coins are still handled.
    coins_.SetSamples(&sound_->Output);
    host_ = std::make_unique<ShellPanelHost>(*shell_);
    host_->SetMuteBoxes = [this](bool muted) { volume_->SetAllMuted(muted); };
    // The challenge flag is given as a function, not a value, so the windows see it change during
    // play. Their commands go through Defer and run at the end of Turn, when no window is being
    // drawn.
    mpu4Windows_ = std::make_unique<views::MPU4WindowsView>(
        emu_, [this] { return shell_->State.ChallengeActive != 0; },
        [this](std::function<void()> command) { Defer(std::move(command)); });
    // The board is looked up through the emulator at each call, so the view keeps no pointer to it
    // of its own.
    castleWindows_ = std::make_unique<views::CastleHWDebugView>(
        [this] { return &CastleKitOf(emu_).Board(); }, emu_.Debug,
        [this](std::function<void()> command) { Defer(std::move(command)); });
    dotMatrixWindow_ = std::make_unique<views::DotMatrixHWDebugView>(emu_.DotMatrix(), emu_.Debug);
    m1Windows_ = std::make_unique<views::M1WindowsView>(
        emu_,
        m1sys85::IOFormHooks{[this] { return shell_->State.ChallengeActive != 0; },
                             {},
                             [this] {
                                 // One of the first twelve coin-taken sounds, at random.
                                 const auto pick = static_cast<int32_t>(random_.Rnd() * 12.0f);
                                 // The cast drops the fraction, so a draw of 0.5 gives 6 and plays
                                 // sample 17. The minimum keeps a draw that reaches 1.0 from
                                 // giving 12, so the samples played stay within 11 to 22.
                                 sound_->Output.PlayExtraSample(11 + std::min(pick, 11),
                                                                sound_->Output.ExtraVol(), 0.5f);
                             }},
        [this](std::function<void()> command) { Defer(std::move(command)); });
    sixEightWindows_ = std::make_unique<views::SixEightWindowsView>(
        emu_,
        views::SixEightWindowsView::Hooks{
            [this] { return shell_->State.ChallengeActive != 0; },
            [this] {
                // One of the first twelve coin-taken sounds, at random.
                const auto pick = static_cast<int32_t>(random_.Rnd() * 12.0f);
                sound_->Output.PlayExtraSample(11 + std::min(pick, 11), sound_->Output.ExtraVol(),
                                               0.5f);
            },
            [this] { return coins_.CoinRejectFlag(); },
            [this] {
                // One of the first ten coin-rejected sounds, at random.
                const auto pick = static_cast<int32_t>(random_.Rnd() * 10.0f);
                // The rejected sounds start at sample 0: a draw of 0.75 gives 7, and the minimum
                // holds the top at 9, which keeps the pick clear of the coin-taken sounds that
                // begin at 11.
                sound_->Output.PlayExtraSample(std::min(pick, 9), sound_->Output.ExtraVol(), 0.5f);
            }},
        [this](std::function<void()> command) { Defer(std::move(command)); });
    scorpWindows_ = std::make_unique<views::ScorpWindowsView>(
        emu_,
        scorpion::ScorpIOFormHooks{
            [this] { return shell_->State.ChallengeActive != 0; },
            {},
            [this] {
                // One of the first twelve coin-taken sounds, at random.
                const auto pick = static_cast<int32_t>(random_.Rnd() * 12.0f);
                sound_->Output.PlayExtraSample(11 + std::min(pick, 11), sound_->Output.ExtraVol(),
                                               0.5f);
            },
            [this] {
                // One of the first ten coin-rejected sounds, at random.
                const auto pick = static_cast<int32_t>(random_.Rnd() * 10.0f);
                sound_->Output.PlayExtraSample(std::min(pick, 9), sound_->Output.ExtraVol(), 0.5f);
            }},
        [this](std::function<void()> command) { Defer(std::move(command)); });
    debuggerViews_ = std::make_unique<debugger_views::DebuggerViews>(
        emu_, boxes_, shell_->StatusLog,
        [this](std::function<void()> command) { Defer(std::move(command)); });
    // Made only now, since each route refers to a view that must already exist. The window hooks
    // search the routes in this order and the first view that claims a name gets it.
    windowRoutes_ = {RouteTo(*mpu4Windows_),     RouteTo(*castleWindows_),
                     RouteTo(*dotMatrixWindow_), RouteTo(*m1Windows_),
                     RouteTo(*sixEightWindows_), RouteTo(*scorpWindows_),
                     RouteTo(*debuggerViews_)};
    // The session draws and loads sound ROMs through callbacks, so it needs no renderer of its
    // own. DrawGameFrame returns at once while there is no renderer, so the session can be made
    // before any device.
    session_ = std::make_unique<GameSession>(
        emu_, *shell_, pack_, core::Paths::FromEnvironment(env_), [this] { DrawGameFrame(); },
        GameSound{&sound_->Output, [this] { LoadSoundROMs(); }, sound_.get(), &onlineMoney_});
    // This points into the session's saved-state data, so it can be set only once session_ exists,
    // and coins_ must not use it after the session is gone.
    coins_.SetCarriedReject(&session_->States().Carry.CoinReject);
    // The viewer can ask for this while no device exists; there are then no preview pictures to
    // release.
    viewer_.ReleasePreviewGfx = [this] {
        if (screens_) screens_->ReleasePreviewGfx();
    };
    designer_ = std::make_unique<designer_views::DesignerViews>(
        emu_, boxes_,
        [this](int32_t set) -> std::string& {
            // A reference is returned, so the designer edits the session's own decal name in place
            // and no copy has to be written back. The number must be that of an existing profile.
            return session_->Data().Profiles[static_cast<size_t>(set)].DecalName;
        },
        [this](std::function<void()> command) { Defer(std::move(command)); });
    host_->Designer = designer_.get();
    artwork_ = std::make_unique<artwork_views::ArtworkViews>(
        emu_, boxes_, dialogs_,
        artwork_views::ArtworkPlaces{core::Paths::FromEnvironment(env_),
                                     [this] { return shell_->State.InstanceNumber; }},
        session_->Data().BandGeometry,
        [this](std::function<void()> command) { Defer(std::move(command)); });
    host_->Artwork = artwork_.get();
    // The artwork views are built from the session's BandGeometry, so the session comes first and
    // its two map callbacks can be filled in only here.
    session_->createMaps = [this](int32_t version) { artwork_->CreateMaps(version); };
    session_->ensureMaps = [this] { artwork_->EnsureMaps(); };
    WireLoadingPicture();
    designer_views::ArtworkButtons& buttons = designer_->Artwork();
    buttons.importLamp = [this](int32_t lamp) {
        artwork_->Dialogs().LoadBmpDialog(artwork_->Context(), lamp, artwork_.get());
    };
    buttons.exportLamp = [this](int32_t lamp) {
        artwork_->Dialogs().SaveBmpDialog(artwork_->Context(), lamp);
    };
    buttons.import7Seg = [this](int32_t index) {
        // A negative index stands for no chosen image: the user is told, and no file dialog opens.
        if (index < 0) {
            boxes_.Show("You must select an image to import", platform::MsgBoxButtons::OK, "Orvex");
            return;
        }
        artwork_->Dialogs().Load7SegDialog(artwork_->Context(), index, artwork_.get());
    };
    buttons.delete7Seg = [this](int32_t index) {
        artwork_->Dialogs().Clear7SegBMP(artwork_->Context(), index, artwork_.get());
    };
    buttons.importAlpha = [this] { artwork_->ShowAlphaImport(); };
    // The number is read from the designer's text box at each call, so an import goes by what the
    // box holds at that moment.
    artwork_->alphaDisplayNumber = [this] {
        return designer::ReadWhole(designer_->Tools().Alpha.AlphaNumTxt.Value());
    };
    buttons.importBackground = [this](int32_t option) {
        artwork_->EnsureMaps();
        artwork_->Dialogs().ImportBackgrounds(artwork_->Context(), option, artwork_.get());
    };
    buttons.openReelEditor = [this](int32_t reel) { artwork_->OpenReelEditor(reel); };
    buttons.exportBackground = [this](int32_t option) {
        artwork_->Dialogs().ExportBackgrounds(artwork_->Context(), option);
    };
    CreateWizard();
    // This comes last because it already uses the objects above while it runs: WireSound sets a
    // callback in soundTool_, and WireOnline reaches into the session's saved states.
    WireHooks();
}

// The device parts are released by hand while the other members are still alive, because
// ReleaseDevice also takes back the pointers that session_, artwork_ and host_ hold and detaches
// the device from window_.
App::~App() {
    ReleaseDevice();
}

// Fills the shell's hooks, then the front end's navigation hooks. The lambdas look up the screens
// and the board when they are called, not now, since the device and the loaded board come and go.
// navigation_ is made last because it takes over the finished set of hooks by move.
void App::WireHooks() {
    shell::ShellHooks& hooks = shell_->Hooks;
    hooks.initialiseDevice = [this] { CreateDevice(); };
    hooks.releaseDevice = [this] { ReleaseDevice(); };
    hooks.renderFrontEnd = [this] { DrawPanelFrame(); };
    hooks.renderGameFrame = [this] { DrawGameFrame(); };
    hooks.scanLayoutLibrary = [this](const std::function<void(const std::string&)>& progress) {
        viewer_.ScanLayouts(progress);
        if (const auto version = viewer_.LastPackageVersion()) session_->PackageLookedAt(*version);
        shell_->State.FrontEnd.ListCount = viewer_.List().Count();
        // The list count is already set at this point, so a damaged package costs an entry in the
        // error log and does not undo the scan.
        for (const std::string& damaged : viewer_.DamagedPackages())
            emu_.Errors.LogError("ScanLayouts", core::ErrorNumber::InputPastEnd, damaged);
    };
    hooks.runPendingEvents = [this] { TurnWhileScanning(); };
    hooks.loadScreenComponents = [this] {
        if (screens_) screens_->LoadScreenComponents();
    };
    hooks.loadComponentElement = [this](int32_t element) { LoadComponentElement(element); };
    // Has to agree with showWindow: a name answered with true here must have a branch there. A new
    // window needs its place in this hook, in showWindow and in unloadWindow.
    hooks.windowAvailable = [this](std::string_view window) {
        for (const WindowRoute& route : windowRoutes_)
            if (route.draws(window)) return true;
        return views::MainView::Draws(window) || window == "VolumeForm" ||
               window == "MainSoundForm" || ChipDebugIndex(window) >= 0 ||
               designer_views::DesignerViews::Draws(window) ||
               artwork_views::ArtworkViews::Draws(window) ||
               wizard_views::WizardView::Draws(window);
    };
    // Tries the sources of windows one after the other, and a name that none of them claims goes
    // to the main view. The forms behind the volume, sound and main windows are loaded before
    // their view is shown.
    hooks.showWindow = [this](std::string_view window, std::string_view caption) {
        // Asked before the branches, most of which return, so the raiser hears of the window
        // whichever view draws it.
        windowRaiser_.Ask(window);
        if (window == "VolumeForm") {
            volume_->EnsureLoaded();
            volumeView_.Show();
            return;
        }
        if (window == "MainSoundForm") {
            soundTool_->EnsureLoaded();
            soundToolView_.Show();
            return;
        }
        if (const int32_t chip = ChipDebugIndex(window); chip >= 0) {
            const auto i = static_cast<size_t>(chip);
            // The chips are set and the form updated before the window is shown, so its first
            // drawing has the values of the board loaded now and not of an earlier one.
            chipDebug_[i]->SetChips(DebugChipsOfBoard());
            chipDebug_[i]->EnableFormChk_Click(true);
            chipDebug_[i]->Update();
            chipDebugViews_[i].Show();
            return;
        }
        for (const WindowRoute& route : windowRoutes_)
            if (route.draws(window)) return route.show(window, caption);
        if (designer_views::DesignerViews::Draws(window)) {
            designer_->Show(window);
            return;
        }
        if (artwork_views::ArtworkViews::Draws(window)) {
            artwork_->Show(window);
            return;
        }
        if (wizard_views::WizardView::Draws(window)) {
            wizard_->Show();
            return;
        }
        shell::Shell& s = *shell_;
        // The form's contents are loaded before mainView_ shows the window, so that its first
        // drawing finds them in place.
        if (window == "StatisticsForm") s.StatisticsForm.Load();
        if (window == "EmuOptsFrm") s.Options.EnsureLoaded();
        if (window == "AboutFrm")
            s.About.Load(s.State.InstanceNumber, s.State.LayoutPackageVersion,
                         emu_.Layout.Settings.LayoutVersionNum);
        mainView_.Show(window);
    };
    // Follows the order of showWindow, so that a name reaches the same view on both ways; here too
    // an unclaimed name falls to the main view.
    hooks.unloadWindow = [this](std::string_view window) {
        if (window == "VolumeForm") return volumeView_.Hide();
        if (window == "MainSoundForm") return soundToolView_.Hide();
        if (const int32_t chip = ChipDebugIndex(window); chip >= 0)
            return chipDebugViews_[static_cast<size_t>(chip)].Hide();
        for (const WindowRoute& route : windowRoutes_)
            if (route.draws(window)) return route.unload(window);
        if (designer_views::DesignerViews::Draws(window))
            designer_->Hide(window);
        else if (artwork_views::ArtworkViews::Draws(window))
            artwork_->Hide(window);
        else if (wizard_views::WizardView::Draws(window))
            wizard_->Unload();
        else
            mainView_.Hide(window);
    };
    hooks.removeBlackFromFile = [this](const std::string& file) {
        artwork_->RemoveBlackFromFile(file);
    };
    hooks.importLamps = [this] { artwork_->ImportLamps(); };
    // A platform without a kit has no switch window to refresh, and the call does nothing.
    hooks.refreshSwitches = [this](core::TechType tech) {
        if (emulator::BoardKit* kit = emu_.KitFor(tech)) kit->RefreshSwitchWindow();
    };
    WireBoardHooks();
    WireSound();
    WireOnline();

    frontend::NavigationHooks navigation;
    navigation.LoadScreenComponents = [this] {
        if (screens_) screens_->LoadScreenComponents();
    };
    navigation.DrawNow = [this] { DrawPanelFrame(); };
    navigation.EnableMenus = [this] { shell_->Menu.EnableMainMenus(); };
    // Goes through the shell's hook and not straight to the wizard view, so the window takes the
    // same path as from the menu and the raiser is asked as well.
    navigation.ShowWizard = [this] { shell::Call(shell_->Hooks.showWindow, "WizardForm", ""); };
    navigation.UnloadMainWindow = [this] { shell_->Main.Form_Unload(); };
    navigation.LoadPreviewGfx = [this](int32_t listPosition) {
        if (screens_) screens_->LoadPreviewGfx(listPosition);
    };
    navigation.ReleasePreviewGfx = [this] {
        if (screens_) screens_->ReleasePreviewGfx();
    };
    navigation.SendScreenState = [this](int32_t screen) { online_.SendScreenState(screen); };
    navigation.SendRequestArcadeList = [this] { online_.SendRequestArcadeList(); };
    navigation.SendRequestArcadeInfo = [this](int32_t arcade) {
        online_.SendRequestArcadeInfo(arcade);
    };
    navigation.SendRequestGameDetails = [this] {
        const shell::NavigationState& nav = shell_->State.FrontEnd.Nav;
        // The details of the last game shown stay until the new ones come;
        // its status text does not.
        shell_->State.FrontEnd.Nav.FrontEndMessage.clear();
        online_.SendRequestGameDetails(nav.SelectedArcadeIndex, nav.SelectedGameIndex);
    };
    navigation.SendRequestGameStart = [this] {
        const shell::NavigationState& nav = shell_->State.FrontEnd.Nav;
        online_.SendRequestGameStart(nav.SelectedArcadeIndex, nav.SelectedGameIndex);
    };
    navigation.SendRequestChallengeDetails = [this] {
        shell_->State.FrontEnd.Nav.FrontEndMessage.clear();
        online_.SendRequestChallengeDetails(shell_->State.FrontEnd.Nav.SelectedArcadeIndex);
    };
    navigation.SendRequestChallengeStart = [this] {
        online_.SendRequestChallengeStart(shell_->State.FrontEnd.Nav.SelectedArcadeIndex);
    };
    navigation.CallForBingo = [this] { online_.Mini.CallForBingo(); };
    navigation.StopSpin = [this] { online_.Mini.StopSpin(); };
    navigation.SpinWaitingForStop = [this] { return online_.Mini.State.SpinRunning != 0; };
    navigation.ArcadeCount = [this] { return online_.Lists.ArcadeList.Count; };
    navigation.ArcadeGameCount = [this] { return online_.Lists.ArcadeGameList.Count; };
    navigation.ChosenGameStatus = [this] {
        const shell::NavigationState& nav = shell_->State.FrontEnd.Nav;
        // The status is copied before the list is asked for again, so this press is judged by the
        // list already held. A status of 1 is returned without a new request.
        const int32_t status = online_.Lists.ArcadeGameList.At(nav.SelectedGameIndex).status;
        // A game shown as being played may have been left since: the list is
        // asked for again, so the next press goes by the server's answer.
        if (status != 1) online_.SendRequestArcadeInfo(nav.SelectedArcadeIndex);
        return status;
    };
    navigation.LastLibraryCheck = [this] {
        const auto& check = online_.Session.LibraryCheck;
        // Filled by position: dot matrix, program, sound, layout. The constants pick the entries
        // from the check, so the two orders need not be the same.
        return frontend::LibraryCheckResult{
            check[online::kDotMatrixCheck], check[online::kProgramCheck],
            check[online::kSoundCheck], check[online::kLayoutCheck]};
    };
    navigation.PlaySelected = [this] { session_->Play(viewer_); };
    navigation_ = std::make_unique<frontend::FrontEndNavigation>(shell_->State.FrontEnd, viewer_,
                                                                 boxes_, std::move(navigation));
}

// Gives the online client its folders, its hooks and the hosts for taking over games and for
// mini-games, and gives the session and the shell their ways to send results and add chat lines.
void App::WireOnline() {
    const core::Paths paths = core::Paths::FromEnvironment(env_);
    layoutsFolder_ = paths.LibrariesLayouts();
    // These are pointers into online_ and to layoutsFolder_, which therefore must stay where they
    // are. CreatePanel hands the same onlineData_ to each new set of screens.
    onlineData_ = {&online_.Lists, &online_.Session.LibraryCheck, &layoutsFolder_};
    onlineData_.miniGames = &online_.Mini;
    online_.SetLibrary({paths.LibrariesROMs(), layoutsFolder_});
    online_.SetUpdates(clock_, paths.Components(), {});
    online::OnlineClientHooks hooks;
    hooks.gameEnd = [this] {
        shell_->Panel.ReceiveGameEnd();
        // The take-over locked them; the game's end gives them back.
        shell_->Menu.UnlockMenus();
        shell_->State.StartRequestAllowed = {1, 1};
        shell_->State.FrontEnd.Nav.StartButtonEnabled = 1;
        shell_->State.FrontEnd.Nav.BackButtonEnabled = 1;
    };
    hooks.stateDownload = [this](std::vector<uint8_t> state) {
        // A state that does not load is logged with the loader's own message; nothing is sent back
        // to the server from here.
        const savestate::StateOutcome outcome = session_->States().LoadStream(state);
        if (!outcome.ok) emu_.Errors.LogError("ReceiveState", 5, outcome.message);
    };
    hooks.currentTech = [this] { return static_cast<int32_t>(emu_.CurrentTech); };
    // The versions are read when they are asked for, because soundPackVersion_ gets its value only
    // when the loadSoundPack hook has run.
    hooks.installedVersions = [this] {
        return online::InstalledVersions{0, shell::EmulatorVersion, pack_.ComponentPackVersion(),
                                         soundPackVersion_};
    };
    online_.SetHooks(std::move(hooks));
    WireTakeOver();
    WireMiniGames();
    session_->States().sendGameResult = [this](std::span<const uint8_t> state) {
        online_.SendGameResult(state);
    };
    shell_->Hooks.addChatLine = [this](std::string_view line) { online_.AddChatLine(line); };
}

void App::WireTakeOver() {
    online_.Games.SetHost(MakeTakeOverHost({emu_, *shell_, *session_, layoutsFolder_}));
    // The cap is the saved states' own largest stream, so the two limits move together if that
    // constant changes.
    online_.Games.SetStateCap(savestate::kLargestStreamBytes);
}

// Lets a mini-game borrow the panel. pause notes the screen and whether a machine was being
// played, stops the board and shows the mini-game; resume puts both back. MiniGameActive marks the
// time between the two.
void App::WireMiniGames() {
    online::MiniGameHost host;
    host.loadPictures = [this](std::span<const int32_t> elements) {
        for (int32_t element : elements) LoadComponentElement(element);
    };
    host.pause = [this](int32_t screen) {
        shell::ShellState& state = shell_->State;
        // A second start while a mini-game is up keeps what the first paused.
        if (state.MiniGameActive == 0) {
            // If screen 3 is up and mini-games ask for screen 7 and then 8 without a resume
            // between them, the return screen stays 3. Without the test it would become 7, and the
            // player would come back to a finished mini-game.
            miniGameReturnScreen_ = state.FrontEnd.ScreenState;
            miniGamePausedMachine_ = state.GameRunning != 0;
        }
        PauseCurrentBoard();
        state.MiniGameActive = 1;
        state.FrontEnd.ScreenState = screen;
        // The stopped board no longer presents frames, so the render timer takes over the drawing;
        // resume switches it off again when the machine goes on.
        shell_->Panel.RenderTimer.SetEnabled(true);
    };
    host.resume = [this] {
        shell::ShellState& state = shell_->State;
        shell::PanelTimers& panel = shell_->Panel;
        state.MiniGameActive = 0;
        panel.SpinTimer.SetEnabled(false);
        panel.SpinTicks = 0;
        state.FrontEnd.ScreenState = miniGameReturnScreen_;
        // LoadScreenComponents is given no screen and goes by the front end's state, so
        // ScreenState has to be put back before it.
        if (screens_) screens_->LoadScreenComponents();
        // Both conditions are needed: the machine was being played when the mini-game came, and
        // GameRunning is still set. A game that ended in the meantime is not started again.
        if (miniGamePausedMachine_ && state.GameRunning != 0) {
            // The machine goes on from where it stopped, 100 ms from now.
            panel.RenderTimer.SetEnabled(false);
            panel.GameStartTimer.SetInterval(100);
            panel.GameStartTimer.SetEnabled(true);
        }
    };
    host.startSpinTimer = [this] {
        shell_->Panel.SpinTicks = 0;
        shell_->Panel.SpinTimer.SetEnabled(true);
    };
    host.playExtraSound = [this](int32_t sample) {
        if (sound_) sound_->Output.PlayExtraSample(sample, sound_->Output.ExtraVol(), 0.5f);
    };
    host.random = [this] { return static_cast<double>(random_.Rnd()); };
    online_.Mini.SetHost(std::move(host));
    shell_->Panel.sendSpinResults = [this] { online_.Mini.SendSpinResults(); };
}

// Stop leaves the board's stop pass to its next slice. Running that slice here completes it before
// the method returns, so the caller can change the screen straight away. A missing or idle board
// is left alone.
void App::PauseCurrentBoard() {
    boards::Board* board = session_->Board();
    if (board == nullptr || !board->Running()) return;
    board->Stop();
    board->RunSlice();
}

// Copies the shell's flags to the online session, and the online lists' version and chat lines to
// the front end and the renderer. Turn calls it on both sides of Pump and Tick: before, so that
// messages are handled with current flags, and after, so that their results can show in the same
// turn.
void App::SyncOnline() {
    shell::ShellState& state = shell_->State;
    online::OnlineSession& session = online_.Session;
    session.OfflineMode = state.OfflineMode;
    session.OnlineGameRunning = state.OnlineGameRunning;
    session.ChallengeActive = state.ChallengeActive;
    online_.SetOverlayShape(state.Chat.ChatHeight, state.Chat.ShowTotal);
    state.FrontEnd.OnlineListsVersion = online_.Lists.Version;
    // The copies above are needed even without a device; what follows has nowhere to go until
    // there is a renderer.
    if (!renderer_) return;
    render::ChatOverlay& chat = renderer_->Chat;
    // The lines are copied only when their version moved. CreatePanel puts shownOverlay_ back to
    // 0, so a new renderer is given the lines again as soon as the version is not 0.
    if (online_.Overlay.Version != shownOverlay_) {
        shownOverlay_ = online_.Overlay.Version;
        chat.ChatLines = online_.Overlay.Lines;
        chat.ChatLineCount = online_.Overlay.Filled;
    }
    FeedChatOverlay(state, session, LocalMinusUtcDays(), chat);
}

void App::WireBoardHooks() {
    shell::ShellHooks& hooks = shell_->Hooks;
    // Gives the loaded board only if it is of the tech asked for. A hook called for another
    // platform, or with nothing loaded, then does nothing, and boardRunning answers false.
    auto boardOf = [this](core::TechType tech) -> boards::Board* {
        boards::Board* board = session_->Board();
        return board != nullptr && board->Tech() == tech ? board : nullptr;
    };
    hooks.runBoard = [boardOf](core::TechType tech) {
        if (boards::Board* board = boardOf(tech)) board->Start();
    };
    hooks.stopBoard = [boardOf](core::TechType tech) {
        boards::Board* board = boardOf(tech);
        if (board == nullptr) return;
        // The stop pass runs now, not in a slice that may never come.
        board->Stop();
        board->RunSlice();
    };
    hooks.resetBoard = [boardOf](core::TechType tech) {
        if (boards::Board* board = boardOf(tech)) board->Reset();
    };
    hooks.boardRunning = [boardOf](core::TechType tech) {
        boards::Board* board = boardOf(tech);
        return board != nullptr && board->Running();
    };
    hooks.saveLayout = [this] { session_->SaveLayout(); };
    hooks.layoutChanged = [this] { return session_->LayoutChanged(); };
    hooks.loadState = [this] { session_->LoadState(); };
    hooks.clearLayoutBuffers = [this] { session_->ClearLayoutBuffers(); };
    // Without a device there are no layout textures to release.
    hooks.releaseLayoutTextures = [this] {
        if (textures_) textures_->Layout.ReleaseForNextLayout();
    };
}

void App::WireSound() {
    shell::ShellHooks& hooks = shell_->Hooks;
    mixer_.Log = [this](std::string_view line) {
        // A string_view need not end in a zero byte, so its length is passed to printf along with
        // it.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        emu_.Log.OutMSG(std::string(line), 0);
    };
    hooks.loadSoundPack = [this] {
        const core::Paths paths = core::Paths::FromEnvironment(env_);
        const std::filesystem::path folder = paths.Components() / "Sounds";
        // With an error code the call does not throw, and the pack is loaded next whether or not
        // the folder could be made.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        layoutfiles::SoundPack pack(emu_.Errors, boxes_);
        pack.LoadSndFile(core::ResolvePath(paths.Components(), "Sound.spf"), folder);
        soundPackVersion_ = pack.SoundPackVersion();
        // The main window has just opened: a missing pack is said there, and
        // on the terminal for whoever started the program from one.
        if (const std::optional<std::string> missing = MissingPacksMessage(paths)) {
            std::fprintf(stderr, "orvex: %s\n", missing->c_str());
            // The box is modal: the window takes the main window's title first.
            window_.SetTitle(shell_->State.MainCaption);
            boxes_.Show(*missing, platform::MsgBoxButtons::OK, "Orvex",
                        platform::MsgBoxIcon::Exclamation);
        }
    };
    hooks.updateVolumeForm = [this] { volume_->UpdateForm(); };
    hooks.clearSoundTables = [this] {
        sound_->ClearSoundTables();
        // The chip windows show data of the tables just cleared, so they are emptied and hidden
        // along with them.
        for (size_t i = 0; i < chipDebug_.size(); ++i) {
            chipDebug_[i]->Clear();
            chipDebugViews_[i].Hide();
        }
    };
    soundTool_->readSetting = [this](std::string_view key) {
        return shell_->Settings.Store().GetSetting(key);
    };
}

// Loads the sound ROMs the layout names: the names go into the slots first, then the sound tool's
// own load command runs, and the sound system it leaves is handed to the menu.
void App::LoadSoundROMs() {
    const layoutfiles::LayoutSoundSettings& names = session_->Data().Sound;
    // The loop runs over the sound system's slots, so the layout's list must have at least as many
    // names.
    for (size_t slot = 0; slot < sound_->Roms.SoundROMNames.size(); ++slot)
        sound_->Roms.SoundROMNames[slot] = names.SndRom[slot];
    soundTool_->MenuLoadSound_Click();
    // Read only after the load, so that the menu gets the sound system of this layout's ROMs and
    // not of the ones before.
    shell_->Menu.SoundSystemType = sound_->Roms.SoundSystemType;
}

// Turn uses this to decide whether open windows need their regular redraw. Download() can be null,
// which counts as no window.
bool App::OnlineWindowsShown() {
    online::UpdateDownload* download = online_.Download();
    return ChatWindowWanted(shell_->State) || (download != nullptr && download->Form.Visible);
}

void App::DrawOnlineWindows(views::ViewContext& context) {
    shell::ShellState& state = shell_->State;
    if (ChatWindowWanted(shell_->State)) {
        // The chat window is loaded once, when it is first wanted, and keeps its contents when it
        // is closed and opened again.
        if (!chatWindowLoaded_) {
            chatWindow_.Form_Load();
            chatWindowLoaded_ = true;
        }
        bool open = true;
        chatView_.Draw(context, open);
        // The view clears the flag when the user closes the window. Both state flags and the
        // menu's tick change together; otherwise the menu would show a tick for a window that is
        // gone.
        if (!open) {
            state.Chat.ShowChat = 0;
            state.Chat.ChatWindowShown = 0;
            shell_->Menu.SetChecked(shell::MenuItem::ShowChat, false);
        }
    }
    if (online::UpdateDownload* download = online_.Download())
        views::DrawDownloadForm(download->Form);
}

void App::DrawSoundWindows(views::ViewContext& context) {
    volumeView_.Draw(*volume_, context.defer);
    soundToolView_.Draw(*soundTool_, context.defer);
    // The chips are asked for at each drawing, since another board may have been loaded since the
    // last one.
    const sound::DebugChips chips = DebugChipsOfBoard();
    for (size_t i = 0; i < chipDebug_.size(); ++i) chipDebug_[i]->SetChips(chips);
    // The windows follow the board's own frame refresh, and only the ones
    // that refresh updates.
    if (emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech)) {
        const boards::ChipDebugWindows& driven = kit->Facts().ChipDebug;
        // The flags and the windows are matched by position, OKI, NEC and YMZ, in the same order
        // as chipDebug_. A change of order must be made in both lists.
        chipFollow_.Take(kit->DebugPositionNow().Mark, {driven.OKI, driven.NEC, driven.YMZ},
                         {chipDebug_[0].get(), chipDebug_[1].get(), chipDebug_[2].get()});
    }
    for (size_t i = 0; i < chipDebug_.size(); ++i)
        chipDebugViews_[i].Draw(*chipDebug_[i], context.defer);
}

// The sample chips the loaded board plays through, as its kit answers; none
// for a platform without a kit.
sound::DebugChips App::DebugChipsOfBoard() const {
    if (const emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech)) return kit->SampleChips();
    return {};
}

// Turns a window's name into its index in chipDebug_, 0 to 2, or -1 for any other window. The
// window hooks use the sign as the test for a chip window.
int32_t App::ChipDebugIndex(std::string_view window) {
    for (int32_t i = 0; i < 3; ++i)
        if (window == sound::ChipDebugWindow::NameOf(static_cast<sound::ChipDebugWindow::Kind>(i)))
            return i;
    return -1;
}

// Without textures the request is dropped and not kept for later, so a new panel has to ask for
// its elements again.
void App::LoadComponentElement(int32_t element) {
    if (textures_) pack_.LoadComponentElementInGfxMemory(element, *textures_);
}

// Builds everything that draws on device_, which must exist. The order follows what each part
// takes: the renderer needs the textures, the display renderers and text_ need the renderer, the
// screens need text_, and the input needs the renderer's chat. If a step throws, CreateDevice
// takes down what was made.
void App::CreatePanel() {
    const shell::DisplaySettings& d = shell_->Display;
    // Each side falls back alone: a setting of 800 by 0 gives 800 by 768. CreateDevice uses the
    // same rule for the panel size it sets up, and the two must agree.
    const render::WindowSize size{static_cast<float>(d.ResX >= 1 ? d.ResX : 1024),
                                  static_cast<float>(d.ResY >= 1 ? d.ResY : 768)};
    // The screens and the renderer draw on the vertex format and states set here once.
    render::SetDefaultStates(*device_, d.MaxAnisotropy);
    textures_ = std::make_unique<render::PanelTextures>(device_.get());
    renderer_ = std::make_unique<render::PanelRenderer>(
        *device_, *textures_,
        render::PanelModel{emu_.Layout, emu_.View, emu_.Edit, emu_.Strobe,
                           [this] { return emulator::PanelDisplaysOf(emu_.CurrentTech); },
                           emu_.Errors},
        random_);
    renderer_->Resolution = size;
    renderer_->Status.OfflineMode = shell_->State.OfflineMode;
    displays_ = std::make_unique<render::DisplayRenderers>(render::DisplayContext{
        *device_, *textures_, emu_.Layout, emu_.View, emu_.Edit, renderer_->Filters,
        [this] { return emulator::PanelDisplaysOf(emu_.CurrentTech); }, emu_.Errors,
        &renderer_->ShownLamps()});
    // The two depend on each other: the display renderers were given the renderer's filters and
    // shown lamps, so the renderer can learn of them only afterwards.
    renderer_->SetComponentRenderers(displays_.get());
    renderer_->NowDays = shell::LocalNowDays;
    renderer_->StartMessageTimer = [this](int32_t interval) {
        shell_->Panel.MessageFramePresented(interval);
    };
    text_ = std::make_unique<frontend::PanelRendererText>(*renderer_);
    // The online client stays for the life of the program, but Chat belongs to this renderer, and
    // ReleaseDevice sets it back to null.
    host_->Online = &online_;
    host_->Chat = &renderer_->Chat;
    shownOverlay_ = 0;

    frontend::FrontEndScreenHooks hooks;
    hooks.LoadComponentElement = [this](int32_t element) { LoadComponentElement(element); };
    hooks.PauseCurrentBoard = [this] { PauseCurrentBoard(); };
    hooks.Random = [this] { return static_cast<double>(random_.Rnd()); };
    hooks.PackageLookedAt = [this](int32_t version) { session_->PackageLookedAt(version); };
    WireScreenReports(hooks, online_);
    hooks.UnloadComponentElement = [this](int32_t element) {
        if (textures_) pack_.UnloadComponentElement(element, *textures_);
    };
    screens_ = std::make_unique<frontend::FrontEndScreens>(*device_, *textures_, *text_,
                                                           shell_->State.FrontEnd, viewer_,
                                                           emu_.Errors, std::move(hooks));
    screens_->SetOnlineData(&onlineData_);
    screens_->ResolutionX = size.ResX;
    screens_->ResolutionY = size.ResY;
    navigation_->ResolutionWidth = size.ResX;
    navigation_->ResolutionHeight = size.ResY;
    // The host keeps the panel's size beyond the renderer's life: PanelPoint and ReleaseDevice
    // read it from here.
    host_->Window = size;
    // The session and the artwork views get plain pointers to the textures; ReleaseDevice replaces
    // them with null before it destroys the textures.
    session_->SetPanel(textures_.get(), size);
    artwork_->SetTextures(textures_.get());

    // Made last, and released before the renderer whose chat it is given. While it is null,
    // RoutePanelEvent drops the panel's input.
    input_ = std::make_unique<input::PanelInput>(
        input::PanelContext{emu_.Layout, emu_.View, emu_.Edit, emu_.Switches, renderer_->Chat,
                            emu_.CurrentTech, emu_.CurrentProfile, MPU4KitOf(emu_).Options.MarsType,
                            emu_.Log, emu_.Errors, random_},
        *host_, coins_, *navigation_);
}

// Makes the device from the display settings and then the panel on it. Failure in either step ends
// with no device and no panel objects, which the rest of the class treats as nothing to draw.
void App::CreateDevice() {
    const shell::DisplaySettings& d = shell_->Display;
    render::DeviceSetupSettings setup;
    setup.ResX = d.ResX;
    setup.ResY = d.ResY;
    setup.Adapters = d.Adapter;
    setup.Processing = d.Processing;
    setup.SwapEffect = d.SwapEffect;
    setup.AA = d.MultiSample;
    setup.FullScreen = d.FullScreen;
    setup.HALAvailable = d.HALAvailable;
    setup.PureDeviceCap = d.PureDeviceCapable;
    setup.HWRasterCap = d.HardwareRasterization;
    setup.AnisotropyCap = d.MaxAnisotropy;
    setup.BestMultiSample = d.MaxMultiSample;
    setup.PanelWidth = static_cast<uint32_t>(d.ResX >= 1 ? d.ResX : 1024);
    setup.PanelHeight = static_cast<uint32_t>(d.ResY >= 1 ? d.ResY : 768);
    // The panel window sits below the menu bar, at the back buffer's size.
    if (!d.FullScreen)
        window_.SetSize(static_cast<int>(setup.PanelWidth),
                        static_cast<int>(setup.PanelHeight) + MenuBarHeight());
    // Each step of the set-up reports its own failure and the set-up goes on;
    // without a device there is nothing to draw with.
    device_ = render::InitialiseDevice(graphics_.Direct3D(), window_.Window(), setup,
                                       shell_->Services.boxes);
    // ReleaseDevice is called even though there is no device: it first clears the panel objects
    // and borrowed pointers an earlier device may have left, and only then looks at device_.
    if (!device_) {
        ReleaseDevice();
        return;
    }
    try {
        // Only a GL device is attached to the window. With any other kind glDevice_ stays null,
        // and the code that draws areas or keeps room for the menu bar passes over those steps.
        if (auto* gl = dynamic_cast<gfx::GlDevice*>(device_.get())) {
            window_.AttachDevice(*gl);
            glDevice_ = gl;
            glDevice_->SetPresentTop(MenuBarHeight());
            SDL_DisplayMode mode{};
            // SDL answers a negative index when it cannot tell the display, and display 0 is used
            // then. If the mode cannot be read either, displayPeriod_ keeps the value it had.
            const int display = SDL_GetWindowDisplayIndex(window_.Window());
            if (SDL_GetCurrentDisplayMode(display >= 0 ? display : 0, &mode) == 0)
                displayPeriod_ = platform::DisplayPeriod(mode.refresh_rate);
        }
        CreatePanel();
    } catch (const std::exception& e) {
        // The half-built panel is taken down before the message appears, so nothing can be drawn
        // on it while the message is up.
        ReleaseDevice();
        shell_->Main.ShowMessage(std::string("The graphics device could not be created: ") +
                                 e.what());
    }
}

// Takes back the pointers lent to the session, the artwork views and the host, then destroys the
// panel objects, and the device last because they were made on it. A second call does no harm, so
// the failure paths and the destructor can call it without asking.
void App::ReleaseDevice() {
    // A new device's back buffer does not hold the old picture, so the next DrawPanelFrame must
    // have no earlier state to compare with.
    drawnFrontEnd_.reset();
    session_->SetPanel(nullptr, host_->Window);
    artwork_->SetTextures(nullptr);
    input_.reset();
    host_->Chat = nullptr;
    screens_.reset();
    text_.reset();
    renderer_.reset();
    displays_.reset();
    textures_.reset();
    if (!device_) return;
    // The window must let go of the device before it is destroyed.
    if (window_.DeviceAttached()) window_.DetachDevice();
    glDevice_ = nullptr;
    device_.reset();
}

// Draws the front end only as far as it changed. The state last drawn is compared with the present
// one, which gives no redraw, a redraw of the animated areas or a full one; after that the back
// buffer is presented with the windows over it.
void App::DrawPanelFrame() {
    if (!device_) return;
    try {
        // Animations and online pictures are taken in before the comparison, so whatever they
        // change in the state is drawn in this same frame.
        if (screens_) {
            screens_->StepAnimations();
            screens_->TakeOnlinePictures();
        }
        frontend::Redraw redraw = frontend::RedrawNeeded(
            drawnFrontEnd_ ? &*drawnFrontEnd_ : nullptr, shell_->State.FrontEnd);
        // The chat box over the screen changes without the screen.
        const std::optional<ChatLook> chat = ShownChatLook();
        // The comparison above sees only the front end's state, so a changed chat box has to ask
        // for the full redraw itself.
        if (chat != drawnChat_) redraw = frontend::Redraw::Full;
        if (redraw == frontend::Redraw::None) {
            // The back buffer still holds the picture; only the windows over
            // it changed.
            if (!uiPending_) return;
        } else {
            std::vector<gfx::PixelRect> areas;
            if (redraw == frontend::Redraw::Animation && glDevice_ != nullptr && screens_)
                areas = screens_->AnimatedAreas();
            // Without areas, as in a full redraw or without a GL device, the loop below still
            // makes one pass over the whole frame. With three areas it makes three passes, each
            // limited to its own.
            const bool partial = !areas.empty();
            // A picture that replaces the same pixels at every step is drawn
            // alone over the last frame, unless the chat box lies over it.
            const bool alone = partial && !drawnChat_ && screens_->AnimationDrawsAlone();
            // A frame of areas draws the screen once in each.
            for (size_t pass = 0; pass < std::max<size_t>(areas.size(), 1); ++pass) {
                if (partial) glDevice_->BeginAreaFrame(areas[pass]);
                // The clear is left out when the picture is drawn alone, because the rest of the
                // screen has to stay as the last frame left it.
                if (!alone) device_->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
                device_->BeginScene();
                // Without the component pack the screens draw untextured: the
                // frame still shows, only the pictures are missing.
                if (alone)
                    screens_->RenderAnimationOnly();
                else if (screens_)
                    screens_->RenderLayoutSelect();
                if (renderer_ && !alone) DrawFrontEndChat(*renderer_, shell_->State);
                device_->EndScene();
            }
            // Copied after the drawing; this is the state that the next call and FrontEndUnchanged
            // compare with.
            drawnFrontEnd_ = shell_->State.FrontEnd;
            // As drawn: the drawing places the box and drops lines that no
            // longer fit.
            drawnChat_ = ShownChatLook();
        }
        device_->Present();
        if (glDevice_ != nullptr) glDevice_->EndAreaFrame();
        // Tells Turn that a frame was shown in this turn. The present also showed the windows
        // drawn so far, so nothing of theirs is waiting any more.
        presented_ = true;
        uiPending_ = false;
        // The time is taken before PaceFrame, which may sleep.
        lastPanelFrame_ = clock_.Now();
        PaceFrame();
    } catch (const std::exception&) {
        // Ends the area begun before the failure, so that the next frame is not still confined to
        // it.
        if (glDevice_ != nullptr) glDevice_->EndAreaFrame();
        // A failure before the present leaves presented_ and uiPending_ as they were, so a later
        // turn can try the frame again.
        emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "Graphics Render Fail"), 0);
    }
}

// Draws the loaded machine. The kit's displays and the session's data are handed to the renderer
// before it renders, and the device may then find the frame the same as the last one and not show
// it.
void App::DrawGameFrame() {
    if (!renderer_) return;
    // Read from the designer's control for each frame, so a change of the lamp labels shows in the
    // next one.
    renderer_->LampsShowHide =
        static_cast<render::LampLabelMode>(designer_->Helpers().LampsShowHide.Value());
    try {
        // The Scorpion boards' alphanumeric controller, as the running
        // board last showed it; the idle view for the other boards.
        emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech);
        if (displays_)
            displays_->SetScorpDisplay(kit != nullptr ? kit->CharacterDisplay() : nullptr);
        // The dot-matrix board's dots while the board carries one.
        const bool dots =
            kit != nullptr && kit->Facts().SecondProcessor && emu_.DotMatrix().Enabled();
        // Null is passed when the board has no dot-matrix board in use, so the dots of an earlier
        // machine do not stay on.
        if (displays_) displays_->SetDotMatrix(dots ? &emu_.DotMatrix().Dots() : nullptr);
        session_->PrepareFrame(*renderer_);
        // The machine's picture replaces the front end's in the back buffer.
        drawnFrontEnd_.reset();
        // A machine at rest draws the same frame sixty times a second: a
        // repeated frame is not drawn again while the windows over it stand
        // still too. Once a second it is shown all the same, for a window
        // uncovered meanwhile.
        const uint64_t uiDigest = window_.DrawDataDigest();
        const auto now = clock_.Now();
        // True means the frame is to be shown even if it repeats. With the windows unchanged, 0.4
        // seconds after the last shown frame this is false; after a full second, or with a new
        // digest, it is true.
        device_->LogFrame(uiDigest != shownUiDigest_ ||
                          now - lastShownFrame_ >= std::chrono::seconds(1));
        renderer_->Render();
        // Only a frame that was really shown moves the time on. If repeated frames did so too, the
        // full second would never be reached and the picture would not be shown again.
        if (!device_->LastFrameRepeated()) {
            shownUiDigest_ = uiDigest;
            lastShownFrame_ = now;
        }
        // Set for a repeated frame as well: the picture on the screen is current, so Turn need not
        // draw it again, and the pacing below goes on at the same rate.
        presented_ = true;
        uiPending_ = false;
        lastPanelFrame_ = clock_.Now();
        PaceFrame();
    } catch (const std::exception&) {
        emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "Graphics Render Fail"), 0);
    }
}

void App::DrawCurrentFrame() {
    if (shell_->State.GameRunning)
        DrawGameFrame();
    else
        DrawPanelFrame();
}

// Brings the timer in line with the flag in the front end's state. Turn calls this after the
// deferred commands, so what they changed counts too. A timer already in the right state is not
// touched.
void App::SyncIntroTimer() {
    shell::Timer& timer = shell_->Panel.IntroTimer;
    const bool wanted = shell_->State.FrontEnd.Intro.IntroTimerEnabled;
    if (timer.Enabled() != wanted) timer.SetEnabled(wanted);
}

// Turns an SDL event into a call on input_, queued for the end of the turn. The values are copied
// into the lambdas because the event is gone by then, and each lambda tests input_ again since an
// earlier command may have released the device.
void App::RoutePanelEvent(const SDL_Event& event) {
    if (!input_ || !shell_->Main.Visible) return;
    const ImGuiIO& io = ImGui::GetIO();
    // Off the window, or over the menu bar or a tool window, the screen
    // hears nothing more of the pointer; a button it left must not keep its
    // hovered or pressed look.
    const bool pointerGone =
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) ||
        (event.type == SDL_MOUSEMOTION && io.WantCaptureMouse);
    if (pointerGone) {
        Defer([this] {
            if (input_) input_->PointerGone();
        });
        return;
    }
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (io.WantCaptureMouse) return;
            const int32_t button = input::MouseButtonCode(event.button.button);
            // 0 marks a button that has no code for the panel, and it is ignored.
            if (button == 0) return;
            const int32_t shift = input::ModifierMask(SDL_GetModState());
            const gfx::BackBufferPoint p =
                PanelPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            const float x = p.X;
            const float y = p.Y;
            std::vector<input::ReleaseHold::Action> run;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The front end acts on the release; only a machine needs the hold.
                if (shell_->State.GameRunning) keyHold_.Press(-button, clock_.Now(), run);
                // Press can hand back a release that was still being held. It is queued ahead of
                // the new press, so the machine sees the button go up before it goes down again.
                for (auto& action : run) Defer(std::move(action));
                Defer([this, button, shift, x, y] {
                    if (input_) input_->MouseDown(button, shift, x, y);
                });
            } else {
                // Mouse buttons go into keyHold_ as negative numbers, which keeps them apart from
                // keys: button 1 is held as -1. The release either comes back in run at once or
                // stays with keyHold_ until ReleaseHeldKeys finds it due.
                keyHold_.Release(
                    -button, clock_.Now(),
                    [this, button, shift, x, y] {
                        if (input_) input_->MouseUp(button, shift, x, y);
                    },
                    run);
                for (auto& action : run) Defer(std::move(action));
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            const int32_t buttons = input::MouseButtonMask(event.motion.state);
            const int32_t shift = input::ModifierMask(SDL_GetModState());
            const gfx::BackBufferPoint p =
                PanelPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            const float x = p.X;
            const float y = p.Y;
            Defer([this, buttons, shift, x, y] {
                if (input_) input_->MouseMove(buttons, shift, x, y);
            });
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (io.WantCaptureKeyboard) return;
            // The scancode names the key's place on the keyboard, so the result does not depend on
            // which letter the user's layout puts there. A key without a virtual key gives 0 and
            // is ignored.
            const int32_t key = input::VirtualKeyFromScancode(event.key.keysym.scancode);
            if (key == 0) return;
            const int32_t shift = input::ModifierMask(event.key.keysym.mod);
            std::vector<input::ReleaseHold::Action> run;
            if (event.type == SDL_KEYDOWN) {
                // A repeat is not a new press and must not start the hold again; it still reaches
                // KeyDown below, marked as a repeat.
                if (event.key.repeat == 0 && shell_->State.GameRunning)
                    keyHold_.Press(key, clock_.Now(), run);
                for (auto& action : run) Defer(std::move(action));
                const bool repeat = event.key.repeat != 0;
                Defer([this, key, shift, repeat] {
                    if (input_) input_->KeyDown(key, shift, repeat);
                });
            } else {
                keyHold_.Release(
                    key, clock_.Now(),
                    [this, key, shift] {
                        if (input_) input_->KeyUp(key, shift);
                    },
                    run);
                for (auto& action : run) Defer(std::move(action));
            }
            return;
        }
        default: return;
    }
}

void App::FitWindowToLauncher() {
    const shell::Launcher& launcher = shell_->Launch;
    // The window manager writes the caption across the title bar beside its
    // buttons: the launcher is made wide enough for the whole of it (some 8
    // pixels a character in a title bar's font, and room for the buttons).
    const int captionWidth = 8 * static_cast<int>(launcher.Caption.size()) + 120;
    // A caption of 40 characters asks for 8 * 40 + 120 = 440 pixels, so a launcher 300 wide
    // becomes 440, while one 500 wide keeps its width.
    int width = std::max(static_cast<int>(views::Pixels(launcher.Width)), captionWidth);
    int height = static_cast<int>(views::Pixels(launcher.Height));
    // Turn calls this every time round while the launcher shows. Setting the size only when the
    // wanted one changes avoids forcing the window back each time.
    if (width == launcherWidth_ && height == launcherHeight_) return;
    launcherWidth_ = width;
    launcherHeight_ = height;
    window_.SetSize(width, height);
}

// Example: a 13-pixel font with padding of 3 above and below gives 19, so a panel of 768 lines
// needs a window 787 high. The size of 13 is used as long as no font is loaded.
int App::MenuBarHeight() const {
    // ImGui's main menu bar is one frame high: the font and its padding.
    const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    const float font =
        fonts != nullptr && !fonts->Fonts.empty() ? fonts->Fonts[0]->FontSize : 13.0f;
    return static_cast<int>(font + ImGui::GetStyle().FramePadding.y * 2.0f);
}

// Turns a point in the window into one on the panel. It works from the same PanelArea as
// PanelLinesBottom, with the room left for the menu bar, so clicks land where the picture is shown
// when the window and the back buffer differ in size.
gfx::BackBufferPoint App::PanelPoint(float x, float y) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.Window(), &width, &height);
    const int top = glDevice_ != nullptr ? glDevice_->PresentTop() : 0;
    const auto backWidth = static_cast<uint32_t>(host_->Window.ResX);
    const auto backHeight = static_cast<uint32_t>(host_->Window.ResY);
    return gfx::WindowToBackBuffer(gfx::PanelArea(width, height, top, backWidth, backHeight),
                                   backWidth, backHeight, x, y);
}

// Tells how far down the window the panel's top text lines reach, which Turn passes on to keep
// tool windows off them. 0 means there is nothing to keep free.
float App::PanelLinesBottom() const {
    if (!renderer_ || glDevice_ == nullptr) return 0.0f;
    // An empty drawnFrontEnd_ means that the back buffer does not hold a front-end screen, as
    // after DrawGameFrame.
    const float rows = renderer_->TopLinesBottom(!drawnFrontEnd_.has_value());
    const auto backWidth = static_cast<uint32_t>(renderer_->Resolution.ResX);
    const auto backHeight = static_cast<uint32_t>(renderer_->Resolution.ResY);
    if (rows <= 0.0f || backHeight == 0) return 0.0f;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.Window(), &width, &height);
    const gfx::PresentArea area =
        gfx::PanelArea(width, height, glDevice_->PresentTop(), backWidth, backHeight);
    return std::ceil(float(area.Y) + rows * float(area.Height) / float(backHeight));
}

// Sleeps so that frames come at the running board's own rate, or at the display's rate when no
// board runs. It is called after each presented or repeated frame, which is what sets the speed of
// a running board.
void App::PaceFrame() {
    boards::Board* board = session_->Board();
    const emulator::BoardKit* kit =
        board != nullptr && board->Running() ? emu_.KitFor(board->Tech()) : nullptr;
    pacer_.SetPeriod(kit != nullptr ? kit->FramePeriod() : displayPeriod_);
    const auto wait = pacer_.AfterFrame(clock_.Now());
    if (wait > platform::Clock::Duration::zero()) std::this_thread::sleep_for(wait);
}

// True only while the back buffer holds exactly the present front end and chat box and no window
// waits to be shown. DrawGameFrame empties drawnFrontEnd_, so after a game this is false and the
// front end is drawn anew.
bool App::FrontEndUnchanged() const {
    return !uiPending_ && drawnFrontEnd_ && *drawnFrontEnd_ == shell_->State.FrontEnd &&
           ShownChatLook() == drawnChat_;
}

// Gathers what the chat box's look depends on, or nothing when the box is not drawn over the
// screen. Anything new that changes its look must be added to ChatLook, or a change of it will not
// cause a redraw.
std::optional<App::ChatLook> App::ShownChatLook() const {
    if (!renderer_) return std::nullopt;
    const shell::ShellState& state = shell_->State;
    const render::ChatOverlay& chat = renderer_->Chat;
    if (state.OfflineMode != 0 || chat.ShowChat == 0 || chat.ClassicChat != 0) return std::nullopt;
    ChatLook look;
    look.lines = chat.ChatLines;
    look.typed = chat.ChatTypedLine;
    look.focus = chat.ChatHasFocus;
    look.placement = chat.ChatPlacement;
    look.x = chat.ChatX;
    look.y = chat.ChatY;
    // The drawing itself turns a size of 0 into the default one.
    look.width = chat.ChatWidth != 0 ? chat.ChatWidth : render::kChatDefaultWidth;
    look.height = chat.ChatHeight != 0 ? chat.ChatHeight : render::kChatDefaultHeight;
    look.showTotal = chat.ShowTotal;
    if (chat.ShowTotal != 0) {
        // The money line's play time moves on once a second.
        look.onlineGame = state.OnlineGameRunning;
        look.balance = state.OnlineGameRunning != 0 ? chat.GameWinLoss : chat.SessionWinLoss;
        // Half a day gives 43200, and the floor keeps that number for the whole second, so looks
        // taken within one second compare equal and cause no redraw.
        look.second = static_cast<int64_t>(std::floor(shell::LocalNowDays() * 86400.0));
    }
    return look;
}

// Sleeps until there is something to do. After the rest of the display period it takes the
// earliest of the next timer, a held release and the polling times, at most a second ahead, and
// waits in SDL so that input ends the sleep early.
void App::WaitForWork(bool boardRunning) {
    using namespace std::chrono;
    // A running board's presents pace its slices.
    if (boardRunning) return;
    auto now = clock_.Now();
    const auto nextTurn = turnStart_ + displayPeriod_;
    // Holds the loop to one turn per display period: a turn that used 4 ms of a 16 ms period
    // sleeps the other 12.
    if (nextTurn > now) {
        std::this_thread::sleep_for(nextTurn - now);
        now = clock_.Now();
    }
    // Shortly after input ImGui animates its hover and press looks.
    if (!deferred_.empty() || window_.InputWaiting() || now - lastActivity_ < kSettleTime) return;
    // The limit of one second also serves Turn, which redraws its windows at least that often.
    auto wake = std::min(shell_->Timers.NextDue(), now + seconds(1));
    // The server's messages are read between turns: a session keeps the
    // loop turning often enough for chat and downloads to flow.
    if (online_.Active()) wake = std::min(wake, now + milliseconds(50));
    if (keyHold_.Pending()) wake = std::min(wake, keyHold_.NextRelease());
    // Nothing here wakes the loop when a preview is ready, so it looks again every 20 ms while
    // some are pending.
    if (previewsPending_) wake = std::min(wake, now + milliseconds(20));
    if (wake <= now) return;
    // The cast drops the fraction, and the added 1 makes up for it: 4.6 ms becomes 5. Otherwise
    // the loop would wake just before the time and go round again for nothing.
    const auto ms = duration_cast<milliseconds>(wake - now).count() + 1;
    // With a null event SDL leaves what arrived in its queue, where the next turn's PumpEvents
    // finds it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(ms, 1000)));
}

// Runs the releases whose holding time is over. They are called directly and not deferred: Turn
// does this just before the board's slice, so the machine sees the release in that slice.
void App::ReleaseHeldKeys() {
    std::vector<input::ReleaseHold::Action> run;
    keyHold_.Due(clock_.Now(), run);
    for (auto& release : run) release();
}

// One pass of the main loop. The windows are drawn first and reach the screen with the next
// present; the online client, the shell and the board then run, and the deferred commands come
// last, when nothing is in the middle of using what they may change.
void App::Turn() {
    using namespace std::chrono;
    shell::Shell& s = *shell_;
    // Cleared here so that the test after the slice can tell whether this turn has already shown a
    // frame.
    presented_ = false;
    turnStart_ = clock_.Now();
    if (s.Launch.Visible) {
        FitWindowToLauncher();
        window_.SetTitle(s.Launch.Caption);
    } else if (s.Main.Visible) {
        window_.SetTitle(s.State.MainCaption);
    }
    // The launcher has no menu bar, so its picture starts at the top of the window.
    if (glDevice_ != nullptr) glDevice_->SetPresentTop(s.Main.Visible ? MenuBarHeight() : 0);
    bool input = false;
    bool open = window_.PumpEvents([this, &input](const SDL_Event& event) {
        input = true;
        if (event.type == SDL_MOUSEWHEEL && !ImGui::GetIO().WantCaptureMouse) {
            // One step of the wheel counts 120: two steps up give 240, one step down gives -120.
            int32_t rotation = event.wheel.y * 120;
            Defer([this, rotation] { shell_->Panel.MouseWheel(0, rotation, 0, 0); });
        }
        RoutePanelEvent(event);
    });
    // Takes up a close that came while loading, and only once: the flag is cleared as it is read,
    // so a user who then chooses to stay is not asked again on the next turn.
    if (std::exchange(closedWhileLoading_, false)) open = false;
    if (!open) {
        // Closing the launcher is its "Cancel"; closing the main window runs
        // its unload, which may keep it open. SIGTERM and SIGINT close it
        // without its questions.
        if (s.Main.Visible)
            s.Main.Form_Unload(platform::TerminationRequested() ? shell::Closing::Quietly
                                                                : shell::Closing::Asking);
        else
            s.Launch.CMDCancel_Click();
        // The rest of the turn is skipped even if the main window stays open; the next turn goes
        // on as usual.
        return;
    }
    if (input) lastActivity_ = turnStart_;

    boards::Board* board = session_->Board();
    const bool boardRunning = board != nullptr && board->Running();
    const bool windowsOpen =
        mainView_.AnyShown() ||
        std::any_of(windowRoutes_.begin(), windowRoutes_.end(),
                    [](const WindowRoute& route) { return route.anyShown(); }) ||
        OnlineWindowsShown();
    // The windows are drawn while something may change them: input lately, a
    // running board, or open tool windows showing values that move.
    const bool drawWindows = boardRunning || window_.InputWaiting() ||
                             turnStart_ - lastActivity_ < kSettleTime ||
                             (windowsOpen && turnStart_ - lastUiFrame_ >= milliseconds(100)) ||
                             turnStart_ - lastUiFrame_ >= seconds(1);
    if (drawWindows) {
        window_.NewFrame();
        toolWindowKeeper_.AfterNewFrame();
        // ImGui sets the window's pointer every frame; over the panel it is the
        // one the edit-mode tools asked for.
        if (s.Main.Visible && !ImGui::GetIO().WantCaptureMouse)
            ImGui::SetMouseCursor(PanelCursor(host_->Pointer));
        views::ViewContext context{
            s, [this](std::function<void()> command) { Defer(std::move(command)); }};
        if (s.Launch.Visible) {
            launcherView_.Draw(context);
        } else if (s.Main.Visible) {
            mainView_.Draw(context);
            toolWindowKeeper_.KeepRowsFree(PanelLinesBottom());
            for (const WindowRoute& route : windowRoutes_) route.draw();
            DrawSoundWindows(context);
            DrawOnlineWindows(context);
            designer_->Draw();
            artwork_->Draw();
            wizardView_->Draw();
        }
        windowRaiser_.AfterWindowsDrawn();
        window_.EndFrame();
        lastUiFrame_ = turnStart_;
        // The windows are drawn but not yet on the screen. The mark makes a frame be presented
        // even if the panel under them did not change.
        uiPending_ = true;
    }

    // The previews decoded aside are made into textures on this thread; the
    // front end's state then changes and the screen is drawn again.
    previewsPending_ = screens_ && screens_->TakePreviewPictures();
    // What the server sent is handled here, between slices.
    SyncOnline();
    online_.Pump();
    online_.Tick();
    SyncOnline();
    s.Turn();
    ReleaseHeldKeys();
    // The debug window's Go, Step, Reset and Pause are served between slices.
    for (const WindowRoute& route : windowRoutes_) route.serveRunRequests();
    session_->RunSlice();
    mixer_.Pump();
    if (!capture_ && mixer_.Initialised()) {
        // The variable names the file that the sound is recorded to. The capture is made on the
        // first turn after the mixer is ready, and once it exists the variable is not read again.
        if (std::optional<std::string> file = env_("ORVEX_AUDIO_CAPTURE"); file && !file->empty())
            capture_ = std::make_unique<platform::audio::CaptureFile>(mixer_, *file);
    }
    if (capture_) capture_->Drain();
    // A stopped or paused machine, or a front end between render ticks,
    // keeps the window drawn when its windows or its picture changed.
    if (device_ && !presented_ && !s.Panel.RenderTimer.Enabled()) {
        // A game's picture that no slice refreshed is drawn again after 250 ms, or sooner if the
        // windows changed. The front end goes by FrontEndUnchanged alone.
        const bool stale = turnStart_ - lastPanelFrame_ >= milliseconds(250);
        if (uiPending_ || (s.State.GameRunning ? stale : !FrontEndUnchanged())) DrawCurrentFrame();
    }

    std::vector<std::function<void()>> commands;
    // The commands are moved out before they run, because a command may call Defer itself and so
    // grow the list being walked. What it adds waits for the next turn, and WaitForWork does not
    // sleep while something is queued.
    commands.swap(deferred_);
    // Commands count as activity, so the windows keep being drawn for the settling time after them
    // and show the results.
    if (!commands.empty()) lastActivity_ = clock_.Now();
    for (auto& command : commands) {
        try {
            command();
        } catch (const std::exception& e) {
            // A command that throws is logged, and the ones after it still run.
            emu_.Errors.LogError("MainFrm", core::ErrorNumber::InvalidCall, e.what());
        }
    }
    SyncIntroTimer();
    // boardRunning dates from before the slice and the commands. A command may have unloaded the
    // board since, so its presence is checked again; otherwise the loop would skip its sleep with
    // no board to pace it.
    WaitForWork(boardRunning && session_->Board() != nullptr);
}

// Shows the notice, if there is one, loads the launcher and turns the loop until EndProgram is
// set. The result is 0 after a normal end and 1 when the launcher fails to load, in which case no
// turn is made.
int App::Run(const std::string& commandLine, const std::string& notice) {
    shell::Shell& s = *shell_;
    if (!notice.empty())
        boxes_.Show(notice, platform::MsgBoxButtons::OK, "Orvex",
                    platform::MsgBoxIcon::Exclamation);
    try {
        s.Launch.Form_Load(commandLine);
    } catch (const std::exception& e) {
        boxes_.Show(std::string("Orvex could not start: ") + e.what(), platform::MsgBoxButtons::OK,
                    "Orvex", platform::MsgBoxIcon::Critical);
        return 1;
    }
    while (!s.State.EndProgram) Turn();
    return 0;
}

}  // namespace orvex::app
