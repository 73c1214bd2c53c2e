/*
 * Exercises the reel drivers along two routes: coil pattern writes, which move a reel, and
 * periodic ticks, which time its stop, run the bounce and, on MPU4 and MPU3, put the opto readings
 * into the PIA's IRB. Both routes work on the same six reel records in the fixture, so a test
 * plants values in a record, drives it and reads the result back from it. The order of writes
 * matters, because a pattern is decoded against the state the earlier ones left. Scripted random
 * values and recorded message boxes make bounce sizes and error reports exact.
 */
#include "chips/reels/reel_drivers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orvex::chips {
namespace {

// A random source that replays fixed values.
class ScriptedRandom final : public core::Random {
  public:
    float Rnd() override {
        // The index wraps, so a single value serves as a constant source. The vector must not be
        // empty, since the modulo would then divide by zero.
        const float v = values[next % values.size()];
        ++next;
        return v;
    }
    std::vector<float> values{0.5f};
    size_t next = 0;
};

struct ReelTest : ::testing::Test {
    // The drivers are built from the reels, random source and boxes, so these must stay declared
    // above them: members are initialised in declaration order.
    std::array<ReelDriveState, 6> reels{};
    ScriptedRandom random;
    platform::RecordingMessageBoxes boxes;
    ReelDrivers<ReelDriveState> drivers{reels, random, boxes};
    PIAState pia{};
    ReelDriveState& r0 = reels[0];

    void WriteMPU4(std::initializer_list<int32_t> patterns, int32_t reel = 0) {
        for (int32_t p : patterns) drivers.WriteMPU4Reel(p, reel);
    }
};

// A row is picked by coil pattern and a column by position modulo 8; the entry is the signed step
// to the pattern's target. Row 1 has target 0, so column 7 gives +1 and column 5 gives +3. Column
// 4 is equally far either way and gives 0.
TEST(ReelTables, StarpointRowsMatchTheirTargets) {
    const std::array<int16_t, 8> row1 = {0, -1, -2, -3, 0, 3, 2, 1};
    const std::array<int16_t, 8> row10 = {-3, 0, 3, 2, 1, 0, -1, -2};
    EXPECT_EQ(kStarpointStepTable[1], row1);
    EXPECT_EQ(kStarpointStepTable[10], row10);
    for (int32_t empty : {0, 3, 7, 11, 12, 13, 14, 15}) {
        EXPECT_EQ(kStarpointStepTable[static_cast<size_t>(empty)], (std::array<int16_t, 8>{}));
    }
    EXPECT_EQ(DecToZero(3), 2);
    EXPECT_EQ(DecToZero(0), 0);
}

TEST_F(ReelTest, MPU4HalfStepsForwardAndBack) {
    // The opening 9 causes no movement, so nine writes make eight half steps.
    WriteMPU4({9, 8, 12, 4, 6, 2, 3, 1, 9});
    EXPECT_EQ(r0.ReelPosition, 8);
    EXPECT_EQ(r0.ReelPositionWrapped, 8);
    EXPECT_EQ(r0.ReelDirection, 0);
    // The newest history entry lags two writes behind: the last writes were 3, 1, 9, so entry 0 is
    // 3 and entry 6 is the very first 9.
    EXPECT_EQ(r0.ReelCoilHistory[0], 3);
    EXPECT_EQ(r0.ReelCoilHistory[6], 9);
    WriteMPU4({1, 3, 2, 6, 4, 12, 8, 9});
    EXPECT_EQ(r0.ReelPosition, 0);
    EXPECT_EQ(r0.ReelDirection, 1);
    WriteMPU4({1});  // backwards past 0 wraps
    EXPECT_EQ(r0.ReelPosition, 95);
}

TEST_F(ReelTest, MPU4RepeatAndZeroPatterns) {
    WriteMPU4({9, 8});
    const int32_t pos = r0.ReelPosition;
    WriteMPU4({8});
    EXPECT_EQ(r0.ReelPosition, pos);
    EXPECT_EQ(r0.ReelCoilHistory[0], 9);  // history still shifts
    WriteMPU4({8});
    EXPECT_EQ(r0.ReelPosition, pos);
    EXPECT_EQ(r0.ReelCoilHistory[0], 8);
    EXPECT_EQ(r0.ReelCoilHistory[1], 9);
    WriteMPU4({0});
    EXPECT_EQ(r0.ReelCoilHistory[0], 8);
    // A zero pattern does not replace the stored one, so the next step is still decoded against 8.
    EXPECT_EQ(r0.ReelCoilPattern, 8);
    drivers.WriteMPU4Reel(9, 6);  // no such reel
}

// Pattern 5 can mean phase 3 or 7 and pattern 10 phase 1 or 5, half a cycle apart, so the previous
// phase decides: from 6, pattern 5 gives 7, but from 2 it gives 3. Pattern 7 keeps the phase as it
// was.
TEST_F(ReelTest, MPU4SingleCoilPatternsResolveByPreviousPhase) {
    struct Case {
        int32_t prevPhase, pattern, phase;
    };
    for (const Case& c :
         {Case{6, 5, 7}, Case{2, 5, 3}, Case{4, 10, 5}, Case{0, 10, 1}, Case{3, 7, 3}}) {
        EXPECT_EQ(DecodeMPU4Phase(c.pattern, c.prevPhase, c.prevPhase), c.phase);
    }
}

TEST_F(ReelTest, MPU3TwoBitSequences) {
    // Each reel has two bits of the byte, reel 0 the lowest pair. One bit changes per write here
    // and moves the reel two positions, so four changes give 8.
    for (int32_t b : {0x00, 0x02, 0x03, 0x01, 0x00}) drivers.WriteMPU3Reel(b);
    EXPECT_EQ(r0.ReelPosition, 8);
    EXPECT_EQ(r0.ReelDirection, 0);
    EXPECT_EQ(reels[1].ReelPosition, 0);
    drivers.WriteMPU3Reel(0x00);
    // Going from 0 to 3 flips both bits at once, which shows no direction, so the reel stays put.
    drivers.WriteMPU3Reel(0x03);
    EXPECT_EQ(r0.ReelPosition, 8);
    // Reel 3 in the top bits, stepping the other way.
    for (int32_t b : {0x40, 0xC0, 0x80, 0x00}) drivers.WriteMPU3Reel(b);
    EXPECT_EQ(reels[3].ReelPosition, 96 - 8);
}

TEST_F(ReelTest, StarpointDecodesAgainstPosition) {
    r0.ReelPosition = 5;
    drivers.WriteStarpointReel(1, 0);
    EXPECT_EQ(r0.ReelPosition, 8);
    // Direction is 1 for a forward step here, while the MPU4 and MPU3 writes above report 0 for
    // forward.
    EXPECT_EQ(r0.ReelDirection, 1);
    reels[1].ReelPosition = 4;
    drivers.WriteStarpointReel(1, 1);
    EXPECT_EQ(reels[1].ReelPosition, 4);
    r0.ReelPosition = 0;
    r0.ReelPrevCoilPattern = 0;
    drivers.WriteStarpointReel(9, 0);  // target 7: one step back
    EXPECT_EQ(r0.ReelPosition, 95);
    EXPECT_EQ(r0.ReelDirection, 0);
}

// A position a layout or a state left anywhere is folded into the turn by
// the step, whether it lies a turn outside it or many.
TEST_F(ReelTest, StarpointStepFoldsThePositionIntoTheTurn) {
    struct Row {
        int32_t from;
        int32_t to;
    };
    // Each start decodes as column 5, three steps short of pattern 1.
    for (const Row row : {Row{93, 0}, Row{101, 8}, Row{197, 8}, Row{-91, 8}, Row{-187, 8}}) {
        // For -187 the step of 3 gives -184, and adding two turns of 96 gives 8.
        r0.ReelPosition = row.from;
        r0.ReelPrevCoilPattern = 0;
        drivers.WriteStarpointReel(1, 0);
        EXPECT_EQ(r0.ReelPosition, row.to) << row.from;
    }
}

TEST_F(ReelTest, StarpointOptoWindowExcludesBounds) {
    // With both bounds excluded, the window covers positions 11 to 13; inversion then flips the
    // reading.
    r0.ReelOptoS = 10;
    r0.ReelOptoE = 14;
    struct Case {
        int32_t from, pattern, inv, opto;
    };
    // Landing on 12 (inside), 7 (outside), 10 and 14 (the excluded bounds), 13 and 15.
    for (const Case& c : {Case{9, 2, 0, 1}, Case{9, 9, 0, 0}, Case{9, 4, 0, 0}, Case{15, 8, 0, 0},
                          Case{15, 10, 1, 0}, Case{15, 6, 1, 1}}) {
        r0.ReelPosition = c.from;
        r0.ReelPrevCoilPattern = 0;
        r0.ReelOptoInv = c.inv;
        drivers.WriteStarpointReel(c.pattern, 0);
        EXPECT_EQ(r0.ReelOpto, c.opto) << c.from << " -> " << r0.ReelPosition;
    }
}

TEST_F(ReelTest, StopDetectionStartsBounceAfterSpeedRose) {
    r0.ReelBounceEnable = 1;
    r0.ReelSpeedCount = 2;
    r0.ReelPrevSpeedCount = 1;
    for (int i = 0; i < 13; ++i) drivers.RunMPU4Reels(3, 10000, pia, 2);
    EXPECT_EQ(r0.ReelSinceStep, 130000);
    EXPECT_EQ(r0.ReelBouncing, 0);
    // Thirteen ticks bring the count to 130000 without a stop. The next one finds it there, marks
    // the reel stopped and records 130000, not 140000, as the interval. The speed count had risen
    // from 1 to 2, so the bounce starts in the same call and uses up the trigger.
    drivers.RunMPU4Reels(3, 10000, pia, 2);
    EXPECT_EQ(r0.ReelStopped, 1);
    EXPECT_EQ(r0.ReelStepInterval, 130000);
    EXPECT_EQ(r0.ReelBouncing, 1);
    EXPECT_EQ(r0.ReelBounceTrigger, 0);
}

TEST_F(ReelTest, BounceVisitsDampedTargetsAndRestsAtMinusOne) {
    r0.ReelBounceEnable = 1;
    r0.ReelBounceMax = 3;
    r0.ReelBounceMaxOffset = 2;
    r0.ReelBounceSpeed = 100;
    r0.ReelBounceTrigger = 1;
    r0.ReelSinceStep = 130000;  // stopped: no more speed bookkeeping
    // The draws are taken in this order: the first sets the rest offset, the second the amplitude.
    random.values = {0.75f, 0.99f};
    drivers.RunStarpointReel(0);  // the Starpoint tick steps in the same call
    EXPECT_EQ(r0.ReelBouncing, 1);
    EXPECT_EQ(r0.ReelBounceAmplitude, 2);  // floor(3 * 0.99) = 2
    EXPECT_EQ(r0.ReelRestOffset, 1);       // floor(0.75 * 4) - 2
    const std::array<int32_t, 16> targets = {-2, 2, -1, 1, -1, 1, -1, 1};
    EXPECT_EQ(r0.ReelBounceTargets, targets);

    std::vector<int32_t> offsets;
    // A tick of 100 equals the bounce speed, so the offset moves by one each time. The eight
    // swings take 19 ticks and the eight zero targets two each, 35 in total; the limit of 40
    // merely ends the loop if the bounce does not.
    for (int i = 0; i < 40 && r0.ReelBouncing; ++i) {
        drivers.RunStarpointReel(100);
        offsets.push_back(r0.ReelBounceOffset);
    }
    // Towards -2, 2, -1, 1, -1, 1, -1, 1, then the zero targets, ending at -1.
    const std::vector<int32_t> expected = {-1, -2, -1, 0, 1,  2, 1,  0, -1, 0, 1,  0,
                                           -1, 0,  1,  0, -1, 0, 1,  0, -1, 0, -1, 0,
                                           -1, 0,  -1, 0, -1, 0, -1, 0, -1, 0, -1};
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(r0.ReelBouncing, 0);
    EXPECT_EQ(r0.ReelBounceTrigger, 0);
    drivers.RunStarpointReel(100);
    EXPECT_EQ(r0.ReelBounceOffset, -1);  // rests there until the next bounce

    r0.ReelBounceEnable = 0;
    drivers.RunStarpointReel(100);
    EXPECT_EQ(r0.ReelBounceOffset, 0);
    EXPECT_EQ(r0.ReelRestOffset, 0);
}

TEST_F(ReelTest, MPU4BounceNeedsEnableAndWaitsOneTick) {
    r0.ReelBounceTrigger = 1;
    drivers.RunMPU4Reels(3, 5000, pia, 2);
    EXPECT_EQ(r0.ReelBouncing, 0);
    // The trigger is not set again: it outlived the tick with bounce disabled and starts the
    // bounce now.
    r0.ReelBounceEnable = 1;
    r0.ReelBounceMax = 10;
    r0.ReelSteps = 192;  // amplitude scaled down by steps / 96
    random.values = {0.0f, 0.99f};
    drivers.RunMPU4Reels(3, 5000, pia, 2);
    EXPECT_EQ(r0.ReelBouncing, 1);
    // 10 * 0.99 divided by 192 / 96 is just under 5 and is cut to 4.
    EXPECT_EQ(r0.ReelBounceAmplitude, 4);
    EXPECT_EQ(r0.ReelBounceOffset, 0);
    EXPECT_EQ(r0.ReelBounceTimer, 0);
    // The starting tick left the timer at 0 despite its 5000 cycles, so exactly 2800 more are
    // needed for the first step.
    drivers.RunMPU4Reels(3, 2800, pia, 2);
    EXPECT_EQ(r0.ReelBounceSpeed, 2800);  // default taken
    EXPECT_EQ(r0.ReelBounceOffset, -1);
}

TEST_F(ReelTest, MPU3BounceHasTenSwingsAndFasterDefault) {
    r0.ReelBounceEnable = 1;
    r0.ReelBounceMax = 2;
    r0.ReelBounceMin = 3;  // minimum wins over the random amplitude
    r0.ReelBounceTrigger = 1;
    drivers.RunMPU3Reels(10, pia);
    const std::array<int32_t, 16> targets = {-3, 3, -2, 2, -2, 2, -2, 2, -2, 2};
    EXPECT_EQ(r0.ReelBounceTargets, targets);
    EXPECT_EQ(r0.ReelBounceSpeed, 1400);
}

TEST_F(ReelTest, SlowingToAStopTriggersBounce) {
    // The write ends an interval of 5000 after one of 1000, so the reel has slowed. With a speed
    // count of just 1 that counts as a stop, and the write itself sets the trigger without any
    // tick.
    r0.ReelSpeedCount = 1;
    r0.ReelPrevStepInterval = 1000;
    r0.ReelSinceStep = 5000;
    WriteMPU4({9});
    EXPECT_EQ(r0.ReelBounceTrigger, 1);
    EXPECT_EQ(r0.ReelStopped, 1);
}

TEST_F(ReelTest, MPU4Mode0Optos) {
    for (auto& r : reels) {
        r.ReelOptoS = 10;
        r.ReelOptoE = 14;
    }
    // Starting from all ones shows that bits 3 to 6 are rewritten while the 0x87 bits keep their
    // value.
    pia.IRB = 0xFF;
    reels[0].ReelPositionWrapped = 10;
    reels[1].ReelPositionWrapped = 14;
    reels[2].ReelPositionWrapped = 14;
    reels[2].ReelOptoInv = 1;
    reels[3].ReelPositionWrapped = 13;
    reels[3].ReelOptoInv = 1;
    drivers.RunMPU4Reels(3, 4, pia, 0);
    EXPECT_EQ(pia.IRB, 0x87 | 0x40 | 0x10);
}

TEST_F(ReelTest, MPU4Mode1MultiplexedOptoAndError) {
    reels[4].ReelOptoS = 0;
    reels[4].ReelOptoE = 5;
    reels[4].ReelPositionWrapped = 2;
    int stops = 0;
    // The callback refers to a local of this test, but the drivers belong to the fixture, so no
    // tick may run after the test body ends.
    drivers.SetStopMachine([&] { ++stops; });
    pia.ORB = 1 << 4;  // sel 1 -> reel 4
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(pia.IRB & 0x08, 0x08);
    reels[4].ReelOptoInv = 1;
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(pia.IRB & 0x08, 0);
    reels[4].ReelPositionWrapped = 7;
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(pia.IRB & 0x08, 0x08);

    // The selection is not the reel number: 1 means reel 4, 3 means reel 6 and 5 means reel 5.
    // Reel 6 lies past the six records, so it is reported and stops the machine.
    pia.ORB = 3 << 4;  // sel 3 -> reel 6
    drivers.RunMPU4Reels(4, 4, pia, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "OptoMux Error 6!");
    EXPECT_EQ(boxes.shown[0].title, "Orvex");
    EXPECT_EQ(stops, 1);
    // Each tick that meets the selection again (the machine started anew)
    // reports it and stops the machine again.
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(stops, 2);

    // Reel 5 has a record: its inversion sets the opto bit before the error.
    pia.ORB = 5 << 4;  // sel 5 -> reel 5
    pia.IRB = 0;
    reels[5].ReelOptoInv = 1;
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(pia.IRB & 0x08, 0x08);
    EXPECT_EQ(boxes.shown.back().text, "OptoMux Error 5!");
    reels[5].ReelOptoInv = 0;
    drivers.RunMPU4Reels(4, 4, pia, 1);
    EXPECT_EQ(pia.IRB & 0x08, 0);
    EXPECT_EQ(stops, 4);
}

TEST_F(ReelTest, MPU3OptosNeedStrobeBit) {
    reels[0].ReelPositionWrapped = 93;
    reels[1].ReelPositionWrapped = 1;
    reels[2].ReelPositionWrapped = 50;
    reels[3].ReelPositionWrapped = 50;
    reels[3].ReelOptoInv = 1;
    reels[3].ReelOptoS = 40;
    reels[3].ReelOptoE = 45;
    pia.IRB = 0xF0;
    drivers.RunMPU3Reels(1, pia);
    // Without the strobe bit in ORB the whole of IRB reads 0, even for the inverted reel 3.
    EXPECT_EQ(pia.IRB, 0);
    pia.ORB = 0x80;
    drivers.RunMPU3Reels(1, pia);
    // Reel 2 at 50 leaves bit 2 clear, while reel 3, outside its window but inverted, sets bit 3.
    EXPECT_EQ(pia.IRB, 0x0B);
}

TEST_F(ReelTest, DegenerateStepsDoNotFault) {
    r0.ReelSteps = 0;
    WriteMPU4({9, 8, 12});
    // With zero steps there is no turn to wrap into, yet the two half steps still count.
    EXPECT_EQ(r0.ReelPosition, 2);
    reels[1].ReelSteps = -4;
    reels[1].ReelPosition = -77;
    drivers.WriteStarpointReel(5, 1);
    EXPECT_GE(reels[1].ReelPosition, 0);
    // Index 99 lies past the 16 bounce targets; one tick must bring it back inside the array.
    reels[2].ReelBounceIndex = 99;
    reels[2].ReelBouncing = 1;
    reels[2].ReelBounceEnable = 1;
    drivers.RunStarpointReel(5000);
    EXPECT_EQ(reels[2].ReelBounceIndex, 1);
}

}  // namespace
}  // namespace orvex::chips
