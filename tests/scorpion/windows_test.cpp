// The Scorpion windows' rules, on a fresh Emulator's boards: the switch
// grid's numbering and names, the coin buttons, the DIP and percent-key
// inputs, the boxes' clamps and the meter lists of the configuration
// window, the hardware window's buttons and "Apply", and the debug refresh
// with its register check and instruction trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "boards/scorpion/windows/scorpion_config_form.h"
#include "boards/scorpion/windows/scorpion_hw_debug.h"
#include "boards/scorpion/windows/scorpion_io_form.h"
#include "core/common/helpers.h"
#include "debugger/windows/peripherals_viewer.h"
#include "emulator/board_registry.h"
#include "emulator/scorpion_kit.h"
#include "input/coin_signals.h"
#include "scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class ScorpWindowsTest : public ScorpionFixture {
  protected:
    bool LoggedPart(std::string_view part) const {
        const auto& lines = emu->Log.OutPutList();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    machine::MeterRecord& Meter(int32_t m) { return emu->Meters.At(m, emu->CurrentProfile); }
    // What the Scorpion 2 window works on.
    ScorpConfigTargets Targets() {
        return {ScorpSettings::Of(Scorp2KitOf(*emu).Options),
                emu->CurrentProfile,
                emu->Switches,
                emu->Meters,
                emu->Solenoids,
                emu->PriceKeys,
                emu->Layout,
                emu->Run};
    }
};

// A panel coin is held for the configuration window's "Coin Delay" (200000
// until the user changes it), whether or not the window was ever drawn;
// without a loaded window, for the box's 200000 a fresh window would hold.
// The layout's stored CoinDelay never times a coin.
TEST_F(ScorpWindowsTest, ACoinIsHeldForTheWindowsCoinDelayNeverTheSettings) {
    struct Case {
        core::TechType tech;
        bool windowLoaded;
        int32_t settingsDelay;
        const char* box;  // nullptr: as the load leaves it
        int32_t held;
    };
    for (const Case c : {Case{core::TechType::Scorpion2, false, 0, nullptr, 200000},
                         {core::TechType::Scorpion2, false, 150000, nullptr, 200000},
                         {core::TechType::Scorpion2, true, 150000, nullptr, 200000},
                         {core::TechType::Scorpion2, true, 0, "1234", 1234},
                         {core::TechType::Scorpion1, false, 90000, nullptr, 200000},
                         {core::TechType::Scorpion1, true, 90000, nullptr, 200000}}) {
        const bool two = c.tech == core::TechType::Scorpion2;
        emu = std::make_unique<emulator::Emulator>(boxes);
        emu->InstallBoardServices({.clock = &clock, .frames = &frames, .boardSound = &sound});
        emu->CurrentTech = c.tech;
        (two ? Scorp2KitOf(*emu).Options.CoinDelay : Scorp1KitOf(*emu).Options.CoinDelay) =
            c.settingsDelay;
        emulator::EmulatorBoards boards(*emu);
        if (c.windowLoaded) boards.Find(c.tech)->ReloadConfigWindow();
        if (c.box) {
            ScorpConfigFormModel* model =
                emu->KitAs<emulator::ScorpKit>(*emulator::FindBoardEntry(c.tech)->Facts)
                    .LoadedConfig();
            ASSERT_NE(model, nullptr);
            model->CoinDelayTxt.Set(c.box);
        }
        emu->DropCoin(input::CoinSignalFor(emulator::FindBoardEntry(c.tech)->Facts->Coins, 2, 0));
        const ScorpLoopCounters& loop =
            two ? Scorp2KitOf(*emu).Board().Loop() : Scorp1KitOf(*emu).Board().Loop();
        EXPECT_EQ(loop.CoinDelay, c.held)
            << (two ? "Scorpion 2" : "Scorpion 1") << (c.windowLoaded ? " with" : " without")
            << " the window, settings " << c.settingsDelay;
        EXPECT_NE(loop.CoinInput, 0);
    }
}

TEST_F(ScorpWindowsTest, Scorpion2GridBoxesNameTheirSwitches) {
    const struct {
        int32_t column, row, sw;
    } cases[] = {{0, 0, 0},   {0, 4, 4},   {1, 0, 8},  {7, 4, 60}, {8, 0, 5},
                 {8, 2, 7},   {8, 3, 37},  {8, 4, 38}, {9, 0, 13}, {10, 3, 53},
                 {11, 4, 62}, {12, 0, -1}, {0, 5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Scorp2GridSwitch(c.column, c.row), c.sw) << c.column << "," << c.row;
    // Every switch but 39, 47, 55 and 63 has exactly one box.
    std::array<int, 64> boxes{};
    for (int32_t col = 0; col < kScorp2GridColumns; ++col)
        for (int32_t row = 0; row < kScorp2GridRows; ++row) ++boxes[Scorp2GridSwitch(col, row)];
    for (int32_t sw = 0; sw < 64; ++sw)
        EXPECT_EQ(boxes[sw], sw == 39 || sw == 47 || sw == 55 || sw == 63 ? 0 : 1) << sw;

    ScorpIOFormModel form(ScorpKind::Scorpion2, *emu);
    form.RefreshSwitches();
    // ST 8, row 3 is switch 37; the name box under ST 1, row 0 names switch 8.
    form.SwitchBox[12 * 3 + 8].Set(1);
    EXPECT_EQ(Switch(37).State, 1);
    form.SwitchText[1].Set("Hold 1");
    EXPECT_EQ(Switch(8).Name, "Hold 1");
    EXPECT_EQ(form.ToolTip[12 * 4 + 11], "Switch 62");
}

TEST_F(ScorpWindowsTest, SwitchWindowFillNamesFixedAndUnnamedSwitches) {
    Switch(13).Name = "Door";
    Switch(20).Name = "Start";
    ScorpIOFormModel two(ScorpKind::Scorpion2, *emu);
    two.RefreshSwitches();
    EXPECT_EQ(Switch(13).Name, "TEST");
    EXPECT_EQ(Switch(62).Name, "DIL 15");
    EXPECT_EQ(Switch(53).Name, "DIL 9");
    EXPECT_EQ(Switch(20).Name, "Start");
    // A name typed into a fixed box lasts until the next fill.
    two.SwitchText[12 * 0 + 9].Set("Mine");
    EXPECT_EQ(Switch(13).Name, "Mine");
    two.RefreshSwitches();
    EXPECT_EQ(Switch(13).Name, "TEST");

    emu->CurrentTech = core::TechType::Scorpion1;
    Switch(7).Name = "";
    ScorpIOFormModel one(ScorpKind::Scorpion1, *emu);
    one.RefreshSwitches();
    EXPECT_EQ(one.SwitchText[7].Value(), "Switch7");
    EXPECT_EQ(Switch(7).Name, "Switch7");
    EXPECT_EQ(Switch(20).Name, "Start");
    Switch(40).State = 1;
    one.RefreshSwitches();
    EXPECT_EQ(one.SwitchBox[40].Value(), 1);
}

TEST_F(ScorpWindowsTest, CoinButtonsPresentTheirBitOrAreRejected) {
    bool challenge = false;
    int coins = 0, rejects = 0;
    ScorpConfigFormModel config(ScorpKind::Scorpion2, Targets());
    ScorpIOFormModel form(ScorpKind::Scorpion2, *emu,
                          {[&] { return challenge; }, [&] { return config.CoinDelay(); },
                           [&] { ++coins; }, [&] { ++rejects; }});
    ScorpLoopCounters& loop = Board().Loop();
    form.CoinSwitch_Click(0);  // "£1"
    EXPECT_EQ(loop.CoinInput, 8);
    EXPECT_EQ(loop.CoinDelay, 200000);
    // A press while the coin is presented replaces it; the delay is read anew.
    config.CoinDelayTxt.Set("1234");
    form.CoinSwitch_Click(5);  // "Coin 6"
    EXPECT_EQ(loop.CoinInput, 32);
    EXPECT_EQ(loop.CoinDelay, 1234);
    // A delay of 0 would never run out.
    config.CoinDelayTxt.Set("0");
    form.CoinSwitch_Click(3);
    EXPECT_EQ(loop.CoinDelay, 1);
    EXPECT_EQ(coins, 3);

    loop.CoinInput = 0;
    loop.CoinInhibit = 1;
    form.CoinSwitch_Click(1);
    EXPECT_EQ(loop.CoinInput, 0);
    EXPECT_EQ(rejects, 1);
    challenge = true;
    form.CoinSwitch_Click(1);
    EXPECT_EQ(rejects + coins, 4);
}

TEST_F(ScorpWindowsTest, DipBoxesAndPercentKeySetTheirInputs) {
    int refreshed = 0;
    ScorpConfigFormModel form(ScorpKind::Scorpion2, Targets(), [&] { ++refreshed; });
    form.InitialiseOptionsForm();
    const int32_t inputs[16] = {-1, 14, 15, 45, 46, 21, 22, 23, -1, 53, 54, 29, 30, 31, 61, 62};
    for (int32_t e = 0; e < 16; ++e) {
        EXPECT_EQ(ScorpDIPSwitch(e), inputs[e]);
        if (inputs[e] < 0) continue;
        form.DIPs[static_cast<size_t>(e)].Set(1);
        EXPECT_EQ(Switch(inputs[e]).State, 1) << e;
    }
    // The unconnected boxes tick without touching an input.
    machine::SwitchMatrix before = emu->Switches;
    form.DIPs[0].Set(1);
    form.DIPs[8].Set(1);
    for (int32_t sw = 0; sw < 64; ++sw) EXPECT_EQ(Switch(sw).State, before.At(sw, 0).State);

    const struct {
        int32_t entry;
        std::array<int32_t, 4> states;  // switches 48-51
        int32_t decal;
    } keys[] = {
        {8, {0, 0, 0, 1}, 8}, {15, {1, 1, 1, 1}, 15}, {0, {0, 0, 0, 0}, 0}, {3, {1, 1, 0, 0}, 3}};
    refreshed = 0;
    for (const auto& k : keys) {
        form.PercentKeyCombo.Set(k.entry);
        for (size_t b = 0; b < 4; ++b)
            EXPECT_EQ(Switch(48 + static_cast<int32_t>(b)).State, k.states[b]) << k.entry;
        EXPECT_EQ(emu->PriceKeys.DecalPercent[0], k.decal);
    }
    EXPECT_EQ(refreshed, 4);
}

TEST_F(ScorpWindowsTest, BoxesClampAndPassTheirValuesOn) {
    ScorpConfigFormModel form(ScorpKind::Scorpion2, Targets());
    form.BackBrightTxt.Set("300");
    EXPECT_EQ(form.BackBrightTxt.Value(), "255");
    EXPECT_EQ(form.BackBrightScroll.Value(), 255);
    EXPECT_EQ(emu->Layout.Settings.LayoutBackBright, 255);
    form.BackBrightTxt.Set("-4");
    EXPECT_EQ(form.BackBrightTxt.Value(), "0");
    EXPECT_EQ(emu->Layout.Settings.LayoutBackBright, 0);
    form.MinLevelTxt.Set("999");
    EXPECT_EQ(Scorp2KitOf(*emu).Options.MinDimLevel, 255);
    form.FadeTimeTxt.Set("5000");
    EXPECT_EQ(Scorp2KitOf(*emu).Options.FadeTime, 5000);
    EXPECT_TRUE(std::all_of(emu->Layout.Lamps.begin(), emu->Layout.Lamps.end(),
                            [](const render::LampRecord& l) { return l.LampFadeTime == 5000; }));
    form.ScrambleChk.Set(1);
    EXPECT_EQ(Scorp2KitOf(*emu).Options.MDM, 1);
    form.Seg7Opt.Set(1);
    EXPECT_EQ(Scorp2KitOf(*emu).Options.UseDisplayPort, 1);

    // A stored rate of 0 shows "0" and runs at 60 frames a second.
    Scorp2KitOf(*emu).Options.FPSDefault = 0;
    Scorp2KitOf(*emu).Options.AutoSpeed = 0;
    ScorpConfigFormModel fresh(ScorpKind::Scorpion2, Targets());
    fresh.SetUp();
    EXPECT_EQ(fresh.DefaultFPSTxt.Value(), "0");
    EXPECT_EQ(Scorp2KitOf(*emu).Options.FPSDefault, 60);
    EXPECT_EQ(emu->Run.CyclesPerFrame, 2000000 / 60);
    EXPECT_EQ(Scorp2KitOf(*emu).Options.AutoSpeed, 1);
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
    EXPECT_EQ(fresh.CoinDelayTxt.Value(), "200000");
}

// The frame-rate box takes any number: a frame is the 2 MHz clock over the
// rate, held only to the shortest frame the loop can serve.
TEST_F(ScorpWindowsTest, TheFrameRateBoxSetsTheClockOverTheRate) {
    ScorpConfigFormModel form(ScorpKind::Scorpion2, Targets());
    const struct {
        const char* text;
        int32_t fps, cycles;
    } cases[] = {
        {"1", 1, 2000000},   {"8", 8, 250000},      {"50", 50, 40000}, {"0", 60, 33333},
        {"5000", 5000, 400}, {"40000", 40000, 100}, {"-4", -4, 100},
    };
    for (const auto& c : cases) {
        form.DefaultFPSTxt.Set(c.text);
        EXPECT_EQ(Scorp2KitOf(*emu).Options.FPSDefault, c.fps) << c.text;
        EXPECT_EQ(emu->Run.CyclesPerFrame, c.cycles) << c.text;
    }
}

TEST_F(ScorpWindowsTest, MeterListsKeepEachKindOnOneOutput) {
    // Cash In on meter 0, Token In on meter 2 (list entry 3, "Meters 4").
    Meter(0) = {.MeterEnable = 255, .MeterSelect = 1};
    Meter(2) = {.MeterEnable = 255, .MeterSelect = 3};
    // Cash Out on two meters: the fill keeps the lower one.
    Meter(3) = {.MeterEnable = 255, .MeterSelect = 2};
    Meter(5) = {.MeterEnable = 255, .MeterSelect = 2};
    // Refill only past the lists' eight outputs: lost on the Scorpion 2.
    Meter(10) = {.MeterEnable = 255, .MeterSelect = 5};
    ScorpConfigFormModel form(ScorpKind::Scorpion2, Targets());
    form.InitialiseOptionsForm();
    EXPECT_EQ(form.MeterLists[1].Value(), 4);
    EXPECT_EQ(Meter(5).MeterSelect, 0);
    EXPECT_EQ(form.MeterLists[4].Value(), 0);
    EXPECT_EQ(Meter(10).MeterSelect, 0);

    form.MeterLists[0].Set(3);  // Cash In onto "Meters 4"
    EXPECT_EQ(Meter(2).MeterSelect, 1);
    EXPECT_EQ(Meter(0).MeterSelect, 0);
    EXPECT_EQ(Meter(0).MeterEnable, 0);
    EXPECT_EQ(form.MeterLists[2].Value(), 3);  // Token In still shows it
    form.MeterLists[0].Set(0);                 // "Not Used"
    EXPECT_EQ(Meter(2).MeterSelect, 3);        // the walk gives it back to Token In
}

TEST_F(ScorpWindowsTest, HardwareWindowStepsResetsAndIgnoresGoWhileRunning) {
    TestProgram("scorp2_test.bin");
    emu->Debug.DebugDisabled[0] = 0;
    ScorpHWDebugModel form(ScorpKind::Scorpion2, *emu);
    EXPECT_STREQ(form.TimerLabel(), "50Hz Flip");
    EXPECT_EQ(form.Hz50Input, "10000");
    const cpu6809::M6809Registers& r = Board().CPU().regs;
    form.CMDStep_Click();
    form.ServeRunRequests();
    EXPECT_GT(r.TotalCycles, 0);
    EXPECT_EQ(r.TotalCycles, r.InstrCycles);
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(form.RegPC, core::DoDecHex16(r.pc));
    EXPECT_EQ(form.TotalCyclesOut, std::to_string(r.TotalCycles));

    form.CMDGo_Click();
    form.ServeRunRequests();
    ASSERT_TRUE(Board().Running());
    RunFrames(2);
    // Go and Step on the running board change nothing.
    const int32_t cycles = r.TotalCycles;
    form.CMDGo_Click();
    form.CMDStep_Click();
    form.ServeRunRequests();
    EXPECT_TRUE(Board().Running());
    EXPECT_EQ(r.TotalCycles, cycles);
    form.CMDStop_Click();
    form.ServeRunRequests();
    EXPECT_FALSE(Board().Running());

    form.CMDReset_Click();
    form.ServeRunRequests();
    EXPECT_TRUE(Logged("MODE: \t\tBFM Scorpion2 Tech Start..."));
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(r.TotalCycles, 0);
    EXPECT_EQ(form.TotalCyclesOut, "0");
}

TEST_F(ScorpWindowsTest, ApplyWritesTheBoxesAndTheRegisterCheckStopsTheBoard) {
    TestProgram("scorp2_test.bin");
    emu->Debug.DebugDisabled[0] = 0;
    const int32_t startPC = Board().CPU().regs.pc;
    ScorpHWDebugModel form(ScorpKind::Scorpion2, *emu);
    form.RegisterApply_Click();  // hidden while locked
    EXPECT_FALSE(form.RunRequestsPending());
    form.RegUnlock.Set(1);
    form.RegPC = "c012";
    form.RegA = "";
    form.RegX = "123";
    form.DBugCC = "01010000";
    form.RegisterApply_Click();
    form.ServeRunRequests();
    cpu6809::M6809Registers& r = Board().CPU().regs;
    EXPECT_EQ(r.pc, 0xC012);
    EXPECT_EQ(r.A, 0);
    EXPECT_EQ(r.X, 0x0123);
    EXPECT_EQ(r.F, 64);
    EXPECT_EQ(r.I, 16);
    EXPECT_EQ(r.E + r.H + r.N + r.Z + r.V + r.C, 0);
    form.RegUnlock.Set(0);
    EXPECT_FALSE(form.ApplyShown());

    // An impossible value is reported with the PC, and the report stops the
    // running board.
    form.RegUnlock.Set(1);
    form.RegX = "12345";
    form.RegPC = core::DoDecHex16(startPC);
    form.RegisterApply_Click();
    form.ServeRunRequests();
    emu->Debug.MainDebugState.CoreErrors = 1;
    ASSERT_TRUE(Board().Start());
    Board().RunSlice();
    EXPECT_TRUE(LoggedPart("Scorp2CPU.X Overflow PC:"));
    EXPECT_FALSE(Board().Running());
}

// The register check runs in every pass, also while the processor waits in
// CWAI with both interrupts masked and executes nothing, on both boards.
TEST_F(ScorpWindowsTest, TheRegisterCheckRunsWhileTheProcessorWaits) {
    struct Case {
        core::TechType tech;
        const char* rom;
        const char* line;
    };
    const Case cases[] = {
        {core::TechType::Scorpion2, "scorp2_test.bin", "Scorp2CPU.A Overflow PC:"},
        {core::TechType::Scorpion1, "scorp1_test.bin", "Scorp1CPU.A Overflow PC:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        emu->CurrentTech = c.tech;
        auto& board = dynamic_cast<ScorpBoardBase&>(*emu->BoardFor(c.tech));
        Scorp2KitOf(*emu).Options.MDM = Scorp1KitOf(*emu).Options.MDM = 1;
        board.SetRomFolder(RomFolder());
        board.SetProgramRomNames({c.rom, "", "", ""});
        ASSERT_TRUE(board.LoadROMs());
        board.Reset();
        emu->Debug.MainDebugState.CoreErrors = 1;
        ASSERT_TRUE(board.Start());
        cpu6809::M6809Registers& r = c.tech == core::TechType::Scorpion2
                                         ? Scorp2KitOf(*emu).Board().CPU().regs
                                         : Scorp1KitOf(*emu).Board().CPU().regs;
        r.InstrCycles = 4;
        r.CwaiWait = 1;
        r.I = cpu6809::Flag::I;
        r.F = cpu6809::Flag::F;
        r.A = 300;
        const int32_t total = r.TotalCycles;
        board.RunSlice();
        EXPECT_TRUE(LoggedPart(c.line));
        EXPECT_EQ(r.TotalCycles, total) << "nothing executed";
        EXPECT_FALSE(board.Running());
        emu->Debug.MainDebugState.CoreErrors = 0;
    }
}

TEST_F(ScorpWindowsTest, RefreshFillsTraceAndBoxesOnlyWhileDebugIsOn) {
    TestProgram("scorp2_test.bin");
    emu->Debug.DebugDisabled[0] = 0;
    emu->Debug.MainDebugState.STrace = 1;
    emu->Debug.MainDebugState.STraceLen = 4;
    for (int i = 0; i < 6; ++i) Board().SingleStep(), Board().RunSlice();
    const ScorpHardwareView& view = Board().HardwareView();
    EXPECT_EQ(std::count(view.SuperTrace.begin(), view.SuperTrace.end(), '\n'), 6);
    EXPECT_EQ(view.SuperTrace.rfind("Name\tPC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles\r\n", 0), 0u);

    ScorpHWDebugModel form(ScorpKind::Scorpion2, *emu);
    form.Poll();
    EXPECT_EQ(form.RegS, core::DoDecHex16(Board().CPU().regs.S));
    EXPECT_EQ(form.ROMPage, std::to_string(Board().Latches().Bank & 3));

    // Disabled: the LEDs still follow the latches, the boxes keep theirs.
    emu->Debug.DebugDisabled[0] = 1;
    const std::string shownCycles = form.TotalCyclesOut;
    Board().SingleStep();
    Board().RunSlice();
    Board().Loop().MeterLatch = 5;
    Board().DisplayDebug();
    form.Poll();
    EXPECT_EQ(form.TotalCyclesOut, shownCycles);
    ScorpIOFormModel io(ScorpKind::Scorpion2, *emu);
    io.IOEnableIn.Set(1);
    io.Poll();
    EXPECT_TRUE(io.MeterLED[0]);
    EXPECT_FALSE(io.MeterLED[1]);
    EXPECT_TRUE(io.MeterLED[2]);
    // Clearing Enable freezes the LEDs as they are.
    io.IOEnableIn.Set(0);
    Board().Loop().MeterLatch = 0;
    Board().DisplayDebug();
    io.Poll();
    EXPECT_TRUE(io.MeterLED[0]);
}

// The peripherals viewer on either board: the display line in the colour of
// the controller's intensity, and each reel from its own opto line, its
// position counted back from 95 while its "Rev" box is ticked.
TEST_F(ScorpWindowsTest, TheViewerTakesTheControllersIntensityAndTheReelsOptoLines) {
    for (const core::TechType tech : {core::TechType::Scorpion2, core::TechType::Scorpion1}) {
        SCOPED_TRACE(static_cast<int>(tech));
        emu->CurrentTech = tech;
        ASSERT_NE(emu->BoardFor(tech), nullptr);
        debugger::PeripheralsViewerModel viewer(*emu);
        viewer.EnableChk.Set(1);
        ScorpKitOf(*emu,
                   tech == core::TechType::Scorpion2 ? ScorpKind::Scorpion2 : ScorpKind::Scorpion1)
            .Alpha()
            .State.Intensity = 3;
        emu->Layout.Alphas[0].AlphaBrightness = 31;
        render::ReelRecord& reel = emu->Layout.Reels[1];
        reel.ReelPosition = 10;
        reel.ReelOpto = 1;
        reel.ReelReverse = 1;
        viewer.UpdatePeripherals();
        EXPECT_EQ(viewer.AlphaColour, 56000 + 256 * 3);
        EXPECT_TRUE(viewer.Reels[1].OptoLit) << "the opto line, wherever the reel stands";
        EXPECT_EQ(viewer.Reels[1].CurrentSteps, 85);
        EXPECT_EQ(viewer.Reels[1].InnerTop, 85 * -140);
        reel.ReelOpto = 0;
        reel.ReelReverse = 0;
        viewer.UpdatePeripherals();
        EXPECT_FALSE(viewer.Reels[1].OptoLit);
        EXPECT_EQ(viewer.Reels[1].CurrentSteps, 10);
    }
}

}  // namespace
}  // namespace orvex::scorpion::test
