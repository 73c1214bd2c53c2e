#include "app/online_wiring.h"

#include <chrono>

#include "app/app.h"
#include "app/views/main_view.h"
#include "core/shell/shell.h"
#include "core/shell/shell_state.h"
#include "frontend/front_end_screens.h"
#include "online/online_client.h"
#include "online/online_session.h"
#include "render/panel/chat_overlay.h"
#ifdef ORVEX_HAVE_KEYRING
#include "platform/keyring_secret_store.h"
#endif

namespace orvex::app {

namespace {

// Without a keyring library nothing is ever kept.
class NoSecretStore final : public platform::SecretStore {
  public:
    bool Store(std::string_view, std::string_view) override { return false; }
    std::string Lookup(std::string_view) override { return {}; }
    void Clear(std::string_view) override {}
};

}  // namespace

std::unique_ptr<platform::SecretStore> MakeSecretStore() {
#ifdef ORVEX_HAVE_KEYRING
    return std::make_unique<platform::KeyringSecretStore>();
#else
    return std::make_unique<NoSecretStore>();
#endif
}

double LocalMinusUtcDays() {
    using namespace std::chrono;
    const double utc =
        duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0 + 25569.0;
    return shell::LocalNowDays() - utc;
}

void FeedChatOverlay(const shell::ShellState& state, const online::OnlineSession& session,
                     double localMinusUtcDays, render::ChatOverlay& chat) {
    const shell::ChatOptions& options = state.Chat;
    chat.ShowChat = options.ShowChat != 0 ? 1 : 0;
    chat.ClassicChat = options.ClassicChat;
    chat.ChatPlacement = options.ChatPlacement;
    // The drawing puts 512 and 128 for 0; an option of 0 says that again.
    chat.ChatWidth = options.ChatWidth;
    chat.ChatHeight = options.ChatHeight;
    chat.ShowTotal = options.ShowTotal;
    chat.SessionStartTime = state.SessionStartTime;
    chat.GameStartTime = session.GameStartTime + localMinusUtcDays;
    chat.GameWinLoss = session.GameWinLoss.units;
    chat.SessionWinLoss = session.SessionWinLoss.units;
}

void WireScreenReports(frontend::FrontEndScreenHooks& hooks, online::OnlineClient& online) {
    hooks.SendScreenState = [&online](int32_t screen) { online.SendScreenState(screen); };
}

void App::WireLoadingPicture() {
    session_->loadIntroArt = [this] {
        // The layout's own intro art, then one frame of it at once: the load
        // that follows runs without a frame in between.
        artwork_->ReloadIntroArtAside([this] { return TurnWhileLoading(0, 0); });
        if (shell_->State.FrontEnd.ScreenState != shell::Screen::LayoutRunning &&
            shell_->State.FrontEnd.ScreenState != shell::Screen::ChallengeRunning)
            return;
        drawnFrontEnd_.reset();
        DrawPanelFrame();
    };
    session_->turnWhileLoading = [this](int32_t made, int32_t count) {
        return TurnWhileLoading(made, count);
    };
}

bool App::TurnWhileLoading(int32_t made, int32_t count) {
    // The menus hear the input; the panel hears none until the layout runs,
    // and what the menus ask is done once it does.
    if (!window_.PumpEvents()) {
        closedWhileLoading_ = true;
        return false;
    }
    shell::Shell& s = *shell_;
    const auto now = clock_.Now();
    if (!s.Main.Visible || now - lastLoadingFrame_ < displayPeriod_) return true;
    lastLoadingFrame_ = now;
    window_.NewFrame();
    views::ViewContext context{
        s, [this](std::function<void()> command) { Defer(std::move(command)); }};
    mainView_.Draw(context);
    views::DrawLoadingProgress(made, count);
    window_.EndFrame();
    // The loading picture is redrawn only where the front end moved; the
    // windows over it are shown every time.
    uiPending_ = true;
    DrawPanelFrame();
    return true;
}

void App::TurnWhileScanning() {
    if (!window_.PumpEvents()) {
        closedWhileLoading_ = true;
        return;
    }
    shell::Shell& s = *shell_;
    const auto now = clock_.Now();
    // Offline, the main window is loaded, and the panel shown, before the
    // scan; it is made visible, with its menus, only after it.
    if (!s.Main.Loaded() || now - lastLoadingFrame_ < displayPeriod_) return;
    lastLoadingFrame_ = now;
    window_.NewFrame();
    if (s.Main.Visible) {
        views::ViewContext context{
            s, [this](std::function<void()> command) { Defer(std::move(command)); }};
        mainView_.Draw(context);
    } else {
        views::DrawLoadingLabel(s.State);
    }
    window_.EndFrame();
    // The front end is not drawn before the render timer's first tick: the
    // label shows over an empty panel.
    if (device_) {
        device_->Clear(platform::gfx::ClearFlags::Target, 0, 1.0f, 0);
        device_->Present();
    }
}

}  // namespace orvex::app
