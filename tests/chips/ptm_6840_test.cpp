#include "chips/ptm6840/ptm_6840.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/common/status_log.h"

namespace orvex::chips {
namespace {

struct PTMTest : ::testing::Test {
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    PTMm6840 ptm{log};
    PTMState& p = ptm.PTMs[0];

    void SetUp() override { ptm.ResetPTMs(); }

    // CR2 selects CR1 at register 0, then CR1 releases the internal reset.
    void Release(int32_t cr1 = 0x02) {
        ptm.WritePTM(0, 1, 0x01 | 0x02);
        ptm.WritePTM(0, 0, cr1);
    }
    void Latch(int32_t timer, int32_t value) {
        ptm.WritePTM(0, 2 * timer, value >> 8);
        ptm.WritePTM(0, 2 * timer + 1, value & 0xFF);
    }
    size_t Count(std::string_view text) const {
        return static_cast<size_t>(
            std::count(log.OutPutList().begin(), log.OutPutList().end(), std::string(text)));
    }
};

TEST_F(PTMTest, ResetValuesAndLog) {
    EXPECT_EQ(p.Latch[1], 0xFFFF);
    EXPECT_EQ(p.Counter[2], 0xFFFF);
    EXPECT_EQ(p.MSBBuffer, 0xFF);
    EXPECT_EQ(p.CR[0], 1);
    EXPECT_EQ(p.CRBit0[0], 1);
    EXPECT_EQ(Count("Timer 1 Counter 3 Mode Init: Continuous + Write Latch"), 1u);
    EXPECT_EQ(log.OutPutList().back(), "INITIALISE: \tm6840 PTMs Reset Ok");
}

TEST_F(PTMTest, NothingCountsUntilInternalResetReleased) {
    ptm.ClockMPU4PTM(100);
    EXPECT_EQ(p.Counter[0], 0xFFFF);
    Release();
    EXPECT_EQ(p.CRBit0[0], 0);
    EXPECT_EQ(p.CRBit1[0], 2);
    ptm.ClockMPU4PTM(100);
    EXPECT_EQ(p.Counter[0], 0xFFFF - 100);
}

TEST_F(PTMTest, ContinuousModeTimesOutEveryLatchPlusOneCycles) {
    Release(0x42);  // internal clock, interrupt enabled
    Latch(1, 9);
    EXPECT_EQ(p.Counter[0], 9);
    ptm.ClockMPU4PTM(9);
    EXPECT_EQ(p.Status, 0);
    ptm.ClockMPU4PTM(4);  // overshoot of 3 carries into the next period
    EXPECT_EQ(p.Status, 0x81);
    EXPECT_EQ(p.Counter[0], 6);
    // Status read then timer read clears the flag and recomputes bit 7.
    EXPECT_EQ(ptm.ReadPTM(0, 1), 0x81);
    ptm.ReadPTM(0, 2);
    EXPECT_EQ(p.Status, 0);
}

TEST_F(PTMTest, StepLargerThanPeriodStaysNegative) {
    Release();
    Latch(1, 2);
    ptm.ClockMPU4PTM(10);
    EXPECT_EQ(p.Counter[0], 2 - 10 + 3);
    EXPECT_EQ(p.Status & 1, 1);
    p.Status = 0;
    ptm.ClockMPU4PTM(10);
    EXPECT_EQ(p.Status & 1, 1);  // still negative: another time-out
}

TEST_F(PTMTest, DualEightBitTimesOutEvery12Cycles) {
    Release(0x02 | 0x04);
    Latch(1, 0x0203);
    EXPECT_EQ(p.HighCount[0], 2);
    EXPECT_EQ(p.Counter[0], 3);
    int32_t firstTimeout = 0;
    for (int32_t cycle = 1; cycle <= 24 && firstTimeout == 0; ++cycle) {
        ptm.ClockMPU4PTM(1);
        if (p.Status & 1) firstTimeout = cycle;
    }
    EXPECT_EQ(firstTimeout, 12);
    EXPECT_EQ(p.HighCount[0], 2);
}

TEST_F(PTMTest, StatusReadThenTimerReadClearsOnlyThatFlag) {
    ptm.WritePTM(0, 1, 0x42);  // timer 2: internal clock, IRQ enabled
    p.Status = 0x02;
    EXPECT_EQ(ptm.ReadPTM(0, 4), 0xFF);  // no status read yet: flag stays
    EXPECT_EQ(p.Status, 0x02);
    EXPECT_EQ(ptm.ReadPTM(0, 1), 0x82);
    ptm.ReadPTM(0, 4);
    EXPECT_EQ(p.Status, 0);
    EXPECT_EQ(ptm.ReadPTM(0, 0), 0);
    EXPECT_EQ(ptm.ReadPTM(0, 8), 0);
    EXPECT_EQ(ptm.ReadPTM(0, 5), 0xFF);
}

TEST_F(PTMTest, LatchWriteWithBit4LeavesCounterRunning) {
    Release(0x12);
    Latch(1, 100);
    EXPECT_EQ(p.Latch[0], 100);
    EXPECT_EQ(p.Counter[0], 0xFFFF);
    ptm.ClockMPU4PTM(0x10000);
    EXPECT_EQ(p.Counter[0], 0xFFFF - 0x10000 + 101);  // new latch taken at time-out
}

TEST_F(PTMTest, ModeChangeReloadsWithPreviousMode) {
    Release();
    Latch(1, 0x0305);
    ptm.ClockMPU4PTM(100);
    ptm.WritePTM(0, 0, 0x02 | 0x04);  // to dual 8-bit: reload as 16-bit
    EXPECT_EQ(p.Counter[0], 0x0305);
    EXPECT_EQ(p.CRBit2[0], 4);
}

TEST_F(PTMTest, WriteEnablingIrqWaitsForNextUpdate) {
    Release();
    p.Status = 0x01;
    ptm.WritePTM(0, 0, 0x42);
    EXPECT_EQ(p.Status, 0x01);
    ptm.UpdatePTMIRQ(0);
    EXPECT_EQ(p.Status, 0x81);
}

TEST_F(PTMTest, Timer3PrescalerDividesByEight) {
    Release();
    ptm.WritePTM(0, 1, 0x02);  // register 0 now addresses CR3
    ptm.WritePTM(0, 0, 0x03);  // internal clock, divide by 8
    Latch(3, 1000);
    EXPECT_EQ(p.Prescaler, 0);  // only a reload presets it
    ptm.ReloadCounter(0, 2);
    EXPECT_EQ(p.Prescaler, 7);
    ptm.ClockMPU4PTM(7);
    EXPECT_EQ(p.Counter[2], 1000);
    ptm.ClockMPU4PTM(1);
    EXPECT_EQ(p.Counter[2], 999);
    EXPECT_EQ(p.Prescaler, 7);
    ptm.ClockMPU4PTM(17);
    EXPECT_EQ(p.Counter[2], 997);
    EXPECT_EQ(p.Prescaler, 6);
}

// QuietCycles is the first total at which clocking in one call could differ
// from clocking cycle by cycle: below it nothing but the counts moves, at it
// a counter reloads.
TEST_F(PTMTest, QuietCyclesEndsAtTheFirstReload) {
    struct Case {
        const char* name;
        int32_t cr1, cr3, timer, latch;
    };
    const Case cases[] = {{"continuous", 0x42, 0, 1, 300},
                          {"dual 8-bit", 0x46, 0, 1, 0x0203},
                          {"prescaled timer 3", 0x02, 0x43, 3, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ptm.ResetPTMs();
        Release(c.cr1);
        if (c.cr3 != 0) {
            ptm.WritePTM(0, 1, 0x02);
            ptm.WritePTM(0, 0, c.cr3);
        }
        Latch(c.timer, c.latch);
        ptm.ClockMPU4PTM(5);
        const int32_t quiet = ptm.QuietCycles();
        ASSERT_GT(quiet, 1);
        const auto start = ptm.PTMs;
        ptm.ClockMPU4PTM(quiet - 1);
        const PTMState together = p;
        ptm.PTMs = start;
        for (int32_t i = 0; i < quiet - 1; ++i) ptm.ClockMPU4PTM(1);
        const auto i = static_cast<size_t>(c.timer - 1);
        EXPECT_EQ(p.Counter, together.Counter);
        EXPECT_EQ(p.Prescaler, together.Prescaler);
        EXPECT_EQ(p.Status, start[0].Status);
        const int32_t before = p.Counter[i];
        ptm.ClockMPU4PTM(1);
        EXPECT_GT(p.Counter[i], before);
        // Cycles held back below the limit and then clocked together with a
        // step that crosses it give what the two steps give.
        for (const int32_t more : {1, 9, 700}) {
            SCOPED_TRACE(more);
            ptm.PTMs = start;
            ptm.ClockMPU4PTM(quiet - 1);
            ptm.ClockMPU4PTM(more);
            const PTMState split = p;
            ptm.PTMs = start;
            ptm.ClockMPU4PTM(quiet - 1 + more);
            EXPECT_EQ(p.Counter, split.Counter);
            EXPECT_EQ(p.HighCount, split.HighCount);
            EXPECT_EQ(p.Prescaler, split.Prescaler);
            EXPECT_EQ(p.Status, split.Status);
        }
    }
}

TEST_F(PTMTest, UnmodelledModesStandStillAndWarnOnceOnEntry) {
    struct Case {
        int32_t cr1;
        int32_t lowByte;
        const char* warning;
    };
    const Case cases[] = {
        {0x40, 5, "PTM1 is attempting to use external clock source"},
        {0x4A, 5, "PTM1 is attempting to use a measurement mode"},
        {0x46, 0, "PTM1 is attempting to use Dual 8 bit Special case mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        ptm.ResetPTMs();
        log.ClearOutPutList();
        Release(c.cr1);
        ptm.WritePTM(0, 2, 1);
        ptm.WritePTM(0, 3, c.lowByte);
        const int32_t before = p.Counter[0];
        for (int i = 0; i < 50; ++i) ptm.ClockMPU4PTM(4);
        EXPECT_EQ(p.Counter[0], before);
        EXPECT_EQ(Count(c.warning), 1u);
    }
    // Without interrupt or output enabled the timer stands silently.
    ptm.ResetPTMs();
    log.ClearOutPutList();
    Release(0x00);
    ptm.ClockMPU4PTM(4);
    EXPECT_EQ(Count("PTM1 is attempting to use external clock source"), 0u);
}

TEST_F(PTMTest, SoundBoardRecordNeverTimesOut) {
    ptm.WritePTM(1, 1, 0x03);
    ptm.WritePTM(1, 0, 0x42);
    ptm.WritePTM(1, 3, 1);
    Release();
    ptm.ClockMPU4PTM(1000);
    EXPECT_EQ(ptm.PTMs[1].Status, 0);
}

TEST_F(PTMTest, MPU3ClockTogglesOutputsAndFlagsLatchWrites) {
    ptm.SetMPU3Wiring(true);
    Release(0x82);  // output enabled
    Latch(1, 1);
    EXPECT_EQ(p.LatchWritten[0], 1);
    ptm.ClockMPU3PTM(2);
    EXPECT_EQ(p.Output[0], 1);
    ptm.ClockMPU3PTM(2);
    EXPECT_EQ(p.Output[0], 0);
    ptm.ClockMPU3PTM(1);
    EXPECT_EQ(p.Counter[0], 0);

    // With the internal reset held again nothing counts.
    ptm.WritePTM(0, 0, 0x83);
    ptm.ClockMPU3PTM(5);
    EXPECT_EQ(p.Counter[0], 0);
}

// A restored state may hold any word in the high-byte buffer; a latch write
// takes only its byte, so the latch and the dual 8-bit high count stay on
// the chip's 16 bits and the clock's reload ends.
TEST_F(PTMTest, AHighByteBufferWiderThanAByteFormsASixteenBitLatch) {
    for (const int32_t buffer : {-1, 0x1FF, -0x100}) {
        for (const int32_t dual : {0, 1}) {
            SCOPED_TRACE(std::to_string(buffer) + (dual ? " dual" : ""));
            ptm.ResetPTMs();
            Release(dual ? 0x06 : 0x02);
            p.MSBBuffer = buffer;
            ptm.WritePTM(0, 3, 0x34);
            EXPECT_EQ(p.Latch[0], ((buffer & 0xFF) << 8) | 0x34);
            if (dual) EXPECT_EQ(p.HighCount[0], buffer & 0xFF);
        }
    }
}

}  // namespace
}  // namespace orvex::chips
