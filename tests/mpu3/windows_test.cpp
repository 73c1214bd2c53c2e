// The MPU3's windows: the configuration window loaded hidden at a layout
// load (percent key, DIP switches, one output per kind, corrected boxes),
// the switch window's DIP names and coins, the hardware window's buttons,
// and the debugger's trace and register check on the running board.

#include <gtest/gtest.h>

#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "boards/mpu3sys83/windows/mpu3sys83_hw_debug.h"
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"
#include "emulator/mpu3sys83_kit.h"
#include "mpu3_fixture.h"

namespace orvex::mpu3::test {
namespace {

using Windows = Mpu3Fixture;

// The four switches get a known pattern before each load, so a key that should change nothing can
// be told from one that writes zeros.
TEST_F(Windows, ALayoutLoadAppliesTheKeyTheOutputKindsAndTheOptions) {
    struct Case {
        int32_t percent;
        std::array<int32_t, 4> states;  // switches 48-51 after the load
    };
    // Switch 48 takes the lowest bit: 6 is binary 0110 and turns on 49 and 50, 15 turns on all
    // four, 0 clears them. With -1 the 0b0101 pattern written below survives as 1, 0, 1, 0.
    for (const Case c :
         {Case{6, {0, 1, 1, 0}}, {15, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}}, {-1, {1, 0, 1, 0}}}) {
        // What the layout gave the switches; -1 ("Select") leaves them be.
        for (int32_t b = 0; b < 4; ++b) Switch(48 + b).State = (0b0101 >> b) & 1;
        emu->PriceKeys.DecalPercent[0] = c.percent;
        Mpu3Setup().ReloadConfigWindow();
        for (int32_t b = 0; b < 4; ++b)
            EXPECT_EQ(Switch(48 + b).State, c.states[static_cast<size_t>(b)])
                << "key " << c.percent << " switch " << 48 + b;
    }
    // Outputs 2 and 6 both claim kind 1, but a kind has one output. The load keeps the first,
    // shown as list entry 2 + 1 = 3, and clears the select of output 6.
    for (const int32_t o : {2, 6}) {
        emu->Meters.At(o, 0).MeterEnable = 255;
        emu->Meters.At(o, 0).MeterSelect = 1;
    }
    // The mask box shows hexadecimal without a prefix, so 0x1F must come back as "1F".
    MPU3KitOf(*emu).Options.MeterMask = 0x1F;
    MPU3KitOf(*emu).Options.Display = 2;
    MPU3KitOf(*emu).Options.FadeTime = 45000;
    Mpu3Setup().ReloadConfigWindow();
    Mpu3Setup().TickAutoSpeed();
    const mpu3sys83::MPU3ConfigModel& config = MPU3KitOf(*emu).Config();
    EXPECT_EQ(config.Lists.Meter[0], 3) << "\"Meters 4\"";
    EXPECT_EQ(emu->Meters.At(6, 0).MeterSelect, 0);
    EXPECT_EQ(config.MeterMaskText, "1F");
    EXPECT_EQ(config.DisplayPort, 2);
    // One lamp is sampled to show that the fade time option reaches the lamp records on a load.
    EXPECT_EQ(emu->Layout.Lamps[17].LampFadeTime, 45000);
    EXPECT_TRUE(config.Auto);
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
}

TEST_F(Windows, DipBoxesAreTheirSwitchesAndBoxesCorrectThemselves) {
    mpu3sys83::MPU3ConfigModel& config = MPU3KitOf(*emu).Config();
    for (size_t i = 0; i < 16; ++i) {
        // A click writes the matrix switch, and the box is then read back from it, so both sides
        // are checked for every DIP.
        config.ClickDip(i, true);
        EXPECT_EQ(Switch(mpu3sys83::kMPU3DipSwitches[i]).State, 1) << "DIP " << i + 1;
        EXPECT_TRUE(config.Dips[i]) << "the reload shows the switch";
    }
    // Index 14 is DIP 15 on switch 63, while DIP 16 sits on 62: the table does not run upwards,
    // and the switch number cannot be computed from the DIP number.
    EXPECT_EQ(mpu3sys83::kMPU3DipSwitches[14], 63);
    config.ClickDip(14, false);
    EXPECT_EQ(Switch(63).State, 0);

    // 300 is cut to 255, and the corrected value must reach the text, the scroll bar and the
    // layout alike. The scroll bar then drives the same three the other way.
    config.SetBackBrightText("300");
    EXPECT_EQ(config.BackBrightText, "255");
    EXPECT_EQ(config.BackBrightScroll, 255);
    EXPECT_EQ(emu->Layout.Settings.LayoutBackBright, 255);
    config.SetBackBrightScroll(40);
    EXPECT_EQ(config.BackBrightText, "40");
    EXPECT_EQ(emu->Layout.Settings.LayoutBackBright, 40);
    // This box is read as hexadecimal: "A0" is 160, not a bad decimal number.
    config.SetTriacMaskText("A0");
    EXPECT_EQ(MPU3KitOf(*emu).Options.TriacMask, 0xA0);
    config.SetMeterSenseText("12.5");
    EXPECT_EQ(MPU3KitOf(*emu).Options.MeterSense, 12) << "halves to even";
    config.ClickPercentKey(0);
    EXPECT_EQ(emu->PriceKeys.DecalPercent[0], 0);
}

TEST_F(Windows, TheSwitchWindowNamesTheDipSwitchesOfTheCurrentProfileOnly) {
    for (int32_t i = 0; i < 64; ++i) {
        emu->Switches.At(i, 0).Name = "Switch " + std::to_string(i);
        emu->Switches.At(i, 1).Name = "Other";
    }
    // The model is given the current profile and may rename only that column; the names in column
    // 1 must stay "Other".
    mpu3sys83::MPU3IOModel io(emu->Switches, emu->CurrentProfile);
    io.InitialiseSwitches();
    // DIPs 1 to 6 run down from switch 39 to 34, and DIP 7 starts again at 47. Switch 40 lies
    // outside these groups and keeps its own name.
    EXPECT_EQ(io.SwitchName(39), "DIP 1");
    EXPECT_EQ(io.SwitchName(34), "DIP 6");
    EXPECT_EQ(io.SwitchName(47), "DIP 7");
    EXPECT_EQ(io.SwitchName(62), "DIP 16");
    EXPECT_EQ(io.SwitchName(40), "Switch 40");
    EXPECT_EQ(emu->Switches.At(39, 1).Name, "Other");

    // Between two refreshes the boxes show the matrix as it then stood.
    emu->Switches.At(5, 0).State = 1;
    emu->Switches.At(40, 0).Name = "Hold";
    EXPECT_FALSE(io.SwitchOn(5));
    EXPECT_EQ(io.SwitchName(40), "Switch 40");
    // The refresh copies states and names afresh, yet the DIP names must outlast it.
    io.RefreshSwitches();
    EXPECT_TRUE(io.SwitchOn(5));
    EXPECT_EQ(io.SwitchName(40), "Hold");
    EXPECT_EQ(io.SwitchName(39), "DIP 1");
}

TEST_F(Windows, TwoCoinsInOnePulseEndTogether) {
    Program({0x20, 0xFE});  // BRA *
    // The first pulse would end near cycle 2000. The second coin comes near 1000 and sets the
    // shared count back to 2000, so both lines drop near 3000, between the checks at 2900 and
    // 3200.
    Board().PressCoinBit(1, 2000);
    // Short frames, so the slices end near the cycles asked for.
    const auto start = [this] {
        // ASSERT_TRUE needs a function that returns void, which this lambda is.
        ASSERT_TRUE(Board().Start());
        emu->Run.CyclesPerFrame = 50;
    };
    start();
    while (Board().CPU().regs.TotalCycles < 1000) Board().RunSlice();
    Board().Stop();
    // The new bit joins the one still held on the port: 1 | 8 = 9. A pulse kept across the stop is
    // what makes this possible.
    Board().PressCoinBit(8, 2000);
    EXPECT_EQ(Pia(4).IRB, 9);
    start();
    while (Board().CPU().regs.TotalCycles < 2900) Board().RunSlice();
    EXPECT_EQ(Pia(4).IRB, 9) << "the second coin started the pulse again";
    while (Board().CPU().regs.TotalCycles < 3200) Board().RunSlice();
    EXPECT_EQ(Pia(4).IRB, 0);
}

TEST_F(Windows, HardwareWindowButtonsAndDisableDebug) {
    Program({0x86, 0x12, 0x01, 0x01, 0x20, 0xFE});  // LDAA #$12, NOP, NOP, BRA *
    mpu3sys83::HWDebugModel hw(Board(), emu->Debug);
    // A click leaves a request that ServeRunRequests carries out, so the two calls go in pairs
    // throughout this test.
    hw.CMDStep_Click();
    hw.ServeRunRequests();
    EXPECT_EQ(hw.RegA, "12");
    EXPECT_EQ(hw.RegPC, "C002");
    EXPECT_EQ(hw.InstructionCyclesOut, "2");
    EXPECT_FALSE(Board().Running());

    hw.DisableDbugChk.Set(1);
    EXPECT_EQ(emu->Debug.DebugDisabled[0], 1);
    // The board still steps over the NOP at C002; only the boxes stand still, which is why the
    // later Poll shows C003.
    hw.CMDStep_Click();
    hw.ServeRunRequests();
    EXPECT_EQ(hw.RegPC, "C002") << "the boxes freeze";
    hw.DisableDbugChk.Set(0);
    hw.Poll();
    EXPECT_EQ(hw.RegPC, "C003");

    // Stop only ends the MPU3's run; its state stays.
    hw.CMDGo_Click();
    hw.ServeRunRequests();
    EXPECT_TRUE(Board().Running());
    Board().RunSlice();
    hw.CMDStop_Click();
    hw.ServeRunRequests();
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(hw.RegA, "12");
    EXPECT_EQ(hw.PIAs.size(), 4u);
    // A window opened while "Disable Debug" is ticked still shows the board.
    emu->Debug.DebugDisabled[0] = 1;
    // Poll is not called here, so the constructor itself has to fill the boxes.
    const mpu3sys83::HWDebugModel opened(Board(), emu->Debug);
    EXPECT_EQ(opened.RegA, "12");
    EXPECT_EQ(opened.DisableDbugChk.Value(), 1);
}

TEST_F(Windows, TraceAndRegisterCheckFollowEveryInstruction) {
    // LDAA #$12 at C000, LDAB #$34 at C002, three NOPs from C004, then BRA * at C007. The first
    // five take 10 cycles and each BRA 4, so 30 cycles allow five passes of the loop.
    Program({0x86, 0x12, 0xC6, 0x34, 0x01, 0x01, 0x01, 0x20, 0xFE});
    emu->Debug.MainDebugState.STrace = 1;
    emu->Debug.MainDebugState.STraceLen = 4;
    ASSERT_TRUE(Board().Start());
    while (Board().CPU().regs.TotalCycles < 30) Board().RunSlice();
    Board().Stop();
    const std::string text = mpu3sys83::InstructionTraceText(emu->Debug);
    // Six line ends are the header and five entries: a length of 4 covers entries 0 to 4.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    EXPECT_EQ(text.rfind("OP\tPC\tIX\tSP\tA\tB\tCC\tCycles\r\n", 0), 0u);
    // Every instruction traced, the quiet runs notwithstanding: the newest
    // entries are the loop at C007.
    EXPECT_NE(text.find("\tC007\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\t12\t34\t"), std::string::npos) << text;

    struct Case {
        int32_t s;
        bool warns;
    };
    // 0x07FF is the highest stack pointer accepted and 0x0800 the first that warns.
    for (const Case c : {Case{0x07FF, false}, {0x0800, true}}) {
        // Without this, a line logged earlier would count as a warning of the present case.
        emu->Log.ClearOutPutList();
        cpu6800::M6800Registers r;
        r.PC = 0xC123;
        r.S = c.s;
        emu->Debug.MainDebugState.CoreErrors = 1;
        mpu3sys83::CheckRegisters(r, emu->Debug, emu->Log);
        const bool warned = !emu->Log.OutPutList().empty();
        EXPECT_EQ(warned, c.warns) << c.s;
        if (warned) {
            EXPECT_EQ(emu->Log.LastLine(), "WARNING: \tS Overflow PC:C123");
        }
    }
}

}  // namespace
}  // namespace orvex::mpu3::test
