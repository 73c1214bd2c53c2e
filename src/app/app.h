#pragma once
// The application: the platform services, the one window, the Emulator and
// the shell, and the one top-level loop. Each turn polls and dispatches the
// window's events, draws the ImGui windows, runs the due timers (the render
// timer presents the panel with the windows over it) and then serves the
// commands the windows asked for, outside any frame.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/artwork_views/artwork_views.h"
#include "app/castle_views/castle_hw_debug_view.h"
#include "app/debugger_views/debugger_views.h"
#include "app/designer_views/designer_views.h"
#include "app/game_session.h"
#include "app/m1sys85_views/m1sys85_windows_view.h"
#include "app/mpu3sys83_views/mpu3sys83_windows_view.h"
#include "app/mpu4_views/mpu4_windows_view.h"
#include "app/panel_wiring.h"
#include "app/scorpion_views/dotmatrix_hw_debug_view.h"
#include "app/scorpion_views/scorpion_windows_view.h"
#include "app/sound_views/chip_debug_view.h"
#include "app/sound_views/sound_tool_view.h"
#include "app/sound_views/volume_view.h"
#include "app/views/launcher_view.h"
#include "app/views/main_view.h"
#include "app/views/online_views.h"
#include "app/views/window_fit.h"
#include "app/views/window_raiser.h"
#include "app/wizard_views/wizard_view.h"
#include "app/wizard_wiring.h"
#include "core/common/random.h"
#include "core/shell/shell.h"
#include "core/shell/versions.h"
#include "emulator/emulator.h"
#include "frontend/front_end_screens.h"
#include "frontend/navigation.h"
#include "input/panel_input.h"
#include "input/release_hold.h"
#include "layoutfiles/component_pack.h"
#include "layoutfiles/game_viewer.h"
#include "online/chat_window.h"
#include "online/online_client.h"
#include "online/online_money.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/frame_pacer.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/present_area.h"
#include "platform/instance_slots.h"
#include "platform/secret_store.h"
#include "platform/settings_store.h"
#include "platform/window/imgui_file_dialog.h"
#include "platform/window/imgui_message_boxes.h"
#include "platform/window/window_system.h"
#include "render/displays/display_renderers.h"
#include "render/panel/chat_overlay.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"
#include "sound/sound_system.h"
#include "sound/windows/sound_tool.h"
#include "sound/windows/volume_form.h"
#include "wizard/wizard_form.h"

namespace orvex::app {

// The launcher's queries answered by the GL driver.
class GlGraphicsHardware final : public shell::GraphicsHardware {
  public:
    uint32_t AdapterCount() override;
    platform::gfx::AdapterIdentifier AdapterIdentifier(uint32_t adapter) override;
    platform::gfx::DeviceCaps DeviceCaps(uint32_t adapter, platform::gfx::DeviceType type) override;
    int32_t CheckMultiSample(uint32_t adapter, platform::gfx::DeviceType type, uint32_t format,
                             bool windowed, uint32_t samples) override;
    platform::gfx::GlDirect3D& Direct3D() { return direct3D_; }

  private:
    platform::gfx::GlDirect3D direct3D_;
};

class ImGuiFileDialogs final : public shell::FileDialogs {
  public:
    explicit ImGuiFileDialogs(platform::window::ImGuiFileDialog& dialog) : dialog_(dialog) {}
    std::optional<std::filesystem::path> Run(const shell::FileDialogRequest& request) override;

  private:
    platform::window::ImGuiFileDialog& dialog_;
};

// Start and exit reach our mixer as the audio library they check and start.
class MixerAudioDevice final : public shell::AudioDevice {
  public:
    explicit MixerAudioDevice(platform::audio::Mixer& mixer) : mixer_(mixer) {}
    void Free() override {
        if (mixer_.Initialised()) mixer_.Free();
    }
    uint32_t Version() const override { return mixer_.GetVersion(); }
    bool Init(int32_t device, uint32_t frequency, uint32_t flags) override {
        return mixer_.Init(device, frequency, flags);
    }
    int32_t ErrorCode() const override { return mixer_.ErrorGetCode(); }

  private:
    platform::audio::Mixer& mixer_;
};

class App {
  public:
    explicit App(platform::Environment env);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the start-up sequence and the top-level loop; the exit status.
    // A `notice` (what was wrong before the window opened) is shown first.
    int Run(const std::string& commandLine, const std::string& notice = {});

    // Commands of the windows, served after the frame that asked for them.
    void Defer(std::function<void()> command) { deferred_.push_back(std::move(command)); }

    shell::Shell& Shell() { return *shell_; }
    platform::window::WindowSystem& Window() { return window_; }

  private:
    void WireHooks();
    void CreateDevice();
    void ReleaseDevice();
    // The panel's renderer, the front end on it and the panel input, made
    // once the device exists and released before it.
    void CreatePanel();
    void DrawPanelFrame();
    void DrawGameFrame();
    // The front end, or the loaded layout's panel while a game runs.
    void DrawCurrentFrame();
    void WireBoardHooks();
    void LoadComponentElement(int32_t element);
    // The wizard window and its build, which starts the layout it saved.
    void CreateWizard();
    void RunClassicWizard();
    // The shell's intro timer runs while the front end asks for it.
    void SyncIntroTimer();
    // Routes an SDL event on the panel to the panel input, outside the frame.
    void RoutePanelEvent(const SDL_Event& event);
    void Turn();
    void FitWindowToLauncher();
    void WireSound();
    void WireOnline();
    void WireMiniGames();
    // Stops the running machine's loop where it is; its state stays.
    void PauseCurrentBoard();
    // Carries the online client's news to the screens and the overlay, and
    // the shell's game flags to the client; every turn.
    void SyncOnline();
    // The shared games' take-over: its loads, checks and roll-back.
    void WireTakeOver();
    // While a layout loads, its intro art on the front end (online_wiring.cpp).
    void WireLoadingPicture();
    // A turn of the window while a layout's pictures load: its input, the
    // menus and the loading picture with the pictures made of how many.
    // False once the window is closed or the program asked to end.
    bool TurnWhileLoading(int32_t made, int32_t count);
    // A turn of the window between two layouts of the library scan: its
    // input, the menus and the loading label over the panel.
    void TurnWhileScanning();
    // The game load's sound ROM step: the layout's names, then the tool's load command.
    void LoadSoundROMs();
    void DrawSoundWindows(views::ViewContext& context);
    sound::DebugChips DebugChipsOfBoard() const;
    bool OnlineWindowsShown();
    void DrawOnlineWindows(views::ViewContext& context);
    // Rows of the window the menu bar takes above the panel.
    int MenuBarHeight() const;
    // A window pixel in the panel's back-buffer pixels: the inverse of the
    // mapping Present draws the panel with.
    platform::gfx::BackBufferPoint PanelPoint(float x, float y) const;
    // The window row the lines drawn at the panel's top end at, 0 when none.
    float PanelLinesBottom() const;
    // Waits, after a presented frame, until the next one may start: a
    // running board's next frame one of its frames later at real time, the
    // front end's one display period later.
    void PaceFrame();
    // Whether the front end would draw what it drew last; false when forced.
    bool FrontEndUnchanged() const;
    // What the chat box over the front end shows; none while it is not drawn.
    struct ChatLook {
        std::array<std::string, render::kChatLineSlots> lines;
        std::string typed;
        uint8_t focus = 0;
        int16_t placement = 0, width = 0, height = 0;
        float x = 0, y = 0;
        int32_t showTotal = 0, onlineGame = 0;
        render::Currency balance = 0;
        int64_t second = 0;
        bool operator==(const ChatLook&) const = default;
    };
    std::optional<ChatLook> ShownChatLook() const;
    // Sleeps in the event wait until the next frame, the next timer or the
    // next event, whichever comes first; at most one turn per frame.
    void WaitForWork(bool boardRunning);
    // Releases of short taps whose minimum hold has passed reach the panel.
    void ReleaseHeldKeys();

    platform::Environment env_;
    std::unique_ptr<platform::SecretStore> secrets_;
    platform::SettingsStore store_;
    platform::InstanceSlots slots_;
    platform::window::WindowSystem window_;
    platform::window::ImGuiMessageBoxes boxes_;
    platform::window::ImGuiFileDialog fileDialog_;
    ImGuiFileDialogs dialogs_;
    platform::SteadyClock clock_;
    GlGraphicsHardware graphics_;
    platform::audio::Mixer mixer_;
    MixerAudioDevice audio_{mixer_};
    // ORVEX_AUDIO_CAPTURE names a WAV file that records what is played.
    std::unique_ptr<platform::audio::CaptureFile> capture_;
    shell::SpawnProgramStarter starter_;
    emulator::Emulator emu_;
    online::OnlineClient online_;
    online::SessionMoney onlineMoney_{online_};
    online::ChatWindow chatWindow_{store_, online_};
    views::ChatView chatView_{chatWindow_};
    bool chatWindowLoaded_ = false;
    std::filesystem::path layoutsFolder_;
    frontend::OnlineScreenData onlineData_;
    // What a mini-game's end goes back to.
    int32_t miniGameReturnScreen_ = 0;
    bool miniGamePausedMachine_ = false;
    uint64_t shownOverlay_ = 0;
    int32_t soundPackVersion_ = 0;
    core::SeededRandom random_;
    layoutfiles::ComponentPack pack_;
    layoutfiles::GameViewer viewer_;
    std::unique_ptr<shell::Shell> shell_;
    std::unique_ptr<sound::SoundSystem> sound_;
    std::unique_ptr<sound::SoundTool> soundTool_;
    std::unique_ptr<sound::VolumeForm> volume_;
    std::unique_ptr<ShellPanelHost> host_;
    BoardCoinInput coins_{emu_};
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<frontend::FrontEndNavigation> navigation_;
    std::unique_ptr<platform::gfx::Device> device_;
    std::unique_ptr<render::PanelTextures> textures_;
    std::unique_ptr<render::PanelRenderer> renderer_;
    std::unique_ptr<render::DisplayRenderers> displays_;
    std::unique_ptr<frontend::PanelRendererText> text_;
    std::unique_ptr<frontend::FrontEndScreens> screens_;
    std::unique_ptr<input::PanelInput> input_;

    views::LauncherView launcherView_;
    views::MainView mainView_;
    views::ToolWindowKeeper toolWindowKeeper_;
    views::WindowRaiser windowRaiser_;
    views::VolumeView volumeView_;
    views::SoundToolView soundToolView_;
    // The OKI, NEC and YMZ280B debug windows, in that order.
    std::array<std::unique_ptr<sound::ChipDebugWindow>, 3> chipDebug_;
    sound::ChipDebugFollow chipFollow_;
    std::array<views::ChipDebugView, 3> chipDebugViews_;
    // The chip debug window of a menu name, or -1.
    static int32_t ChipDebugIndex(std::string_view window);
    std::unique_ptr<views::MPU4WindowsView> mpu4Windows_;
    std::unique_ptr<views::CastleHWDebugView> castleWindows_;
    std::unique_ptr<views::DotMatrixHWDebugView> dotMatrixWindow_;
    std::unique_ptr<views::M1WindowsView> m1Windows_;
    std::unique_ptr<views::SixEightWindowsView> sixEightWindows_;
    std::unique_ptr<views::ScorpWindowsView> scorpWindows_;
    std::unique_ptr<debugger_views::DebuggerViews> debuggerViews_;
    // The boards' and the debugger's windows as one list, in the order they
    // are drawn: which window names each view draws, and its calls.
    struct WindowRoute {
        bool (*draws)(std::string_view window);
        std::function<void(std::string_view window, std::string_view caption)> show;
        std::function<void(std::string_view window)> unload;
        std::function<bool()> anyShown;
        std::function<void()> draw;
        std::function<void()> serveRunRequests;
    };
    template <class View>
    static WindowRoute RouteTo(View& view);
    std::vector<WindowRoute> windowRoutes_;
    std::unique_ptr<designer_views::DesignerViews> designer_;
    std::unique_ptr<artwork_views::ArtworkViews> artwork_;
    // The wizard's chosen ROM files outlive its window.
    wizard::WizardRomPaths wizardPaths_;
    std::unique_ptr<SessionRomTarget> romTarget_;
    std::unique_ptr<wizard::WizardForm> wizard_;
    std::unique_ptr<wizard_views::WizardView> wizardView_;
    std::vector<std::function<void()>> deferred_;
    bool presented_ = false;
    platform::gfx::GlDevice* glDevice_ = nullptr;
    platform::Clock::Duration displayPeriod_ = platform::DisplayPeriod(60);
    platform::FramePacer pacer_{displayPeriod_};
    platform::Clock::TimePoint turnStart_{};
    // The last input or command: the windows are drawn for a while after
    // one, so ImGui settles its hover and press looks.
    platform::Clock::TimePoint lastActivity_{};
    platform::Clock::TimePoint lastUiFrame_{};
    platform::Clock::TimePoint lastPanelFrame_{};
    // An ImGui frame was built that no present has shown yet.
    // The windows' digest and the time of the last machine frame shown.
    uint64_t shownUiDigest_ = 0;
    platform::Clock::TimePoint lastShownFrame_{};
    bool uiPending_ = true;
    // The window was closed during a load, whose turns took the event.
    bool closedWhileLoading_ = false;
    // The library's previews are still being decoded aside.
    bool previewsPending_ = false;
    platform::Clock::TimePoint lastLoadingFrame_{};
    std::optional<shell::FrontEndState> drawnFrontEnd_;
    std::optional<ChatLook> drawnChat_;
    // Long enough for a machine's program to scan its switches a few times.
    input::ReleaseHold keyHold_{std::chrono::milliseconds(200)};
    int launcherWidth_ = 0;
    int launcherHeight_ = 0;

    static constexpr auto kSettleTime = std::chrono::milliseconds(300);
};

}  // namespace orvex::app
