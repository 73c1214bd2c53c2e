// The M1 and System 85 windows' rules, on a fresh Emulator's boards: the
// configuration boxes' numbers and clamps, the DIP and percent-key inputs,
// the meter lists, the configuration's unseen load at a layout's set-up,
// the switch windows' names and coins, the hardware window's buttons and
// "Apply", the debug refresh with its register check and trace, and the
// debugger's locks over the M1.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boards/m1sys85/windows/m1sys85_config_form.h"
#include "boards/m1sys85/windows/m1sys85_hw_debug.h"
#include "boards/m1sys85/windows/m1sys85_io_form.h"
#include "debugger/windows/main_debug_model.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/m1sys85_kit.h"
#include "input/coin_signals.h"
#include "m1_fixture.h"

namespace orvex::m1sys85::test {
namespace {

class M1WindowsTest : public ::testing::Test {
  protected:
    M1WindowsTest() { emu.CurrentTech = core::TechType::M1; }

    bool Logged(std::string_view part) const {
        const auto& lines = emu.Log.OutPutList();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    bool BootTestProgram() {
        m1::M1Board& board = M1KitOf(emu).Board();
        board.SetRomFolder(m1::test::RomFolder());
        board.SetProgramRomNames({"m1_test.bin", "m1_bank1.bin", "", ""});
        if (!board.LoadROMs()) return false;
        board.Reset();
        return true;
    }
    int32_t SwitchState(int32_t i) { return emu.Switches.At(i, emu.CurrentProfile).State; }
    ConfigTargets Targets() {
        return {emu.CurrentProfile,
                emu.Switches,
                emu.Meters,
                emu.Solenoids,
                emu.PriceKeys,
                &M1KitOf(emu).Options,
                &SYS85KitOf(emu).Options,
                emu.Layout,
                emu.Run};
    }

    platform::RecordingMessageBoxes boxes;
    emulator::Emulator emu{boxes};
};

TEST_F(M1WindowsTest, SwitchNumberBoxesReadAndClampTheirNumbers) {
    ConfigFormModel form(Board6809::M1, Targets());
    const struct {
        const char* typed;
        int32_t stored;
        const char* shown;
    } cases[] = {{"70", 63, "63"},     {"-4", 0, "0"},       {"abc", 0, "abc"},
                 {"12.5", 12, "12.5"}, {"13.5", 14, "13.5"}, {" &H1F", 31, " &H1F"}};
    for (const auto& c : cases) {
        form.MainSw.Set(c.typed);
        EXPECT_EQ(M1KitOf(emu).Options.BackDoor, c.stored) << c.typed;
        EXPECT_EQ(form.MainSw.Value(), c.shown) << c.typed;
    }
    form.CashSw.Set("9");
    form.RefillSw.Set("64");
    EXPECT_EQ(M1KitOf(emu).Options.CashDoor, 9);
    EXPECT_EQ(M1KitOf(emu).Options.Refill, 63);
}

TEST_F(M1WindowsTest, FrameRateZeroMeansSixtyOnEachBoardsClock) {
    ConfigFormModel m1(Board6809::M1, Targets());
    m1.DefaultFPSTxt.Set("0");
    EXPECT_EQ(M1KitOf(emu).Options.FPSDefault, 60);
    EXPECT_EQ(emu.Run.CyclesPerFrame, 33333);
    ConfigFormModel sys85(Board6809::System85, Targets());
    sys85.DefaultFPSTxt.Set("0");
    EXPECT_EQ(SYS85KitOf(emu).Options.FPSDefault, 60);
    EXPECT_EQ(emu.Run.CyclesPerFrame, 16666);
    // The System 85's Auto box re-reads the box, where a 0 stays 0.
    sys85.AutoSpeedChk.Set(1);
    EXPECT_EQ(SYS85KitOf(emu).Options.FPSDefault, 0);
    EXPECT_EQ(emu.Run.AutoSpeed, 1);
    EXPECT_EQ(SYS85KitOf(emu).Options.AutoSpeed, 1);
}

TEST_F(M1WindowsTest, LevelAndBrightnessBoxesClampAndLampTimesReachEveryLamp) {
    ConfigFormModel form(Board6809::M1, Targets());
    form.BackBrightTxt.Set("300");
    EXPECT_EQ(form.BackBrightTxt.Value(), "255");
    EXPECT_EQ(form.BackBrightScroll.Value(), 255);
    EXPECT_EQ(emu.Layout.Settings.LayoutBackBright, 255);
    form.BackBrightScroll.Set(40);
    EXPECT_EQ(form.BackBrightTxt.Value(), "40");
    form.MinLevelTxt.Set("999");
    EXPECT_EQ(M1KitOf(emu).Options.MinDimLevel, 255);
    EXPECT_EQ(form.MinLevelTxt.Value(), "255");
    form.FadeTimeTxt.Set("115000");
    form.GlowTimeTxt.Set("1000");
    EXPECT_EQ(M1KitOf(emu).Options.FadeTime, 115000);
    for (const render::LampRecord& lamp : emu.Layout.Lamps) {
        ASSERT_EQ(lamp.LampFadeTime, 115000);
        ASSERT_EQ(lamp.LampGlowTime, 1000);
    }
}

TEST_F(M1WindowsTest, DipBoxesMapOntoEachBoardsInputs) {
    ConfigFormModel m1(Board6809::M1, Targets());
    int refreshes = 0;
    ConfigFormModel m1Counted(Board6809::M1, Targets(), [&] { ++refreshes; });
    const struct {
        Board6809 kind;
        int32_t box;
        int32_t input;
    } cases[] = {{Board6809::M1, 0, 56},       {Board6809::M1, 7, 63},
                 {Board6809::M1, 8, 48},       {Board6809::M1, 15, 55},
                 {Board6809::System85, 0, 48}, {Board6809::System85, 15, 63}};
    for (const auto& c : cases) {
        ConfigFormModel form(c.kind, Targets());
        EXPECT_EQ(form.DIPInput(c.box), c.input);
        form.DIPs[static_cast<size_t>(c.box)].Set(1);
        EXPECT_EQ(SwitchState(c.input), 1) << c.input;
        form.DIPs[static_cast<size_t>(c.box)].Set(0);
        EXPECT_EQ(SwitchState(c.input), 0) << c.input;
    }
    // The M1's DIP click redraws the switch window and fills the form again.
    m1Counted.DIPs[3].Set(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(m1Counted.DIPs[3].Value(), 1);
}

TEST_F(M1WindowsTest, PercentKeySetsItsFourInputs) {
    ConfigFormModel form(Board6809::M1, Targets());
    form.PercentKeyCombo.Set(9);  // "86%"
    EXPECT_EQ(SwitchState(16), 1);
    EXPECT_EQ(SwitchState(17), 0);
    EXPECT_EQ(SwitchState(22), 0);
    EXPECT_EQ(SwitchState(23), 1);
    EXPECT_EQ(emu.PriceKeys.DecalPercent[0], 9);
    form.PercentKeyCombo.Set(0);  // "None"
    for (int32_t input : {16, 17, 22, 23}) EXPECT_EQ(SwitchState(input), 0) << input;
}

TEST_F(M1WindowsTest, MeterListsTakeTheirKindFromOtherOutputs) {
    ConfigFormModel form(Board6809::M1, Targets());
    auto kind = [&](int32_t output) { return emu.Meters.At(output, 0).MeterSelect; };
    form.MeterLists[0].Set(2);  // Cash In: "Meters 2"
    form.MeterLists[5].Set(2);  // VTP: "Meters 2"
    EXPECT_EQ(kind(1), 6);
    for (int32_t m = 0; m < 16; ++m) EXPECT_NE(kind(m), 1) << m;
    form.MeterLists[0].Set(1);  // Cash In: "Meters 1"
    EXPECT_EQ(kind(0), 1);
    EXPECT_EQ(kind(1), 6);
    form.MeterLists[5].Set(0);  // "Not Used"
    for (int32_t m = 0; m < 16; ++m) EXPECT_NE(kind(m), 6) << m;

    // A profile with two outputs of one kind shows the first after the fill;
    // the second loses the kind, and no output above 7 keeps one.
    for (int32_t m : {2, 5, 12}) emu.Meters.At(m, 0) = {};
    emu.Meters.At(2, 0).MeterEnable = emu.Meters.At(5, 0).MeterEnable = 255;
    emu.Meters.At(2, 0).MeterSelect = emu.Meters.At(5, 0).MeterSelect = 3;
    emu.Meters.At(12, 0).MeterEnable = 255;
    emu.Meters.At(12, 0).MeterSelect = 4;
    ConfigFormModel fresh(Board6809::M1, Targets());
    fresh.FillConfigForm();
    EXPECT_EQ(fresh.MeterLists[2].Value(), 3);  // "Meters 4"
    EXPECT_EQ(kind(2), 3);
    EXPECT_EQ(kind(5), 0);
    EXPECT_EQ(kind(12), 0);
}

TEST_F(M1WindowsTest, M1SwitchWindowNamesItsSwitches) {
    emu.Switches.At(8, 0).Name = "Own test";
    emu.Switches.At(12, 1).State = 1;
    IOFormModel form(Board6809::M1, emu);
    form.Activate();
    EXPECT_EQ(form.SwitchText[3].Value(), "Sw: 3");
    EXPECT_EQ(emu.Switches.At(3, 0).Name, "Sw: 3");
    EXPECT_EQ(emu.Switches.At(8, 0).Name, "TEST");
    EXPECT_EQ(emu.Switches.At(56, 0).Name, "DIL 0");
    EXPECT_EQ(emu.Switches.At(48, 0).Name, "DIL 8");
    EXPECT_EQ(emu.Switches.At(23, 0).Name, "% +16");
    form.SwitchIn[12].Set(1);
    EXPECT_EQ(emu.Switches.At(12, 0).State, 1);
    emu.Switches.At(12, 1).State = 0;
    form.SwitchIn[12].Set(0);
    EXPECT_EQ(emu.Switches.At(12, 1).State, 0);
}

TEST_F(M1WindowsTest, System85SwitchWindowRenamesOptosAndDips) {
    emu.CurrentTech = core::TechType::System85;
    emu.Switches.At(50, 0).Name = "Own name";
    IOFormModel form(Board6809::System85, emu);
    form.Activate();
    EXPECT_EQ(emu.Switches.At(50, 0).Name, "DIP 11");
    EXPECT_EQ(emu.Switches.At(56, 0).Name, "DIP 1");
    EXPECT_EQ(emu.Switches.At(42, 0).Name, "OPTO");
    EXPECT_EQ(form.SwitchCaption[7], "Sw:7");
    EXPECT_EQ(form.SwitchText[3].Value(), "");  // unnamed switches stay empty
}

// A panel coin is held for the number in the window's "Coin Delay" box;
// a box without a positive number holds it one cycle, so it still drops.
// The layout's stored delay never times a coin: with no window loaded the
// coin takes the box's own 200000.
TEST_F(M1WindowsTest, PanelCoinsAreTimedByTheBoxNeverByTheStoredDelay) {
    const struct {
        Board6809 kind;
        core::TechType tech;
        const char* box;  // nullptr: no window loaded
        int32_t held;
    } cases[] = {{Board6809::M1, core::TechType::M1, "1500", 1500},
                 {Board6809::M1, core::TechType::M1, "0", 1},
                 {Board6809::M1, core::TechType::M1, "abc", 1},
                 {Board6809::System85, core::TechType::System85, "-7", 1},
                 {Board6809::M1, core::TechType::M1, nullptr, 200000},
                 {Board6809::System85, core::TechType::System85, nullptr, 200000}};
    for (const auto& c : cases) {
        emulator::Emulator fresh{boxes};
        fresh.CurrentTech = c.tech;
        const bool m1 = c.kind == Board6809::M1;
        (m1 ? M1KitOf(fresh).Options.CoinDelay : SYS85KitOf(fresh).Options.CoinDelay) = 90000;
        if (c.box) M1SYS85KitOf(fresh, c.kind).Config().CoinDelayTxt.Set(c.box);
        fresh.DropCoin(input::CoinSignalFor(emulator::FindBoardEntry(c.tech)->Facts->Coins, 2, 0));
        const int32_t held = m1 ? M1KitOf(fresh).Board().Loop().CoinDelay
                                : SYS85KitOf(fresh).Board().Loop().CoinDelay;
        EXPECT_EQ(held, c.held) << (m1 ? "M1" : "System 85") << " box " << (c.box ? c.box : "none");
    }
}

TEST_F(M1WindowsTest, CoinButtonsPresentTheirBitsForTheConfiguredDelay) {
    bool challenge = false;
    int sounds = 0;
    ConfigFormModel config(Board6809::M1, Targets());
    config.CoinDelayTxt.Set("1234");
    IOFormModel form(
        Board6809::M1, emu,
        {[&] { return challenge; }, [&] { return config.CoinDelay(); }, [&] { ++sounds; }});
    form.CoinSwitch_Click(5);  // "Coin 6"
    EXPECT_EQ(M1KitOf(emu).Board().Loop().CoinInputs, 32);
    EXPECT_EQ(M1KitOf(emu).Board().Loop().CoinDelay, 1234);
    EXPECT_EQ(sounds, 1);
    challenge = true;
    M1KitOf(emu).Board().Loop().CoinInputs = 0;
    form.CoinSwitch_Click(2);  // "20p" during a challenge
    EXPECT_EQ(M1KitOf(emu).Board().Loop().CoinInputs, 0);
    EXPECT_EQ(sounds, 1);
}

TEST_F(M1WindowsTest, ApplyWritesTheBoxesAndTheRegisterCheckReportsThem) {
    ASSERT_TRUE(BootTestProgram());
    // The window shows the paused board; the user edits what it shows.
    emu.Debug.DebugDisabled[0] = 0;
    M1KitOf(emu).Board().DisplayDebug();
    HWDebugModel form(Board6809::M1, emu);
    form.Poll();
    form.RegUnlock.Set(1);
    ASSERT_TRUE(form.ApplyShown());
    form.RegA = "1FF";
    form.DBugCC = "10000101";
    form.RegisterApply_Click();
    form.ServeRunRequests();
    const cpu6809::M6809Registers& r = M1KitOf(emu).Board().CPU().regs;
    EXPECT_EQ(r.A, 511);
    EXPECT_EQ(r.E, 128);
    EXPECT_EQ(r.Z, 4);
    EXPECT_EQ(r.C, 1);
    EXPECT_EQ(r.F + r.H + r.I + r.N + r.V, 0);
    // A short CC box reads its missing digits as 0.
    form.DBugCC = "01";
    form.ApplyRegisters();
    EXPECT_EQ(r.F, 64);
    EXPECT_EQ(r.E + r.C, 0);

    emu.Debug.MainDebugState.CoreErrors = 1;
    ASSERT_TRUE(M1KitOf(emu).Board().Start());
    M1KitOf(emu).Board().RunSlice();
    EXPECT_TRUE(Logged("M1CPU.A Overflow PC:"));
    EXPECT_FALSE(M1KitOf(emu).Board().Running());  // the warning stops the board
}

// The M1's page box opens editable while the register boxes are locked;
// once "Unlock" is cleared it is locked with them. The System 85 window
// has no page box to edit.
TEST_F(M1WindowsTest, ThePageBoxOpensEditableAndFollowsUnlockOnceCleared) {
    HWDebugModel form(Board6809::M1, emu);
    EXPECT_TRUE(form.ROMPageEditable());
    EXPECT_FALSE(form.RegistersEditable());
    form.RegUnlock.Set(1);
    EXPECT_TRUE(form.ROMPageEditable());
    form.RegUnlock.Set(0);
    EXPECT_FALSE(form.ROMPageEditable());
    form.RegUnlock.Set(1);
    EXPECT_TRUE(form.ROMPageEditable());
    EXPECT_FALSE(HWDebugModel(Board6809::System85, emu).ROMPageEditable());
}

TEST_F(M1WindowsTest, FlagOutOfBoundsNamesTheFlagAndItsValue) {
    cpu6809::M6809Registers r{};
    r.pc = 0x8123;
    r.F = 0x10;
    r.X = 0x10000;
    CheckRegisters(r, "M1CPU", emu.Debug, emu.Log);
    EXPECT_TRUE(Logged("M1CPU.F Out Of Bounds PC:8123 F:16"));
    EXPECT_TRUE(Logged("M1CPU.X Overflow PC:8123"));
}

TEST_F(M1WindowsTest, StepRunsOneInstructionAndResetLogsWithoutRunning) {
    ASSERT_TRUE(BootTestProgram());
    emu.Debug.DebugDisabled[0] = 0;
    HWDebugModel form(Board6809::M1, emu);
    const int32_t before = M1KitOf(emu).Board().CPU().regs.TotalCycles;
    form.CMDStep_Click();
    form.ServeRunRequests();
    const cpu6809::M6809Registers& r = M1KitOf(emu).Board().CPU().regs;
    EXPECT_EQ(r.TotalCycles, before + r.InstrCycles);
    EXPECT_FALSE(M1KitOf(emu).Board().Running());
    EXPECT_EQ(form.RegPC, core::DoDecHex16(r.pc));
    form.CMDReset_Click();
    form.ServeRunRequests();
    EXPECT_TRUE(Logged("MODE: \t\tMaygay M1 Tech Start..."));
    EXPECT_FALSE(M1KitOf(emu).Board().Running());
    EXPECT_EQ(M1KitOf(emu).Board().CPU().regs.TotalCycles, 0);

    // The System 85 window's buttons leave its board alone.
    HWDebugModel sys85(Board6809::System85, emu);
    sys85.RegUnlock.Set(1);
    EXPECT_FALSE(sys85.ApplyShown());
    sys85.CMDGo_Click();
    sys85.CMDStep_Click();
    EXPECT_FALSE(sys85.RunRequestsPending());
}

TEST_F(M1WindowsTest, DebugRefreshShowsTraceAndFieldsOnlyWhileEnabled) {
    ASSERT_TRUE(BootTestProgram());
    emu.Debug.DebugDisabled[0] = 0;
    emu.Debug.MainDebugState.STrace = 1;
    emu.Debug.MainDebugState.STraceLen = 4;
    m1::M1Board& board = M1KitOf(emu).Board();
    for (int i = 0; i < 6; ++i) board.SingleStep(), board.RunSlice();
    const std::string& trace = board.HardwareView().SuperTrace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6);  // header + 5 entries
    EXPECT_EQ(trace.rfind("Name\tPC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles\r\n", 0), 0u);

    board.CPU().regs.E = 128;
    board.CPU().regs.I = 16;
    board.CPU().regs.F = board.CPU().regs.H = board.CPU().regs.N = 0;
    board.CPU().regs.Z = board.CPU().regs.V = board.CPU().regs.C = 0;
    board.DisplayDebug();
    HWDebugModel form(Board6809::M1, emu);
    form.Poll();
    EXPECT_EQ(form.DBugCC, "10010000");

    // Disabled: the LEDs still follow the outputs, the fields keep theirs.
    emu.Debug.DebugDisabled[0] = 1;
    const int32_t shownCycles = board.HardwareView().TotalCyclesOut;
    board.SingleStep();
    board.RunSlice();
    board.PSG().State.PortAOut = 0x81;
    board.DisplayDebug();
    EXPECT_EQ(board.HardwareView().TotalCyclesOut, shownCycles);
    IOFormModel io(Board6809::M1, emu);
    io.IOEnableIn.Set(1);
    io.Poll();
    EXPECT_TRUE(io.MeterLED[0]);
    EXPECT_TRUE(io.MeterLED[7]);
    EXPECT_FALSE(io.MeterLED[1]);
}

// A layout's set-up loads the window afresh, unseen, and its fill applies
// the settings; the set-up then ticks Auto. Both boards, one rule each.
TEST_F(M1WindowsTest, LayoutSetUpLoadsTheConfigurationUnseenAndAppliesIt) {
    const struct {
        Board6809 kind;
        core::TechType tech;
        int32_t cyclesPerFrame;
        int32_t fpsAfterAuto;  // the System 85's Auto re-reads the "0" box
    } cases[] = {{Board6809::M1, core::TechType::M1, 33333, 60},
                 {Board6809::System85, core::TechType::System85, 16666, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind == Board6809::M1 ? "M1" : "System 85");
        emu.CurrentTech = c.tech;
        const bool m1 = c.kind == Board6809::M1;
        int32_t& fps = m1 ? M1KitOf(emu).Options.FPSDefault : SYS85KitOf(emu).Options.FPSDefault;
        int32_t& fade = m1 ? M1KitOf(emu).Options.FadeTime : SYS85KitOf(emu).Options.FadeTime;
        int32_t& minDim =
            m1 ? M1KitOf(emu).Options.MinDimLevel : SYS85KitOf(emu).Options.MinDimLevel;
        // The window as the previous layout left it, then this layout's file.
        M1SYS85KitOf(emu, c.kind).Config().CoinDelayTxt.Set("5");
        fps = 0;
        fade = 5000;
        minDim = 300;
        emu.Run.AutoSpeed = 0;
        for (int32_t m : {2, 5}) {
            emu.Meters.At(m, 0).MeterEnable = 255;
            emu.Meters.At(m, 0).MeterSelect = 1;
        }
        emu.Meters.At(11, 0) = {255, 0, 0, 0, 0, 3};
        emu.PriceKeys.DecalPercent[0] = 9;

        emulator::EmulatorBoards boards(emu);
        emulator::BoardSetup& setup = *boards.Find(c.tech);
        setup.ReloadConfigWindow();
        setup.TickAutoSpeed();

        const ConfigFormModel& form = M1SYS85KitOf(emu, c.kind).Config();
        EXPECT_EQ(form.CoinDelay(), 200000)
            << "every set-up brings the box back, whatever the layout's coin delay";
        EXPECT_EQ(emu.Run.CyclesPerFrame, c.cyclesPerFrame);
        EXPECT_EQ(fps, c.fpsAfterAuto);
        EXPECT_EQ(emu.Run.AutoSpeed, 1);
        EXPECT_EQ(m1 ? M1KitOf(emu).Options.AutoSpeed : SYS85KitOf(emu).Options.AutoSpeed, 1);
        EXPECT_EQ(minDim, 255);
        EXPECT_TRUE(
            std::all_of(emu.Layout.Lamps.begin(), emu.Layout.Lamps.end(),
                        [](const render::LampRecord& l) { return l.LampFadeTime == 5000; }));
        // Choosing output 2 in the fill took kind 1 from output 5; the
        // Token In list's "Not Used" took kind 3 from output 11, which no
        // list shows.
        EXPECT_EQ(emu.Meters.At(2, 0).MeterSelect, 1);
        EXPECT_EQ(emu.Meters.At(5, 0).MeterSelect, 0);
        EXPECT_EQ(emu.Meters.At(11, 0).MeterSelect, 0);
        if (m1) {
            EXPECT_EQ(
                SwitchState(16) + 2 * SwitchState(17) + 4 * SwitchState(22) + 8 * SwitchState(23),
                9)
                << "the percent key's inputs";
        }
    }
}

// The debugger over the M1: the memory view follows the chosen register
// with the lock's bank (page 0 for PC) while debugging is on; the listing
// follows PC whatever "Disable Debug" says; "Update Debug" refreshes a
// stopped board.
TEST_F(M1WindowsTest, DebuggerLocksFollowTheRegistersAndUpdateDebugRefreshes) {
    ASSERT_TRUE(BootTestProgram());
    emu.Debug.DebugDisabled[0] = 0;
    m1::M1Board& board = M1KitOf(emu).Board();
    board.SingleStep();
    board.RunSlice();  // LDS #$1F00
    ASSERT_EQ(board.CPU().regs.pc, 0xE004);
    debugger::DisassemblyPane pane;
    debugger::MainDebugModel main(emu, boxes, pane, debugger::MainDebugModel::Processor::Main);
    main.LockMemViewToPC.Set(1);
    main.LockToBank.Set(1);
    const struct {
        int32_t select;
        const char* page;
        const char* start;
    } locks[] = {{5, "1", "1F00"}, {1, "0", "E004"}, {2, "1", "0000"}};
    for (const auto& l : locks) {
        main.LockToSelect.Set(l.select);
        EXPECT_EQ(main.MemViewPageSW.Value(), l.page) << l.select;
        EXPECT_EQ(main.MemFill.Value(), l.start) << l.select;
    }

    emu.Debug.DebugDisabled[0] = 1;
    main.LockToSelect.Set(1);
    main.MemFill.Set("0010");
    main.LockDisAsmToPC.Set(1);
    main.CMDStep_Click();
    main.ServeRunRequests();  // ORCC #$50
    EXPECT_EQ(main.MemFill.Value(), "0010") << "the memory lock rests while disabled";
    EXPECT_NE(main.DisasmOut.find("\r\n0:E006\t"), std::string::npos) << main.DisasmOut;

    const int64_t refreshes = board.HardwareView().Refreshes;
    main.CMDUpdateDebug_Click();
    main.ServeRunRequests();
    EXPECT_EQ(board.HardwareView().Refreshes, refreshes + 1);
}

}  // namespace
}  // namespace orvex::m1sys85::test
