/*
 * Runs the coin hopper models tick by tick and checks when coins are paid, what the status lines
 * read and which payouts are reported online. Three models are covered: the two MPU4 lines, the
 * separate phase-driven records and the M1 hopper. Motor writes start or stop a model, run calls
 * advance it, and payments show up in the counters and in the recorded fakes. Whether a payout is
 * sent depends on the online game and its mode.
 */
#include "chips/hoppers/hoppers.h"

#include <gtest/gtest.h>

#include <vector>

#include "chips/fakes.h"
#include "core/common/random.h"

namespace orvex::chips {
namespace {

struct HopperTest : ::testing::Test {
    testing::FakeOnline online;
    testing::FakeSound sound;
    // A fixed seed keeps the randomly chosen coin sounds the same from run to run.
    core::SeededRandom random{1234};
    Hoppers hoppers{online, sound, random};
    MPU4HopperLines& lines = hoppers.Lines;

    // Ticks until hopper 1 pays, returning how many ticks that took.
    int32_t TicksToCoin() {
        const int32_t before = lines.HopperCoins1;
        // The limit turns a hopper that never pays into a failed comparison with -1 instead of an
        // endless loop.
        for (int32_t t = 1; t < 1000; ++t) {
            hoppers.RunMPU4Hoppers();
            if (lines.HopperCoins1 != before) return t;
        }
        return -1;
    }
};

TEST_F(HopperTest, LinePaysTenTicksAfterStartThenEveryTwenty) {
    online.gameRunning = true;
    hoppers.SetMPU4HopperMotor(0x10);
    EXPECT_EQ(TicksToCoin(), 10);
    // The interval stays at 20 because a repeated motor-on write leaves the timer alone; a restart
    // would pay after 10 again.
    hoppers.SetMPU4HopperMotor(0x10);  // already running: no restart
    EXPECT_EQ(TicksToCoin(), 20);
    EXPECT_EQ(online.sent,
              (std::vector<std::pair<std::string, int32_t>>{{"CoinOut", 100}, {"CoinOut", 100}}));
    ASSERT_EQ(sound.played.size(), 2u);
    for (const auto& p : sound.played) {
        // The sample is picked at random from five, so the test checks the range rather than one
        // number.
        EXPECT_GE(p.sample, 29);
        EXPECT_LE(p.sample, 33);
        EXPECT_FLOAT_EQ(p.volume, 0.75f);
        EXPECT_FLOAT_EQ(p.pan, 0.5f);
    }
    hoppers.SetMPU4HopperMotor(0);
    EXPECT_EQ(lines.HopperOpto1, 0);
    for (int i = 0; i < 100; ++i) hoppers.RunMPU4Hoppers();
    EXPECT_EQ(lines.HopperCoins1, 2);
}

TEST_F(HopperTest, SecondLinePaysTwentyPenceAndOnlineRules) {
    // This starts the second line alone: one coin and one sound follow after 10 ticks.
    hoppers.SetMPU4HopperLines(1, 1, 0, 1);
    for (int i = 0; i < 10; ++i) hoppers.RunMPU4Hoppers();
    EXPECT_EQ(lines.HopperCoins2, 1);
    EXPECT_TRUE(online.sent.empty());  // no online game
    EXPECT_EQ(sound.played.size(), 1u);

    online.gameRunning = true;
    online.onlineMode = 1;  // counting from the data port
    // The coin is still counted while nothing is sent; in mode 1 a report from here would count
    // the payout twice.
    for (int i = 0; i < 20; ++i) hoppers.RunMPU4Hoppers();
    EXPECT_EQ(lines.HopperCoins2, 2);
    EXPECT_TRUE(online.sent.empty());
    online.onlineMode = 0;
    for (int i = 0; i < 20; ++i) hoppers.RunMPU4Hoppers();
    EXPECT_EQ(online.sent, (std::vector<std::pair<std::string, int32_t>>{{"CoinOut", 20}}));
}

TEST_F(HopperTest, StatusBitsAndInversion) {
    EXPECT_EQ(hoppers.ReadMPU4HopperStatus(), 0);
    hoppers.SetMPU4HopperLines(0, 1, 0, 0);  // inv1 active low
    EXPECT_EQ(lines.HopperInv1, 1);
    EXPECT_EQ(hoppers.ReadMPU4HopperStatus(), 0x10);  // dark opto reads set
    lines.HopperOpto2 = 1;
    EXPECT_EQ(hoppers.ReadMPU4HopperStatus(), 0x30);
}

TEST_F(HopperTest, HopperPortLatch) {
    // Addresses 0x3E and 0x0E both reach the latch, so the 0x30 bits make no difference. The
    // return value still differs with the data: 1 for 0x08 here and 0 for 0x1F0 below.
    EXPECT_EQ(hoppers.WriteMPU4HopperPort(0x3E, 0x08), 1);
    EXPECT_EQ(lines.HopperInv1, 1);
    EXPECT_EQ(hoppers.WriteMPU4HopperPort(0x0D, 0x00), 1);  // data, latch untouched
    EXPECT_EQ(lines.HopperPortData, 0);
    EXPECT_EQ(hoppers.WriteMPU4HopperPort(0x0F, 0x08), 0);
    // The latch keeps eight bits, so 0x1F0 is stored as 0xF0.
    EXPECT_EQ(hoppers.WriteMPU4HopperPort(0x0E, 0x1F0), 0);
    EXPECT_EQ(lines.HopperLatch, 0xF0);
}

TEST_F(HopperTest, ResetKeepsCountsAndLatch) {
    hoppers.SetMPU4HopperMotor(0x10);
    lines.HopperCoins1 = 5;
    lines.HopperLatch = 0x08;
    // Reset stops the motor and timer, but the payout count and the latch carry on across it.
    hoppers.ResetHoppers();
    EXPECT_EQ(lines.HopperMotor1, 0);
    EXPECT_EQ(lines.HopperTimer1, 0);
    EXPECT_EQ(lines.HopperCoins1, 5);
    EXPECT_EQ(lines.HopperLatch, 0x08);
}

TEST_F(HopperTest, RecordPhases) {
    hoppers.InitHopper(0);
    HopperState& h = hoppers.Records[0];
    hoppers.SetHopperMotor(0, 1);
    auto run = [&](int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) hoppers.RunHopper(0);
    };
    // The first opto rise comes 400 ticks after the motor starts. After that the coin pulse rises
    // by 5000 ticks, the opto falls 28 later, the pulse ends by another 5000 and the opto rises
    // again after 950. Running to one tick short and then one more pins the start delay and the
    // gap exactly.
    run(399);
    EXPECT_EQ(h.HopperOpto, 0);
    run(1);
    EXPECT_EQ(h.HopperOpto, 1);
    EXPECT_EQ(hoppers.ReadHopperOpto(0, 8), 8);
    run(5000);
    EXPECT_EQ(h.HopperCoinPulse, 1);
    run(28);
    EXPECT_EQ(h.HopperOpto, 0);
    EXPECT_EQ(h.HopperCoinPulse, 1);
    run(5000);
    EXPECT_EQ(h.HopperCoinPulse, 0);
    run(949);
    EXPECT_EQ(h.HopperOpto, 0);
    run(1);
    EXPECT_EQ(h.HopperOpto, 1);

    hoppers.SetHopperMotor(0, 0);  // the cycle runs to its end, then idles
    run(5000 + 28 + 5000);
    EXPECT_EQ(h.HopperCoinPulse, 0);
    EXPECT_EQ(h.HopperPhase, 3);
    run(5000);
    EXPECT_EQ(h.HopperOpto, 0);

    hoppers.SetHopperInvert(0, 1);
    // The opto is dark, so inversion makes it read as set, and a set opto returns the caller's
    // mask. Record 3 was not set up in this test and reads 0.
    EXPECT_EQ(hoppers.ReadHopperOpto(0, 4), 4);
    EXPECT_EQ(hoppers.ReadHopperOpto(3, 4), 0);
}

TEST_F(HopperTest, M1OneCoinPerMotorStart) {
    online.gameRunning = true;
    hoppers.ResetM1Hopper();
    hoppers.WriteM1Hopper(0xFF & ~0x20);  // motor bit 4 set, status bit 5 low
    EXPECT_EQ(hoppers.ReadM1Hopper(), 1);
    for (int i = 0; i < 500; ++i) {
        hoppers.RunM1Hopper();
        // The motor bit stays on through 500 ticks, and these repeated writes must not pay again.
        hoppers.WriteM1Hopper(0x10);
    }
    EXPECT_EQ(online.sent, (std::vector<std::pair<std::string, int32_t>>{{"CoinOut", 100}}));
    EXPECT_EQ(sound.played.size(), 1u);
    // Dropping the motor bit ends the run and re-arms the hopper. The next start pays within the
    // write itself, with no tick in between.
    hoppers.WriteM1Hopper(0x20);
    EXPECT_EQ(hoppers.ReadM1Hopper(), 0);
    EXPECT_EQ(hoppers.M1.M1HopperRunning, 0);
    hoppers.WriteM1Hopper(0x10);
    EXPECT_EQ(online.sent.size(), 2u);
}

TEST_F(HopperTest, M1OptoToggles) {
    hoppers.WriteM1Hopper(0x10);
    // The opto is lit after 20 ticks and dark after 22.
    for (int i = 0; i < 20; ++i) hoppers.RunM1Hopper();
    EXPECT_EQ(hoppers.M1.M1HopperOpto, 1);
    hoppers.RunM1Hopper();
    hoppers.RunM1Hopper();
    EXPECT_EQ(hoppers.M1.M1HopperOpto, 0);
    EXPECT_EQ(hoppers.M1.M1HopperTimer, 6);
}

}  // namespace
}  // namespace orvex::chips
