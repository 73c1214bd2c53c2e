// Every board in the registry asked the same questions through its kit:
// reset and run reach the event pump; the brightness box stores the
// brightness; the "Auto" box and the machine agree, also after a reset;
// Test and Test2 press and release the board's own switches; a RAM write
// watch and the interrupt halt boxes stop it; its peripherals viewer shows
// its displays; its full-screen speed figure is its own; its windows close
// with the machine; its State menu is greyed exactly when it has no saved
// states; a board that sounds is silent muted. A board added to the
// registry is asked all of this by adding its test program to the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boards/common/slice_loop.h"
#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/check_instances.h"
#include "core/common/helpers.h"
#include "core/common/paths.h"
#include "core/shell/emulator_clear.h"
#include "core/shell/main_menu.h"
#include "core/shell/money_statistics.h"
#include "core/shell/services.h"
#include "core/shell/shell_state.h"
#include "core/temp_folder.h"
#include "debugger/windows/main_debug_model.h"
#include "debugger/windows/peripherals_viewer.h"
#include "demogen/demo_layout.h"
#include "demogen/sound_roms.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "input/coin_signals.h"
#include "platform/audio/capture_device.h"
#include "platform/audio/mixer.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "render/model/lamp_picture.h"
#include "render/model/lamp_record.h"
#include "savestate/tech_streams.h"
#include "sound/sound_system.h"
#include "sound/windows/sound_tool.h"
#include "sound/windows/volume_form.h"

namespace orvex::emulator::test {
namespace {

using core::TechType;

// Each board's own test program under tests/roms of the build tree, with
// the options its layout would give ("NAME=VALUE"), and its demo machine's
// program, where it has one, with its demo layout's lamp and frame options.
struct TestProgram {
    std::string folder;
    std::array<std::string, 4> names;
    std::vector<std::string> options;
    std::string demo;
    std::vector<std::string> demoOptions;
    // Where the demo sounds: the switch its game starts on (-1: the board
    // makes no sound) and the sound ROMs its chips play from.
    int32_t demoStart = -1;
    std::array<std::string, 4> demoSound{};
};

std::vector<std::string> DemoOptions(int32_t fps, int32_t fade) {
    return {"FPSDefault=" + std::to_string(fps), "FadeTime=" + std::to_string(fade),
            "GlowTime=1000", "MinDimLevel=63"};
}

const std::map<TechType, TestProgram>& TestPrograms() {
    static const std::map<TechType, TestProgram> kPrograms = {
        {TechType::MPU4,
         {"mpu4",
          {"mpu4_demo.bin", "", "", ""},
          {},
          "orvex_demo.bin",
          {"CoinDelay=130000"},
          demogen::kDemoStartSwitch,
          {std::string(demogen::kOkiSoundRomName), "", "", ""}}},
        {TechType::MPU3,
         {"mpu3",
          {"mpu3_test.bin", "", "", ""},
          {},
          "orvex_mpu3_demo.bin",
          DemoOptions(50, 175000),
          demogen::kMPU3DemoStartSwitch}},
        {TechType::System83,
         {"sys83",
          {"sys83_test.bin", "", "", ""},
          {},
          "orvex_sys83_demo.bin",
          DemoOptions(50, 115000),
          demogen::kSYS83DemoStartSwitch}},
        {TechType::Scorpion2,
         {"scorpion",
          {"scorp2_test.bin", "", "", ""},
          {"MDM=1"},
          "orvex_scorp2_demo.bin",
          DemoOptions(50, 115000),
          demogen::kScorp2DemoStartSwitch,
          {std::string(demogen::kYmzSoundRomName), "", "", ""}}},
        {TechType::M1,
         {"m1",
          {"m1_test.bin", "m1_bank1.bin", "", ""},
          {},
          "orvex_m1_demo.bin",
          DemoOptions(50, 115000),
          demogen::kM1DemoStartSwitch,
          {std::string(demogen::kOkiSoundRomName), "", "", ""}}},
        {TechType::Scorpion1,
         {"scorpion",
          {"scorp1_test.bin", "", "", ""},
          {"MDM=1"},
          "orvex_scorp1_demo.bin",
          DemoOptions(50, 115000),
          demogen::kScorp1DemoStartSwitch}},
        {TechType::CastleRev1E,
         {"castle", {"castle_test.bin", "", "", ""}, {}, "orvex_castle_demo.bin", {}}},
        {TechType::System85,
         {"sys85",
          {"sys85_test.bin", "", "", ""},
          {},
          "orvex_sys85_demo.bin",
          DemoOptions(40, 115000),
          demogen::kSYS85DemoStartSwitch}},
    };
    return kPrograms;
}

// Slices are bounded by count, never by time: each is one emulated frame
// or less, so a few thousand are many emulated seconds.
constexpr int kSliceBudget = 4000;

class Platform : public ::testing::TestWithParam<BoardEntry> {
  protected:
    void SetUp() override {
        const auto program = TestPrograms().find(GetParam().Tech);
        ASSERT_NE(program, TestPrograms().end()) << "no test program for this board";
        emu = std::make_unique<Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock});
        emu->CurrentTech = GetParam().Tech;
        kit = emu->KitFor(GetParam().Tech);
        ASSERT_NE(kit, nullptr);
        for (const std::string& option : program->second.options)
            ASSERT_EQ(kit->SetOption(option), machine::OptionTextError::None) << option;
        kit->ReloadConfigWindow();
        kit->LoadROMs(
            {std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / program->second.folder,
             program->second.names});
        kit->Reset();
        kit->Run();
        ASSERT_TRUE(kit->Machine().Running()) << "the test program did not load";
    }

    const boards::PlatformFacts& Facts() const { return kit->Facts(); }
    bool HasWindow() const { return !Facts().Windows.Config.empty(); }

    // Runs slices until `done` holds or the board stops; whether it held.
    template <class Done>
    bool RunUntil(Done done) {
        for (int i = 0; i < kSliceBudget; ++i) {
            if (done()) return true;
            if (!kit->Machine().Running()) return done();
            kit->Machine().RunSlice();
        }
        return done();
    }
    int32_t Switch(int32_t n) { return emu->Switches.At(n, emu->CurrentProfile).State; }
    void SetAutoSpeed(bool on) {
        if (HasWindow())
            kit->SetAutoSpeedTicked(on);
        else
            emu->Run.AutoSpeed = on ? 1 : 0;
    }
    // One slice to the event pump, the wall clock moved past the boards'
    // speed windows first (whose close sets a fixed rate's frame length).
    bool Slice() {
        clock.Advance(std::chrono::milliseconds(60));
        for (int i = 0; i < kSliceBudget && kit->Machine().Running(); ++i)
            if (kit->Machine().RunSlice() == boards::SliceEnd::EventPump) return true;
        return false;
    }

    platform::RecordingMessageBoxes boxes;
    platform::FakeClock clock;
    std::unique_ptr<Emulator> emu;
    BoardKit* kit = nullptr;
};

TEST(Platforms, EveryRegisteredBoardHasATestProgramAndItsOwnFacts) {
    for (const BoardEntry& entry : BoardEntries()) {
        EXPECT_TRUE(TestPrograms().contains(entry.Tech)) << core::PlatformName(int(entry.Tech));
        EXPECT_EQ(entry.Facts->Tech, entry.Tech);
    }
}

// A halting line stops the board of the platform it names, and only a
// board that carries the second processor stops that one.
TEST(Platforms, HaltingLinesStopTheRegisteredBoards) {
    platform::RecordingMessageBoxes boxes;
    Emulator emu(boxes);
    std::vector<TechType> stopped;
    int secondStops = 0;
    emu.SetHaltHooks([&](TechType tech) { stopped.push_back(tech); }, [&] { ++secondStops; });
    for (int32_t n = 0; n < core::kTechTypeCount; ++n) {
        emu.CurrentTech = static_cast<TechType>(n);
        emu.Log.OutMSG("halt", 1);
        emu.Log.OutBoxMSG2("second", 1);
    }
    std::vector<TechType> registered;
    int seconds = 0;
    for (const BoardEntry& entry : BoardEntries()) {
        registered.push_back(entry.Tech);
        seconds += entry.Facts->SecondProcessor ? 1 : 0;
    }
    EXPECT_EQ(stopped, registered);
    EXPECT_EQ(secondStops, seconds);
}

TEST_P(Platform, ResetThenRunReachesTheEventPump) {
    bool pumped = false;
    for (int i = 0; i < kSliceBudget && !pumped; ++i)
        pumped = kit->Machine().RunSlice() == boards::SliceEnd::EventPump;
    EXPECT_TRUE(pumped);
}

TEST_P(Platform, TheBrightnessBoxStoresTheBrightness) {
    emu->Layout.Settings.LayoutBackBright = 40;
    kit->SetBackBright("77");
    // A board without a configuration window has no box: it keeps it.
    EXPECT_EQ(emu->Layout.Settings.LayoutBackBright, HasWindow() ? 77 : 40);
}

TEST_P(Platform, TheAutoBoxAndTheMachineAgree) {
    if (!HasWindow()) {
        EXPECT_FALSE(kit->AutoSpeedTicked());
        return;
    }
    for (bool ticked : {false, true, false}) {
        kit->SetAutoSpeedTicked(ticked);
        EXPECT_EQ(kit->AutoSpeedTicked(), ticked);
        EXPECT_EQ(emu->Run.AutoSpeed, ticked ? 1 : 0);
    }
    // Every reset chooses automatic speed; the box follows, whoever reset
    // the board (the debugger, the hardware window, the watchdog).
    kit->Machine().Reset();
    EXPECT_TRUE(kit->AutoSpeedTicked());
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
}

TEST_P(Platform, TestAndTest2PressAndReleaseTheBoardsOwnSwitches) {
    for (bool second : {false, true}) {
        const boards::TestSwitch& test = second ? Facts().Test2 : Facts().Test;
        if (test.Switch < 0) {
            EXPECT_FALSE(kit->HoldTestSwitch(second));
            continue;
        }
        ASSERT_TRUE(kit->HoldTestSwitch(second));
        EXPECT_EQ(Switch(test.Switch), 1) << (second ? "Test2" : "Test");
        EXPECT_TRUE(RunUntil([&] { return Switch(test.Switch) == 0; }))
            << (second ? "Test2" : "Test") << " switch " << test.Switch << " stays pressed";
    }
}

TEST_P(Platform, ARAMWriteWatchHaltsIt) {
    debugger::MemoryWatch& watch = emu->Debug.MainDebugState.WriteWatches[0];
    watch.Enabled = 1;
    watch.IsRange = 1;
    watch.Address = 0;
    watch.EndAddress = Facts().Memory.RAMViewLimit;
    EXPECT_TRUE(RunUntil([&] { return !kit->Machine().Running(); }));
    EXPECT_NE(emu->Log.OutputBox().find("Was Written"), std::string::npos);
}

// Each interrupt line the board has, its halt box ticked alone: the test
// program takes the line, the board stops and the box names the line.
TEST_P(Platform, TheInterruptHaltBoxesHaltIt) {
    struct Line {
        bool has;
        int32_t debugger::DebuggerSettings::*box;
        const char* called;
    };
    const Line lines[] = {
        {Facts().HaltOnIRQ, &debugger::DebuggerSettings::HaltOnIRQ, "IRQ Called"},
        {Facts().HaltOnNMI, &debugger::DebuggerSettings::HaltOnNMI, "NMI Called"}};
    if (!Facts().HaltOnIRQ && !Facts().HaltOnNMI) {
        // A board without a line to halt on takes no interrupt at all.
        emu->Debug.HaltOnIRQ = emu->Debug.HaltOnNMI = 1;
        EXPECT_FALSE(RunUntil([&] { return !kit->Machine().Running(); }));
        for (const boards::NamedValue& counter : kit->Machine().Counters())
            if (counter.Name.find("irq") != std::string_view::npos ||
                counter.Name.find("nmi") != std::string_view::npos)
                EXPECT_EQ(counter.Value, 0) << counter.Name;
        return;
    }
    for (const Line& line : lines) {
        if (!line.has) continue;
        SCOPED_TRACE(line.called);
        emu->Debug.HaltOnIRQ = emu->Debug.HaltOnNMI = 0;
        emu->Debug.*line.box = 1;
        emu->Debug.HaltIrqSource.fill(1);
        emu->Log.OutBoxMSG("", 0);
        kit->Reset();
        kit->Run();
        ASSERT_TRUE(kit->Machine().Running());
        EXPECT_TRUE(RunUntil([&] { return !kit->Machine().Running(); }))
            << "the test program never took the line";
        EXPECT_EQ(emu->Log.OutputBox().rfind(line.called, 0), 0u) << emu->Log.OutputBox();
    }
}

// The viewer shows the displays the board has, each as the board drives it,
// and none it lacks; it writes nothing while "Enable" is clear.
TEST_P(Platform, ItsViewerShowsItsDisplays) {
    const boards::ViewerDisplayKinds& kinds = Facts().Viewer;
    EXPECT_TRUE(kinds.Alpha || kinds.Segments || kinds.DotMatrix || kinds.MuxCounters);
    debugger::PeripheralsViewerModel viewer(*emu);
    int pumps = 0;
    RunUntil([&] { return ++pumps > 60; });
    // A mark in each kind's source: a segment of digit 2, a dot, a
    // multiplex column's on-time, a lit lamp, and a second alphanumeric
    // display placed (which no board drives).
    emu->Layout.Segs7[2].Segs7SegLevel[2] = 0;
    emu->Layout.Segs7[2].Segs7SegLevel[3] = 7;
    emu->DotMatrix().State().Dots.DotMatrixDots[64] = 1;
    emu->Strobe.StrobeOnTime[5] = 1234;
    emu->Layout.Alphas[1].AlphaVisible = 1;
    emu->Layout.Lamps[7].LampLevel = 20;
    viewer.UpdatePeripherals();
    EXPECT_EQ(viewer.AlphaDisplay[0], "ALPHA 1") << "written while disabled";
    EXPECT_EQ(viewer.SegmentColour(19), 0) << "written while disabled";

    viewer.EnableChk.Set(1);
    viewer.UpdatePeripherals();
    const emulator::ViewerPicture& shown = viewer.Displays;
    if (kinds.Alpha) {
        const std::string text = kit->Machine().DisplayText();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(viewer.AlphaDisplay[0], text);
    } else {
        EXPECT_EQ(viewer.AlphaDisplay[0], "ALPHA 1");
    }
    EXPECT_EQ(viewer.AlphaDisplay[1], "ALPHA 2");
    EXPECT_EQ(shown.Kinds.Segments, kinds.Segments);
    EXPECT_EQ(viewer.SegmentColour(19), kinds.Segments ? viewer.kSegmentLit : 0);
    EXPECT_EQ(viewer.SegmentColour(18), 0);
    EXPECT_EQ(shown.Kinds.DotMatrix, kinds.DotMatrix);
    EXPECT_EQ(shown.Dots[64], kinds.DotMatrix ? 1 : 0) << "row 0, column 64";
    EXPECT_EQ(shown.Kinds.MuxCounters, kinds.MuxCounters);
    EXPECT_EQ(shown.MuxCounters[5], kinds.MuxCounters ? 1234 : 0);

    // Unticking freezes what it shows.
    viewer.EnableChk.Set(0);
    emu->Strobe.StrobeOnTime[5] = 99;
    viewer.UpdatePeripherals();
    EXPECT_EQ(shown.MuxCounters[5], kinds.MuxCounters ? 1234 : 0);

    // Another machine started: nothing of this one stays, even frozen, and
    // the panes are those of the board now loaded.
    emu->LayoutFileName += ".other";
    viewer.UpdatePeripherals();
    EXPECT_EQ(viewer.LampOut[7].Colour, 0);
    EXPECT_EQ(viewer.AlphaDisplay[0], "ALPHA 1");
    EXPECT_EQ(shown.Dots[64], 0);
    EXPECT_EQ(shown.MuxCounters[5], 0);
    EXPECT_EQ(shown.Kinds.DotMatrix, kinds.DotMatrix);
    EXPECT_EQ(shown.Kinds.Alpha, kinds.Alpha);
}

TEST_P(Platform, TheFullScreenSpeedFigureIsItsOwn) {
    kit->Machine().RunSlice();
    const float measured = kit->Machine().Speed().ShownSpeed;
    EXPECT_EQ(kit->ShownSpeed(false), measured);
    EXPECT_EQ(kit->ShownSpeed(true),
              Facts().FullScreenMHz > 0.0f ? Facts().FullScreenMHz : measured);
}

// Slices are presented one slice of the board apart: under a fixed frame
// rate, as long as the slice's frames last at real time, in emulated cycles
// and in the period the panel paces it by; under automatic speed, one each
// speed window.
TEST_P(Platform, ItsSlicesKeepItsFrameRate) {
    const int32_t cyclesPerSecond = Facts().CyclesPerSecond;
    // The frame rate as the board's settings hold it once the "Auto" box
    // has had its say (0 counts as 60).
    auto setRate = [&] { return kit->FrameRateSetting() > 0 ? kit->FrameRateSetting() : 60; };
    SetAutoSpeed(true);
    EXPECT_EQ(kit->FramePeriod(), std::chrono::milliseconds(20));

    SetAutoSpeed(false);
    const int32_t rate = setRate();
    const auto slice =
        std::chrono::nanoseconds(int64_t{boards::FixedFrameLength(cyclesPerSecond, rate)} *
                                 Facts().FramesPerSlice * 1000000000 / cyclesPerSecond);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Slice()) << "no slice " << i;
    EXPECT_EQ(kit->FramePeriod(), slice);
    const boards::CycleCount start = kit->Machine().Cycles();
    constexpr int kSlices = 20;
    for (int i = 0; i < kSlices; ++i) ASSERT_TRUE(Slice()) << "no slice " << i;
    const boards::CycleCount end = kit->Machine().Cycles();
    const double emulated =
        double((end.Total - start.Total + end.Wrap) % end.Wrap) / cyclesPerSecond / kSlices;
    const double expected = std::chrono::duration<double>(slice).count();
    EXPECT_NEAR(emulated, expected, expected / 100);
}

// A demo machine left idle draws one picture over and over, however its
// lamp multiplex period falls against the frame.
TEST_P(Platform, AnIdleDemoMachineDrawsOnePicture) {
    const TestProgram& program = TestPrograms().at(GetParam().Tech);
    if (program.demo.empty()) GTEST_SKIP() << "no demo machine";
    for (const std::string& option : program.demoOptions)
        ASSERT_EQ(kit->SetOption(option), machine::OptionTextError::None) << option;
    kit->ReloadConfigWindow();
    kit->LoadROMs({std::filesystem::path(ORVEX_BINARY_DIR) / "demo", {program.demo, "", "", ""}});
    kit->Reset();
    kit->Run();
    ASSERT_TRUE(kit->Machine().Running()) << "the demo did not load";
    SetAutoSpeed(false);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Slice()) << "no slice " << i;
    render::LampPicture lamps;
    lamps.Take(emu->Layout.Lamps);
    const render::LayoutModel before = emu->Layout;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(Slice());
        EXPECT_FALSE(lamps.Take(emu->Layout.Lamps)) << "slice " << i << " drew other lamps";
    }
    for (size_t d = 0; d < emu->Layout.Segs7.size(); ++d)
        EXPECT_EQ(emu->Layout.Segs7[d].Segs7SegBright, before.Segs7[d].Segs7SegBright) << d;
    for (size_t a = 0; a < emu->Layout.Alphas.size(); ++a)
        EXPECT_EQ(emu->Layout.Alphas[a].AlphaChars, before.Alphas[a].AlphaChars) << a;
}

// Ctrl+M ticks both "Mute" boxes. A muted machine's game is silent on
// every board that sounds, whatever volumes its chips set while it plays,
// and heard again once unmuted: each run starts the demo's game (a coin,
// START held), whose sound is the board's own.
TEST_P(Platform, MutedItsGameIsSilent) {
    const TestProgram& program = TestPrograms().at(GetParam().Tech);
    if (program.demoStart < 0) GTEST_SKIP() << "the board makes no sound";
    namespace audio = platform::audio;
    audio::Mixer mixer{audio::Output::Manual};
    ASSERT_TRUE(mixer.Init(-1, 48000, 0));
    audio::CaptureDevice capture{mixer};
    sound::SoundSettings settings;
    std::string layoutName;
    core::ErrorList errors{layoutName, boxes};
    const std::filesystem::path demos = std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
    sound::SoundSystem sound(mixer, settings, {demos, "/nonexistent", "/nonexistent"}, errors);
    sound::SoundTool tool(sound, boxes);
    sound::VolumeForm volume(settings, [&] { sound.Output.ApplyMachineVolume(); });
    emu->InstallBoardServices({.clock = &clock, .sound = &sound, .samples = &sound.Output});
    // The boards leave the test's sound side before it goes.
    struct Leave {
        Emulator& emu;
        platform::FakeClock& clock;
        ~Leave() { emu.InstallBoardServices({.clock = &clock}); }
    } leave{*emu, clock};
    kit = emu->KitFor(GetParam().Tech);
    for (const std::string& option : program.demoOptions)
        ASSERT_EQ(kit->SetOption(option), machine::OptionTextError::None) << option;
    kit->ReloadConfigWindow();
    kit->LoadROMs({demos, {program.demo, "", "", ""}});
    sound.Roms.SoundROMNames = program.demoSound;
    tool.MenuLoadSound_Click();
    const int64_t cyclesPerSecond = Facts().CyclesPerSecond;
    const input::CoinSignal coin = input::CoinSignalFor(
        Facts().Coins, int32_t(render::LampCoinType::Mars10p), MPU4KitOf(*emu).Options.MarsType);
    // The mean square of what a run of the demo's game is heard as.
    auto heard = [&] {
        kit->Reset();
        kit->Run();
        emu->Switches.At(program.demoStart, emu->CurrentProfile).State = 1;
        emu->DropCoin(coin);
        const size_t from = capture.Frames().size();
        for (int i = 0; i < 90 && kit->Machine().Running(); ++i) {
            const int64_t before = kit->Machine().Cycles().Total;
            Slice();
            capture.AdvanceSeconds(double(kit->Machine().Cycles().Total - before) /
                                   double(cyclesPerSecond));
        }
        double sum = 0;
        const std::vector<int16_t>& frames = capture.Frames();
        for (size_t f = from; f < frames.size(); ++f) sum += double(frames[f]) * frames[f];
        return frames.size() > from ? sum / double(frames.size() - from) : 0.0;
    };
    volume.SetAllMuted(true);
    EXPECT_EQ(heard(), 0.0) << "heard while muted";
    volume.SetAllMuted(false);
    EXPECT_GT(heard(), 1000.0) << "not heard unmuted";
}

TEST_P(Platform, ItsWindowsCloseWhenTheMachineIsLeft) {
    std::vector<std::string> unloaded;
    shell::ShellHooks hooks;
    hooks.unloadWindow = [&](std::string_view window) { unloaded.emplace_back(window); };
    shell::MoneyStatistics stats;
    orvex::test::TempFolder home;
    const core::Paths paths(home.Path());
    core::DebugList debugList;
    shell::EmulatorClear clear(*emu, stats, paths, debugList, emu->Errors, hooks);
    clear.ClearEmulator();
    for (std::string_view window : Facts().Windows.ClosedByClear())
        if (!window.empty()) {
            EXPECT_NE(std::find(unloaded.begin(), unloaded.end(), window), unloaded.end())
                << window;
        }
    // The companion processor's window outlives the game.
    if (const std::string_view second = Facts().Windows.SecondHardware; !second.empty())
        EXPECT_EQ(std::find(unloaded.begin(), unloaded.end(), second), unloaded.end());
    EXPECT_FALSE(kit->ConfigLoaded());
}

// At a debug refresh the debugger's listing and memory view, locked to
// PC, follow the board's processor.
TEST_P(Platform, ItsDebuggerFollowsItsProcessor) {
    debugger::DisassemblyPane pane;
    debugger::MainDebugModel model(*emu, boxes, pane, debugger::MainDebugModel::Processor::Main);
    debugger::DebuggerState& s = model.State();
    s.LockDisAsmToPC = 1;
    s.LockMemViewToPC = 1;
    s.LockToSelect = 1;
    int pumps = 0;
    RunUntil([&] { return ++pumps > 30; });
    model.Refresh();
    const DebugPosition at = kit->DebugPositionNow();
    EXPECT_EQ(pane.DisAddress, at.PC);
    EXPECT_EQ(pane.DisPageBase, at.PageBase);
    EXPECT_EQ(model.MemFill.Value(), core::DoDecHex16(at.PC));
    // Locked to S, the view follows the stack.
    s.LockToSelect = 5;
    RunUntil([&] { return ++pumps > 60; });
    model.Refresh();
    EXPECT_NE(model.MemFill.Value(), core::DoDecHex16(kit->DebugPositionNow().PC));
}

// The Switches menu's door and refill items and a layout load's cabinet
// name switches of the board's own matrix.
TEST_P(Platform, ItsCabinetSwitchesLieInItsMatrix) {
    for (CabinetItem item : {CabinetItem::Door, CabinetItem::CashDoor, CabinetItem::Refill}) {
        const CabinetSwitch sw = kit->CabinetSwitchOf(item);
        if (sw.Switch >= 0) {
            EXPECT_NE(emu->Switches.Find(sw.Switch, emu->CurrentProfile), nullptr)
                << static_cast<int>(item);
        }
    }
    if (const std::optional<CabinetStart> start = kit->CabinetAtLoad())
        for (const auto& list : {start->Doors, start->Refills})
            for (const auto& [number, state] : list) {
                EXPECT_NE(emu->Switches.Find(number, emu->CurrentProfile), nullptr) << number;
                EXPECT_TRUE(state == 0 || state == 1) << number;
            }
}

// Clearing the long-term statistics restarts a board that keeps a RAM file
// with the file's cells cleared; a board without one, and the System 85,
// runs on as it is.
TEST_P(Platform, ALongTermClearRestartsItWithItsRAMCleared) {
    shell::MoneyStatistics stats;
    shell::ShellState state;
    shell::ShellHooks hooks;
    std::vector<std::string> steps;
    hooks.stopBoard = [&](TechType) {
        steps.emplace_back("stop");
        kit->Machine().Stop();
    };
    hooks.resetBoard = [&](TechType) {
        steps.emplace_back("reset");
        kit->Machine().Reset();
    };
    hooks.runBoard = [&](TechType) {
        steps.emplace_back("run");
        kit->Machine().Start();
    };
    shell::StatisticsWindow window(stats, state, *emu, boxes, hooks, [] { return 0.0; });
    state.GameRunning = 1;
    const size_t ramBytes = Facts().RAMBytes;
    auto& ram = emu->Memory().RAMSpace;
    if (ramBytes > 0) ram[ramBytes - 1] = 0x5A;
    window.ClearChk = {0, 0, 0, 1};
    window.ClearCMD_Click();
    window.ServeLongTermRestart();
    if (ramBytes == 0 || GetParam().Tech == TechType::System85) {
        EXPECT_TRUE(steps.empty());
        if (ramBytes > 0) EXPECT_EQ(ram[ramBytes - 1], 0x5A);
        return;
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"stop", "reset", "run"}));
    EXPECT_EQ(ram[ramBytes - 1], 0);
    EXPECT_TRUE(kit->Machine().Running());
}

// A program file that is not there ends the load with a clear line and no
// change to the image; the board resets and runs the program it had.
TEST_P(Platform, AMissingRomFileKeepsTheProgramItHad) {
    kit->Machine().Stop();
    const auto& rom = emu->Memory().ROMSpace;
    const std::vector<uint8_t> before(rom.begin(), rom.begin() + 0x10000);
    std::array<std::string, 4> names = TestPrograms().at(GetParam().Tech).names;
    *std::find(names.begin(), names.end(), "") = "missing.bin";
    emu->Log.ClearOutPutList();
    kit->LoadROMs({std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" /
                       TestPrograms().at(GetParam().Tech).folder,
                   names});
    const auto& lines = emu->Log.OutPutList();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("INIT FAIL!: \tROM File ") && line.ends_with("NOT Found");
    }));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rom.begin()));
    kit->Reset();
    kit->Run();
    EXPECT_TRUE(kit->Machine().Running());
    EXPECT_TRUE(Slice());
}

// A machine whose program never loaded is still reset and run, over the
// image it has (a cleared one starts at 0000): the load's own lines say
// what went wrong, and the start adds no refusal.
TEST_P(Platform, AFirstLoadThatFailsStillRuns) {
    Emulator fresh(boxes);
    fresh.InstallBoardServices({.clock = &clock});
    fresh.CurrentTech = GetParam().Tech;
    BoardKit* own = fresh.KitFor(GetParam().Tech);
    ASSERT_NE(own, nullptr);
    own->ReloadConfigWindow();
    own->LoadROMs({std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms", {"missing.bin"}});
    own->Reset();
    own->Run();
    EXPECT_TRUE(own->Machine().Running());
    const auto& lines = fresh.Log.OutPutList();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("program loaded") != std::string::npos;
    }));
    for (int i = 0; i < 50 && own->Machine().Running(); ++i) own->Machine().RunSlice();
}

// A ROM file of no bytes is read whole like any other and adds nothing:
// beside the program the image is the program's, and alone it is a load of
// 0 KB that the board runs.
TEST_P(Platform, AnEmptyRomFileAddsNothing) {
    kit->Machine().Stop();
    const TestProgram& program = TestPrograms().at(GetParam().Tech);
    const std::filesystem::path from =
        std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / program.folder;
    orvex::test::TempFolder roms;
    for (const std::string& name : program.names)
        if (!name.empty()) std::filesystem::copy_file(from / name, roms.Path() / name);
    std::ofstream(roms.Path() / "empty.bin", std::ios::binary).close();
    const auto& rom = emu->Memory().ROMSpace;
    const std::vector<uint8_t> program0(rom.begin(), rom.begin() + 0x10000);
    std::array<std::string, 4> beside = program.names;
    *std::find(beside.begin(), beside.end(), "") = "empty.bin";
    const struct {
        std::array<std::string, 4> names;
        bool sameImage;
    } cases[] = {{beside, true}, {{"empty.bin", "", "", ""}, false}};
    for (const auto& c : cases) {
        emu->Log.ClearOutPutList();
        kit->LoadROMs({roms.Path(), c.names});
        const auto& lines = emu->Log.OutPutList();
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [](const std::string& line) { return line.ends_with(": \tROMSpace16 Loaded"); }))
            << c.names[0] << " " << c.names[1];
        if (c.sameImage) EXPECT_TRUE(std::equal(program0.begin(), program0.end(), rom.begin()));
        kit->Reset();
        kit->Run();
        EXPECT_TRUE(kit->Machine().Running());
        kit->Machine().Stop();
    }
}

// Load and Save of the State menu are offered exactly where the saved-state
// code has the board's blocks: elsewhere Save would write nothing and say
// nothing, and Load would restore nothing.
TEST_P(Platform, ItsStateMenuIsGreyedWithoutSavedStates) {
    struct NoDialogs final : shell::FileDialogs {
        std::optional<std::filesystem::path> Run(const shell::FileDialogRequest&) override {
            return std::nullopt;
        }
    } dialogs;
    shell::UnavailableOnlineClient online;
    shell::ShellState state;
    state.GameRunning = 1;
    shell::ShellHooks hooks;
    hooks.loadState = [] {};
    const shell::MainMenu menu(*emu, state, hooks, online, dialogs);
    const bool hasStates = savestate::StreamFor(GetParam().Tech) != nullptr;
    EXPECT_EQ(menu.Enabled(shell::MenuItem::LoadState), hasStates);
    EXPECT_EQ(menu.Enabled(shell::MenuItem::SaveState), hasStates);
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, Platform,
                         ::testing::ValuesIn(BoardEntries().begin(), BoardEntries().end()),
                         [](const ::testing::TestParamInfo<BoardEntry>& info) {
                             std::string name(core::PlatformName(int(info.param.Tech)));
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

}  // namespace
}  // namespace orvex::emulator::test
