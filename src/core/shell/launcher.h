#pragma once
// The launcher `LaunchFrm`: the start-up sequence, the sign-in boxes and
// their codes, "Apply and Launch", "Cancel" and "Save Log". The sign-in wait
// is not a nested loop: "Apply and Launch" enters the signing-in state and
// each turn of the top-level loop polls it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/check_instances.h"
#include "core/common/control.h"
#include "core/shell/display_settings.h"

namespace orvex::shell {

class Shell;

// Label colours as the forms numbered them (blue, green, red bytes).
namespace LabelColour {
inline constexpr uint32_t White = 0xFFFFFF;
inline constexpr uint32_t Cyan = 0xFFFF00;
inline constexpr uint32_t PaleYellow = 0xC0FFFF;
inline constexpr uint32_t LightGreen = 0x40FF40;
inline constexpr uint32_t LightRed = 0x8080FF;
}  // namespace LabelColour

inline constexpr std::string_view kPasswordNotSavedText =
    "No secret service is available on this desktop, so the password was not saved.";

// The sign-in waits this long for the server before it gives up.
inline constexpr auto kSignInTimeLimit = std::chrono::seconds(20);
inline constexpr std::string_view kSignInTimedOutText =
    "The online server did not answer within 20 seconds. Try again, or tick Offline.";
inline constexpr std::string_view kSignInCancelledText = "Sign-in cancelled.";
inline constexpr std::string_view kSignInLostText =
    "The connection to the online server was lost. Try again, or tick Offline.";

// The server the client joins until the user names another.
inline constexpr std::string_view kDefaultServerHost = "127.0.0.1";
inline constexpr std::string_view kDefaultServerPort = "4000";
inline constexpr std::string_view kBadServerText =
    "The server must be a host name or address, without blanks.";
inline constexpr std::string_view kBadPortText = "The port must be a number from 1 to 65535.";

inline constexpr int32_t kLauncherWidth = 4545;
inline constexpr int32_t kLauncherWideWidth = 8985;
inline constexpr int32_t kLauncherHeight = 3100;
inline constexpr int32_t kLauncherTallHeight = 10590;

class Launcher {
  public:
    enum class Phase { Starting, Waiting, SigningIn, Launched, Ended };

    explicit Launcher(Shell& shell);

    GraphicsOptions Gfx;
    core::Control<int32_t> OfflineSw;
    core::Control<std::string> UserNameTxt;
    core::Control<std::string> PasswordTxt;
    int32_t SaveNameChk = 0;
    int32_t SavePassChk = 0;
    // Where the online client connects ("OnlineServer", "OnlinePort"): kept
    // by "Apply and Launch", which refuses values no connection can use.
    std::string ServerTxt;
    std::string PortTxt;
    std::string LoginLabel;
    uint32_t LoginLabelColour = LabelColour::White;

    bool Visible = false;
    std::string Caption;
    int32_t Width = kLauncherWidth;
    int32_t Height = kLauncherHeight;

    Phase State() const { return phase_; }
    // "Apply and Launch" is enabled by the sign-in boxes and held off while
    // a sign-in is under way.
    bool ApplyEnabled() const { return applyEnabled_ && phase_ != Phase::SigningIn; }

    // The start-up sequence; `commandLine` is the whole argument text.
    void Form_Load(std::string_view commandLine);
    void CMDApplyLaunch_Click();
    // The sign-in wait, run every turn while signing in: it ends signed in,
    // or back in the launcher with the reason after a refusal, a failed or
    // lost connection, or the time limit; ticking "Offline" then still goes
    // on with the launch.
    void Poll();
    // Gives up the sign-in under way and returns to the launcher.
    void CMDCancelSignIn_Click();
    // Seconds left before the sign-in gives up.
    int32_t SignInSecondsLeft() const;
    void CMDCancel_Click();
    // Writes the two lists to `file`; false when it cannot be written.
    bool SaveLog(const std::filesystem::path& file) const;
    void SaveLogCmd_Click();

  private:
    void OfflineSw_Click();
    void UserNameTxt_Change();
    void PasswordTxt_Change();
    void FullScreenChk_Click();
    void RestoreSignIn();
    void RestoreServer();
    // Stores the server boxes; false, with the reason shown, when one is unusable.
    bool StoreServer();
    void SettingsCleaned();
    void FinishLaunch();
    void SignInFailed(std::string_view reason, uint32_t colour);
    void InitSound();
    void RestoreSessionStatistics();
    // Runs `step` under the start-up's failure handler.
    template <class F>
    void Guarded(F&& step);

    Shell& shell_;
    Phase phase_ = Phase::Starting;
    bool applyEnabled_ = false;
    // "SavePassSet" as found at start: unticking it then forgets the password.
    int32_t passwordWasSaved_ = 0;
    std::chrono::steady_clock::time_point signInDeadline_{};
    // A launch whose sign-in failed on the server's side still waits for
    // "Offline", which goes on with it; Apply, Cancel or the user's own
    // cancel of the sign-in drop it.
    bool launchAwaitsOffline_ = false;
};

}  // namespace orvex::shell
