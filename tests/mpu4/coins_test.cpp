#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

class Coins : public Mpu4Fixture {
  protected:
    Coins() { Board().Reset(); }
    // Runs the coin mechanisms for a number of cycles, 100 at a time.
    void Run(int32_t cycles) {
        Board().CPU().regs.InstrCycles = 100;
        for (int32_t c = 0; c < cycles; c += 100) Board().RunCoinMechs();
    }
};

TEST_F(Coins, MarsPulseAndLockout) {
    MPU4KitOf(*emu).Options.CoinDelay = 130000;
    Board().InsertCoin(0);
    EXPECT_EQ(Pia(3).IRB, 0x80);
    EXPECT_EQ(Pia(3).CB1, 1);
    Run(129900);
    EXPECT_EQ(Pia(3).IRB, 0x80);
    EXPECT_EQ(Board().Coins().CoinLockout, 300000);
    Run(100);
    EXPECT_EQ(Pia(3).IRB, 0);
    EXPECT_EQ(Pia(3).CB1, 0);
    Board().InsertCoin(1);  // refused while busy
    EXPECT_EQ(Pia(3).IRB, 0);
    Run(300000);
    EXPECT_EQ(Board().Coins().CoinBusy, 0);
}

TEST_F(Coins, BcoPatternsCombineWithinOnePulse) {
    MPU4KitOf(*emu).Options.MarsType = 1;
    MPU4KitOf(*emu).Options.CoinDelay = 130000;
    Board().InsertCoin(2);
    Board().Coins().CoinBusy = 0;  // a second slot pressed at once
    Board().InsertCoin(3);
    EXPECT_EQ(Pia(3).IRB, 0xF8);
}

TEST_F(Coins, PatternFollowsTheWiring) {
    struct Case {
        int32_t marsType;
        int32_t irb;
    };
    // Coin 4 ("5"): one line on the parallel wiring, a code on the B.C.O;
    // any other wiring presents nothing, though the pulse still runs.
    for (const Case c : {Case{0, 0x08}, Case{1, 0xF8}, Case{2, 0x00}}) {
        SCOPED_TRACE(c.marsType);
        Pia(3).IRB = 0;
        Board().Coins().CoinBusy = 0;
        MPU4KitOf(*emu).Options.MarsType = c.marsType;
        MPU4KitOf(*emu).Options.CoinDelay = 1000;
        Board().InsertCoin(4);
        EXPECT_EQ(Pia(3).IRB, c.irb);
        EXPECT_EQ(emu->Run.CoinPulseLeft, 1000);
    }
}

TEST_F(Coins, DelayOfZeroStillEnds) {
    MPU4KitOf(*emu).Options.CoinDelay = 0;
    Board().InsertCoin(0);
    Run(100);
    EXPECT_EQ(Pia(3).IRB, 0);
}

TEST_F(Coins, S10Sequence) {
    MPU4KitOf(*emu).Options.S10Switches = {30, 31, 32, 33, 0, 0, 0, 0, 0, 0, 0, 99};
    MPU4KitOf(*emu).Options.S10Delay = {20000, 0, 0};
    Board().InsertCoin(6);
    EXPECT_EQ(Switch(30).State, 1);
    EXPECT_EQ(Switch(31).State, 1);
    Run(20000);
    EXPECT_EQ(Switch(30).State, 0);
    EXPECT_EQ(Switch(32).State, 0);
    Run(4000);
    EXPECT_EQ(Switch(32).State, 1);
    EXPECT_EQ(Switch(33).State, 1);
    EXPECT_EQ(Board().Coins().CoinLockout, 300000);
    Run(20000);
    EXPECT_EQ(Switch(32).State, 0);
    EXPECT_EQ(Board().SwitchWindowRefreshes(), 3);

    Board().Coins().CoinBusy = 0;
    Board().InsertCoin(8);  // an out-of-range switch number is ignored
    Run(10000);
}

}  // namespace
}  // namespace orvex::mpu4::test
