// The demo machine played through the application's own wiring: the game
// session loads it from the library, the top-level loop's slices run it, the
// panel's keys reach it through the panel host, and each frame is prepared
// from the board and the shell as the window draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "app/castle_views/castle_hw_debug_view.h"
#include "app/game_session.h"
#include "app/m1sys85_views/m1sys85_windows_view.h"
#include "app/mpu3sys83_views/mpu3sys83_windows_view.h"
#include "app/mpu4_views/mpu4_windows_view.h"
#include "app/online_wiring.h"
#include "app/panel_wiring.h"
#include "app/scorpion_views/scorpion_windows_view.h"
#include "app/shared_game_host.h"
#include "demogen/demo_layout.h"
#include "demogen/sound_roms.h"
#include "emulator/board_registry.h"
#include "emulator/castle_kit.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "input/key_codes.h"
#include "input/panel_input.h"
#include "layoutfiles/component_pack.h"
#include "layoutfiles/game_viewer.h"
#include "layoutfiles/package.h"
#include "online/online_client.h"
#include "platform/gfx/recording_device.h"
#include "render/panel/device_setup.h"
#include "render/panel/panel_renderer.h"
#include "render/panel/panel_textures.h"
#include "shell/shell_fixture.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;
using shell::MenuItem;

const fs::path kDemoDir = fs::path(ORVEX_BINARY_DIR) / "demo";
constexpr int32_t kCtrl = 2;
constexpr int32_t kMars10p = 3;
constexpr int32_t kNumericPlus = 107;
constexpr int32_t kNumericMinus = 109;
// Slices enough for any of the waits below; the demo runs some 30 frames
// in the longest of them.
constexpr int kSliceLimit = 2000;

class NoFrontEnd final : public input::FrontEndInput {
  public:
    void FrontEndMouseDown(int32_t, int32_t, float, float) override {}
    void FrontEndMouseMove(int32_t, int32_t, float, float) override {}
    void FrontEndMouseUp(int32_t, int32_t, float, float) override { ++releases; }
    void FrontEndPointerGone() override {}
    int releases = 0;
};

class DemoSession : public ::testing::Test {
  protected:
    void SetUp() override { PlayDemo(demogen::kDemoPackageName, demogen::kDemoRomName); }

    // The demo package and its ROM in the library, played from its row.
    void PlayDemo(std::string_view packageName, std::string_view romName) {
        InstallDemo(packageName, romName);
        StartFromLibrary();
        ASSERT_EQ(c.shell.State.GameRunning, 1) << "the demo did not load";
        ASSERT_NE(session->Board(), nullptr);
        ASSERT_TRUE(session->Board()->Running());
    }
    void InstallDemo(std::string_view packageName, std::string_view romName) {
        const core::Paths paths(m.program);
        fs::create_directories(paths.LibrariesLayouts());
        fs::create_directories(paths.LibrariesROMs());
        fs::copy_file(kDemoDir / packageName, paths.LibrariesLayouts() / packageName);
        fs::copy_file(kDemoDir / romName, paths.LibrariesROMs() / romName);
    }
    // The launch, the session's wiring and the library's Play of row 0.
    void StartFromLibrary() {
        const core::Paths paths(m.program);
        c.Launch();
        render::SetDefaultStates(device, 0);
        session =
            std::make_unique<app::GameSession>(c.emu, c.shell, pack, paths, [this] { ++frames; });
        host = std::make_unique<app::ShellPanelHost>(c.shell);
        input = std::make_unique<input::PanelInput>(
            input::PanelContext{c.emu.Layout, c.emu.View, c.emu.Edit, c.emu.Switches, renderer.Chat,
                                c.emu.CurrentTech, c.emu.CurrentProfile,
                                MPU4KitOf(c.emu).Options.MarsType, c.emu.Log, c.emu.Errors, random},
            *host, coins, frontEnd);
        c.shell.Hooks.resetBoard = [this](core::TechType) { MPU4KitOf(c.emu).Board().Reset(); };

        PlayRow0();
    }
    void PlayRow0() {
        viewer.ScanLayouts();
        viewer.FillLists();
        viewer.SelectLayout(0);
        viewer.SelectProfile(0);
        session->Play(viewer);
    }

    // Runs slices until `done` holds; false when it never does.
    template <class F>
    bool RunUntil(F&& done) {
        for (int i = 0; i < kSliceLimit; ++i) {
            if (done()) return true;
            session->RunSlice();
        }
        return done();
    }
    void RunFrames(int64_t count) {
        const int64_t until = frames + count;
        RunUntil([&] { return frames >= until; });
    }
    // The shell's timers after a tenth of a second.
    void TickShell() {
        c.clock.Advance(std::chrono::milliseconds(100));
        c.shell.Turn();
    }
    std::string Box(const std::string& name) { return c.shell.StatisticsForm.Boxes[name]; }

    Machine m;
    Copy c{m};
    core::SeededRandom random;
    layoutfiles::ComponentPack pack{c.emu.Errors, c.boxes, core::Paths(m.program).Components()};
    layoutfiles::GameViewer viewer{core::Paths(m.program).LibrariesLayouts(),
                                   core::Paths(m.program).LibrariesROMs(), c.boxes};
    platform::gfx::RecordingDevice device{1024, 768};
    render::PanelTextures textures{&device};
    render::PanelRenderer renderer{
        device, textures,
        render::PanelModel{c.emu.Layout, c.emu.View, c.emu.Edit, c.emu.Strobe,
                           [this] { return emulator::PanelDisplaysOf(c.emu.CurrentTech); },
                           c.emu.Errors},
        random};
    app::BoardCoinInput coins{c.emu};
    NoFrontEnd frontEnd;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<app::ShellPanelHost> host;
    std::unique_ptr<input::PanelInput> input;
    int64_t frames = 0;
};

TEST_F(DemoSession, StatisticsMoveAfterACoinWithoutTheWindowShown) {
    // The layout's price of play, jackpot and payout are in the window's
    // model, which the load has loaded; the window itself was never shown.
    EXPECT_TRUE(c.shell.StatisticsForm.Loaded());
    EXPECT_EQ(Box("POPInTxt"), "10");
    EXPECT_EQ(Box("JPInTxt"), "5");
    EXPECT_EQ(Box("PayoutInTxt"), "80");

    MPU4KitOf(c.emu).Board().InsertCoin(kMars10p);
    ASSERT_TRUE(RunUntil([&] { return c.shell.Statistics.ShortTerm.CashIn >= 1; }))
        << "the coin-in meter never stepped";
    // Pressing START spends the credit; the game spins.
    const uint8_t spinsBefore = c.emu.Memory().RAMSpace[0x10C];
    c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 1;
    RunFrames(8);
    c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 0;
    RunFrames(8);
    EXPECT_EQ(c.emu.Memory().RAMSpace[0x10C], spinsBefore + 1);
    // The spin is counted on the games-played meter, whose click is heard.
    EXPECT_TRUE(RunUntil([&] { return c.emu.Meters.At(1, 0).MeterValue >= 1; }))
        << "the games-played meter never stepped";

    TickShell();
    EXPECT_EQ(Box("MSCashInTxt"),
              "\xC2\xA3"
              "0.10");
    EXPECT_EQ(Box("MSSpinsPlayedTxt"), "1");
    EXPECT_EQ(Box("SSSpinsPlayedTxt"), "1");
    EXPECT_EQ(Box("SLSpinsPlayedTxt"), "1");
    EXPECT_EQ(c.shell.Statistics.Session.CashIn, 1.0f);
}

// Nine 10p coins dropped one after another, each once the coin mechanism
// has passed the one before and faster than the coin meter steps, are nine
// meter pulses: 90p in each scope. The four time columns
// each run from their own start: the machine's short term from the layout's
// load, its long term on from the time the saved layout kept, the session
// from the launch, and forever on from the stored time.
class DemoStatistics : public DemoSession {
  protected:
    void SetUp() override {}
    static constexpr double kMinute = 1.0 / 1440.0;
};

TEST_F(DemoStatistics, NineCoinsAreNinetyPenceAndEachScopeKeepsItsOwnTime) {
    m.Set("SessionTime", core::StartUpSettings::SessionTimeText(120 * kMinute));
    InstallDemo(demogen::kDemoPackageName, demogen::kDemoRomName);
    StartFromLibrary();
    ASSERT_EQ(c.shell.State.GameRunning, 1);
    c.now += 10 * kMinute;
    ASSERT_TRUE(session->SaveLayout()) << "ten minutes played, kept by the save";
    c.shell.Panel.LeaveGame(false);
    c.now += 5 * kMinute;
    PlayRow0();
    ASSERT_TRUE(session->Board()->Running());
    c.now += 3 * kMinute;

    for (int coin = 0; coin < 9; ++coin) {
        MPU4KitOf(c.emu).Board().InsertCoin(kMars10p);
        ASSERT_TRUE(RunUntil([&] { return !coins.CoinInProgress(); })) << "coin " << coin;
    }
    ASSERT_TRUE(RunUntil([&] { return c.emu.Meters.At(0, 0).MeterValue >= 9; }))
        << "the coin meter stepped " << c.emu.Meters.At(0, 0).MeterValue << " times, credits "
        << int(c.emu.Memory().RAMSpace[0x100]);
    RunFrames(20);
    TickShell();
    for (const char* box : {"MSCashInTxt", "MLCashInTxt", "SSCashInTxt", "SLCashInTxt"})
        EXPECT_EQ(Box(box),
                  "\xC2\xA3"
                  "0.90")
            << box;
    EXPECT_EQ(Box("MSSpinsPlayedTxt"), "9");
    EXPECT_EQ(Box("MSSessionTimeTxt"), "00:03:00");
    EXPECT_EQ(Box("MLSessionTimeTxt"), "00:13:00");
    EXPECT_EQ(Box("SSSessionTimeTxt"), "00:18:00");
    EXPECT_EQ(Box("SLSessionTimeTxt"), "02:18:00");
}

// Playing moves the meters and the time played, which the save keeps but
// which are no edit: only an edit makes leaving ask, and a save answers it.
TEST_F(DemoSession, OnlyAnEditSinceTheLoadOrTheSaveCountsAsAChange) {
    EXPECT_FALSE(session->LayoutChanged());
    MPU4KitOf(c.emu).Board().InsertCoin(kMars10p);
    c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 1;
    RunFrames(8);
    c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 0;
    ASSERT_TRUE(RunUntil([&] { return c.emu.Meters.At(1, 0).MeterValue >= 1; }));
    TickShell();
    EXPECT_FALSE(session->LayoutChanged()) << "a coin and a game are no edit";
    // The panel's frames work the alpha colour word out from its parts.
    c.emu.Layout.Alphas[0].AlphaColour = -14772481;
    EXPECT_FALSE(session->LayoutChanged()) << "a drawn frame is no edit";

    c.emu.Layout.Lamps[0].LampColR = 12.0f;
    EXPECT_TRUE(session->LayoutChanged());
    ASSERT_TRUE(session->SaveLayout());
    EXPECT_FALSE(session->LayoutChanged()) << "the save is the new starting point";
}

// The map step of the load is put off until the designer needs the map; a
// save before that must still pack a current Map, as the package it writes
// claims the current format and the next load reads its Map as it is.
TEST_F(DemoSession, ASaveMakesAPutOffLampMapCurrentBeforePackingIt) {
    const fs::path folder = *core::Paths(m.program).Current(c.shell.State.InstanceNumber);
    const std::vector<uint8_t> made(16, 0x01);
    int madeCount = 0;
    session->ensureMaps = [&] {
        std::ofstream(folder / "Map", std::ios::binary)
            .write(reinterpret_cast<const char*>(made.data()), std::streamsize(made.size()));
        ++madeCount;
    };
    ASSERT_TRUE(session->SaveLayout());
    EXPECT_EQ(madeCount, 1);

    std::ifstream in(core::Paths(m.program).LibrariesLayouts() / demogen::kDemoPackageName,
                     std::ios::binary);
    const layoutfiles::LayoutPackageReader reader(
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(reader.ReadElement(1), made) << "the package holds the Map the save found";
}

class RomProblemSession : public DemoSession {
  protected:
    void SetUp() override {}
};

// A program ROM that is missing, cut short or of another size names its
// file and the sizes the board takes, and leaves the user in the library
// with no machine started.
TEST_F(RomProblemSession, AWrongOrMissingProgramRomIsNamedAndTheLibraryStays) {
    struct Case {
        const char* what;
        std::string_view package;
        std::string_view rom;
        std::optional<uintmax_t> size;  // nothing: the file is removed
        std::vector<std::string> said;
    };
    const std::string m1Rom = std::string(demogen::kM1DemoRomName);
    const Case cases[] = {
        {"an empty M1 ROM",
         demogen::kM1DemoPackageName,
         demogen::kM1DemoRomName,
         0,
         {"\"" + m1Rom + "\"", "is empty."}},
        {"an M1 ROM of 1 MB",
         demogen::kM1DemoPackageName,
         demogen::kM1DemoRomName,
         1024 * 1024,
         {"come to 1024 KB", "the M1 holds no more than 512 KB"}},
        {"a missing M1 ROM",
         demogen::kM1DemoPackageName,
         demogen::kM1DemoRomName,
         std::nullopt,
         {"\"" + m1Rom + "\" is not in ", "Libraries/ROMs"}},
    };
    const core::Paths paths(m.program);
    bool launched = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(paths.LibrariesLayouts());
        fs::remove_all(paths.LibrariesROMs());
        InstallDemo(k.package, k.rom);
        const fs::path file = paths.LibrariesROMs() / k.rom;
        if (k.size)
            fs::resize_file(file, *k.size);
        else
            fs::remove(file);
        c.boxes.shown.clear();
        c.shell.State.FrontEnd.ScreenState = shell::Screen::LayoutInfo;
        if (launched) {
            PlayRow0();
        } else {
            StartFromLibrary();
            launched = true;
        }
        EXPECT_EQ(c.shell.State.GameRunning, 0);
        EXPECT_EQ(c.shell.State.FrontEnd.ScreenState, shell::Screen::Library);
        ASSERT_FALSE(c.boxes.shown.empty());
        const std::string& text = c.boxes.shown.back().text;
        for (const std::string& part : k.said)
            EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

// Every board of the registry, its demo played: the start fills in what
// the layout left unset, and neither running it, nor opening and closing
// each of its windows, nor pressing its Test and Test2 switches is an edit,
// so the layout is still the one loaded and leaving does not ask to save.
TEST_F(RomProblemSession, EveryBoardRunButNotEditedIsUnchanged) {
    struct Demo {
        std::string_view package, rom, dotRom;
    };
    const std::map<core::TechType, Demo> demos = {
        {core::TechType::MPU4, {demogen::kDemoPackageName, demogen::kDemoRomName, {}}},
        {core::TechType::MPU3, {demogen::kMPU3DemoPackageName, demogen::kMPU3DemoRomName, {}}},
        {core::TechType::M1, {demogen::kM1DemoPackageName, demogen::kM1DemoRomName, {}}},
        {core::TechType::System85,
         {demogen::kSYS85DemoPackageName, demogen::kSYS85DemoRomName, {}}},
        {core::TechType::System83,
         {demogen::kSYS83DemoPackageName, demogen::kSYS83DemoRomName, {}}},
        {core::TechType::Scorpion2,
         {demogen::kScorp2DemoPackageName, demogen::kScorp2DemoRomName,
          demogen::kScorp2DemoDotRomName}},
        {core::TechType::Scorpion1,
         {demogen::kScorp1DemoPackageName, demogen::kScorp1DemoRomName, {}}},
        {core::TechType::CastleRev1E,
         {demogen::kCastleDemoPackageName, demogen::kCastleDemoRomName, {}}},
    };
    // The board windows as the program shows and unloads them.
    const auto defer = [](std::function<void()> command) { command(); };
    app::views::MPU4WindowsView mpu4{c.emu, {}, defer};
    app::views::SixEightWindowsView sixEight{c.emu, {}, defer};
    app::views::M1WindowsView m1{c.emu, {}, defer};
    app::views::ScorpWindowsView scorp{c.emu, {}, defer};
    app::views::CastleHWDebugView castle{[this] { return &CastleKitOf(c.emu).Board(); },
                                         c.emu.Debug, defer};
    auto show = [&](std::string_view window) {
        mpu4.Show(window), sixEight.Show(window), m1.Show(window), scorp.Show(window),
            castle.Show(window);
    };
    auto showAndUnload = [&](std::string_view window) {
        show(window);
        RunFrames(5);
        mpu4.Unload(window), sixEight.Unload(window), m1.Unload(window), scorp.Unload(window),
            castle.Unload(window);
    };
    const core::Paths paths(m.program);
    bool launched = false;
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(core::PlatformName(int(entry.Tech)));
        const auto demo = demos.find(entry.Tech);
        ASSERT_NE(demo, demos.end()) << "a registered board without its demo here";
        fs::remove_all(paths.LibrariesLayouts());
        fs::remove_all(paths.LibrariesROMs());
        InstallDemo(demo->second.package, demo->second.rom);
        if (!demo->second.dotRom.empty())
            fs::copy_file(kDemoDir / demo->second.dotRom,
                          paths.LibrariesROMs() / demo->second.dotRom);
        if (launched) {
            c.shell.Panel.LeaveGame(false);
            PlayRow0();
        } else {
            StartFromLibrary();
            launched = true;
        }
        ASSERT_EQ(c.shell.State.GameRunning, 1);
        ASSERT_EQ(c.emu.CurrentTech, entry.Tech);
        c.shell.Hooks.layoutChanged = [this] { return session->LayoutChanged(); };
        c.shell.Hooks.showWindow = [&](std::string_view window, std::string_view) { show(window); };
        c.shell.Hooks.refreshSwitches = [this](core::TechType tech) {
            if (emulator::BoardKit* kit = c.emu.KitFor(tech)) kit->RefreshSwitchWindow();
        };
        RunFrames(30);
        EXPECT_FALSE(session->LayoutChanged()) << "a run";
        for (std::string_view window : entry.Facts->Windows.All()) {
            if (window.empty()) continue;
            showAndUnload(window);
            EXPECT_FALSE(session->LayoutChanged()) << window;
        }
        // Layout > Small IO Viewer, the switch window left open for the
        // Test switches.
        c.shell.Menu.Click(MenuItem::SmallIO);
        RunFrames(5);
        for (MenuItem test : {MenuItem::TestSwitch, MenuItem::TestSwitch2}) {
            c.shell.Menu.Click(test);
            RunFrames(30);
            EXPECT_FALSE(session->LayoutChanged())
                << (test == MenuItem::TestSwitch ? "Test" : "Test2");
        }
        showAndUnload(entry.Facts->Windows.IO);
        // Where the question depends on a change (closing in full screen
        // after edit mode), none is asked.
        c.shell.Display.FullScreen = 1;
        c.shell.State.LayoutEdited = 1;
        c.boxes.shown.clear();
        EXPECT_TRUE(c.shell.Main.Form_Unload());
        EXPECT_TRUE(c.boxes.shown.empty());
        c.shell.Display.FullScreen = 0;
        // A switch the user renames is an edit, on every board.
        c.emu.Switches.At(3, c.emu.CurrentProfile).Name = "Renamed";
        EXPECT_TRUE(session->LayoutChanged());
    }
}

TEST_F(DemoSession, SpeedLineShowsTheBoardsFiguresAndCtrlFTogglesIt) {
    input->KeyDown('F', kCtrl);
    EXPECT_EQ(c.emu.View.SpeedMeterOn, 1);
    EXPECT_TRUE(c.shell.Menu.Checked(MenuItem::ShowEmuSpeed));
    EXPECT_EQ(c.emu.View.MessageText, "FPS Meter Enabled");

    // A full emulated second closes the board's frame count, a 20 ms wall
    // window its speed.
    ASSERT_TRUE(RunUntil([&] {
        const boards::SpeedReading speed = session->Board()->Speed();
        return speed.FramesPerEmuSecond > 0 && speed.ShownSpeed > 0.0f;
    }));
    session->PrepareFrame(renderer);
    EXPECT_GT(renderer.Status.FramesPerEmuSecond, 0);
    EXPECT_GT(renderer.Status.ShownSpeed, 0.0f);
    c.shell.Display.FullScreen = 1;
    session->PrepareFrame(renderer);
    EXPECT_FLOAT_EQ(renderer.Status.ShownSpeed, 1.72f);

    input->KeyDown('F', kCtrl);
    EXPECT_EQ(c.emu.View.SpeedMeterOn, 0);
    EXPECT_EQ(c.emu.View.MessageText, "FPS Meter Disabled");
}

TEST_F(DemoSession, SwitchesTestIsReleasedByTheRunningBoard) {
    c.shell.Menu.Click(MenuItem::TestSwitch);
    EXPECT_EQ(c.emu.Switches.At(21, 0).State, 1);
    RunFrames(2);
    EXPECT_EQ(c.emu.Switches.At(21, 0).State, 1) << "held for 150 slow ticks";
    EXPECT_TRUE(RunUntil([&] { return c.emu.Switches.At(21, 0).State == 0; }));
}

TEST_F(DemoSession, TriacLampFollowsTheGamesTriacOutput) {
    const render::TriacLampRecord& marquee = c.emu.Layout.TriacLamp;
    ASSERT_EQ(marquee.Enable, 1);
    auto drawsOfTriacLamp = [&] {
        session->PrepareFrame(renderer);
        const size_t before = device.Draws().size();
        device.BeginScene();
        renderer.RenderTriacLamp();
        device.EndScene();
        return device.Draws().size() - before;
    };
    RunFrames(4);
    EXPECT_EQ(drawsOfTriacLamp(), 0u) << "dark without credit";
    MPU4KitOf(c.emu).Board().InsertCoin(kMars10p);
    ASSERT_TRUE(RunUntil([&] { return c.emu.Memory().RAMSpace[0x100] == 1; }));
    RunFrames(2);
    EXPECT_EQ(drawsOfTriacLamp(), 1u) << "lit while there is credit";
}

TEST_F(DemoSession, BrightnessKeysAndCtrlAWorkThroughTheConfigurationWindow) {
    const int32_t bright = c.emu.Layout.Settings.LayoutBackBright;
    input->KeyDown(kNumericMinus, 0);
    EXPECT_EQ(c.emu.Layout.Settings.LayoutBackBright, bright - 3);
    EXPECT_EQ(MPU4KitOf(c.emu).Config().BackBrightTxt.Value(), std::to_string(bright - 3));
    input->KeyDown(kNumericPlus, 0);
    EXPECT_EQ(c.emu.Layout.Settings.LayoutBackBright, bright);
    EXPECT_EQ(c.emu.View.MessageText, "Layout brightness: " + std::to_string(bright));

    // The reset that started the game ticked Auto Speed.
    ASSERT_EQ(MPU4KitOf(c.emu).Config().AutoSpeedChk.Value(), 1);
    input->KeyDown('A', kCtrl);
    EXPECT_EQ(MPU4KitOf(c.emu).Config().AutoSpeedChk.Value(), 0);
    EXPECT_EQ(c.emu.Run.AutoSpeed, 0);
    EXPECT_EQ(c.emu.View.MessageText, "Auto Speed Disabled");
    // A reset, as the debugger's, ticks the box again with the speed.
    c.shell.Hooks.resetBoard(core::TechType::MPU4);
    EXPECT_EQ(MPU4KitOf(c.emu).Config().AutoSpeedChk.Value(), 1);
    EXPECT_EQ(c.emu.Run.AutoSpeed, 1);
    input->KeyDown('A', kCtrl);
    EXPECT_EQ(c.emu.View.MessageText, "Auto Speed Disabled");
}

// The M1 demo: the layout load loaded its configuration window unseen, so
// the panel's keys reach it although it was never shown, and its edits
// take effect on the running machine.
class M1DemoSession : public DemoSession {
  protected:
    void SetUp() override { PlayDemo(demogen::kM1DemoPackageName, demogen::kM1DemoRomName); }
};

TEST_F(M1DemoSession, KeysReachTheConfigurationTheLoadLoadedUnseen) {
    ASSERT_EQ(c.emu.CurrentTech, core::TechType::M1);
    ASSERT_TRUE(c.emu.KitFor(core::TechType::M1)->ConfigLoaded());
    m1sys85::ConfigFormModel& form = M1SYS85KitOf(c.emu, m1sys85::Board6809::M1).Config();
    EXPECT_EQ(form.AutoSpeedChk.Value(), 1);
    EXPECT_EQ(c.emu.Run.AutoSpeed, 1);

    const struct {
        int32_t before;
        int32_t key;
        int32_t after;
    } brightness[] = {{2, kNumericMinus, 0}, {254, kNumericPlus, 255}, {100, kNumericPlus, 103}};
    for (const auto& b : brightness) {
        c.emu.Layout.Settings.LayoutBackBright = b.before;
        input->KeyDown(b.key, 0);
        EXPECT_EQ(c.emu.Layout.Settings.LayoutBackBright, b.after) << b.before;
        EXPECT_EQ(form.BackBrightTxt.Value(), std::to_string(b.after));
        EXPECT_EQ(form.BackBrightScroll.Value(), b.after);
    }

    input->KeyDown('A', kCtrl);
    EXPECT_EQ(form.AutoSpeedChk.Value(), 0);
    EXPECT_EQ(c.emu.Run.AutoSpeed, 0);
    EXPECT_EQ(M1KitOf(c.emu).Options.AutoSpeed, 0);
    EXPECT_EQ(c.emu.View.MessageText, "Auto Speed Disabled");

    std::string shown;
    c.shell.Hooks.windowAvailable = [](std::string_view) { return true; };
    c.shell.Hooks.showWindow = [&shown](std::string_view window, std::string_view) {
        shown = window;
    };
    input->KeyDown('C', kCtrl);
    EXPECT_EQ(shown, "M1ConfigFrm");

    // A fade typed while the machine runs is every lamp's at once.
    form.FadeTimeTxt.Set("1234");
    RunFrames(2);
    EXPECT_EQ(M1KitOf(c.emu).Options.FadeTime, 1234);
    EXPECT_TRUE(std::all_of(c.emu.Layout.Lamps.begin(), c.emu.Layout.Lamps.end(),
                            [](const render::LampRecord& l) { return l.LampFadeTime == 1234; }));
}

TEST_F(DemoSession, EmulatorOptionsFiltersAndAlphaGraphicsReachTheFrame) {
    shell::EmulatorOptions& options = c.shell.Options;
    options.FilterCombo[shell::EmulatorOptions::Lamps].Set(2);
    options.FilterCombo[shell::EmulatorOptions::Reels].Set(3);
    session->PrepareFrame(renderer);
    EXPECT_EQ(renderer.Filters.LampsFilter, 2);
    EXPECT_EQ(renderer.Filters.ReelsFilter, 3);
    EXPECT_EQ(renderer.Filters.BackgroundFilter, 0);
    options.AlphaDisplayCombo.Set(4);
    EXPECT_EQ(c.emu.Layout.Alphas[0].AlphaGfxType, 4);

    // A reset puts the stored choices in force again: a filter chosen while
    // the window stays open is not stored yet.
    m.Set("LampsFilter", "1");
    m.Set("AlphaGfx", "2");
    c.shell.Hooks.resetBoard(core::TechType::MPU4);
    session->PrepareFrame(renderer);
    EXPECT_EQ(renderer.Filters.LampsFilter, 1);
    EXPECT_EQ(renderer.Filters.ReelsFilter, 0);
    EXPECT_EQ(c.emu.Layout.Alphas[0].AlphaGfxType, 2);
}

}  // namespace
}  // namespace orvex::test

namespace orvex::test {
namespace {

// A copy of the program with the demo loaded through its game session.
struct DemoCopy {
    explicit DemoCopy(Machine& m, bool play = true) : c(m) {
        c.Launch();
        session = std::make_unique<app::GameSession>(c.emu, c.shell, pack, core::Paths(m.program),
                                                     [this] { ++frames; });
        c.shell.Hooks.loadState = [this] { session->LoadState(); };
        if (!play) return;
        viewer.ScanLayouts();
        viewer.FillLists();
        viewer.SelectLayout(0);
        viewer.SelectProfile(0);
        session->Play(viewer);
    }
    void RunFrames(int64_t count) {
        const int64_t until = frames + count;
        for (int i = 0; i < kSliceLimit && frames < until; ++i) session->RunSlice();
    }

    Copy c;
    layoutfiles::ComponentPack pack{c.emu.Errors, c.boxes,
                                    core::Paths(c.machine.program).Components()};
    layoutfiles::GameViewer viewer{core::Paths(c.machine.program).LibrariesLayouts(),
                                   core::Paths(c.machine.program).LibrariesROMs(), c.boxes};
    std::unique_ptr<app::GameSession> session;
    int64_t frames = 0;
};

// Saved through the State menu in the middle of a game (credits on the
// meter, reels spinning) and loaded through it into a second copy of the
// program, the machine carries on exactly as the first one does.
TEST_F(DemoSession, TheChatOverlayIsDrawnAsTheOptionsSayAndOnlyADrawnBoxTakesTheKeyboard) {
    shell::ShellState& state = c.shell.State;
    shell::EmulatorOptions& options = c.shell.Options;
    c.shell.Display.ResX = 1024;
    c.shell.Display.ResY = 768;
    options.EnsureLoaded();
    state.OfflineMode = 0;
    online::OnlineSession onlineSession;
    onlineSession.GameWinLoss = online::Currency::FromPounds(-1.5);
    onlineSession.GameStartTime = 46000.25;
    // One frame as the window draws it, after the options reached the overlay.
    auto frame = [&] {
        app::FeedChatOverlay(state, onlineSession, 0.0, renderer.Chat);
        renderer.Chat.ChatVisibleLines = -1;
        session->PrepareFrame(renderer);
        renderer.Render();
        return renderer.Chat.ChatVisibleLines != -1;
    };
    struct Case {
        int32_t showChat, classic, placement;
        const char* width;
        const char* height;
        int32_t total;
        bool drawn;
        float x, y;
        int32_t lines;
    };
    const Case cases[] = {
        {1, 0, 0, "0", "0", 0, true, 0, 0, 6},         // 512 x 128 at the top left
        {1, 0, 0, "0", "0", 1, true, 0, 0, 4},         // the money line takes two rows
        {1, 0, 4, "300", "96", 0, true, 724, 672, 4},  // bottom right
        {1, 0, 5, "2000", "200", 1, true, 0, 568, 8},  // as wide as the panel, at the bottom
        {1, 0, 7, "400", "100", 0, true, 0, 334, 4},   // left, halfway down
        {0, 0, 0, "0", "0", 0, false, 0, 0, 0},        // "Show Chat" unticked
        {1, 1, 0, "0", "0", 0, false, 0, 0, 0},        // classic chat: its own window
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.placement) + " " + k.width + "x" + k.height);
        state.Chat.ShowChat = k.showChat;
        options.ClassicChatChk.Set(k.classic);
        options.ChatWindowPositionCombo.Set(k.placement);
        options.ChatWindowWidthTxt = k.width;
        options.ChatWindowHeightTxt = k.height;
        options.ChatApplyCmd_Click();
        options.RunningTotalChk.Set(k.total);
        ASSERT_EQ(frame(), k.drawn);
        EXPECT_EQ(renderer.Chat.ShowTotal, k.total);
        EXPECT_EQ(renderer.Chat.GameWinLoss, -15000);
        EXPECT_DOUBLE_EQ(renderer.Chat.GameStartTime, 46000.25);
        if (!k.drawn) continue;
        EXPECT_FLOAT_EQ(renderer.Chat.ChatX, k.x);
        EXPECT_FLOAT_EQ(renderer.Chat.ChatY, k.y);
        EXPECT_EQ(renderer.Chat.ChatVisibleLines, k.lines);
    }

    // The box drawn at the bottom right takes the keyboard where it is drawn.
    options.ClassicChatChk.Set(0);
    state.Chat.ShowChat = 1;
    options.ChatWindowPositionCombo.Set(4);
    options.ChatWindowWidthTxt = "300";
    options.ChatWindowHeightTxt = "96";
    options.ChatApplyCmd_Click();
    ASSERT_TRUE(frame());
    input->MouseDown(1, 0, 20, 20);
    input->MouseUp(1, 0, 20, 20);
    EXPECT_EQ(renderer.Chat.ChatHasFocus, 0) << "the top left holds no box";
    input->MouseDown(1, 0, 900, 700);
    input->MouseUp(1, 0, 900, 700);
    EXPECT_EQ(renderer.Chat.ChatHasFocus, 1);
    input->KeyDown('A', 0);
    EXPECT_EQ(renderer.Chat.ChatTypedLine.size(), 1u) << "the key went to the chat";
    // Not drawn (classic chat, offline, or under the F1 help), it takes nothing.
    for (auto hide : std::initializer_list<std::function<void(bool)>>{
             [&](bool on) { options.ClassicChatChk.Set(on ? 1 : 0); },
             [&](bool on) { state.OfflineMode = on ? 1 : 0; },
             [&](bool on) { c.emu.View.ShortcutHelpHeld = on ? 1 : 0; }}) {
        hide(true);
        input->MouseDown(1, 0, 900, 700);
        input->MouseUp(1, 0, 900, 700);
        EXPECT_EQ(renderer.Chat.ChatHasFocus, 0);
        hide(false);
    }
}

// On the front end the chat is the same overlay, drawn over the screen and
// clicked and typed into there; the F1 help, which only a machine's frame
// shows, does not hide it. Only classic chat opens the chat's own window.
TEST_F(DemoSession, OnTheFrontEndTheChatOverlayIsDrawnOverTheScreen) {
    shell::ShellState& state = c.shell.State;
    c.shell.Options.EnsureLoaded();
    state.GameRunning = 0;
    state.Chat.ShowChat = 1;
    state.Chat.ChatPlacement = 0;
    state.Chat.ChatWidth = state.Chat.ChatHeight = 0;
    online::OnlineSession onlineSession;
    struct Case {
        int32_t classic, offline, helpHeld;
        bool overlay, window;
    };
    const Case cases[] = {
        {0, 0, 0, true, false},
        {0, 0, 1, true, false},
        {1, 0, 0, false, true},
        {0, 1, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.classic) + std::to_string(k.offline) +
                     std::to_string(k.helpHeld));
        state.Chat.ClassicChat = uint8_t(k.classic);
        state.OfflineMode = k.offline;
        c.emu.View.ShortcutHelpHeld = k.helpHeld * 255;
        app::FeedChatOverlay(state, onlineSession, 0.0, renderer.Chat);
        renderer.Chat.ChatVisibleLines = -1;
        renderer.Chat.ChatHasFocus = 0;
        app::DrawFrontEndChat(renderer, state);
        EXPECT_EQ(renderer.Chat.ChatVisibleLines != -1, k.overlay);
        EXPECT_EQ(app::ChatWindowWanted(state), k.window);
        // The default box sits at the top left, 512 x 128; the keys follow
        // a click into it.
        renderer.Chat.ChatTypedLine.clear();
        frontEnd.releases = 0;
        input->MouseDown(1, 0, 100, 60);
        input->MouseUp(1, 0, 100, 60);
        EXPECT_EQ(renderer.Chat.ChatHasFocus, k.overlay ? 1 : 0);
        input->KeyDown('A', 0);
        EXPECT_EQ(renderer.Chat.ChatTypedLine, k.overlay ? "a" : "");
        // The screen beneath still takes every click, inside the box or not
        // (a Back button lies outside it), and one outside takes the focus
        // away.
        input->MouseDown(1, 0, 60, 700);
        input->MouseUp(1, 0, 60, 700);
        EXPECT_EQ(frontEnd.releases, 2);
        EXPECT_EQ(renderer.Chat.ChatHasFocus, 0);
    }
}

TEST(DemoSavedState, ASavedGameLoadedIntoAnotherCopyRunsOnIdentically) {
    Machine m;
    const core::Paths paths(m.program);
    fs::create_directories(paths.LibrariesLayouts());
    fs::create_directories(paths.LibrariesROMs());
    fs::copy_file(kDemoDir / demogen::kDemoPackageName,
                  paths.LibrariesLayouts() / demogen::kDemoPackageName);
    fs::copy_file(kDemoDir / demogen::kDemoRomName, paths.LibrariesROMs() / demogen::kDemoRomName);

    DemoCopy a(m);
    ASSERT_EQ(a.c.shell.State.GameRunning, 1);
    for (int coin = 0; coin < 2; ++coin) {
        MPU4KitOf(a.c.emu).Board().InsertCoin(kMars10p);
        a.RunFrames(40);
    }
    a.c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 1;
    a.RunFrames(8);
    a.c.emu.Switches.At(demogen::kDemoStartSwitch, 0).State = 0;
    a.RunFrames(3);
    // The automatic speed follows the wall clock; without it the two runs
    // depend on emulated time alone.
    a.c.emu.Run.AutoSpeed = 0;

    ASSERT_TRUE(a.c.shell.Menu.Enabled(MenuItem::SaveState));
    a.c.shell.Menu.Click(MenuItem::SaveState);
    a.RunFrames(1);
    ASSERT_TRUE(a.session->States().LastSave().ok) << a.session->States().LastSave().message;
    // The state file holds the machine as it stood at that frame's end.
    const fs::path file = a.session->States().StateFilePath();
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(saved.size(), savestate::kMPU4StreamBytes);
    // RAM starts after the 12-byte header: credits on the meter, reels turning.
    EXPECT_GT(saved[12 + 0x100], 0);
    EXPECT_EQ(saved[12 + 0x104], 1);

    DemoCopy b(m);
    ASSERT_EQ(b.c.shell.State.GameRunning, 1);
    b.RunFrames(5);
    ASSERT_TRUE(b.c.shell.Menu.Enabled(MenuItem::LoadState));
    const size_t boxesBefore = b.c.boxes.shown.size();
    b.c.shell.Menu.Click(MenuItem::LoadState);
    ASSERT_EQ(b.c.boxes.shown.size(), boxesBefore) << b.c.boxes.shown.back().text;
    const std::vector<uint8_t> loaded = b.session->States().BuildStream();
    ASSERT_EQ(std::mismatch(loaded.begin(), loaded.end(), saved.begin()).first - loaded.begin(),
              static_cast<ptrdiff_t>(saved.size()));
    // From here the first copy runs on from its own later frame; the second
    // is brought to the same point by a fresh load of the first's state.
    b.session->States().LoadStream(a.session->States().BuildStream());

    for (int32_t frame = 1; frame <= 500; ++frame) {
        a.RunFrames(1);
        b.RunFrames(1);
        if (frame % 50 != 0) continue;
        SCOPED_TRACE(frame);
        const auto& ramA = a.c.emu.Memory().RAMSpace;
        const auto& ramB = b.c.emu.Memory().RAMSpace;
        ASSERT_TRUE(std::equal(ramA.begin(), ramA.begin() + 0x800, ramB.begin()));
        for (size_t lamp = 0; lamp < a.c.emu.Layout.Lamps.size(); ++lamp)
            ASSERT_EQ(a.c.emu.Layout.Lamps[lamp].LampLevel, b.c.emu.Layout.Lamps[lamp].LampLevel)
                << "lamp " << lamp;
        for (size_t reel = 0; reel < a.c.emu.Layout.Reels.size(); ++reel)
            ASSERT_EQ(a.c.emu.Layout.Reels[reel].ReelPosition,
                      b.c.emu.Layout.Reels[reel].ReelPosition)
                << "reel " << reel;
        ASSERT_EQ(MPU4KitOf(a.c.emu).Board().CPU().regs.pc,
                  MPU4KitOf(b.c.emu).Board().CPU().regs.pc);
        ASSERT_EQ(MPU4KitOf(a.c.emu).Board().CPU().regs.TotalCycles,
                  MPU4KitOf(b.c.emu).Board().CPU().regs.TotalCycles);
        ASSERT_EQ(a.c.emu.Meters.At(0, 0).MeterValue, b.c.emu.Meters.At(0, 0).MeterValue);
    }
}

// A shared game taken over by a second copy of the program: the state the
// first copy left (credits on the meter) arrives in message 18, is checked
// against the demo machine by the saved-state loader, and the machine the
// second copy runs is the first one's, byte for byte. A state that does not
// fit is refused before it replaces anything, and the player is put back on
// the game's information with no layout loaded and the menus unlocked.
TEST(DemoSharedGame, TakenOverByAnotherCopyTheMachineIsTheFirstOnes) {
    Machine m;
    const core::Paths paths(m.program);
    fs::create_directories(paths.LibrariesLayouts());
    fs::create_directories(paths.LibrariesROMs());
    fs::copy_file(kDemoDir / demogen::kDemoPackageName,
                  paths.LibrariesLayouts() / demogen::kDemoPackageName);
    fs::copy_file(kDemoDir / demogen::kDemoRomName, paths.LibrariesROMs() / demogen::kDemoRomName);

    DemoCopy a(m);
    ASSERT_EQ(a.c.shell.State.GameRunning, 1);
    MPU4KitOf(a.c.emu).Board().InsertCoin(kMars10p);
    a.RunFrames(40);
    const std::vector<uint8_t> left = a.session->States().BuildStream();
    ASSERT_EQ(left.size(), savestate::kMPU4StreamBytes);
    const auto version = static_cast<int32_t>(a.c.emu.Layout.Settings.LayoutVersionNum);

    struct Offer {
        const char* what;
        std::vector<uint8_t> state;
        const char* status;
    };
    // Cut short of its last blocks: no board could run it.
    std::vector<uint8_t> half(left.begin(), left.begin() + static_cast<ptrdiff_t>(left.size() / 2));
    const Offer offers[] = {
        {"half a stream", half, "Aborted: Saved State Does Not Fit This Machine"},
        {"the machine ann left", left, "Running Game"},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.what);
        DemoCopy b(m, false);
        platform::SettingsStore settings(m.program / "online.ini");
        online::OnlineClient client(settings, b.c.boxes, b.c.emu.Errors, 10914);
        client.Games.SetHost(
            app::MakeTakeOverHost({b.c.emu, b.c.shell, *b.session, paths.LibrariesLayouts()}));
        client.Games.SetStateCap(savestate::kLargestStreamBytes);
        auto& details = client.Lists.GameDetails;
        details.layoutName = fs::path(demogen::kDemoPackageName).stem().string();
        details.programRoms = {std::string(demogen::kDemoRomName), "NULL", "NULL", "NULL"};
        details.soundRoms = {std::string(demogen::kOkiSoundRomName), "NULL", "NULL", "NULL"};
        b.c.shell.State.FrontEnd.ScreenState = shell::Screen::GameInfo;
        // The screen's pictures are set before the layout loads the
        // displays' own, never over them.
        bool picturesResetUnderTheMachine = false;
        b.c.shell.Hooks.loadScreenComponents = [&] {
            if (b.c.shell.State.GameRunning) picturesResetUnderTheMachine = true;
        };
        client.Games.StartRequested();
        client.Dispatch(online::Encode(online::ServerMessage{
            online::server_msg::TakeOverGame{1, static_cast<int32_t>(offer.state.size()) - 1, 0,
                                             version, online::Deflate(offer.state)}}));
        EXPECT_TRUE(b.c.shell.Menu.OnlineLocked());
        for (int i = 0; i < 40 && client.Games.Busy(); ++i) client.Tick();
        EXPECT_EQ(client.Games.StatusText, offer.status);
        EXPECT_EQ(b.c.shell.State.FrontEnd.Nav.FrontEndMessage, offer.status);
        EXPECT_FALSE(picturesResetUnderTheMachine);
        if (std::string(offer.status) == "Running Game") {
            EXPECT_EQ(b.c.shell.State.GameRunning, 1);
            EXPECT_EQ(b.c.shell.State.FrontEnd.ScreenState, shell::Screen::LayoutRunning);
            EXPECT_TRUE(b.c.shell.State.MainCaption.starts_with("Orvex Online - "));
            EXPECT_FALSE(b.c.shell.Menu.Enabled(MenuItem::SaveState));
            ASSERT_NE(b.session->Board(), nullptr);
            EXPECT_TRUE(b.session->Board()->Running());
            const std::vector<uint8_t> taken = b.session->States().BuildStream();
            ASSERT_EQ(taken.size(), left.size());
            EXPECT_EQ(std::mismatch(taken.begin(), taken.end(), left.begin()).first - taken.begin(),
                      static_cast<ptrdiff_t>(left.size()));
            EXPECT_EQ(client.Session.OnlineGameRunning, 1);
            EXPECT_EQ(b.c.shell.State.OnlineGameRunning, 1);
            // Leaving uploads the machine as it stands at a frame's end and
            // stops it.
            std::vector<uint8_t> uploaded;
            b.session->States().sendGameResult = [&](std::span<const uint8_t> state) {
                uploaded.assign(state.begin(), state.end());
            };
            b.c.shell.State.EndOnlineGameRequest = 1;
            b.RunFrames(2);
            EXPECT_EQ(uploaded.size(), savestate::kMPU4StreamBytes);
            EXPECT_FALSE(b.session->Board()->Running());
        } else {
            EXPECT_EQ(b.c.shell.State.GameRunning, 0);
            EXPECT_EQ(b.c.shell.State.FrontEnd.ScreenState, shell::Screen::GameInfo);
            EXPECT_FALSE(b.c.shell.Menu.OnlineLocked());
            EXPECT_EQ(b.c.shell.State.StartRequestAllowed[0], 1);
            EXPECT_EQ(client.Session.OnlineGameRunning, 0);
            EXPECT_EQ(b.c.shell.State.OnlineGameRunning, 0);
        }
    }
}

// A coin dropped on the panel reaches whichever board is running, through
// the board itself: each one takes it on its own input and reports it busy
// until it has passed.
TEST(BoardCoins, ACoinReachesTheRunningBoard) {
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        if (!entry.Facts->Coins.Timed()) continue;
        SCOPED_TRACE(static_cast<int>(entry.Tech));
        platform::RecordingMessageBoxes boxes;
        emulator::Emulator emu{boxes};
        emu.CurrentTech = entry.Tech;
        app::BoardCoinInput coins{emu};
        EXPECT_FALSE(coins.CoinInProgress());
        coins.SignalCoin(input::CoinSignalFor(coins.Wiring(), 1, 0));
        EXPECT_TRUE(coins.CoinInProgress());
    }
}

// The coin-reject flag a saved state restores refuses the panel's coins on
// every board: the Scorpion boards keep it in their loop (their program
// clears it), the others as a word the state carries.
TEST(BoardCoins, ARestoredRejectFlagRefusesThePanelsCoinsOnEveryBoard) {
    for (const emulator::BoardEntry& entry : emulator::BoardEntries()) {
        SCOPED_TRACE(static_cast<int>(entry.Tech));
        platform::RecordingMessageBoxes boxes;
        emulator::Emulator emu{boxes};
        emu.CurrentTech = entry.Tech;
        int32_t carried = 0;
        app::BoardCoinInput coins{emu};
        coins.SetCarriedReject(&carried);
        EXPECT_FALSE(coins.CoinRejectFlag());
        carried = 1;
        EXPECT_TRUE(coins.CoinRejectFlag());
        carried = 0;
        if (entry.Tech == core::TechType::Scorpion2 || entry.Tech == core::TechType::Scorpion1) {
            int32_t& inhibit = entry.Tech == core::TechType::Scorpion2
                                   ? Scorp2KitOf(emu).Board().Loop().CoinInhibit
                                   : Scorp1KitOf(emu).Board().Loop().CoinInhibit;
            inhibit = 7;
            EXPECT_TRUE(coins.CoinRejectFlag());
        }
    }
}

// A panel coin is held for the configuration window's "Coin Delay", as the
// switch window's coins are: the line is up one cycle before the box's count
// and down at it. A box without a positive number leaves the board's own
// pulse. The Scorpions' windows belong to the application's views.
struct Machine {
    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu{boxes};
    app::BoardCoinInput coins{emu};
    app::views::ScorpWindowsView scorp{emu, {}, {}};
};

void SetScorpBox(Machine& m, scorpion::ScorpKind kind, const std::string& text) {
    emulator::BoardKit& kit =
        *m.emu.KitFor(kind == scorpion::ScorpKind::Scorpion2 ? core::TechType::Scorpion2
                                                             : core::TechType::Scorpion1);
    kit.ReloadConfigWindow();
    m.scorp.ConfigModel(kind)->CoinDelayTxt.Set(text);
}

TEST(BoardCoins, APanelCoinLastsTheConfigurationWindowsCoinDelay) {
    using core::TechType;
    using m1sys85::Board6809;
    using scorpion::ScorpKind;
    using Emu = emulator::Emulator;
    struct Case {
        TechType tech;
        void (*setBox)(Machine&, const std::string&);
        bool (*held)(Emu&);  // coin 1, the one of value 4
        void (*run)(Emu&, int32_t cycles);
        int32_t (*left)(Emu&);
    };
    const Case cases[] = {
        {TechType::MPU3,
         [](Machine& m, const std::string& t) { MPU3KitOf(m.emu).Config().CoinDelayText = t; },
         [](Emu& e) { return MPU3KitOf(e).Board().PIA().PIAs[4].IRB == 4; },
         [](Emu& e, int32_t cycles) {
             MPU3KitOf(e).Board().CPU().regs.InstrCycles = cycles;
             MPU3KitOf(e).Board().RunCoinMechs();
         },
         [](Emu& e) { return MPU3KitOf(e).Board().Loop().CoinDelay; }},
        {TechType::System83,
         [](Machine& m, const std::string& t) { SYS83KitOf(m.emu).Config().CoinDelayText = t; },
         [](Emu& e) { return e.Switches.At(10, e.CurrentProfile).State == 1; },
         [](Emu& e, int32_t cycles) { SYS83KitOf(e).Board().RunCoinMechs(cycles); },
         [](Emu& e) { return SYS83KitOf(e).Board().Loop().CoinDelay; }},
        {TechType::M1,
         [](Machine& m, const std::string& t) {
             M1SYS85KitOf(m.emu, Board6809::M1).Config().CoinDelayTxt.Set(t);
         },
         [](Emu& e) { return M1KitOf(e).Board().Loop().CoinInputs == 4; },
         [](Emu& e, int32_t cycles) { M1KitOf(e).Board().RunCoinTimer(cycles); },
         [](Emu& e) { return M1KitOf(e).Board().Loop().CoinDelay; }},
        {TechType::System85,
         [](Machine& m, const std::string& t) {
             M1SYS85KitOf(m.emu, Board6809::System85).Config().CoinDelayTxt.Set(t);
         },
         [](Emu& e) { return SYS85KitOf(e).Board().Loop().CoinInputs == 4; },
         [](Emu& e, int32_t cycles) { SYS85KitOf(e).Board().RunCoinTimer(cycles); },
         [](Emu& e) { return SYS85KitOf(e).Board().Loop().CoinDelay; }},
        // The Scorpions' coin timing is the board's own business; the
        // pulse they are given is what matters here.
        {TechType::Scorpion2,
         [](Machine& m, const std::string& t) { SetScorpBox(m, ScorpKind::Scorpion2, t); },
         [](Emu& e) { return Scorp2KitOf(e).Board().Loop().CoinInput == 4; }, nullptr,
         [](Emu& e) { return Scorp2KitOf(e).Board().Loop().CoinDelay; }},
        {TechType::Scorpion1,
         [](Machine& m, const std::string& t) { SetScorpBox(m, ScorpKind::Scorpion1, t); },
         [](Emu& e) { return Scorp1KitOf(e).Board().Loop().CoinInput == 4; }, nullptr,
         [](Emu& e) { return Scorp1KitOf(e).Board().Loop().CoinDelay; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.tech));
        for (const char* box : {"5000", "x", "-7"}) {
            SCOPED_TRACE(box);
            Machine m;
            m.emu.CurrentTech = k.tech;
            k.setBox(m, box);
            m.coins.SignalCoin(input::CoinSignalFor(m.coins.Wiring(), 1, 0));
            EXPECT_TRUE(k.held(m.emu));
            const bool typed = box == std::string("5000");
            // A box without a positive number holds the coin one cycle:
            // a pulse of 0 would never drop it.
            EXPECT_EQ(k.left(m.emu), typed ? 5000 : 1);
            if (!typed || k.run == nullptr) continue;
            k.run(m.emu, 4999);
            EXPECT_TRUE(k.held(m.emu));
            k.run(m.emu, 1);
            EXPECT_FALSE(k.held(m.emu));
        }
    }
    // Without its window loaded, the box's 200000 as a fresh window holds it.
    Machine m;
    m.emu.CurrentTech = TechType::Scorpion2;
    m.coins.SignalCoin(input::CoinSignalFor(m.coins.Wiring(), 1, 0));
    EXPECT_EQ(Scorp2KitOf(m.emu).Board().Loop().CoinDelay, 200000);
}

}  // namespace
}  // namespace orvex::test
