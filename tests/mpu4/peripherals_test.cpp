#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class Peripherals : public Mpu4Fixture {
  protected:
    Peripherals() { Board().Reset(); }
    render::LampRecord& Lamp(int32_t n) { return emu->Layout.Lamps[static_cast<size_t>(n)]; }
    // Sets a lamp's drive so that the brightness rule gives `level` (glow and
    // fade times of 63 cycles make one level per cycle).
    void Drive(int32_t n, int32_t level) {
        render::LampRecord& lamp = Lamp(n);
        lamp.LampGlowTime = lamp.LampFadeTime = 63;
        lamp.LampStoredLevel = 0;
        if (level >= 0) {
            lamp.LampOnTime = level + 1;
            lamp.LampOffTime = 0;
        } else {
            lamp.LampOnTimeHeld = 1;
            lamp.LampOffTime = -level + 1;
        }
    }
    void Clock(int32_t line, int32_t level) {
        // CB2 of PIA6 is the clock, CA2 of PIA1 the data, CB2 of PIA1 the reset.
        if (line == 0) Pia(6).CB2Out = level;
        if (line == 1) Pia(1).CA2Out = level;
        Board().MPU4AlphaInput();
    }
    void SendByte(int32_t byte) {
        for (int32_t b = 7; b >= 0; --b) {
            Clock(1, (byte >> b) & 1);
            Clock(0, 1);
            Clock(0, 0);
        }
    }
};

TEST_F(Peripherals, LampLevelsBecomeBrightness) {
    Drive(1, 63);
    Drive(2, 1);
    Drive(3, 5);
    Board().UpdateMPU4Peripherals();
    EXPECT_EQ(Lamp(1).LampBrightness, 255.0);
    EXPECT_EQ(Lamp(2).LampBrightness, 131.0);
    EXPECT_EQ(Lamp(3).LampLit, 1);

    Drive(3, -3);
    Board().UpdateMPU4Peripherals();
    EXPECT_EQ(Lamp(3).LampLit, 0);
    Lamp(3).LampBrightness = 42.0;
    Drive(3, -5);
    Board().UpdateMPU4Peripherals();
    EXPECT_EQ(Lamp(3).LampPrevLevel, -5);
    EXPECT_EQ(Lamp(3).LampBrightness, 42.0);  // only the last level moves

    MPU4KitOf(*emu).Options.MinDimLevel = 200;
    Drive(2, 2);
    Board().UpdateMPU4Peripherals();
    EXPECT_EQ(Lamp(2).LampBrightness, 200.0);
}

TEST_F(Peripherals, PayingSolenoidDimsAndFlickersLitLamps) {
    Coin(4).CoinActive = 1;
    for (int i = 0; i < 50; ++i) {
        Drive(1, i % 2 ? 63 : 10);
        Board().UpdateMPU4Peripherals();
        if (i % 2) {
            EXPECT_GE(Lamp(1).LampBrightness, 191.0);
            EXPECT_LE(Lamp(1).LampBrightness, 211.0);
        }
    }
}

TEST_F(Peripherals, InvalidLampExtenderIsReportedOnce) {
    MPU4KitOf(*emu).Options.LampExtender = 7;
    Drive(1, 63);
    for (int i = 0; i < 3; ++i) Board().UpdateMPU4Peripherals();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error, Lamp Extender Value not valid");
    EXPECT_EQ(boxes.shown[0].title, "Error");
    EXPECT_EQ(Lamp(1).LampLit, 0);
}

TEST_F(Peripherals, AMeterTooWideForItsTextStopsTheMachine) {
    Program({0x20, 0xFE});  // BRA *
    MPU4KitOf(*emu).Options.FPSDefault = 50;
    Meter(0).MeterSelect = 2;
    Meter(0).MeterValue = 12;
    Meter(1).MeterSelect = 1;
    Meter(1).MeterValue = 100000000;
    Meter(2).MeterSelect = 3;
    Meter(2).MeterValue = 5;
    ASSERT_TRUE(Board().Start());
    // The first frame fails at meter 1, and so does the stop pass after it:
    // neither draws the panel.
    EXPECT_EQ(Board().RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_FALSE(Board().Running());
    EXPECT_EQ(frames.frames, 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Meter Value Too High!");
    ASSERT_FALSE(emu->Errors.Lines().empty());
    EXPECT_NE(emu->Errors.Lines().back().find("MPU4 Main Loop"), std::string::npos);
    EXPECT_EQ(stats.longTerm[1], 12.0);  // the meters before it were copied
    EXPECT_EQ(stats.longTerm[2], 0.0);

    // A count that fits its eight characters, even a negative one, is copied.
    Meter(1).MeterValue = -1234567;
    Board().UpdateMPU4Peripherals();
    EXPECT_EQ(stats.longTerm[0], -1234567.0);
    EXPECT_EQ(frames.frames, 1);
}

TEST_F(Peripherals, AlphanumericReceiver) {
    Pia(1).CB2Out = 1;
    SendByte(0x80);  // a command with no effect
    Clock(1, 0);
    EXPECT_EQ(emu->Layout.Alphas[0].AlphaByte, 0x80);
    SendByte('H');
    SendByte('I');
    Clock(1, 0);  // the last falling edge is taken at the next line change
    EXPECT_EQ(emu->Layout.Alphas[0].AlphaChars[0], 'H' & 0x3F);
    EXPECT_EQ(emu->Layout.Alphas[0].AlphaChars[1], 'I' & 0x3F);
    emu->Layout.Alphas[0].AlphaReverse = 1;
    EXPECT_EQ(Board().AlphaText().substr(0, 2), "HI");

    Pia(1).CB2Out = 0;
    Board().MPU4AlphaInput();  // reset held low
    Pia(1).CB2Out = 1;
    SendByte('Z');
    Clock(1, 1);
    EXPECT_EQ(emu->Layout.Alphas[0].AlphaChars[0], 'Z' & 0x3F);
}

TEST_F(Peripherals, SwitchStrobesOfTheCurrentProfileOnly) {
    emu->CurrentProfile = 3;
    emu->Switches.At(13, 5).Strobe = 9;
    Board().InitPeripherals();
    EXPECT_EQ(emu->Switches.At(13, 3).Strobe, 1);
    EXPECT_EQ(emu->Switches.At(13, 3).Bit, 5);
    EXPECT_EQ(emu->Switches.At(13, 5).Strobe, 9);
}

TEST_F(Peripherals, AlphaCharacterTable) {
    EXPECT_EQ(MPU4Board::AlphaCharText(1), "A");
    EXPECT_EQ(MPU4Board::AlphaCharText(29), "|");
    EXPECT_EQ(MPU4Board::AlphaCharText(34), "'");
    EXPECT_EQ(MPU4Board::AlphaCharText(44), ";");
    EXPECT_EQ(MPU4Board::AlphaCharText(58), "-");
    EXPECT_EQ(MPU4Board::AlphaCharText(62), "}");
    EXPECT_EQ(MPU4Board::AlphaCharText(48), "0");
}

}  // namespace
}  // namespace orvex::mpu4::test
