// The rules of the 6800 boards' configuration and switch windows: one
// output per meter or payout kind, the DIP and percent-key mappings, the
// text boxes' corrections, switch names, tube sensors and coin buttons.

#include <gtest/gtest.h>

#include <memory>

#include "boards/mpu3sys83/windows/mpu3sys83_hw_debug.h"
#include "boards/mpu3sys83/windows/mpu3sys83_windows.h"
#include "emulator/board_registry.h"
#include "emulator/emulator.h"
#include "emulator/mpu3sys83_kit.h"
#include "platform/message_box.h"

namespace orvex::mpu3sys83::test {
namespace {

// Runs the configuration, switch and hardware window models against a real Emulator set to the
// System 83, with no window on screen. A test calls a model's click or text method as the window
// would, then checks the records that model and board share: meters, solenoids, switches, lamps,
// DIP ports and options. The switch and hardware models keep their own copy of what they show, so
// a change made directly in the records or the board appears only after InitialiseSwitches or
// Poll.
struct Windows : ::testing::Test {
    Windows() : emu(std::make_unique<emulator::Emulator>(boxes)) {
        emu->CurrentTech = core::TechType::System83;
    }
    SYS83ConfigModel Config() {
        return SYS83ConfigModel({SYS83KitOf(*emu).Options, SYS83KitOf(*emu).DipPorts, emu->Run,
                                 emu->Meters, emu->Solenoids, &emu->Layout.Lamps,
                                 emu->CurrentProfile});
    }
    machine::MeterRecord& Meter(int32_t i) { return emu->Meters.At(i, 0); }

    // Declared before emu because the constructor passes it on: members are built in this order
    // and destroyed in reverse, so the boxes outlive the emulator.
    platform::RecordingMessageBoxes boxes;
    std::unique_ptr<emulator::Emulator> emu;
};

TEST_F(Windows, AKindCarriedTwiceStaysOnTheLowerOutputAndOutputsAbove7LoseIt) {
    for (const int32_t o : {2, 6}) {
        Meter(o).MeterEnable = 255;
        Meter(o).MeterSelect = 1;
    }
    Meter(12).MeterEnable = 255;
    Meter(12).MeterSelect = 5;
    SYS83ConfigModel config = Config();
    config.InitialiseOptionsForm();
    // Row 0 of a list is "Not Used", so row n means output n - 1 and output 2 shows as row 3. The
    // list's index is the kind less one.
    EXPECT_EQ(config.Lists.Meter[0], 3) << "\"Meters 4\"";
    EXPECT_EQ(Meter(2).MeterSelect, 1);
    // The higher duplicate loses its enable as well as its kind, which leaves kind 1 on output 2
    // alone.
    EXPECT_EQ(Meter(6).MeterSelect, 0);
    EXPECT_EQ(Meter(6).MeterEnable, 0);
    EXPECT_EQ(config.Lists.Meter[4], 0) << "Refill only on output 12: \"Not Used\"";
    EXPECT_EQ(Meter(12).MeterSelect, 0);
    // The clicked list wins over another naming the same output.
    config.ClickMeterList(1, 3);  // Cash Out on output 2
    // List 1 assigns kind 2 and row 3 is output 2, so the kind 1 kept there until now is
    // overwritten.
    EXPECT_EQ(Meter(2).MeterSelect, 2);
    config.ClickSolenoidList(3, 2);  // 50p on output 1
    EXPECT_EQ(emu->Solenoids.At(1, 0).CoinSelect, 4);
    EXPECT_EQ(emu->Solenoids.At(1, 0).CoinEnabled, 255);
}

TEST_F(Windows, DipBoxesFeedTheBanksAndTextBoxesCorrectThemselves) {
    SYS83ConfigModel config = Config();
    config.ClickDip(14, true);
    // Box 8 would be bit 0 of port B, so box 14 is bit 6, or 0x40.
    EXPECT_EQ(SYS83KitOf(*emu).DipPorts.PortBIn & 0x40, 0x40);
    EXPECT_EQ(SYS83KitOf(*emu).Options.DIPs[14], 1);
    EXPECT_EQ(emu->Switches.At(63, 0).State, 0) << "no switch changes on the System 83";
    config.SetFPSText("0");
    EXPECT_EQ(SYS83KitOf(*emu).Options.FPSDefault, 60);
    // 1,000,000 / 60 is 16666.67, and the fraction is dropped.
    EXPECT_EQ(emu->Run.CyclesPerFrame, 16666);
    // Assigning the field skips the correction in SetFPSText, which would have turned "0" into 60.
    config.FPSText = "0";
    config.ClickAuto(true);
    EXPECT_EQ(SYS83KitOf(*emu).Options.FPSDefault, 0) << "Auto takes the text as it stands";
    config.SetMinLevelText("300");
    EXPECT_EQ(config.MinLevelText, "255");
    EXPECT_EQ(SYS83KitOf(*emu).Options.MinDimLevel, 255);
    config.SetFadeText("45000");
    EXPECT_EQ(emu->Layout.Lamps[200].LampFadeTime, 45000);
}

TEST_F(Windows, PercentKeyDrivesSwitches48To51) {
    struct Case {
        int32_t index;
        std::array<int32_t, 4> states;  // switches 48-51
    };
    for (const Case c :
         {Case{6, {0, 1, 1, 0}}, {15, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}}, {16, {0, 0, 0, 0}}}) {
        // Closing all four switches first gives the zeros in a case their meaning: the call must
        // open switches too. 6 is binary 0110 and leaves 49 and 50 closed; 16 needs a fifth bit
        // and leaves all four open.
        SetPercentKey(emu->Switches, 0, 15);
        SetPercentKey(emu->Switches, 0, c.index);
        for (int32_t b = 0; b < 4; ++b)
            EXPECT_EQ(emu->Switches.At(48 + b, 0).State, c.states[static_cast<size_t>(b)])
                << c.index << " switch " << 48 + b;
    }
    EXPECT_EQ(kMPU3DipSwitches[13], 50);
    EXPECT_EQ(kMPU3DipSwitches[14], 63) << "DIP box 14 is switch 63";
}

TEST_F(Windows, SwitchWindowNamesTubesAndCoins) {
    SYS83IOModel io(emu->Switches, emu->CurrentProfile);
    // Named before the load, so InitialiseSwitches keeps it, while the unnamed switch 12 receives
    // a default name.
    emu->Switches.At(3, 0).Name = "Hold";
    io.InitialiseSwitches();
    EXPECT_EQ(io.SwitchName(12), "Switch 12");
    EXPECT_EQ(emu->Switches.At(12, 0).Name, "Switch 12") << "stored";
    EXPECT_EQ(io.SwitchName(3), "Hold");
    io.ClickTube(1, true);
    EXPECT_TRUE(io.SwitchOn(6));
    io.ClickTube(1, false);
    EXPECT_FALSE(io.SwitchOn(6));
    // "10p": switch 9 for the configuration window's coin delay.
    sys83::SYS83Board& board = SYS83KitOf(*emu).Board();
    board.PressCoinSwitch(SYS83IOModel::kCoinSwitches[3], ValOf("1500"));
    EXPECT_EQ(emu->Switches.At(9, 0).State, 1);
    EXPECT_EQ(board.Loop().CoinDelay, 1500);
    // The window shows the switches as of its last load or activation.
    EXPECT_FALSE(io.SwitchOn(9));
    emu->Switches.At(3, 0).Name = "Nudge";
    EXPECT_EQ(io.SwitchName(3), "Hold");
    io.InitialiseSwitches();
    EXPECT_TRUE(io.SwitchOn(9));
    EXPECT_EQ(io.SwitchName(3), "Nudge");
    // 1500 cycles are the whole CoinDelay set by the press, so a single call ends the pulse.
    board.RunCoinMechs(1500);
    EXPECT_EQ(emu->Switches.At(9, 0).State, 0) << "the pulse's end drops every coin switch";
    EXPECT_TRUE(io.SwitchOn(9));
}

TEST_F(Windows, ALayoutLoadFeedsTheDipBanksAndTheGraphicOptions) {
    SYS83KitOf(*emu).Options.DIPs[3] = 1;
    SYS83KitOf(*emu).Options.DIPs[9] = 7;  // any non-zero entry is on
    emu->Layout.Settings.LayoutBackBright = 90;
    emulator::EmulatorBoards boards(*emu);
    boards.Find(core::TechType::System83)->ReloadConfigWindow();
    // This is the kit's own model, the one ReloadConfigWindow fills, and not a fresh one from the
    // fixture's Config().
    const SYS83ConfigModel& config = SYS83KitOf(*emu).Config();
    EXPECT_TRUE(config.Dips[3]);
    EXPECT_TRUE(config.Dips[9]);
    EXPECT_EQ(SYS83KitOf(*emu).Options.DIPs[9], 1);
    // Box 3 is bit 3 of port A (0x08); box 9 is bit 1 of port B (0x02).
    EXPECT_EQ(SYS83KitOf(*emu).DipPorts.PortAIn & 0x08, 0x08);
    EXPECT_EQ(SYS83KitOf(*emu).DipPorts.PortBIn & 0x02, 0x02);
    EXPECT_EQ(config.BackBrightText, "90");
    EXPECT_EQ(config.BackBrightScroll, 90);
}

// The hardware window: the plug K labels of its load, the board's latches
// in binary, and "Stop" resetting the System 83 where the MPU3 only stops.
TEST_F(Windows, HardwareWindowShowsTheLatchesAndStopResets) {
    sys83::SYS83Board& board = SYS83KitOf(*emu).Board();
    HWDebugModel hw(board, emu->Debug);
    EXPECT_EQ(hw.PinKLabel[0], "Pin 4");
    EXPECT_EQ(hw.PinKLabel[10], "Pin 14");
    EXPECT_EQ(hw.PlugKLabel[0], "Alpha Display");
    EXPECT_EQ(hw.PlugKLabel[1], "Unknown / Unused");
    EXPECT_EQ(hw.PlugKLabel[10], "Lamp Data 4/8");
    // The ACIA as its reset leaves it: transmit register empty.
    EXPECT_EQ(hw.StatusOut, "00000010");
    EXPECT_EQ(hw.ControlOut, "00000000");
    EXPECT_EQ(hw.Hz50Input, "10000");
    // From here the values go straight into the board, and the model's strings keep their old text
    // until Poll reads them.
    board.Latches().PlugK[2] = 0x81;
    board.Latches().DataLatch = 0x5A;
    board.OutputLatches().I4099Latches[9] = 0x0F;
    board.Interrupts().NmiPending = 1;
    board.CPU().regs.TotalCycles = 5000;
    board.Loop().NMICycles = 4321;
    hw.Poll();
    EXPECT_EQ(hw.Hz50Current, "4321") << "the cycles toward the next NMI";
    EXPECT_EQ(hw.PinKOut[2], "10000001");
    EXPECT_EQ(hw.DataLatch, "01011010");
    EXPECT_EQ(hw.LampOut[0], "00001111") << "latch 9 is the first lamp bank";
    EXPECT_EQ(hw.NMIOut[0], "1");
    EXPECT_EQ(hw.TotalCyclesOut, "5000");
    // The click only leaves a request pending. The reset happens in ServeRunRequests, which also
    // refreshes the strings, since no Poll follows it.
    hw.CMDStop_Click();
    ASSERT_TRUE(hw.RunRequestsPending());
    hw.ServeRunRequests();
    EXPECT_EQ(hw.DataLatch, "00000000") << "Stop ran the board's reset";
}

}  // namespace
}  // namespace orvex::mpu3sys83::test
