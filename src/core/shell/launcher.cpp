/*
 * Takes the program from its first window to a running main window, or ends it. Form_Load checks
 * for other instances, fills the graphics lists, restores the saved settings and leaves the
 * launcher waiting. Apply then goes straight to FinishLaunch when offline, or starts a sign-in
 * that Poll watches until it succeeds, fails or runs out of time. The phase_ field keeps Apply,
 * Poll and the Offline switch from launching out of turn. Failures along the way are logged, shown
 * or answered by cleaning the display settings, and EndProgram marks the cases in which the
 * program is to stop.
 */
#include "core/shell/launcher.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <fstream>
#include <utility>

#include "core/shell/shell.h"
#include "core/shell/versions.h"
#include "emulator/emulator.h"
#include "platform/message_box.h"
#include "platform/secret_store.h"

namespace orvex::shell {

using platform::MsgBoxButtons;
using platform::MsgBoxIcon;

namespace {

// User-name codes: a forced platform is `TechType` + 1.
constexpr std::array<std::pair<std::string_view, int32_t>, 12> kForcedTechCodes = {{
    {"PLANKTOV1", 1},
    {"PLANKTOV2", 2},
    {"PLANKRIBO7", 3},
    {"PLANKGUVET2", 4},
    {"PLANKQ7", 5},
    {"PLANKGUVET1", 6},
    {"PLANKBRISMO1", 7},
    {"PLANKBRISMO2", 8},
    {"PLANKDULIX", 9},
    {"PLANKRIBO9", 10},
    {"PLANKHALVERT", 11},
    {"PLANKZINTU", 12},
}};

constexpr std::string_view kWideCode = "WALTZ";
// Compared with the whole command line exactly as it stands, so "vorpa", or a second argument
// beside it, leaves the launcher at its usual height.
constexpr std::string_view kTallWord = "Vorpa";

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

// Gfx is declared ahead of shell_ and so is built first, which is why it takes its parts from the
// parameter and not from the member. The handlers capture this, so the launcher must stay at one
// address for as long as its controls can fire.
Launcher::Launcher(Shell& shell)
    : Gfx(shell.Display, shell.Services.graphics, shell.Emu.Errors), shell_(shell) {
    OfflineSw.SetHandler([this] { OfflineSw_Click(); });
    UserNameTxt.SetHandler([this] { UserNameTxt_Change(); });
    PasswordTxt.SetHandler([this] { PasswordTxt_Change(); });
    Gfx.FullScreenChk.SetHandler([this] { FullScreenChk_Click(); });
}

// Answers a std::exception from a step by resetting the display settings, whichever step it was.
// The step is not tried again and nothing is rethrown, so the caller goes on with the values it
// has.
template <class F>
void Launcher::Guarded(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
        SettingsCleaned();
    }
}

void Launcher::SettingsCleaned() {
    core::StartUpSettings& settings = shell_.Settings;
    for (std::string_view key :
         {"ResX", "ResY", "Device", "Adapters", "Scaling", "Filtering", "AA", "FullScreen"}) {
        // Each key has a try of its own, so one failed write does not keep the remaining keys from
        // being reset.
        try {
            settings.WriteText(key, "0");
        } catch (const std::exception&) {
            // A store that cannot be written keeps its old values; the line
            // below still tells the user.
        }
    }
    shell_.DebugList.Add("Settings cleaned");
}

// The order matters: the instance number is settled before folders are created for it, and the
// saved graphics settings are restored after the adapter, device and hardware lists have been
// queried. Every early return leaves EndProgram set.
void Launcher::Form_Load(std::string_view commandLine) {
    Shell& s = shell_;
    core::DebugList& list = s.DebugList;
    Visible = false;
    Height = commandLine == kTallWord ? kLauncherTallHeight : kLauncherHeight;
    // The start's settings are written in one go, once it has read them.
    platform::SettingsStore::Batch writes(s.Settings.Store());
    list.Add("STARTING...");
    OfflineSw.Set(1);
    s.State.FrontEnd.ScreenState = Screen::Intro;
    s.State.FrontEnd.Intro.IntroFadeRising = 1;
    s.State.FrontEnd.Intro.IntroFadeLevel = 0.0f;
    s.State.FrontEnd.Intro.CreditsPage = -2;
    list.Add("Emulator Version Set");

    core::InstanceCheck check =
        core::CheckInstances(s.Services.slots, s.Settings, list, s.Services.boxes,
                             [&](int32_t n) { s.Clear.CurrentFolderCleanUp(n); });
    if (!check.running) {
        phase_ = Phase::Ended;
        s.State.EndProgram = true;
        return;
    }
    s.State.InstanceNumber = check.instanceNumber;
    try {
        s.Services.paths.CreateFolders(check.instanceNumber);
    } catch (const std::exception& e) {
        s.Emu.Errors.LogError("CheckInstances", core::ErrorNumber::PathNotFound, e.what());
    }

    list.Add("Loading Gfx Library");
    Call(s.Hooks.loadGfxLibrary);
    list.Add("Loading Gfx Library Complete");
    Visible = true;
    Caption = LauncherCaption();
    list.Add("DirectX created");

    try {
        Gfx.EnumerateAdapters();
        if (Gfx.AdapterCombo.Count() > 0) Gfx.AdapterCombo.Select(0);
        list.Add("Found Adapters");
        Gfx.EnumerateDevices();
        list.Add("Found Devices");
    } catch (const GraphicsQueryError& e) {
        s.Emu.Errors.LogError("EnumerateAdapters", e.result, "Automation error");
    }
    if (Gfx.ProcessingCombo.ListIndex == -1) Gfx.ProcessingCombo.Select(0);
    if (Gfx.SwapeffectCombo.ListIndex == -1) Gfx.SwapeffectCombo.Select(0);
    list.Add("Found Acceleration");
    try {
        // Empty or short text is allowed, as substr starts at position 0; whatever does not begin
        // with "ref", in any letter case, is queried as HAL.
        bool ref = Upper(Gfx.AccelerationCombo.Text().substr(0, 3)) == "REF";
        Gfx.EnumerateHardware(ref ? platform::gfx::DeviceType::REF
                                  : platform::gfx::DeviceType::HAL);
    } catch (const GraphicsQueryError& e) {
        // The capability fields keep their earlier values.
        s.Emu.Errors.LogError("EnumerateHardware", e.result, "Automation error");
    }

    RestoreSignIn();
    RestoreServer();

    list.Add("Start Restore Settings");
    Gfx.Restore(s.Settings, [this](const std::function<void()>& step) { Guarded(step); });
    list.Add("Settings Restored");

    int32_t autoRestart = 0;
    Guarded([&] { autoRestart = s.Settings.ReadNumber<int32_t>("AutoRestart"); });
    // The flag stands for one automatic launch, so it is cleared as soon as it is read. A read
    // that throws leaves autoRestart at 0 and nothing is launched.
    Guarded([&] { s.Settings.WriteInteger("AutoRestart", 0); });
    if (autoRestart != 0) {
        list.Add("Auto Restarted");
        CMDApplyLaunch_Click();
        if (s.State.EndProgram) return;
    }

    bool updatePending = false;
    Guarded([&] {
        updatePending =
            std::filesystem::is_regular_file(s.Services.paths.Resolve("components/DATA"));
    });
    if (updatePending) {
        list.Add("Auto Updating");
        Guarded([&] {
            if (!s.Services.starter.Start(s.Services.paths.Resolve("autoupdate.exe")))
                throw core::OrvexError(core::ErrorNumber::FileNotFound, "File not found");
        });
        phase_ = Phase::Ended;
        s.State.EndProgram = true;
        return;
    }

    SoundVolumes& v = s.State.Volumes;
    // Each value has its own guard, so an entry that fails to read leaves that volume as it was
    // and the others are still read.
    Guarded([&] { v.ExtraVol = s.Settings.ReadStrict<float>("ExtraVol"); });
    Guarded([&] { v.MachineVol = s.Settings.ReadStrict<float>("MachineVol"); });
    Guarded([&] { v.MachineMute = s.Settings.ReadStrict<int32_t>("MachineMute"); });
    Guarded([&] { v.ExtraMute = s.Settings.ReadStrict<int32_t>("ExtraMute"); });
    Guarded([&] { v.StereoDelay = s.Settings.ReadStrict<int32_t>("StereoDelay"); });
    Guarded([&] { v.StereoEnable = s.Settings.ReadStrict<int32_t>("StereoEnable"); });
    Call(s.Hooks.updateVolumeForm);
    Guarded([&] { writes.Commit(); });
    // An automatic launch above may already have moved the phase to SigningIn or Launched, and
    // that must stand. Only a start still at Starting becomes Waiting.
    if (phase_ == Phase::Starting) phase_ = Phase::Waiting;
}

void Launcher::RestoreSignIn() {
    Shell& s = shell_;
    try {
        SaveNameChk = s.Settings.ReadNumber<int32_t>("SaveNameSet");
        SavePassChk = s.Settings.ReadNumber<int32_t>("SavePassSet");
        passwordWasSaved_ = SavePassChk;
        if (SaveNameChk == 1) UserNameTxt.Set(s.Settings.ReadText("SaveName"));

        // Earlier versions kept the password in the settings file: it moves
        // to the secret service and leaves the file. Without a secret service
        // it is kept for this session only.
        std::string password = s.Settings.Store().GetSetting("SavePass");
        if (!password.empty()) {
            // The copy is written before the plain entry is emptied, so a throw here leaves the
            // password where it was found.
            s.Settings.WriteText("SavePass", password);
            s.Settings.Store().SaveSetting("SavePass", "");
        }
        if (SavePassChk == 1) {
            if (password.empty()) password = s.Settings.ReadText("SavePass");
            if (!password.empty()) PasswordTxt.Set(password);
        }
    } catch (const std::exception& e) {
        s.Emu.Errors.LogError("Form_Load", core::ErrorNumber::TypeMismatch, e.what());
    }
}

void Launcher::RestoreServer() {
    platform::SettingsStore& store = shell_.Settings.Store();
    try {
        ServerTxt = store.GetSetting("OnlineServer");
        PortTxt = store.GetSetting("OnlinePort");
        // The first start writes the defaults, so the file shows what to change.
        if (ServerTxt.empty()) {
            ServerTxt = kDefaultServerHost;
            store.SaveSetting("OnlineServer", ServerTxt);
        }
        if (PortTxt.empty()) {
            PortTxt = kDefaultServerPort;
            store.SaveSetting("OnlinePort", PortTxt);
        }
    } catch (const std::exception& e) {
        shell_.Emu.Errors.LogError("Form_Load", core::ErrorNumber::TypeMismatch, e.what());
    }
}

// Accepts a host of 1 to 253 printable ASCII characters without blanks, and a port from 1 to
// 65535. When both boxes are bad, the host is the one reported. A failure to save is only logged
// and still returns true.
bool Launcher::StoreServer() {
    const bool hostOk = !ServerTxt.empty() && ServerTxt.size() <= 253 &&
                        std::all_of(ServerTxt.begin(), ServerTxt.end(), [](char c) {
                            const auto u = static_cast<unsigned char>(c);
                            return u > 0x20 && u < 0x7F;
                        });
    int32_t port = 0;
    // The tests must keep this order: std::stoi throws on empty text, and the limit of five digits
    // keeps its result at 99999 or less. "04000" passes and is stored as "4000", while "0" and
    // "65536" are refused.
    const bool portOk =
        !PortTxt.empty() && PortTxt.size() <= 5 &&
        std::all_of(PortTxt.begin(), PortTxt.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
        (port = std::stoi(PortTxt)) >= 1 && port <= 65535;
    if (!hostOk || !portOk) {
        LoginLabel = std::string(!hostOk ? kBadServerText : kBadPortText);
        LoginLabelColour = LabelColour::LightRed;
        return false;
    }
    try {
        platform::SettingsStore& store = shell_.Settings.Store();
        if (store.GetSetting("OnlineServer") != ServerTxt)
            store.SaveSetting("OnlineServer", ServerTxt);
        if (store.GetSetting("OnlinePort") != std::to_string(port))
            store.SaveSetting("OnlinePort", std::to_string(port));
    } catch (const std::exception& e) {
        shell_.Emu.Errors.LogError("CMDApplyLaunch_Click", core::ErrorNumber::PathNotFound,
                                   e.what());
    }
    return true;
}

// The effect of a tick depends on the phase. In Waiting after a failed sign-in it finishes the
// launch at once; during a sign-in it only sets the mode, which Poll picks up on its next turn;
// otherwise it just enables Apply.
void Launcher::OfflineSw_Click() {
    shell_.State.OfflineMode = OfflineSw.Value();
    // The front end greys and refuses "Online Arcades" by its own copy.
    shell_.State.FrontEnd.OfflineMode = shell_.State.OfflineMode;
    if (OfflineSw.Value()) applyEnabled_ = true;
    if (OfflineSw.Value() && launchAwaitsOffline_ && phase_ == Phase::Waiting) FinishLaunch();
}

void Launcher::PasswordTxt_Change() {
    LoginLabelColour = LabelColour::White;
    if (!UserNameTxt.Value().empty() && !PasswordTxt.Value().empty()) applyEnabled_ = true;
}

// Width and colour are worked out afresh at each change, but ForcedTech is written only on a match
// and keeps its last value while other names are typed. "plankq7" is compared as "PLANKQ7", sets
// ForcedTech to 5, which is platform 4, and turns the label cyan.
void Launcher::UserNameTxt_Change() {
    if (!UserNameTxt.Value().empty() && !PasswordTxt.Value().empty()) applyEnabled_ = true;
    Width = kLauncherWidth;
    std::string code = Upper(UserNameTxt.Value());
    bool match = false;
    if (code == kWideCode) {
        Width = kLauncherWideWidth;
        match = true;
    }
    for (const auto& [name, forced] : kForcedTechCodes) {
        if (code == name) {
            shell_.State.ForcedTech = forced;
            match = true;
        }
    }
    LoginLabelColour = match ? LabelColour::Cyan : LabelColour::White;
}

void Launcher::FullScreenChk_Click() {
    LoginLabel = Gfx.FullScreenChk.Value() ? "Play mode only when full screen." : "";
}

// A missing name or password, or an unusable server, returns with phase_ unchanged, so Apply can
// be pressed again. The session start time and the debug list are reset even then.
void Launcher::CMDApplyLaunch_Click() {
    Shell& s = shell_;
    if (phase_ == Phase::SigningIn || phase_ == Phase::Launched) return;
    launchAwaitsOffline_ = false;
    Gfx.TakeProcessingAndSwap();
    s.State.SessionStartTime = s.Services.nowDays();
    s.State.SessionWinLoss = 0;
    s.DebugList.Clear();
    Call(s.Hooks.initFontMetrics);
    s.DebugList.Add("Apply Start");
    if (!s.State.OfflineMode) {
        if (UserNameTxt.Value().empty() || PasswordTxt.Value().empty()) return;
        if (!StoreServer()) return;
        LoginLabel = "Attempting to connect...";
        LoginLabelColour = LabelColour::PaleYellow;
    }
    s.State.StartRequestAllowed = {1, 1};
    // The online screens' start and back buttons follow the same gates.
    s.State.FrontEnd.Nav.StartButtonEnabled = 1;
    s.State.FrontEnd.Nav.BackButtonEnabled = 1;
    if (!s.State.OfflineMode) {
        s.Services.online.Connect(UserNameTxt.Value(), PasswordTxt.Value());
        phase_ = Phase::SigningIn;
        signInDeadline_ = s.Services.clock.Now() + kSignInTimeLimit;
        // Polling at once lets an answer that is already there finish the launch, or report the
        // failure, within this click.
        Poll();
        return;
    }
    FinishLaunch();
}

// Leaves launchAwaitsOffline_ set, so that a later tick of Offline finishes the launch without
// another press of Apply. The phase has to be Waiting for that, as OfflineSw_Click resumes only
// from there.
void Launcher::SignInFailed(std::string_view reason, uint32_t colour) {
    shell_.Services.online.CancelSignIn();
    phase_ = Phase::Waiting;
    LoginLabel = std::string(reason);
    LoginLabelColour = colour;
    launchAwaitsOffline_ = true;
}

void Launcher::CMDCancelSignIn_Click() {
    if (phase_ != Phase::SigningIn) return;
    SignInFailed(kSignInCancelledText, LabelColour::White);
    // SignInFailed has just set this flag. Clearing it afterwards keeps a later tick of Offline
    // from launching once the user has cancelled.
    launchAwaitsOffline_ = false;
}

int32_t Launcher::SignInSecondsLeft() const {
    if (phase_ != Phase::SigningIn) return 0;
    const auto left = signInDeadline_ - shell_.Services.clock.Now();
    // Rounding up gives 20 at the start and 1 while part of the last second is left. The maximum
    // keeps a deadline that has passed at 0 until Poll notices it.
    return static_cast<int32_t>(
        std::max<int64_t>(0, std::chrono::ceil<std::chrono::seconds>(left).count()));
}

// A finished sign-in is looked at first, so it wins over a deadline reached in the same turn.
// Without one, a tick of Offline comes next, then a refusal, a lost connection and the time limit.
// With none of these the method returns and the wait goes on.
void Launcher::Poll() {
    Shell& s = shell_;
    if (phase_ != Phase::SigningIn) return;
    bool signedIn = s.Services.online.SignedIn();
    if (!signedIn && s.State.OfflineMode) {
        // Ticking Offline during the wait ends the attempt and goes on
        // without a session.
        s.Services.online.CancelSignIn();
    } else if (!signedIn) {
        const std::string& refused = s.Services.online.LoginFailure();
        if (!refused.empty())
            SignInFailed(refused, LabelColour::LightRed);
        else if (s.Services.online.ConnectionLost())
            SignInFailed(kSignInLostText, LabelColour::LightRed);
        else if (s.Services.clock.Now() >= signInDeadline_)
            SignInFailed(kSignInTimedOutText, LabelColour::LightRed);
        return;
    }
    if (signedIn && !s.State.OfflineMode) {
        LoginLabelColour = LabelColour::LightGreen;
        s.State.Chat.ShowChat = 1;
        s.Menu.SetChecked(MenuItem::ShowChat, true);
    }
    FinishLaunch();
}

// Setting phase_ to Launched first shuts out a second launch: the layout scan below runs pending
// events, and in that phase neither Apply, Poll nor the Offline switch starts one.
void Launcher::FinishLaunch() {
    Shell& s = shell_;
    core::StartUpSettings& settings = s.Settings;
    platform::SettingsStore::Batch writes(settings.Store());
    phase_ = Phase::Launched;
    launchAwaitsOffline_ = false;
    s.State.LoadingLabel = PanelLoadingLabel(s.State.InstanceNumber, "Loading...");
    Visible = false;

    settings.WriteInteger("SaveNameSet", SaveNameChk);
    settings.WriteInteger("SavePassSet", SavePassChk);
    if (SaveNameChk) settings.WriteText("SaveName", UserNameTxt.Value());
    // A refused store is shown to the user and the launch goes on. With the box unticked, the
    // stored password is cleared only if the start found it marked as saved.
    if (SavePassChk) {
        if (!s.Services.secrets.Store("SavePass", PasswordTxt.Value()))
            s.Services.boxes.Show(kPasswordNotSavedText, MsgBoxButtons::OK, "Orvex",
                                  MsgBoxIcon::Exclamation);
    } else if (passwordWasSaved_) {
        s.Services.secrets.Clear("SavePass");
    }
    Gfx.Store(settings);
    // The panel opens every layout in the chosen scaling and anti-aliasing;
    // F3 to F5 change them from there.
    s.Emu.View.ScalingMode = s.Display.Scaling;
    s.Emu.View.AntiAliasOn = s.Display.AntiAlias;

    // T follows the field passed in, so each entry is read in its field's own type. An entry that
    // fails to read is logged and leaves 0, not the earlier value as the volume reads in Form_Load
    // do.
    auto number = [&](auto& target, std::string_view key) {
        using T = std::remove_reference_t<decltype(target)>;
        try {
            target = settings.ReadNumber<T>(key);
        } catch (const std::exception& e) {
            target = 0;
            s.Emu.Errors.LogError("CMDApplyLaunch_Click", core::ErrorNumber::Overflow, e.what());
        }
    };
    ChatOptions& chat = s.State.Chat;
    number(chat.MiniGamesEnable, "MiniGamesEnable");
    number(chat.ChatSounds, "Sounds");
    number(chat.ClassicChat, "Classic");
    number(chat.ShowTotal, "ShowTotal");
    number(chat.ChatPlacement, "SaveHudPosition");
    number(chat.ChatHeight, "SaveHudHeight");
    number(chat.ChatWidth, "SaveHudWidth");
    Gfx.ReadResolution();

    int32_t firstRun = 0;
    number(firstRun, "10908Run");
    // An entry that failed to read counts as 0 too and gets the first-run choices. Writing 255
    // keeps later launches from setting them again over the user's own.
    if (firstRun == 0) {
        s.Options.EnsureLoaded();
        s.Options.RunningTotalChk.Set(1);
        s.Options.MiniGameEnableChk.Set(0);
        s.Options.MiniGameEnableChk.Set(1);
        settings.WriteInteger("10908Run", 255);
    }
    if (s.State.OfflineMode) {
        s.Main.EnsureLoaded();
        s.Menu.SetEnabled(MenuItem::ShowChat, false);
    }
    // The label names each layout as the scan reads it, and the window
    // shows it before the next one is read.
    Call(s.Hooks.scanLayoutLibrary, [&s](const std::string& layoutName) {
        s.State.LoadingLabel =
            PanelLoadingLabel(s.State.InstanceNumber, "Scanning Layouts - " + layoutName);
        Call(s.Hooks.runPendingEvents);
    });
    s.Panel.RenderTimer.SetEnabled(true);
    s.Main.EnsureLoaded();
    s.Main.Visible = true;
    InitSound();
    if (s.State.EndProgram) return;
    RestoreSessionStatistics();
    Call(s.Hooks.loadScreenComponents);
    Call(s.Hooks.loadComponentElement, 387);
    s.Options.Form_Load();
    writes.Commit();
}

// The two failures are treated differently: a wrong library version ends the program, while a
// device that will not open only brings up a message and the launch goes on. BASS keeps its main
// version in the upper 16 bits, so builds that differ only in the lower half pass.
void Launcher::InitSound() {
    Shell& s = shell_;
    AudioDevice& audio = s.Services.audio;
    audio.Free();
    if ((audio.Version() >> 16) != AudioDevice::kRequiredVersion) {
        s.Services.boxes.Show("An incorrect version of BASS.DLL was loaded", MsgBoxButtons::OK,
                              "Orvex", MsgBoxIcon::Critical);
        phase_ = Phase::Ended;
        s.State.EndProgram = true;
        return;
    }
    if (!audio.Init(-1, 64000, 0)) {
        s.Services.boxes.Show(
            "Can't initialize digital sound system. Either bass.dll is not present or an "
            "incorrect dll call was made.\r\n(error code: " +
                std::to_string(audio.ErrorCode()) + ")",
            MsgBoxButtons::OK, "Error", MsgBoxIcon::Exclamation);
    }
}

// The Forever scope takes up the stored totals, while the Session scope starts from zero at the
// present time. A total that fails to read counts as 0 without a log entry.
void Launcher::RestoreSessionStatistics() {
    Shell& s = shell_;
    ForeverScope& forever = s.Statistics.Forever;
    auto stored = [&](float& target, std::string_view key) {
        try {
            target = s.Settings.ReadNumber<float>(key);
        } catch (const std::exception&) {
            target = 0;
        }
    };
    forever.StoredTime = s.Settings.ReadSessionTime();
    stored(forever.StoredCashIn, "CashIn");
    stored(forever.StoredCashOut, "CashOut");
    stored(forever.StoredTokenIn, "TokenIn");
    stored(forever.StoredTokenOut, "TokenOut");
    stored(forever.StoredSpins, "SLSpins");
    SessionScope& session = s.Statistics.Session;
    session.Start = s.Services.nowDays();
    session.Elapsed = 0;
    session.CashIn = session.CashOut = session.TokenIn = session.TokenOut = 0;
    session.SpinsBase = 0;
}

// Gives back the instance slot and the audio device before the end is signalled. With the phase at
// Ended, Poll no longer acts on a sign-in that was under way.
void Launcher::CMDCancel_Click() {
    Shell& s = shell_;
    core::FreeInstance(s.Services.slots, s.Settings);
    s.Services.audio.Free();
    phase_ = Phase::Ended;
    s.State.EndProgram = true;
}

bool Launcher::SaveLog(const std::filesystem::path& file) const {
    // Binary mode keeps each "\r\n" as written; in text mode Windows would turn it into "\r\r\n".
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    auto line = [&](std::string_view text) { out << text << "\r\n"; };
    line("");
    line("*** StartUp Debugging ***");
    line("");
    for (const std::string& text : shell_.DebugList.Lines()) line(text);
    line("*** Graphics Hardware ***");
    line("");
    for (const std::string& text : Gfx.List1) line(text);
    // Closing writes out what is still buffered, so the state tested afterwards also covers a
    // write that fails at the very end.
    out.close();
    return static_cast<bool>(out);
}

void Launcher::SaveLogCmd_Click() {
    FileDialogRequest request;
    request.title = "Save Log File";
    request.defaultExt = ".txt";
    request.filter = "txt(*.txt|*.txt";
    request.flags = 0x2 | 0x4;  // prompt before overwriting, no read-only box
    request.save = true;
    auto chosen = shell_.Services.dialogs.Run(request);
    if (!chosen || chosen->empty()) return;
    if (!SaveLog(*chosen))
        shell_.Emu.Errors.LogError("SaveLogCmd_Click", core::ErrorNumber::PathFileAccess,
                                   "Path/File access error");
}

}  // namespace orvex::shell
