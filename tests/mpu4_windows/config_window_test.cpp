/*
 * Drives the model behind the configuration window directly, with no window drawn, and checks what
 * each list or tick box writes into the emulator's switch, meter and coin tables. The model comes
 * from the kit's Config(), and a Set takes effect at once.
 */
#include "boards/mpu4/mpu4_config.h"
#include "boards/mpu4/windows/mpu4_config_items.h"
#include "emulator/mpu4_kit.h"
#include "mpu4/mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

using ConfigWindow = Mpu4Fixture;

TEST_F(ConfigWindow, ListsOfferEveryOutputOnce) {
    ASSERT_EQ(kOutputItems.size(), 17u);
    EXPECT_EQ(kOutputItems[3], "Meters 4");
    EXPECT_EQ(kOutputItems[9], "Triacs 1");
    EXPECT_EQ(kMeterListCaptions.size(), MPU4KitOf(*emu).Config().MeterLists.size());
    EXPECT_EQ(kSolenoidListCaptions.size(), MPU4KitOf(*emu).Config().SolenoidLists.size());
    EXPECT_EQ(kJackpotKeyItems[3], "£5");
    EXPECT_EQ(kPercentKeyItems.size(), 16u);
}

TEST_F(ConfigWindow, DipsWriteTheCurrentProfile) {
    // DIP n is switch 48 + n, so 0 and 15 reach 48 and 63. Profile 0 is read afterwards to prove
    // it was left alone.
    emu->CurrentProfile = 5;
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    c.DIPs[0].Set(1);
    c.DIPs[15].Set(1);
    EXPECT_EQ(Switch(48).State, 1);
    EXPECT_EQ(Switch(63).State, 1);
    EXPECT_EQ(emu->Switches.At(48, 0).State, 0);
    c.DIPs[15].Set(0);
    EXPECT_EQ(Switch(63).State, 0);
}

TEST_F(ConfigWindow, AnIndexBeyondTheItemsAssignsNothing) {
    MPU4ConfigModel& c = MPU4KitOf(*emu).Config();
    // Item n selects output n - 1: 16, the last valid index, reaches 15.
    c.MeterLists[0].Set(16);  // "Triacs 128"
    EXPECT_EQ(Meter(15).MeterSelect, 1);
    c.MeterLists[1].Set(17);
    c.SolenoidLists[0].Set(1000);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(Meter(i).MeterEnable, 0) << i;
        EXPECT_EQ(Coin(i).CoinEnabled, 0) << i;
    }
    EXPECT_EQ(Meter(15).MeterSelect, 1);
    c.UpdateMeterKinds(2);
    c.UpdateSolenoidKinds(1);
    EXPECT_EQ(Meter(15).MeterSelect, 1);
}

}  // namespace
}  // namespace orvex::mpu4::test
