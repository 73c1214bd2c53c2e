/*
 * Drives the board's run loop with tiny 6809 programs and checks what a RunSlice call does: the
 * reason it returns, the frames drawn, interrupt entry and timed work. A test places its code with
 * Program, which also resets the board, and then sets options or chip state. After Start a slice
 * runs on for four frames, while a SingleStep call cuts the next slice to one instruction.
 */
#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

using MainLoop = Mpu4Fixture;

TEST(AutoSpeed, LadderValues) {
    struct Case {
        int32_t d, change;
    };
    // The correction grows with the distance from 34400: 34401 takes off 7, 36401 takes off 17 and
    // 50000 takes off 5107, while lower figures add 5, 15 or 155. Since -100 gives the same 155 as
    // 20000, a negative figure needs no case of its own.
    const Case cases[] = {{34400, 0},  {34401, -7},  {36401, -17}, {50000, -5107}, {34399, 5},
                          {32399, 15}, {20000, 155}, {-100, 155},  {44401, -5107}, {24399, 155}};
    for (const Case& c : cases) EXPECT_EQ(AutoSpeedStep(100000, c.d) - 100000, c.change) << c.d;
    // Both results are clamped. A cut of 5107 would take 150 below zero, and 239990 + 155 would be
    // 240145.
    EXPECT_EQ(AutoSpeedStep(150, 90000), machine::kMinCyclesPerFrame);
    EXPECT_EQ(AutoSpeedStep(239990, 0), machine::kMaxCyclesPerFrame);
}

// Advances the fake clock 20 ms per emulated frame, as a host that draws one
// frame per 20 ms would.
class ClockedFrames final : public boards::FrameSink {
  public:
    explicit ClockedFrames(platform::FakeClock& clock) : clock_(clock) {}
    void Render() override { clock_.Advance(std::chrono::milliseconds(20)); }

  private:
    platform::FakeClock& clock_;
};

TEST_F(MainLoop, AutoSpeedSettlesAtTheBoardClock) {
    ClockedFrames clocked(clock);
    emu->InstallBoardServices({.clock = &clock, .frames = &clocked});
    Program({0x20, 0xFE});
    ASSERT_TRUE(Board().Start());
    EXPECT_EQ(emu->Run.CyclesPerFrame, 1720000 / 60);  // FPSDefault 0 counts as 60
    for (int i = 0; i < 400; ++i) Board().RunSlice();
    // At 1,720,000 cycles a second, 20 ms is 34,400 cycles. The figure starts at 28,666 and climbs
    // by small corrections, so it is checked only after many slices.
    EXPECT_NEAR(emu->Run.CyclesPerFrame, 34400, 600);
}

TEST_F(MainLoop, SliceReturnsEveryFourthFrameAndStops) {
    Program({0x20, 0xFE});
    MPU4KitOf(*emu).Options.FPSDefault = 50;
    ASSERT_TRUE(Board().Start());
    EXPECT_EQ(Board().RunSlice(), boards::SliceEnd::EventPump);
    EXPECT_EQ(frames.frames, 4);
    Board().Stop();
    EXPECT_EQ(Board().RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_EQ(emu->Log.LastLine(), "STOPPED: \tm6809 STOPPED");
    EXPECT_EQ(frames.frames, 5);  // the stop pass shows the last state
}

TEST_F(MainLoop, SingleStepRunsOneInstruction) {
    Program({0x86, 0x42, 0x20, 0xFE});  // LDA #$42; BRA *
    // Start is not called: SingleStep alone is enough for the slice to run, and neither the
    // started nor the stopped line is logged.
    Board().SingleStep();
    EXPECT_EQ(Board().RunSlice(), boards::SliceEnd::Stepped);
    EXPECT_EQ(Board().CPU().regs.A, 0x42);
    EXPECT_EQ(Board().CPU().regs.pc, 0xC002);
    EXPECT_EQ(frames.frames, 1);
    EXPECT_FALSE(Logged("STOPPED: \tm6809 STOPPED"));
    EXPECT_FALSE(Logged("RUNNING: \tm6809 STARTED"));
}

TEST_F(MainLoop, InterruptPriorityAndVector) {
    // Main: ANDCC #$EF; BRA *.  IRQ handler at $C010: BRA *.
    std::vector<uint8_t> code(0x20, 0x12);
    code[0] = 0x1C;
    code[1] = 0xEF;
    code[2] = 0x20;
    code[3] = 0xFE;
    code[0x10] = 0x20;
    code[0x11] = 0xFE;
    Program(code, 0xC010);
    Board().CPU().regs.S = 0x0700;
    Pia(4).CRB = 0x81;  // CB1 flag raised with its interrupt enabled
    // With the timer pending as well as the PIA, the source reported below shows which one wins.
    Board().PTM().PTMs[0].Status = 0x80;
    Board().CheckInterrupts();  // I is set after the reset: pending only
    EXPECT_EQ(emu->Run.IrqSource, 0);
    Board().SingleStep();
    Board().RunSlice();  // ANDCC clears I; the poll after it takes the IRQ
    EXPECT_EQ(emu->Run.IrqSource, static_cast<int32_t>(MPU4IrqSource::MainBoardPIA));
    EXPECT_EQ(Board().CPU().regs.pc, 0xC010);
    // An IRQ stacks the whole register set: PC, U, Y and X at two bytes each, then DP, B, A and CC
    // at one each, 12 in all.
    EXPECT_EQ(Board().CPU().regs.S, 0x0700 - 12);
    EXPECT_EQ(Board().CPU().regs.I, cpu6809::Flag::I);
}

TEST_F(MainLoop, CwaiWaitingProcessorIsNotPushedTwice) {
    std::vector<uint8_t> code(0x20, 0x12);
    code[0] = 0x3C;  // CWAI #$EF
    code[1] = 0xEF;
    code[0x10] = 0x20;
    code[0x11] = 0xFE;
    Program(code, 0xC010);
    Board().CPU().regs.S = 0x0700;
    Board().SingleStep();
    Board().RunSlice();
    EXPECT_EQ(Board().CPU().regs.S, 0x0700 - 12);
    Board().PTM().PTMs[1].Status = 0x80;
    Board().SingleStep();
    Board().RunSlice();
    EXPECT_EQ(emu->Run.IrqSource, static_cast<int32_t>(MPU4IrqSource::PTM2));
    // Leaving CWAI only loads the vector. A second push would put S at 0x0700 - 24.
    EXPECT_EQ(Board().CPU().regs.S, 0x0700 - 12);
    EXPECT_EQ(Board().CPU().regs.pc, 0xC010);
}

TEST_F(MainLoop, FiftyHertzSquareWaveAndZeroCycleHalt) {
    Program({0x20, 0xFE});  // BRA *: 3 cycles
    MPU4KitOf(*emu).Options.FPSDefault = 1;
    ASSERT_TRUE(Board().Start());
    const int32_t initial = Pia(2).IRB & 0x04;
    int32_t changes = 0;
    int32_t last = initial;
    // The wave flips every 17,200 cycles, 100 times in 1,720,000, which makes 50 full periods.
    // 17200 / 3 gives 5733 steps, or 17,199 cycles, one short of a flip, so the 10 extra steps
    // carry the run past the fourth flip at 68,800.
    for (int i = 0; i < 17200 / 3 * 4 + 10; ++i) {
        Board().SingleStep();
        Board().RunSlice();
        const int32_t now = Pia(2).IRB & 0x04;
        if (now != last) {
            ++changes;
            EXPECT_EQ(Pia(2).CA1, now ? 1 : 0);
        }
        last = now;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(MainLoop, TestSwitchHoldAndPrizeEcho) {
    Program({0x20, 0xFE});
    Switch(21).State = 1;
    Board().Loop().TestSwitchHold = 2;
    MPU4KitOf(*emu).Options.PrizeEnable = 1;
    Pia(6).ORB = 0x10;
    Pia(5).ORB = 0x90;
    ASSERT_TRUE(Board().Start());
    Board().SingleStep();
    Board().RunSlice();
    EXPECT_EQ(Switch(8).State, 1);
    EXPECT_EQ(Switch(11).State, 1);
    EXPECT_EQ(Switch(9).State, 0);
    Pia(6).ORB = 0;
    // 7000 branches of 3 cycles make 21,000 cycles, just enough to outlast the 20,000-cycle hold
    // on switch 8.
    for (int i = 0; i < 7000; ++i) {
        Board().SingleStep();
        Board().RunSlice();
    }
    EXPECT_EQ(Switch(8).State, 0);   // released 20,000 cycles later
    EXPECT_EQ(Switch(21).State, 0);  // two slow ticks later
}

}  // namespace
}  // namespace orvex::mpu4::test
