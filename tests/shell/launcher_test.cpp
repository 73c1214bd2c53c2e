/*
 * Drives the launcher from form load to launch: taking an instance slot, restoring stored
 * settings, signing in or going offline, and opening the main window. A Machine holds what
 * outlives one run, so several Copy objects on the same Machine stand for parallel or later starts
 * of the program. The usual order is stored keys, Copy, Form_Load, changes to the controls, then
 * CMDApplyLaunch_Click. An online launch stops in SigningIn, and Turn lets the launcher look at
 * the client's answer and the clock. Results are read from the launcher's phase, the debug list,
 * the stored keys and the records kept by the fakes.
 */
#include <fstream>
#include <sstream>

#include "shell_fixture.h"

namespace orvex::test {
namespace {

using shell::Launcher;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Returns the lines by value, so a caller that needs iterators must first keep the result in a
// variable; two separate calls would give iterators into different vectors.
std::vector<std::string> Lines(const Copy& copy) {
    return copy.shell.DebugList.Lines();
}

TEST(StartUp, FirstStartListsEveryStepAndCleansTheMissingVolumeKeys) {
    Machine m;
    Copy c(m);
    c.shell.Launch.Form_Load("");

    // The comparison is exact in content and order, so a step that is added, dropped or moved
    // during start-up has to be changed here too.
    std::vector<std::string> expected = {"STARTING...",
                                         "Emulator Version Set",
                                         "Created Mutex",
                                         "Instance = 1",
                                         "Settings Saved",
                                         "Loading Gfx Library",
                                         "Loading Gfx Library Complete",
                                         "DirectX created",
                                         "Found Adapters",
                                         "Found Devices",
                                         "Found Acceleration",
                                         "Start Restore Settings",
                                         "Settings Restored"};
    // One line for each of the six volume and stereo keys absent from a new machine; they come
    // after "Settings Restored".
    for (int i = 0; i < 6; ++i) expected.emplace_back("Settings cleaned");
    EXPECT_THAT(Lines(c), ElementsAreArray(expected));

    EXPECT_EQ(c.shell.State.InstanceNumber, 1);
    EXPECT_EQ(m.Get("KnownInstances"), "1");
    // In the slot keys 255 marks a slot in use and 0 a free one; the first start writes all eight.
    EXPECT_EQ(m.Get("Inst1"), "255");
    for (int n = 2; n <= 8; ++n) EXPECT_EQ(m.Get("Inst" + std::to_string(n)), "0");
    for (auto key :
         {"ResX", "ResY", "Device", "Adapters", "Scaling", "Filtering", "AA", "FullScreen"})
        EXPECT_EQ(m.Get(key), "0") << key;
    EXPECT_EQ(m.Get("AutoRestart"), "0");
    EXPECT_EQ(c.shell.Launch.Caption, "Orvex - Version: 1.0914 Release Candidate 1");
    EXPECT_TRUE(c.shell.Launch.Visible);
    EXPECT_EQ(c.shell.State.OfflineMode, 1);
    EXPECT_EQ(c.shell.State.FrontEnd.OfflineMode, 1) << "the front end greys Online Arcades";
    EXPECT_TRUE(c.shell.Launch.ApplyEnabled());
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::Waiting);
    // A first start shows the stored zeros: the reference rasterizer chosen
    // and both sizes "0", which the launch makes 1024 x 768.
    EXPECT_EQ(c.shell.Launch.Gfx.AccelerationCombo.Text(), "Reference Rasterizer (REF)");
    EXPECT_EQ(c.shell.Launch.Gfx.XResTxt, "0");
    EXPECT_EQ(c.shell.Launch.Gfx.YResTxt, "0");
    EXPECT_EQ(c.shell.State.FrontEnd.ScreenState, 5);
    EXPECT_EQ(c.shell.State.FrontEnd.Intro.CreditsPage, -2);
}

TEST(StartUp, SecondCopyTakesSlotTwoAndNinthOverflows) {
    Machine m;
    Copy first(m);
    first.shell.Launch.Form_Load("");
    // A file left over in slot two's folder, made before the second copy loads so that the
    // cleaning has something to remove.
    std::filesystem::create_directories(m.program / "Current" / "2");
    std::ofstream(m.program / "Current" / "2" / "RAM0.ram") << "x";

    Copy second(m);
    second.shell.Launch.Form_Load("");
    std::vector<std::string> lines = Lines(second);
    // The first two lines are the same as in a first start. From the third on the path differs:
    // the second copy reports the known instances and cleans its folder where the first reported
    // "Instance = 1" and saved settings.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
                ElementsAre("Created Mutex", "Mutex Released", "Know Instances 2",
                            "Current Folder Cleaned"));
    EXPECT_EQ(second.shell.State.InstanceNumber, 2);
    EXPECT_EQ(m.Get("Inst2"), "255");
    EXPECT_FALSE(std::filesystem::exists(m.program / "Current" / "2" / "RAM0.ram"));

    // Holding the copies by pointer keeps them alive to the end of the test, so slots three to
    // eight still have their owners when the ninth copy starts.
    std::vector<std::unique_ptr<Copy>> others;
    for (int n = 3; n <= 8; ++n) {
        others.push_back(std::make_unique<Copy>(m));
        others.back()->shell.Launch.Form_Load("");
    }
    // With eight slots taken, the ninth copy shows the overflow text, logs it as its last line and
    // ends during Form_Load, without reaching the Waiting phase.
    Copy ninth(m);
    ninth.shell.Launch.Form_Load("");
    EXPECT_TRUE(ninth.shell.State.EndProgram);
    EXPECT_EQ(ninth.shell.Launch.State(), Launcher::Phase::Ended);
    ASSERT_EQ(ninth.boxes.shown.size(), 1u);
    EXPECT_EQ(ninth.boxes.shown[0].text, core::kInstanceOverflowText);
    EXPECT_EQ(Lines(ninth).back(), "Instance Overflow");
    // The count includes the ninth copy although it got no slot.
    EXPECT_EQ(m.Get("KnownInstances"), "9");
}

// A key with a stored text that lies outside the range accepted for it. The value is text because
// the settings store holds text.
struct StoredDisplay {
    const char* key;
    const char* value;
};

class OutOfRangeDisplay : public ::testing::TestWithParam<StoredDisplay> {};

// With the six volume keys present they add no "Settings cleaned" lines of their own, so the
// single line counted below comes from the display keys.
TEST_P(OutOfRangeDisplay, TakesTheSettingsCleanedPath) {
    Machine m;
    for (auto key :
         {"ExtraVol", "MachineVol", "MachineMute", "ExtraMute", "StereoDelay", "StereoEnable"})
        m.Set(key, "1");
    // Both values are acceptable by themselves. They are found as "0" afterwards, which shows that
    // one bad display key resets its neighbours as well.
    m.Set("ResX", "800");
    m.Set("Scaling", "2");
    m.Set(GetParam().key, GetParam().value);
    Copy c(m);
    c.shell.Launch.Form_Load("");
    std::vector<std::string> lines = Lines(c);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Settings cleaned"), 1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(m.Get("Scaling"), "0");
    EXPECT_EQ(m.Get("ResX"), "0");
}

// Some values sit just past a limit: 18 for AA, where 17 is still accepted, and 2 for Device,
// where 1 is. "1e9" must be read as a whole number with its exponent; taking only the leading
// digit would give 1, a valid Device, and nothing would be cleaned.
INSTANTIATE_TEST_SUITE_P(Keys, OutOfRangeDisplay,
                         ::testing::Values(StoredDisplay{"Adapters", "1"},
                                           StoredDisplay{"AA", "18"}, StoredDisplay{"Device", "2"},
                                           StoredDisplay{"Processing", "-2"},
                                           StoredDisplay{"FullScreen", "7"},
                                           StoredDisplay{"ResY", "99999"},
                                           StoredDisplay{"Device", "1e9"}));

// The start line is compared whole and with case: "vorpa" and "Vorpa x" both leave the launcher at
// 3100.
TEST(StartUp, TallLauncherOnlyForTheExactWord) {
    for (auto [line, height] : {std::pair{"Vorpa", 10590}, std::pair{"vorpa", 3100},
                                std::pair{"Vorpa x", 3100}, std::pair{"", 3100}}) {
        Machine m;
        Copy c(m);
        c.shell.Launch.Form_Load(line);
        EXPECT_EQ(c.shell.Launch.Height, height) << line;
    }
}

TEST(StartUp, AutoRestartLaunchesInsideTheSequenceThenAPendingUpdateEnds) {
    Machine m;
    // The stored flag makes Form_Load launch without a press of Apply. It is back at "0"
    // afterwards, so the next start waits for the user again.
    m.Set("AutoRestart", "1");
    std::filesystem::create_directories(m.program / "Components");
    // This file is the pending update. The main window is loaded and yet the program ends, so the
    // update is acted on after the launch, by starting autoupdate.exe.
    std::ofstream(m.program / "Components" / "DATA") << "u";
    Copy c(m);
    c.shell.Launch.Form_Load("");
    EXPECT_EQ(m.Get("AutoRestart"), "0");
    EXPECT_TRUE(c.shell.Main.Loaded());
    EXPECT_EQ(Lines(c).back(), "Auto Updating");
    ASSERT_EQ(c.starter.started.size(), 1u);
    EXPECT_EQ(c.starter.started[0].filename(), "autoupdate.exe");
    EXPECT_TRUE(c.shell.State.EndProgram);
}

TEST(Launch, OfflineStoresTheSettingsAndShowsTheMainWindow) {
    Machine m;
    Copy c(m);
    c.shell.Launch.Form_Load("");
    // An emptied box, to tell the stored text from the value used: the store gets "" while the
    // record gets 1024. The height box still holds the "0" of a first start and gives 768.
    c.shell.Launch.Gfx.XResTxt = "";
    c.shell.Launch.CMDApplyLaunch_Click();

    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::Launched);
    // The start-up lines are gone: pressing Apply begins the debug list afresh.
    EXPECT_THAT(Lines(c), ElementsAre("Apply Start"));
    EXPECT_FALSE(c.shell.Launch.Visible);
    EXPECT_TRUE(c.shell.Main.Loaded());
    EXPECT_TRUE(c.shell.Main.Visible);
    EXPECT_FALSE(c.shell.Menu.Enabled(shell::MenuItem::ShowChat));
    EXPECT_TRUE(c.shell.Panel.RenderTimer.Enabled());
    // The start gates are open, and the screens' start and back buttons with them.
    EXPECT_EQ(c.shell.State.StartRequestAllowed, (std::array<int32_t, 2>{1, 1}));
    EXPECT_EQ(c.shell.State.FrontEnd.Nav.StartButtonEnabled, 1);
    EXPECT_EQ(c.shell.State.FrontEnd.Nav.BackButtonEnabled, 1);
    EXPECT_EQ(c.audio.inits, 1);
    // An offline launch leaves the online client alone: no connection and no update request.
    EXPECT_EQ(c.online.connects, 0);
    EXPECT_EQ(c.online.updateRequests, 0);
    // Typed text is stored as typed; the record takes the defaults.
    EXPECT_EQ(m.Get("ResX"), "");
    EXPECT_EQ(c.shell.Display.ResX, 1024.0f);
    EXPECT_EQ(c.shell.Display.ResY, 768.0f);
    // First launch of this version: running total and mini games switched on.
    EXPECT_EQ(m.Get("10908Run"), "255");
    EXPECT_EQ(c.shell.State.Chat.ShowTotal, 1);
    EXPECT_EQ(c.shell.State.Chat.MiniGamesEnable, 1);
    EXPECT_TRUE(c.shell.Options.RunningTotalChk.Value());
    EXPECT_EQ(c.shell.State.LoadingLabel, "Orvex - Version: 1.0914 Instance: 1\nLoading...");
    EXPECT_EQ(c.shell.Statistics.Session.Start, c.now);
    // The machine's scope starts with a layout load: until then its time box
    // shows the time of day.
    EXPECT_EQ(c.shell.Statistics.ShortTerm.Start, 0.0);
}

TEST(Launch, TheLoadingLabelNamesEachLayoutTheScanReads) {
    Machine m;
    Copy c(m);
    std::vector<std::string> seen;
    std::vector<std::string> shown;
    // Stands in for the layout scan. The label is read right after the progress call returns, so
    // the launcher must have set it inside that call and not later.
    c.shell.Hooks.scanLayoutLibrary = [&](const std::function<void(const std::string&)>& progress) {
        for (const char* name : {"Red Hot", ""}) {
            progress(name);
            seen.push_back(c.shell.State.LoadingLabel);
        }
    };
    // Each caption reaches the window before the next layout is read.
    c.shell.Hooks.runPendingEvents = [&] { shown.push_back(c.shell.State.LoadingLabel); };
    c.shell.Launch.Form_Load("");
    c.shell.Launch.CMDApplyLaunch_Click();
    // A package without a layout name leaves the name empty.
    EXPECT_THAT(seen, ElementsAre("Orvex - Version: 1.0914 Instance: 1\nScanning Layouts - Red Hot",
                                  "Orvex - Version: 1.0914 Instance: 1\nScanning Layouts - "));
    // Equal lists mean that events ran once for each progress call, with the new caption already
    // in place, and at no other time during load or launch.
    EXPECT_EQ(shown, seen);
    EXPECT_TRUE(c.shell.State.LoadingLabelVisible);
}

TEST(Launch, ScalingAndAntiAliasChoicesReachThePanelView) {
    struct Case {
        int32_t scaling;
        int32_t antiAlias;
    };
    for (const Case k : {Case{0, 0}, Case{1, 2}, Case{2, 17}}) {
        Machine m;
        Copy c(m);
        c.shell.Launch.Form_Load("");
        // No case uses 9, so the checks after the launch can only pass if it wrote both fields,
        // even in the case where the choices are 0.
        c.shell.Emu.View.ScalingMode = 9;
        c.shell.Emu.View.AntiAliasOn = 9;
        c.shell.Launch.Gfx.ScaleCombo.ListIndex = k.scaling;
        c.shell.Launch.Gfx.AntiAliasCombo.ListIndex = k.antiAlias;
        c.shell.Launch.CMDApplyLaunch_Click();
        EXPECT_EQ(c.shell.Emu.View.ScalingMode, k.scaling);
        // The list index goes through unchanged: 17 arrives as 17 and is not reduced to an on or
        // off value.
        EXPECT_EQ(c.shell.Emu.View.AntiAliasOn, k.antiAlias);
    }
}

TEST(Launch, OnlineWaitsWithApplyDisabledUntilSignedInOrOffline) {
    Machine m;
    Copy c(m);
    c.shell.Launch.Form_Load("");
    // A first start begins offline, so the switch must be turned off before Apply will try to sign
    // in.
    c.shell.Launch.OfflineSw.Set(0);
    EXPECT_EQ(c.shell.State.FrontEnd.OfflineMode, 0) << "the front end's copy follows";
    c.shell.Launch.UserNameTxt.Set("player");
    c.shell.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(c.online.connects, 0) << "no password: nothing happens";
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::Waiting);

    c.shell.Launch.PasswordTxt.Set("secret");
    c.shell.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::SigningIn);
    EXPECT_EQ(c.shell.Launch.LoginLabel, "Attempting to connect...");
    EXPECT_EQ(c.shell.Launch.LoginLabelColour, shell::LabelColour::PaleYellow);
    EXPECT_FALSE(c.shell.Launch.ApplyEnabled());
    c.shell.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(c.online.connects, 1) << "a second press starts no second launch";

    // The client has given neither success nor failure, so a turn leaves the launcher in
    // SigningIn.
    c.shell.Turn();
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::SigningIn);
    // A refusal shows its caption in light red and returns to the launcher,
    // from where Apply tries again.
    c.online.loginFailure = "Login failed, password error.";
    c.shell.Turn();
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::Waiting);
    EXPECT_EQ(c.shell.Launch.LoginLabel, "Login failed, password error.");
    EXPECT_EQ(c.shell.Launch.LoginLabelColour, shell::LabelColour::LightRed);
    // A refusal also cancels the attempt at the client, so the next press starts from a closed
    // one.
    EXPECT_EQ(c.online.cancels, 1);
    EXPECT_TRUE(c.shell.Launch.ApplyEnabled());
    // Without this the second attempt would meet the refusal meant for the first.
    c.online.loginFailure.clear();
    c.shell.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(c.online.connects, 2);
    c.online.signedIn = true;
    c.shell.Turn();
    EXPECT_EQ(c.shell.Launch.State(), Launcher::Phase::Launched);
    EXPECT_EQ(c.shell.Launch.LoginLabelColour, shell::LabelColour::LightGreen);
    // What a signed-in launch adds to an offline one: chat is shown, its menu item is enabled and
    // one update request goes out.
    EXPECT_EQ(c.shell.State.Chat.ShowChat, 1);
    EXPECT_TRUE(c.shell.Menu.Enabled(shell::MenuItem::ShowChat));
    EXPECT_EQ(c.online.updateRequests, 1);
}

TEST(Launch, UnavailableOnlineClientFailsAtOnceAndOfflineGoesOn) {
    Machine m;
    Copy c(m);
    // Declared before the shell that uses it, and so destroyed after it.
    shell::UnavailableOnlineClient unavailable;
    // A second shell is built by hand because the one inside Copy is tied to the fake client. It
    // borrows the copy's other services; the braces fill them by position, so their order must
    // follow the struct.
    shell::Shell s(c.emu,
                   shell::ShellServices{m.store, c.slots, c.boxes, c.clock, c.graphics, c.secrets,
                                        unavailable, c.audio, c.starter, c.dialogs,
                                        core::Paths(m.program), [] { return 1.0; }});
    s.Launch.Form_Load("");
    s.Launch.OfflineSw.Set(0);
    s.Launch.UserNameTxt.Set("player");
    s.Launch.PasswordTxt.Set("secret");
    s.Launch.CMDApplyLaunch_Click();
    // No Turn has run yet: the connection counts as lost within the press itself, and the launcher
    // is already back in Waiting.
    EXPECT_TRUE(unavailable.ConnectionLost());
    EXPECT_THAT(unavailable.ChatLines(), ElementsAre("*** Connection with server lost ***",
                                                     "*** Any changes will not be saved ***"));
    EXPECT_EQ(s.Launch.State(), Launcher::Phase::Waiting);
    EXPECT_EQ(s.Launch.LoginLabel, shell::kSignInLostText);
    // The failed attempt leaves nothing behind that blocks an offline launch of the same shell.
    s.Launch.OfflineSw.Set(1);
    s.Launch.CMDApplyLaunch_Click();
    EXPECT_EQ(s.Launch.State(), Launcher::Phase::Launched);
}

// The wait never holds the window: each way out of it returns to the
// launcher with its reason, and only signing in or Offline launches.
TEST(Launch, SignInEndsByTimeLimitCancelOrOffline) {
    enum class End { TimeLimit, Cancel, Offline };
    // The label is compared only where the launcher returns to Waiting, so the Offline case leaves
    // it empty.
    struct Case {
        End end;
        Launcher::Phase phase;
        std::string_view label;
    };
    const Case cases[] = {
        {End::TimeLimit, Launcher::Phase::Waiting, shell::kSignInTimedOutText},
        {End::Cancel, Launcher::Phase::Waiting, shell::kSignInCancelledText},
        {End::Offline, Launcher::Phase::Launched, ""},
    };
    for (const Case& k : cases) {
        Machine m;
        Copy c(m);
        Launcher& l = c.shell.Launch;
        l.Form_Load("");
        l.OfflineSw.Set(0);
        l.UserNameTxt.Set("player");
        l.PasswordTxt.Set("secret");
        l.CMDApplyLaunch_Click();
        // Seconds left are rounded up: the full limit reads 20, and with one millisecond to go the
        // count is still 1, not 0.
        EXPECT_EQ(l.SignInSecondsLeft(), 20);
        c.clock.Advance(shell::kSignInTimeLimit - std::chrono::milliseconds(1));
        c.shell.Turn();
        ASSERT_EQ(l.State(), Launcher::Phase::SigningIn) << "still inside the limit";
        EXPECT_EQ(l.SignInSecondsLeft(), 1);
        switch (k.end) {
            // This last millisecond makes the elapsed time equal to the limit, so reaching the
            // limit already counts as timed out; it need not be passed.
            case End::TimeLimit: c.clock.Advance(std::chrono::milliseconds(1)); break;
            case End::Cancel: l.CMDCancelSignIn_Click(); break;
            case End::Offline: l.OfflineSw.Set(1); break;
        }
        // Moving the clock changes nothing by itself; the launcher compares the time during a
        // turn.
        c.shell.Turn();
        EXPECT_EQ(l.State(), k.phase);
        // Whichever way the wait ends, the client is told once. A second cancel from the turn that
        // follows would show up here.
        EXPECT_EQ(c.online.cancels, 1);
        if (k.phase == Launcher::Phase::Waiting) {
            EXPECT_EQ(l.LoginLabel, k.label);
            EXPECT_TRUE(l.ApplyEnabled());
            EXPECT_FALSE(c.shell.State.EndProgram) << "giving up the sign-in keeps the program";
        }
    }
}

// A sign-in the server refused leaves the launch waiting for "Offline",
// which goes on with it at once; one the user cancelled does not.
TEST(Launch, OfflineAfterARefusedSignInGoesOnWithTheLaunch) {
    for (const bool userCancelled : {false, true}) {
        Machine m;
        Copy c(m);
        Launcher& l = c.shell.Launch;
        l.Form_Load("");
        l.OfflineSw.Set(0);
        l.UserNameTxt.Set("player");
        l.PasswordTxt.Set("wrong");
        l.CMDApplyLaunch_Click();
        if (userCancelled) {
            // Cancelling takes effect in the click, with no turn needed, while a refusal is
            // noticed only when the next turn asks the client.
            l.CMDCancelSignIn_Click();
        } else {
            c.online.loginFailure = "Login failed, password error.";
            c.shell.Turn();
        }
        ASSERT_EQ(l.State(), Launcher::Phase::Waiting);
        // Apply is not pressed again. The switch alone launches after a refusal, because that
        // launch is still wanted; after a cancel it only changes the mode.
        l.OfflineSw.Set(1);
        EXPECT_EQ(l.State(), userCancelled ? Launcher::Phase::Waiting : Launcher::Phase::Launched)
            << (userCancelled ? "cancelled" : "refused");
        EXPECT_EQ(c.shell.Main.Visible, !userCancelled);
    }
}

TEST(Launch, PasswordGoesToTheKeyringNeverToTheFile) {
    Machine m;
    // Reads the raw settings file instead of asking for a key, so a password written under any key
    // name would be found.
    auto fileText = [&] {
        std::ifstream file(m.config / "settings.ini");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    {
        // The blocks share one machine, and each copy is gone before the next is made, as with
        // successive runs of the program.
        Copy c(m);
        c.shell.Launch.Form_Load("");
        c.shell.Launch.SavePassChk = 1;
        c.shell.Launch.PasswordTxt.Set("hunter2");
        c.shell.Launch.CMDApplyLaunch_Click();
        EXPECT_EQ(c.secrets.kept.Lookup("SavePass"), "hunter2");
        // The settings keep only the fact that a password was saved.
        EXPECT_EQ(m.Get("SavePassSet"), "1");
        EXPECT_EQ(fileText().find("hunter2"), std::string::npos);
    }
    {
        // An older version's clear-text password moves out of the file.
        m.Set("SavePass", "oldpass");
        Copy c(m);
        c.shell.Launch.Form_Load("");
        EXPECT_EQ(c.secrets.kept.Lookup("SavePass"), "oldpass");
        EXPECT_EQ(fileText().find("oldpass"), std::string::npos);
        EXPECT_EQ(c.shell.Launch.PasswordTxt.Value(), "oldpass");
    }
    {
        Copy c(m);
        // Without a keyring the password is not written to the file as a substitute; the user gets
        // a message box instead. This copy does not tick the save box itself: the first block
        // stored SavePassSet as "1".
        c.secrets.available = false;
        c.shell.Launch.Form_Load("");
        c.shell.Launch.PasswordTxt.Set("other");
        c.shell.Launch.CMDApplyLaunch_Click();
        ASSERT_FALSE(c.boxes.shown.empty());
        EXPECT_EQ(c.boxes.shown.back().text, shell::kPasswordNotSavedText);
        EXPECT_EQ(fileText().find("other"), std::string::npos);
    }
}

TEST(Launch, TheServerBoxesStartAtTheDefaultAndOnlyAUsableAddressIsKept) {
    Machine m;
    {
        Copy c(m);
        c.shell.Launch.Form_Load("");
        EXPECT_EQ(c.shell.Launch.ServerTxt, "127.0.0.1");
        EXPECT_EQ(c.shell.Launch.PortTxt, "4000");
        EXPECT_EQ(m.Get("OnlineServer"), "127.0.0.1") << "written at first start";
        EXPECT_EQ(m.Get("OnlinePort"), "4000");
    }
    struct Case {
        const char* server;
        const char* port;
        const char* refusal;  // nullptr: kept, and the sign-in starts
    };
    // The accepted ports reach up to 65535, with 0 and 65536 just outside. The whole port text
    // must be a number, so "40a" is refused, unlike a window size, where leading digits are
    // enough.
    const Case cases[] = {
        {"arcade.example.org", "4100", nullptr},
        {"192.168.1.20", "65535", nullptr},
        {"", "4000", shell::kBadServerText.data()},
        {"two words", "4000", shell::kBadServerText.data()},
        {"arcade.example.org", "0", shell::kBadPortText.data()},
        {"arcade.example.org", "65536", shell::kBadPortText.data()},
        {"arcade.example.org", "40a", shell::kBadPortText.data()},
        {"arcade.example.org", "", shell::kBadPortText.data()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.server) + ":" + k.port);
        // Accepted cases overwrite the stored pair on the shared machine, so it is put back before
        // each case.
        m.Set("OnlineServer", "kept.example.org");
        m.Set("OnlinePort", "4321");
        Copy c(m);
        shell::Launcher& l = c.shell.Launch;
        l.Form_Load("");
        EXPECT_EQ(l.ServerTxt, "kept.example.org") << "a later start shows what was kept";
        EXPECT_EQ(l.PortTxt, "4321");
        l.OfflineSw.Set(0);
        l.UserNameTxt.Set("ann");
        l.PasswordTxt.Set("ann-secret");
        l.ServerTxt = k.server;
        l.PortTxt = k.port;
        l.CMDApplyLaunch_Click();
        if (k.refusal == nullptr) {
            EXPECT_EQ(c.online.connects, 1);
            EXPECT_EQ(m.Get("OnlineServer"), k.server);
            EXPECT_EQ(m.Get("OnlinePort"), k.port);
        } else {
            EXPECT_EQ(c.online.connects, 0);
            EXPECT_EQ(l.LoginLabel, k.refusal);
            EXPECT_EQ(l.State(), shell::Launcher::Phase::Waiting);
            // Both stored values survive even when only one box is wrong: a good server name typed
            // beside port "0" is not kept either.
            EXPECT_EQ(m.Get("OnlineServer"), "kept.example.org");
            EXPECT_EQ(m.Get("OnlinePort"), "4321");
        }
    }
}

TEST(Launch, UserNameCodes) {
    Machine m;
    Copy c(m);
    Launcher& l = c.shell.Launch;
    l.Form_Load("");
    l.UserNameTxt.Set("waltz");
    EXPECT_EQ(l.Width, 8985);
    EXPECT_EQ(l.LoginLabelColour, shell::LabelColour::Cyan);
    // The code must be the entire text; one more letter brings back the normal width and colour.
    l.UserNameTxt.Set("waltzx");
    EXPECT_EQ(l.Width, 4545);
    EXPECT_EQ(l.LoginLabelColour, shell::LabelColour::White);
    l.UserNameTxt.Set("PlankRibo9");
    EXPECT_EQ(c.shell.State.ForcedTech, 10);
    // Unlike the width, the forced value stays at 10 once it is set, whatever name is typed next.
    l.UserNameTxt.Set("someone");
    EXPECT_EQ(c.shell.State.ForcedTech, 10);
}

TEST(Launch, WrongAudioVersionEndsTheProgram) {
    Machine m;
    Copy c(m);
    // Set before the launch, which compares the version. A wrong one ends the program, while the
    // failed start in the next test is only reported.
    c.audio.version = 0x02030000u;
    c.Launch();
    EXPECT_TRUE(c.shell.State.EndProgram);
    ASSERT_FALSE(c.boxes.shown.empty());
    EXPECT_EQ(c.boxes.shown.back().text, "An incorrect version of BASS.DLL was loaded");
}

TEST(Launch, AudioThatCannotStartIsReportedAndTheLaunchGoesOn) {
    Machine m;
    Copy c(m);
    c.audio.initOk = false;
    // The code from the audio library appears unchanged in brackets at the end of the message.
    c.audio.errorCode = 23;
    c.Launch();
    EXPECT_FALSE(c.shell.State.EndProgram);
    ASSERT_FALSE(c.boxes.shown.empty());
    EXPECT_EQ(c.boxes.shown.back().text,
              "Can't initialize digital sound system. Either bass.dll is not present or an "
              "incorrect dll call was made.\r\n(error code: 23)");
    EXPECT_EQ(c.boxes.shown.back().title, "Error");
}

TEST(Launch, CancelFreesTheSlot) {
    Machine m;
    Copy first(m);
    first.shell.Launch.Form_Load("");
    Copy second(m);
    second.shell.Launch.Form_Load("");
    // Cancelling takes the count from 2 back to 1 and turns the slot's 255 into 0, so another copy
    // can take it. A Slot() of 0 means that this copy holds none.
    second.shell.Launch.CMDCancel_Click();
    EXPECT_EQ(m.Get("Inst2"), "0");
    EXPECT_EQ(m.Get("KnownInstances"), "1");
    EXPECT_TRUE(second.shell.State.EndProgram);
    EXPECT_EQ(second.slots.Slot(), 0);
}

TEST(SaveLog, WritesBothListsOrNothingWhenCancelled) {
    Machine m;
    Copy c(m);
    c.shell.Launch.Form_Load("");
    // No answer is set yet, so the dialog comes back as cancelled after recording its title and
    // filter.
    c.shell.Launch.SaveLogCmd_Click();
    ASSERT_EQ(c.dialogs.requests.size(), 1u);
    EXPECT_EQ(c.dialogs.requests[0].title, "Save Log File");
    EXPECT_EQ(c.dialogs.requests[0].filter, "txt(*.txt|*.txt");

    auto file = m.temp.Path() / "log.txt";
    c.dialogs.answer = file;
    c.shell.Launch.SaveLogCmd_Click();
    // Binary mode keeps the carriage returns; in text mode Windows would drop them and the
    // comparison with "\r\n" would fail.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected = "\r\n*** StartUp Debugging ***\r\n\r\n";
    // The list is read after the save, so the match also requires that saving adds no line of its
    // own to it.
    for (const auto& line : c.shell.DebugList.Lines()) expected += line + "\r\n";
    expected += "*** Graphics Hardware ***\r\n\r\n";
    for (const auto& line : c.shell.Launch.Gfx.List1) expected += line + "\r\n";
    EXPECT_EQ(text.str(), expected);
}

}  // namespace
}  // namespace orvex::test
