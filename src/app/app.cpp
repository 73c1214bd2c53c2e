#include "app/app.h"

#include <imgui.h>

#include <cstdio>
#include <exception>

#include "core/common/paths.h"
#include "platform/gfx/gfx_error.h"
#include "render/panel/device_setup.h"
#ifdef ORVEX_HAVE_KEYRING
#include "platform/keyring_secret_store.h"
#endif

namespace orvex::app {

namespace gfx = platform::gfx;

namespace {

// Without a keyring library nothing is ever kept.
class NoSecretStore final : public platform::SecretStore {
  public:
    bool Store(std::string_view, std::string_view) override { return false; }
    std::string Lookup(std::string_view) override { return {}; }
    void Clear(std::string_view) override {}
};

std::unique_ptr<platform::SecretStore> MakeSecretStore() {
#ifdef ORVEX_HAVE_KEYRING
    return std::make_unique<platform::KeyringSecretStore>();
#else
    return std::make_unique<NoSecretStore>();
#endif
}

template <class F>
auto Query(F&& query) {
    try {
        return query();
    } catch (const gfx::GfxError& e) {
        throw shell::GraphicsQueryError{e.Number()};
    }
}

uint32_t BehaviourFlags(int32_t processing) {
    switch (processing) {
        case 1: return gfx::CreateFlags::HardwareVertexProcessing | gfx::CreateFlags::PureDevice;
        case 3: return gfx::CreateFlags::MixedVertexProcessing;
        case 4: return gfx::CreateFlags::SoftwareVertexProcessing;
        default: return gfx::CreateFlags::HardwareVertexProcessing;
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

std::optional<std::filesystem::path> ImGuiFileDialogs::Run(
    const shell::FileDialogRequest& request) {
    return dialog_.Run({request.title, request.defaultExt, request.fileName, request.filter,
                        request.flags, request.save});
}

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
    shell_ = std::make_unique<shell::Shell>(
        emu_, shell::ShellServices{store_, slots_, boxes_, clock_, graphics_, *secrets_, online_,
                                   audio_, starter_, dialogs_, core::Paths::FromEnvironment(env_),
                                   shell::LocalNowDays});
    host_ = std::make_unique<ShellPanelHost>(*shell_);
    mpu4Windows_ = std::make_unique<views::MPU4WindowsView>(
        emu_, [this] { return shell_->State.ChallengeActive != 0; },
        [this](std::function<void()> command) { Defer(std::move(command)); });
    session_ = std::make_unique<GameSession>(emu_, *shell_, pack_,
                                             core::Paths::FromEnvironment(env_),
                                             [this] { DrawGameFrame(); });
    WireHooks();
}

App::~App() {
    ReleaseDevice();
}

void App::WireHooks() {
    shell::ShellHooks& hooks = shell_->Hooks;
    hooks.initialiseDevice = [this] { CreateDevice(); };
    hooks.releaseDevice = [this] { ReleaseDevice(); };
    hooks.renderFrontEnd = [this] { DrawPanelFrame(); };
    hooks.renderGameFrame = [this] { DrawGameFrame(); };
    hooks.scanLayoutLibrary = [this] {
        viewer_.ScanLayouts();
        shell_->State.FrontEnd.ListCount = viewer_.List().Count();
    };
    hooks.loadScreenComponents = [this] {
        if (screens_) screens_->LoadScreenComponents();
    };
    hooks.loadComponentElement = [this](int32_t element) { LoadComponentElement(element); };
    hooks.windowAvailable = [](std::string_view window) {
        return views::MainView::Draws(window) || views::MPU4WindowsView::Draws(window);
    };
    hooks.showWindow = [this](std::string_view window, std::string_view) {
        if (views::MPU4WindowsView::Draws(window)) {
            mpu4Windows_->Show(window);
            return;
        }
        shell::Shell& s = *shell_;
        if (window == "StatisticsForm") s.StatisticsForm.Load();
        if (window == "EmuOptsFrm") s.Options.EnsureLoaded();
        if (window == "AboutFrm")
            s.About.Load(s.State.InstanceNumber, s.State.LayoutPackageVersion,
                         emu_.Layout.Settings.LayoutVersionNum);
        mainView_.Show(window);
    };
    hooks.unloadWindow = [this](std::string_view window) {
        if (views::MPU4WindowsView::Draws(window))
            mpu4Windows_->Unload(window);
        else
            mainView_.Hide(window);
    };
    hooks.refreshSwitches = [this](core::TechType tech) {
        if (tech == core::TechType::MPU4) mpu4Windows_->RefreshSwitches();
    };
    WireBoardHooks();
    statisticsTimer_ = &shell_->Timers.Create(100, [this] {
        if (shell_->StatisticsForm.Loaded()) shell_->StatisticsForm.UpdateDisplay();
    });
    statisticsTimer_->SetEnabled(true);

    frontend::NavigationHooks navigation;
    navigation.LoadScreenComponents = [this] {
        if (screens_) screens_->LoadScreenComponents();
    };
    navigation.DrawNow = [this] { DrawPanelFrame(); };
    navigation.UnloadMainWindow = [this] { shell_->Main.Form_Unload(); };
    navigation.LoadPreviewGfx = [this](int32_t listPosition) {
        if (screens_) screens_->LoadPreviewGfx(listPosition);
    };
    navigation.ReleasePreviewGfx = [this] {
        if (screens_) screens_->ReleasePreviewGfx();
    };
    navigation.PlaySelected = [this] {
        session_->Play(viewer_);
        if (input_ && shell_->State.GameRunning) input_->GameStartedOrEnded();
    };
    navigation_ = std::make_unique<frontend::FrontEndNavigation>(shell_->State.FrontEnd, viewer_,
                                                                 boxes_, std::move(navigation));
}

void App::WireBoardHooks() {
    shell::ShellHooks& hooks = shell_->Hooks;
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
    hooks.clearLayoutBuffers = [this] {
        session_->ClearLayoutBuffers();
        if (input_) input_->GameStartedOrEnded();
    };
    hooks.releaseLayoutTextures = [this] {
        if (textures_) textures_->Layout.ReleaseForNextLayout();
    };
}

void App::LoadComponentElement(int32_t element) {
    if (textures_) pack_.LoadComponentElementInGfxMemory(element, *textures_);
}

void App::CreatePanel() {
    const shell::DisplaySettings& d = shell_->Display;
    const render::WindowSize size{static_cast<float>(d.ResX >= 1 ? d.ResX : 1024),
                                  static_cast<float>(d.ResY >= 1 ? d.ResY : 768)};
    // The screens and the renderer draw on the vertex format and states set here once.
    render::SetDefaultStates(*device_, d.MaxAnisotropy);
    textures_ = std::make_unique<render::PanelTextures>(device_.get());
    renderer_ = std::make_unique<render::PanelRenderer>(
        *device_, *textures_,
        render::PanelModel{emu_.Layout, emu_.View, emu_.Edit, emu_.Strobe, emu_.CurrentTech,
                           emu_.Errors},
        random_);
    renderer_->Resolution = size;
    displays_ = std::make_unique<render::DisplayRenderers>(
        render::DisplayContext{*device_, *textures_, emu_.Layout, emu_.View, emu_.Edit,
                               renderer_->Filters, emu_.CurrentTech, emu_.Errors});
    renderer_->SetComponentRenderers(displays_.get());
    renderer_->NowDays = shell::LocalNowDays;
    renderer_->StartMessageTimer = [this](int32_t interval) {
        shell_->Panel.MessageTimer.SetInterval(interval);
        shell_->Panel.MessageTimer.SetEnabled(true);
    };
    text_ = std::make_unique<frontend::PanelRendererText>(*renderer_);

    frontend::FrontEndScreenHooks hooks;
    hooks.LoadComponentElement = [this](int32_t element) { LoadComponentElement(element); };
    hooks.UnloadComponentElement = [this](int32_t element) {
        if (textures_) pack_.UnloadComponentElement(element, *textures_);
    };
    screens_ = std::make_unique<frontend::FrontEndScreens>(*device_, *textures_, *text_,
                                                           shell_->State.FrontEnd, viewer_,
                                                           emu_.Errors, std::move(hooks));
    screens_->ResolutionX = size.ResX;
    screens_->ResolutionY = size.ResY;
    navigation_->ResolutionWidth = size.ResX;
    navigation_->ResolutionHeight = size.ResY;
    host_->Window = size;
    session_->SetPanel(textures_.get(), size);

    input_ = std::make_unique<input::PanelInput>(
        input::PanelContext{emu_.Layout, emu_.View, emu_.Edit, emu_.Switches, renderer_->Chat,
                            emu_.CurrentTech, emu_.CurrentProfile, emu_.MPU4Options.MarsType,
                            emu_.Log, emu_.Errors, random_},
        *host_, coins_, *navigation_);
}

void App::CreateDevice() {
    const shell::DisplaySettings& d = shell_->Display;
    gfx::PresentParameters params;
    params.BackBufferWidth = static_cast<uint32_t>(d.ResX >= 1 ? d.ResX : 1024);
    params.BackBufferHeight = static_cast<uint32_t>(d.ResY >= 1 ? d.ResY : 768);
    params.Windowed = d.FullScreen ? 0 : 1;
    params.MultiSampleType =
        static_cast<uint32_t>(d.MultiSample == 17 ? d.MaxMultiSample : d.MultiSample);
    params.SwapEffect = d.SwapEffect >= 1 && d.SwapEffect <= 4 ? static_cast<uint32_t>(d.SwapEffect)
                                                               : gfx::SwapEffect::Discard;
    gfx::DeviceType type = d.HALAvailable ? gfx::DeviceType::HAL : gfx::DeviceType::REF;
    if (params.Windowed)
        window_.SetSize(static_cast<int>(params.BackBufferWidth),
                        static_cast<int>(params.BackBufferHeight));
    try {
        device_ = graphics_.Direct3D().CreateDevice(static_cast<uint32_t>(d.Adapter), type,
                                                    window_.Window(), BehaviourFlags(d.Processing),
                                                    params);
        if (auto* gl = dynamic_cast<gfx::GlDevice*>(device_.get())) window_.AttachDevice(*gl);
        CreatePanel();
    } catch (const std::exception& e) {
        ReleaseDevice();
        shell_->Main.ShowMessage(std::string("The graphics device could not be created: ") +
                                 e.what());
    }
}

void App::ReleaseDevice() {
    session_->SetPanel(nullptr, host_->Window);
    input_.reset();
    screens_.reset();
    text_.reset();
    renderer_.reset();
    displays_.reset();
    textures_.reset();
    if (!device_) return;
    if (window_.DeviceAttached()) window_.DetachDevice();
    device_.reset();
}

void App::DrawPanelFrame() {
    if (!device_) return;
    try {
        device_->Clear(gfx::ClearFlags::Target, 0, 1.0f, 0);
        device_->BeginScene();
        // Without the component pack the screens draw untextured: the frame
        // still shows, only the pictures are missing.
        if (screens_) screens_->RenderLayoutSelect();
        device_->EndScene();
        device_->Present();
        presented_ = true;
    } catch (const std::exception&) {
        emu_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "Graphics Render Fail"), 0);
    }
}

void App::DrawGameFrame() {
    if (!renderer_) return;
    try {
        renderer_->Render();
        presented_ = true;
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

void App::SyncIntroTimer() {
    shell::Timer& timer = shell_->Panel.IntroTimer;
    const bool wanted = shell_->State.FrontEnd.Intro.IntroTimerEnabled;
    if (timer.Enabled() != wanted) timer.SetEnabled(wanted);
}

void App::RoutePanelEvent(const SDL_Event& event) {
    if (!input_ || !shell_->Main.Visible) return;
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (io.WantCaptureMouse) return;
            const int32_t button = input::MouseButtonCode(event.button.button);
            if (button == 0) return;
            const int32_t shift = input::ModifierMask(SDL_GetModState());
            const auto x = static_cast<float>(event.button.x);
            const auto y = static_cast<float>(event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                Defer([this, button, shift, x, y] {
                    if (input_) input_->MouseDown(button, shift, x, y);
                });
            else
                Defer([this, button, shift, x, y] {
                    if (input_) input_->MouseUp(button, shift, x, y);
                });
            return;
        }
        case SDL_MOUSEMOTION: {
            if (io.WantCaptureMouse) return;
            const int32_t buttons = input::MouseButtonMask(event.motion.state);
            const int32_t shift = input::ModifierMask(SDL_GetModState());
            const auto x = static_cast<float>(event.motion.x);
            const auto y = static_cast<float>(event.motion.y);
            Defer([this, buttons, shift, x, y] {
                if (input_) input_->MouseMove(buttons, shift, x, y);
            });
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (io.WantCaptureKeyboard) return;
            const int32_t key = input::VirtualKeyFromScancode(event.key.keysym.scancode);
            if (key == 0) return;
            const int32_t shift = input::ModifierMask(event.key.keysym.mod);
            if (event.type == SDL_KEYDOWN)
                Defer([this, key, shift] {
                    if (input_) input_->KeyDown(key, shift);
                });
            else
                Defer([this, key, shift] {
                    if (input_) input_->KeyUp(key, shift);
                });
            return;
        }
        default: return;
    }
}

void App::FitWindowToLauncher() {
    const shell::Launcher& launcher = shell_->Launch;
    int width = static_cast<int>(views::Pixels(launcher.Width));
    int height = static_cast<int>(views::Pixels(launcher.Height));
    if (width == launcherWidth_ && height == launcherHeight_) return;
    launcherWidth_ = width;
    launcherHeight_ = height;
    window_.SetSize(width, height);
}

void App::Turn() {
    shell::Shell& s = *shell_;
    presented_ = false;
    if (s.Launch.Visible) {
        FitWindowToLauncher();
        window_.SetTitle(s.Launch.Caption);
    } else if (s.Main.Visible) {
        window_.SetTitle(s.State.MainCaption);
    }
    bool open = window_.PumpEvents([this](const SDL_Event& event) {
        if (event.type == SDL_MOUSEWHEEL && !ImGui::GetIO().WantCaptureMouse) {
            int32_t rotation = event.wheel.y * 120;
            Defer([this, rotation] { shell_->Panel.MouseWheel(0, rotation, 0, 0); });
        }
        RoutePanelEvent(event);
    });
    if (!open) {
        // Closing the launcher is its "Cancel"; closing the main window runs
        // its unload, which may keep it open.
        if (s.Main.Visible)
            s.Main.Form_Unload();
        else
            s.Launch.CMDCancel_Click();
        return;
    }

    window_.NewFrame();
    views::ViewContext context{
        s, [this](std::function<void()> command) { Defer(std::move(command)); }};
    if (s.Launch.Visible) {
        launcherView_.Draw(context);
    } else if (s.Main.Visible) {
        mainView_.Draw(context);
        mpu4Windows_->Draw();
    }
    window_.EndFrame();

    // What the server sent is handled here, between slices.
    online_.Pump();
    s.Turn();
    // The debug window's Go, Step, Reset and Pause are served between slices.
    mpu4Windows_->ServeRunRequests();
    session_->RunSlice();
    // A stopped or paused machine, or a front end between render ticks,
    // still keeps the window drawn.
    if (device_ && !presented_ && !s.Panel.RenderTimer.Enabled()) DrawCurrentFrame();
    if (device_ && !presented_) SDL_Delay(1);

    std::vector<std::function<void()>> commands;
    commands.swap(deferred_);
    for (auto& command : commands) {
        try {
            command();
        } catch (const std::exception& e) {
            emu_.Errors.LogError("MainFrm", core::ErrorNumber::InvalidCall, e.what());
        }
    }
    SyncIntroTimer();
}

int App::Run(const std::string& commandLine) {
    shell::Shell& s = *shell_;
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
