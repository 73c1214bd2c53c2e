#include "boards/mpu4/mpu4_config.h"
#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class Config : public Mpu4Fixture {
  protected:
    // The states of the switches, first most significant, as a number.
    int32_t Bits(std::initializer_list<int32_t> switches) {
        int32_t value = 0;
        for (int32_t s : switches) value = value * 2 + emu->Switches.At(s, 0).State;
        return value;
    }
};

TEST_F(Config, KeyPlugsSetTheirSwitches) {
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    const int64_t refreshes = c.SwitchWindowRefreshes;
    c.JPKeyCombo.Set(3);  // "£5"
    EXPECT_EQ(Bits({11, 10, 9, 8}), 0b1000);
    c.JPKeyCombo.Set(4);  // "£6"
    EXPECT_EQ(Bits({11, 10, 9, 8}), 0b0011);
    EXPECT_EQ(emu->PriceKeys.DecalPrize[0], 4);

    c.StakeKeyCombo.Set(5);  // "30p"
    EXPECT_EQ(Bits({7, 6, 5}), 0b100);
    c.StakeKeyCombo.Set(4);  // "25p"
    EXPECT_EQ(Bits({7, 6, 5}), 0b011);
    c.StakeKeyCombo.Set(1);  // "5p" as "None"
    EXPECT_EQ(Bits({7, 6, 5}), 0);

    c.PercentKeyCombo.Set(9);
    EXPECT_EQ(Bits({15, 14, 13, 12}), 9);
    EXPECT_EQ(c.SwitchWindowRefreshes - refreshes, 6);
}

TEST_F(Config, MeterListsShareOutputs) {
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    c.MeterLists[0].Set(3);  // Cash In on "Meters 4"
    EXPECT_EQ(Meter(2).MeterSelect, 1);
    c.MeterLists[4].Set(3);  // Refill on the same output
    EXPECT_EQ(Meter(2).MeterSelect, 5);
    EXPECT_EQ(c.MeterLists[0].Value(), 3);
    c.MeterLists[0].Set(5);  // Cash In moves: the old output is freed ... and retaken by Refill
    EXPECT_EQ(Meter(4).MeterSelect, 1);
    EXPECT_EQ(Meter(2).MeterSelect, 5);
    c.MeterLists[4].Set(0);
    EXPECT_EQ(Meter(2).MeterSelect, 0);
    EXPECT_EQ(Meter(2).MeterEnable, 0);

    c.SolenoidLists[2].Set(9);  // 20p on "Triacs 1"
    EXPECT_EQ(Coin(8).CoinSelect, 3);
    EXPECT_EQ(Coin(8).CoinEnabled, 255);
}

TEST_F(Config, TextBoxesAndChecks) {
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    c.MinLevelTxt.Set("300");
    EXPECT_EQ(c.MinLevelTxt.Value(), "255");
    EXPECT_EQ(MPU4KitOf(*emu).Options.MinDimLevel, 255);
    // A layout without a frame rate shows its 0, which the box's handler
    // takes as 60 frames a second.
    EXPECT_EQ(c.DefaultFPSTxt.Value(), "0");
    EXPECT_EQ(MPU4KitOf(*emu).Options.FPSDefault, 60);
    EXPECT_EQ(emu->Run.CyclesPerFrame, 28666);
    c.DefaultFPSTxt.Set("30");
    c.DefaultFPSTxt.Set("0");
    EXPECT_EQ(MPU4KitOf(*emu).Options.FPSDefault, 60);
    EXPECT_EQ(emu->Run.CyclesPerFrame, 28666);
    c.DefaultFPSTxt.Set("abc");
    EXPECT_EQ(MPU4KitOf(*emu).Options.FPSDefault, 60);
    c.GamLink7Check.Set(0);
    EXPECT_EQ(MPU4KitOf(*emu).Options.Link7, 1);
    c.FadeTimeTxt.Set("2.5");  // halves go to the even integer
    EXPECT_EQ(MPU4KitOf(*emu).Options.FadeTime, 2);
    EXPECT_EQ(emu->Layout.Lamps[255].LampFadeTime, 2);
    c.HopperSelectCombo.Set(2);
    c.HopperEnableChk.Set(1);
    EXPECT_EQ(MPU4KitOf(*emu).Options.HopperType, 3);
    EXPECT_FALSE(c.SolenoidsFrameEnabled);
    c.HopperEnableChk.Set(0);
    EXPECT_EQ(MPU4KitOf(*emu).Options.HopperType, 0);
    c.AutoSpeedChk.Set(1);
    EXPECT_EQ(emu->Run.AutoSpeed, 1);
}

TEST_F(Config, InitialisingAppliesTheLoadedLayout) {
    MPU4KitOf(*emu).Options.Link7 = 1;
    MPU4KitOf(*emu).Options.FadeTime = 4000;
    MPU4KitOf(*emu).Options.GlowTime = 2000;
    MPU4KitOf(*emu).Sound.SoundAlternate = 1;  // not an NEC machine: dropped
    emu->PriceKeys.DecalPrize[0] = 3;
    emu->Switches.At(50, 0).State = 1;
    Meter(6).MeterEnable = 255;
    Meter(6).MeterSelect = 2;
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    EXPECT_EQ(c.GamLink7Check.Value(), 0);
    EXPECT_EQ(emu->Layout.Lamps[10].LampFadeTime, 4000);
    EXPECT_EQ(emu->Layout.Lamps[10].LampGlowTime, 2000);
    EXPECT_EQ(Bits({11, 10, 9, 8}), 0b1000);
    EXPECT_EQ(c.DIPs[2].Value(), 1);
    EXPECT_EQ(c.MeterLists[1].Value(), 7);
    EXPECT_EQ(c.MeterLists[0].Value(), 0);
    EXPECT_EQ(Meter(6).MeterSelect, 2);
    EXPECT_EQ(MPU4KitOf(*emu).Sound.SoundAlternate, 0);
    EXPECT_FALSE(c.AltDriveEnabled);
    EXPECT_EQ(MPU4KitOf(*emu).Options.PrizeEnable, 0);
}

TEST_F(Config, InitialisingKeepsTheShownOutputsAndTheFirstOfTwoRecords) {
    // Two records of one kind, as a stored layout may carry them: the
    // first keeps the kind, the later one is freed.
    Meter(2).MeterEnable = Meter(9).MeterEnable = 255;
    Meter(2).MeterSelect = Meter(9).MeterSelect = 3;
    Coin(4).CoinEnabled = Coin(12).CoinEnabled = 255;
    Coin(4).CoinSelect = Coin(12).CoinSelect = 6;
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    EXPECT_EQ(c.MeterLists[2].Value(), 3);
    EXPECT_EQ(Meter(2).MeterSelect, 3);
    EXPECT_EQ(Meter(9).MeterSelect, 0);
    EXPECT_EQ(Meter(9).MeterEnable, 0);
    EXPECT_EQ(c.SolenoidLists[5].Value(), 5);
    EXPECT_EQ(Coin(12).CoinSelect, 0);

    // Refill takes Cash In's output; activating the window again leaves
    // Cash In showing it.
    c.MeterLists[0].Set(5);
    c.MeterLists[4].Set(5);
    c.InitialiseOptionsForm();
    EXPECT_EQ(c.MeterLists[0].Value(), 5);
    EXPECT_EQ(c.MeterLists[4].Value(), 5);
    EXPECT_EQ(Meter(4).MeterSelect, 5);
}

}  // namespace
}  // namespace orvex::mpu4::test
