/*
 * Tests the I/O viewer's model: switch boxes, coin buttons, S10 coin buttons and output lamps.
 * Ticks and names write straight into the switch table of the current profile, and coin buttons
 * act on PIA 3 and start a timed pulse. In the other direction, Poll redraws the boxes when
 * something else has changed a switch, and the lamps when the board has published a debug refresh.
 * The form is handed a callback that tells it whether a challenge is on.
 */
#include "boards/mpu4/windows/mpu4_io_form.h"

#include "emulator/mpu4_kit.h"
#include "mpu4/mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class IOForm : public Mpu4Fixture {
  protected:
    // Builds the form on first use, so a test can set the profile, switches and options
    // beforehand. The callback captures the fixture and reads the flag when called, so a later
    // change to challenge still counts.
    MPU4IOFormModel& Form() {
        if (!form) form = std::make_unique<MPU4IOFormModel>(*emu, [this] { return challenge; });
        return *form;
    }

    bool challenge = false;
    std::unique_ptr<MPU4IOFormModel> form;
};

TEST_F(IOForm, InitialiseNumbersTheBoxesAndRefreshEmptiesNullNames) {
    emu->CurrentProfile = 2;
    Switch(5).State = 1;
    Switch(5).Name = "Start";
    Switch(9).Name = "NULL";
    EXPECT_EQ(Form().SwitchCaption[47], "SW");

    // Initialising copies names as they are, so "NULL" appears in the box. Only the refresh below
    // empties it, and it does so in the switch table as well as in the box.
    Form().InitialiseSwitches();
    EXPECT_EQ(Form().SwitchCaption[0], "Sw:0");
    EXPECT_EQ(Form().SwitchCaption[47], "Sw:47");
    EXPECT_EQ(Form().SwitchIn[5].Value(), 1);
    EXPECT_EQ(Form().SwitchText[5].Value(), "Start");
    EXPECT_EQ(Form().SwitchText[9].Value(), "NULL");
    EXPECT_EQ(Switch(9).Name, "NULL");

    Form().RefreshSwitches();
    EXPECT_EQ(Form().SwitchText[9].Value(), "");
    EXPECT_EQ(Switch(9).Name, "");
    EXPECT_EQ(Switch(5).Name, "Start");
}

TEST_F(IOForm, TicksAndNamesWriteTheCurrentProfile) {
    emu->CurrentProfile = 3;
    Form().InitialiseSwitches();
    Form().SwitchIn[12].Set(1);
    Form().SwitchText[12].Set("Hold 1");
    EXPECT_EQ(Switch(12).State, 1);
    EXPECT_EQ(Switch(12).Name, "Hold 1");
    EXPECT_EQ(emu->Switches.At(12, 0).State, 0);
    Form().SwitchIn[12].Set(0);
    EXPECT_EQ(Switch(12).State, 0);
}

TEST_F(IOForm, CoinButtonsOrTheirPatternIntoTheCoinPort) {
    struct Case {
        int32_t marsType;
        std::vector<int32_t> buttons;
        int32_t irb;
    };
    const Case cases[] = {
        {0, {0}, 0x80},
        {0, {5}, 0x04},
        {0, {1, 3}, 0x50},
        {1, {0}, 0x58},
        {1, {1}, 0xB0},
        {1, {4}, 0xF8},
        {1, {5}, 0x10},
        {1, {2, 3}, 0xF8},  // "20p" then "10p" before the delay
                            // ends
        {2, {0, 1}, 0x00},  // an unknown mechanism wires nothing
    };
    for (const Case& c : cases) {
        // Clicks only add bits, so the port is cleared for each case. With type 0, button b sets
        // bit 7 - b: buttons 1 and 3 give 0x40 | 0x10 = 0x50. With type 1 a button sets several
        // bits at once, and two clicks are combined in the same way.
        Pia(3).IRB = 0;
        Pia(3).CB1 = 0;
        MPU4KitOf(*emu).Options.MarsType = c.marsType;
        for (int32_t b : c.buttons) Form().CoinSwitch_Click(b);
        EXPECT_EQ(Pia(3).IRB, c.irb)
            << "MarsType " << c.marsType << " first button " << c.buttons[0];
        // CB1 follows bit 7 of the port: 0xB0 raises it, 0x58 does not.
        EXPECT_EQ(Pia(3).CB1, (c.irb >> 7) & 1);
    }
    Form().CoinSwitch_Click(6);  // no such button
    Form().CoinSwitch_Click(-1);
}

TEST_F(IOForm, CoinPulseComesFromTheConfigurationWindowsDelayText) {
    EXPECT_FALSE(emu->KitFor(core::TechType::MPU4)->ConfigLoaded());
    MPU4KitOf(*emu).Options.CoinDelay = 5000;
    Form().CoinSwitch_Click(0);
    EXPECT_TRUE(emu->KitFor(core::TechType::MPU4)->ConfigLoaded());  // loaded for the delay
    EXPECT_EQ(emu->Run.CoinPulseLeft, 5000);

    // The text is rounded, not cut off: 12345.5 gives 12346. A result of 0 is raised to 1 so that
    // the countdown has an end to reach.
    MPU4KitOf(*emu).Config().CoinDelayTxt.Set("12345.5");
    Form().CoinSwitch_Click(1);
    EXPECT_EQ(emu->Run.CoinPulseLeft, 12346);

    // A delay of 0 would leave the coin inputs closed for good.
    MPU4KitOf(*emu).Config().CoinDelayTxt.Set("0");
    Form().CoinSwitch_Click(1);
    EXPECT_EQ(emu->Run.CoinPulseLeft, 1);
}

TEST_F(IOForm, CoinInputOnAnOutputBitLeavesCB1Alone) {
    // Makes bit 7 an output. The coin pattern still reaches the input register, but the line that
    // normally follows this bit must not move.
    Pia(3).DDRB = 0x80;
    Form().CoinSwitch_Click(0);
    EXPECT_EQ(Pia(3).IRB, 0x80);
    EXPECT_EQ(Pia(3).CB1, 0);
}

TEST_F(IOForm, S10ButtonsCloseTheInSwitchesAndStartTheSequence) {
    // Four entries belong to each mechanism: two "In" switches, then two "Out" switches. Button 0
    // thus closes 20 and 21 and leaves 22 open, and button 2 meets 70 and -1.
    MPU4KitOf(*emu).Options.S10Switches = {20, 21, 22, 23, 24, 25, 26, 27, 70, -1, 0, 0};
    MPU4KitOf(*emu).Options.S10Delay = {3000, 0, 500};
    Form().InitialiseSwitches();
    Form().S10CoinCmd_Click(0);
    EXPECT_EQ(Switch(20).State, 1);
    EXPECT_EQ(Switch(21).State, 1);
    EXPECT_EQ(Switch(22).State, 0);
    EXPECT_EQ(Form().SwitchIn[21].Value(), 1);  // redrawn
    EXPECT_EQ(Board().Coins().S10CoinMech[0].Timer, 3000);

    Form().S10CoinCmd_Click(1);
    EXPECT_EQ(Board().Coins().S10CoinMech[1].Timer, 1);  // a delay of 0 still ends
    // Numbers naming no switch close nothing.
    Form().S10CoinCmd_Click(2);
    EXPECT_EQ(Board().Coins().S10CoinMech[2].Timer, 500);
}

TEST_F(IOForm, DuringAChallengeOnlyTheSwitchBoxesWork) {
    challenge = true;
    // Real settings are given here so that a button that still worked would be noticed, by switch
    // 30 closing or the timer reading 100.
    MPU4KitOf(*emu).Options.S10Switches[0] = 30;
    MPU4KitOf(*emu).Options.S10Delay[0] = 100;
    Form().CoinSwitch_Click(0);
    Form().S10CoinCmd_Click(0);
    EXPECT_EQ(Pia(3).IRB, 0);
    EXPECT_EQ(emu->Run.CoinPulseLeft, 0);
    EXPECT_EQ(Switch(30).State, 0);
    EXPECT_EQ(Board().Coins().S10CoinMech[0].Timer, 0);
    Form().SwitchIn[30].Set(1);
    EXPECT_EQ(Switch(30).State, 1);
}

TEST_F(IOForm, OutputLampsFollowTheDebugRefreshWhileEnabled) {
    // Creates the form before the refresh, so the lamps stay dark because the viewer is not
    // enabled, and not because no form was there to receive it.
    Form();
    Pia(5).ORB = 0x81;
    Pia(6).ORB = 0x02;
    Board().UpdateDebug();
    Form().Poll();
    EXPECT_FALSE(Form().MeterLED[0]);  // not enabled yet

    Form().IOEnableIn.Set(1);
    EXPECT_EQ(Form().IOViewerEnable, 1);
    Form().Poll();
    EXPECT_FALSE(Form().MeterLED[0]);  // no refresh since
    Board().UpdateDebug();
    Form().Poll();
    // Lamp n shows bit n: 0x81 on PIA 5 lights meter lamps 0 and 7, and 0x02 on PIA 6 lights triac
    // lamp 1.
    EXPECT_TRUE(Form().MeterLED[0]);
    EXPECT_FALSE(Form().MeterLED[1]);
    EXPECT_TRUE(Form().MeterLED[7]);
    EXPECT_TRUE(Form().TriacLED[1]);
    EXPECT_FALSE(Form().TriacLED[0]);

    // The refresh shows the ports even with the per-access debug work off.
    emu->Debug.DebugDisabled[0] = 1;
    Pia(5).ORB = 0x02;
    Board().UpdateDebug();
    Form().Poll();
    EXPECT_FALSE(Form().MeterLED[0]);
    EXPECT_TRUE(Form().MeterLED[1]);

    // Unticked, the lamps stay as last drawn.
    Form().IOEnableIn.Set(0);
    Pia(5).ORB = 0;
    Board().UpdateDebug();
    Form().Poll();
    EXPECT_TRUE(Form().MeterLED[1]);
}

TEST_F(IOForm, RedrawsWhenKeyPlugsCoinSequencesOrTheTestReleaseChangeSwitches) {
    Form().InitialiseSwitches();
    MPU4KitOf(*emu).Config().StakeKeyCombo.Set(5);  // "30p": switch 7
    // The switch is already closed in the table, but the box keeps its old value until Poll
    // notices the change.
    EXPECT_EQ(Form().SwitchIn[7].Value(), 0);
    Form().Poll();
    EXPECT_EQ(Form().SwitchIn[7].Value(), 1);

    // The board's S10 sequence closes the "Out" switches on its own.
    Program({0x20, 0xFE});  // BRA *
    MPU4KitOf(*emu).Options.S10Switches = {40, 41, 42, 43};
    MPU4KitOf(*emu).Options.S10Delay[0] = 1000000;
    Form().S10CoinCmd_Click(0);
    Board().Start();
    // State 2 is the stage in which the "Out" switches are closed. The limit of 100 slices makes a
    // stuck sequence fail the checks below instead of hanging the test.
    for (int32_t i = 0; i < 100 && Board().Coins().S10CoinMech[0].State != 2; ++i)
        Board().RunSlice();
    EXPECT_EQ(Switch(42).State, 1);
    EXPECT_EQ(Form().SwitchIn[42].Value(), 0);
    Form().Poll();
    EXPECT_EQ(Form().SwitchIn[42].Value(), 1);
    // The "In" switch closed by the click has opened again by this stage, and the same Poll must
    // show that too.
    EXPECT_EQ(Form().SwitchIn[40].Value(), 0);

    // Switches > Test closes switch 21 and shows it; the board opens it
    // again on its own.
    Switch(21).State = 1;
    Board().HoldTestSwitch(21, 2);
    Form().RefreshSwitches();
    ASSERT_EQ(Form().SwitchIn[21].Value(), 1);
    for (int32_t i = 0; i < 100 && Switch(21).State != 0; ++i) Board().RunSlice();
    // The box still shows the switch as closed at this point, so the last check depends on Poll
    // alone.
    ASSERT_EQ(Switch(21).State, 0);
    Form().Poll();
    EXPECT_EQ(Form().SwitchIn[21].Value(), 0);
}

}  // namespace
}  // namespace orvex::mpu4::test
