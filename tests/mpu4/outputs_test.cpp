#include "emulator/board_kit.h"
#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class Outputs : public Mpu4Fixture {
  protected:
    Outputs() {
        Board().Reset();
        for (int32_t p = 1; p <= 6; ++p) DataMode(p);
    }
    render::LampRecord& Lamp(int32_t n) { return emu->Layout.Lamps[static_cast<size_t>(n)]; }
    render::Segs7Record& Digit(int32_t n) { return emu->Layout.Segs7[static_cast<size_t>(n)]; }
    // Ticks the meters n times (each tick is 1000 instructions of the loop).
    void MeterTicks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Board().RunMeters();
    }
};

TEST_F(Outputs, LampBytesLightAtTheStrobesNextVisit) {
    emu->Strobe.CurrentStrobe = 0;
    emu->Strobe.StrobeCycles[0] = 1000;
    Board().MPU4Write8(0x0A00, 0x01);
    EXPECT_EQ(Lamp(0).LampOnTime, -8000);  // latched only: the slot's old byte drove it
    EXPECT_EQ(Lamp(0).LampOffTime, 8000);

    emu->Strobe.StrobeCycles[0] = 1000;
    Lamp(0).LampOffTime = 0;
    Lamp(9).LampOffTime = 0;
    Board().MPU4Write8(0x0A00, 0x00);
    EXPECT_EQ(Lamp(0).LampOnTime, 8000);  // eight lit steps of 1000
    EXPECT_EQ(Lamp(0).LampOnTimeHeld, 8000);
    EXPECT_EQ(Lamp(9).LampOffTime, 1000);  // outside the group: one dark step
    EXPECT_EQ(emu->Strobe.StrobeCycles[0], 0);

    for (int i = 0; i < 3; ++i) {
        emu->Strobe.StrobeCycles[0] = 4000000;
        Board().MPU4Write8(0x0A00, 0x01);
    }
    EXPECT_EQ(Lamp(0).LampOnTime, render::kLampTimeLimit);
    EXPECT_GE(Lamp(9).LampOnTime, -render::kLampTimeLimit);
    EXPECT_LE(Lamp(9).LampOffTime, render::kLampTimeLimit);
}

TEST_F(Outputs, LampExtenderType2ActsOnClockEdgesOnly) {
    MPU4KitOf(*emu).Options.LampExtender = 2;
    emu->Strobe.StrobeCycles[3] = 500;
    Board().MPU4Write8(0x0C00, 0x3F);  // clock low as before: nothing
    EXPECT_EQ(Lamp(130).LampOffTime, 0);
    Board().MPU4Write8(0x0C00, 0x80);  // rising edge: the low extender bank
    EXPECT_EQ(Lamp(130).LampOffTime, 500 * 6);
    EXPECT_EQ(emu->Strobe.StrobeCycles[3], 0);
}

TEST_F(Outputs, SegmentWritesAndTimers) {
    emu->Strobe.CurrentStrobe = 2;
    Board().MPU4Write8(0x0B00, 0x01);
    EXPECT_EQ(Digit(2).Segs7SegLit[7], 1);
    EXPECT_EQ(Digit(2).Segs7SegOnTime[7], 30);
    EXPECT_EQ(Digit(2).Segs7SegLit[6], 0);

    MPU4KitOf(*emu).Options.Seg7Extender = 1;
    Pia(2).ORA = 0xFE;
    emu->Strobe.CurrentStrobe = 0;
    Board().MPU4Write8(0x0C02, 0x05);  // select lines 0 and 2 rise
    EXPECT_NE(Digit(7).Segs7SegLit[7], 0);
    EXPECT_NE(Digit(23).Segs7SegLit[7], 0);
    EXPECT_EQ(Digit(15).Segs7SegLit[7], 0);
    EXPECT_EQ(Digit(7).Segs7SegOnTime[7], 25);

    Board().CPU().regs.InstrCycles = 10;
    Board().UpdateSegmentTimers();
    EXPECT_EQ(Digit(7).Segs7SegOnTime[7], 15);
    Board().UpdateSegmentTimers();
    Board().UpdateSegmentTimers();
    EXPECT_EQ(Digit(7).Segs7SegLit[7], 1);  // the hold went below 0 on this edge
    Board().UpdateSegmentTimers();
    EXPECT_EQ(Digit(7).Segs7SegLit[7], 0);
}

// The peripherals viewer reads the levels the frame update keeps: a digit's
// segment shows while its write holds it and goes dark once the hold ends.
TEST_F(Outputs, TheViewerShowsTheSegmentsAFrameHolds) {
    emulator::BoardKit& kit = *emu->KitFor(core::TechType::MPU4);
    emulator::ViewerPicture shown;
    emu->Strobe.CurrentStrobe = 2;
    Board().MPU4Write8(0x0B00, 0x01);
    Board().UpdateMPU4Peripherals();
    kit.ViewerDisplays(shown);
    ASSERT_TRUE(shown.Kinds.Segments);
    EXPECT_GT(shown.SegmentLevels[2 * 8 + 7], 0);
    EXPECT_EQ(shown.SegmentLevels[2 * 8 + 6], 0);

    Board().CPU().regs.InstrCycles = 40;
    Board().UpdateSegmentTimers();
    Board().UpdateSegmentTimers();
    Board().UpdateMPU4Peripherals();
    kit.ViewerDisplays(shown);
    EXPECT_EQ(shown.SegmentLevels[2 * 8 + 7], 0);
}

TEST_F(Outputs, MeterPulsesCountOnceAtTheEighteenthTick) {
    Meter(0).MeterEnable = 255;
    Meter(0).MeterSelect = static_cast<int32_t>(MPU4MeterKind::CashIn);
    Meter(15).MeterEnable = 255;
    Board().MPU4Write8(0x0E02, 0x01);
    MeterTicks(17);
    EXPECT_EQ(Meter(0).MeterValue, 0);
    MeterTicks(1);
    EXPECT_EQ(Meter(0).MeterValue, 1);
    MeterTicks(50);
    EXPECT_EQ(Meter(0).MeterValue, 1);
    EXPECT_EQ(stats.pulses[0], 1);
    Board().MPU4Write8(0x0E02, 0x00);
    EXPECT_TRUE(Logged("Internal:\tMeter 0 was tested"));  // 18,000 is below 25,000

    Board().MPU4Write8(0x0E02, 0x01);
    MeterTicks(5);
    Board().MPU4Write8(0x0E02, 0x00);
    EXPECT_EQ(Meter(0).MeterValue, 1);  // too short to count

    Board().MPU4Write8(0x0F02, 0x80);
    MeterTicks(18);
    EXPECT_EQ(Meter(15).MeterValue, 1);
    ASSERT_FALSE(sound.writes.empty());
    EXPECT_EQ(sound.writes.back().chip, "click");
    EXPECT_EQ(sound.writes.back().b, 57600);
}

TEST_F(Outputs, PayoutCountsRisingEdgesAndDimsFading) {
    MPU4KitOf(*emu).Options.FadeTime = 1234;
    Coin(0).CoinEnabled = Coin(1).CoinEnabled = 255;
    Coin(0).CoinSelect = static_cast<int32_t>(MPU4SolenoidCoin::Token10p);
    online.gameRunning = true;
    Board().MPU4Write8(0x0E02, 0x01);
    Board().MPU4Write8(0x0E02, 0x01);
    EXPECT_EQ(Coin(0).CoinsPaid, 1);
    EXPECT_EQ(online.tokenOut, 10);
    Board().MPU4Write8(0x0E02, 0x03);
    EXPECT_EQ(Coin(0).CoinsPaid, 1);
    EXPECT_EQ(Coin(1).CoinsPaid, 1);
    EXPECT_EQ(emu->Layout.Lamps[200].LampFadeTime, 35000);
    EXPECT_EQ(samples.played, 2);
    Board().MPU4Write8(0x0E02, 0x00);
    EXPECT_EQ(emu->Layout.Lamps[200].LampFadeTime, 1234);
    Board().MPU4Write8(0x0E02, 0x01);
    EXPECT_EQ(Coin(0).CoinsPaid, 2);
}

TEST_F(Outputs, FifthReelOnTheMeterPort) {
    MPU4KitOf(*emu).Options.ReelExtender = {1, 2};  // five reels, "M2-5"
    Meter(2).MeterEnable = Meter(6).MeterEnable = 255;
    Coin(2).CoinEnabled = 255;
    Board().MPU4Write8(0x0E02, 0x04 | 0x40);
    EXPECT_EQ(Board().ReelStates()[4].ReelCoilPattern, 1);
    EXPECT_EQ(Coin(2).CoinsPaid, 0);  // bit 2 drives the reel, not the payout
    EXPECT_EQ(Meter(2).MeterLevel, 0);
    EXPECT_EQ(Meter(6).MeterLevel, 0x40);
    EXPECT_EQ(Pia(5).IRB & 0x80, 0x80);  // sense from bits 0, 1 and 6

    MPU4KitOf(*emu).Options.ReelExtender = {2, 0};  // six reels: no outputs at all
    Board().MPU4Write8(0x0E02, 0x00);
    EXPECT_EQ(Meter(6).MeterLevel, 0x40);
}

// On auxiliary port 1 the fifth reel takes bits n-5 to n-2 of the byte for
// every drive position n from 5 on, the stored value taken as it comes.
TEST_F(Outputs, FifthReelOnAuxiliaryPortOne) {
    struct Row {
        int32_t position;
        int32_t value;
        int32_t pattern;
    };
    const Row rows[] = {{5, 0x0B, 0x0B}, {9, 0xF0, 0x0F}, {10, 0xE0, 0x07}, {12, 0x80, 0x01}};
    for (const Row& r : rows) {
        Board().ReelStates()[4].ReelCoilPattern = 0;
        MPU4KitOf(*emu).Options.ReelExtender = {1, r.position};
        Board().MPU4Write8(0x0C00, r.value);
        EXPECT_EQ(Board().ReelStates()[4].ReelCoilPattern, r.pattern) << r.position;
    }
}

TEST_F(Outputs, ClearLampsKeepsThePeak) {
    Lamp(3).LampOnTimeHeld = 77;
    Lamp(3).LampLevel = 9;
    Board().ClearLamps();
    EXPECT_EQ(Lamp(3).LampLevel, 0);
    EXPECT_EQ(Lamp(3).LampBrightness, 255.0);
    EXPECT_EQ(Lamp(3).LampOnTimeHeld, 77);
}

}  // namespace
}  // namespace orvex::mpu4::test
