/*
 * Exercises the serial chip through its numbered registers and its tick, then inspects the state
 * cells directly. Register writes configure the two channels and the counter, and ticks move
 * transmitted bytes into rings and run the timers. Several registers act when read, by advancing a
 * pointer, clearing flags or loading the counter, so the order of reads matters in these tests.
 * Bytes passed to the data port are collected through a board hook.
 */
#include "chips/duart68681/duart_68681.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvex::chips {
namespace {

struct DUARTTest : ::testing::Test {
    DUART68681 duart;
    // A reference into the chip, so duart must be declared before it.
    DUARTState& s = duart.State;
    std::vector<int32_t> fed;

    void SetUp() override {
        // Set before the reset; the M1 test depends on the hook surviving it.
        duart.BoardHooks().dataPortByte = [this](int32_t b) { fed.push_back(b); };
        duart.Reset();
    }
};

TEST_F(DUARTTest, ResetValuesKeepCommandsAndRings) {
    s.CRA = 0x55;
    s.TxRingA[3] = 9;
    s.ISR = 0xFF;
    duart.Reset();
    EXPECT_EQ(s.IVR, 15);
    EXPECT_EQ(s.IP, 0x20);
    EXPECT_EQ(s.OutputPins, 0xFF);
    EXPECT_EQ(s.ISR, 0);
    EXPECT_EQ(s.CRA, 0x55);
    EXPECT_EQ(s.TxRingA[3], 9);
}

TEST_F(DUARTTest, ModeRegisterPointer) {
    // Register 0 reaches MR1A first and MR2A afterwards, and it stays on MR2A until the pointer is
    // reset. Reads move the pointer just as writes do.
    duart.WriteRegister(0, 0x13);
    duart.WriteRegister(0, 0x07);
    EXPECT_EQ(s.MR1A, 0x13);
    EXPECT_EQ(s.MR2A, 0x07);
    EXPECT_EQ(duart.ReadRegister(0), 0x07);
    duart.WriteRegister(2, 0x10);  // reset the pointer
    EXPECT_EQ(duart.ReadRegister(0), 0x13);
    EXPECT_EQ(duart.ReadRegister(0), 0x07);
}

TEST_F(DUARTTest, CommandsEnableAndDisable) {
    // Bit 0 enables the receiver and bit 2 the transmitter. An enabled transmitter with nothing to
    // send reports both ready and empty, the 0x0C in SRA.
    duart.WriteRegister(2, 0x05);
    EXPECT_EQ(s.RxEnabledA, 1);
    EXPECT_EQ(s.TxEnabledA, 1);
    EXPECT_EQ(s.ISR & 1, 1);
    EXPECT_EQ(s.SRA & 0x0C, 0x0C);
    s.SRA |= 0xF0;
    // This command clears the upper four status bits and 0x30 resets the transmitter; neither is
    // an enable bit pattern.
    duart.WriteRegister(2, 0x40);
    EXPECT_EQ(s.SRA & 0xF0, 0);
    duart.WriteRegister(2, 0x30);
    EXPECT_EQ(s.TxEnabledA, 0);
    EXPECT_EQ(s.ISR & 1, 0);
    duart.WriteRegister(10, 0x04);
    EXPECT_EQ(s.TxEnabledB, 1);
    EXPECT_EQ(s.ISR & 0x10, 0x10);
}

TEST_F(DUARTTest, TransmitterTakesByteThenFinishesAfter100Ticks) {
    duart.WriteRegister(2, 0x04);
    duart.WriteRegister(3, 'A');
    EXPECT_EQ(s.SRA & 0x0C, 0);
    EXPECT_TRUE(fed.empty());  // only the M1 wiring feeds the data port
    // The first tick moves the byte into the ring, advancing the position before storing, so index
    // 0 is skipped. Ready (0x04) returns at once, while empty (0x08) waits for the timer.
    duart.Tick(3);
    EXPECT_EQ(s.TxRingA[1], 'A');
    EXPECT_EQ(s.TxPosA, 1);
    EXPECT_EQ(s.SRA & 0x04, 0x04);
    EXPECT_EQ(s.TxTimerA, 100);
    // The timer falls by one per call whatever the cycle argument, so 99 calls of 3 cycles are
    // still one short.
    for (int i = 0; i < 99; ++i) duart.Tick(3);
    EXPECT_EQ(s.SRA & 0x08, 0);
    duart.Tick(3);
    EXPECT_EQ(s.SRA & 0x08, 0x08);
    EXPECT_EQ(s.TxDoneA, 1);
}

TEST_F(DUARTTest, RingWrapsAndChannelBRestartsAfterEachByte) {
    duart.WriteRegister(2, 0x04);
    // 59 is the last ring index, so the next byte goes to 0.
    s.TxPosA = 59;
    duart.WriteRegister(3, 7);
    duart.Tick(1);
    EXPECT_EQ(s.TxPosA, 0);
    EXPECT_EQ(s.TxRingA[0], 7);

    duart.WriteRegister(10, 0x04);
    duart.WriteRegister(11, 0x42);
    duart.Tick(1);
    EXPECT_EQ(s.TxRingB[1], 0x42);
    // Once the byte is out, channel B counts it and returns its position to 0, whereas channel A
    // keeps moving round its ring.
    for (int i = 0; i < 100; ++i) duart.Tick(1);
    EXPECT_EQ(s.TxCountB, 1);
    EXPECT_EQ(s.TxPosB, 0);

    s.TxPosA = 1000;  // damaged state: the ring restarts rather than overrun
    s.TxTimerA = 0;
    duart.WriteRegister(3, 8);
    duart.Tick(1);
    EXPECT_EQ(s.TxPosA, 0);
}

TEST_F(DUARTTest, LoopBackAndMR2Bit5) {
    duart.WriteRegister(0, 0);
    duart.WriteRegister(0, 0x80);
    // In loop-back the byte reaches the receive register immediately, with no tick and no enabled
    // transmitter. Reading it clears the receive flags.
    duart.WriteRegister(3, 0x31);
    EXPECT_EQ(s.RHRA, 0x31);
    EXPECT_EQ(s.ISR & 2, 2);
    EXPECT_EQ(duart.ReadRegister(3), 0x31);
    EXPECT_EQ(s.ISR & 2, 0);
    EXPECT_EQ(s.SRA & 3, 0);

    // MR2 bit 5: the transmitter switches itself off when the byte is out.
    s.MR2A = 0x20;
    duart.WriteRegister(2, 0x04);
    duart.WriteRegister(3, 1);
    // One tick to take the byte and 100 to send it.
    for (int i = 0; i < 101; ++i) duart.Tick(1);
    EXPECT_EQ(s.TxEnabledA, 0);
    EXPECT_EQ(s.SRA & 0x04, 0);
}

TEST_F(DUARTTest, M1WiringFeedsDataPortAndFixesReads) {
    duart.BoardHooks().m1Wiring = true;
    duart.WriteRegister(3, 0x30);
    duart.WriteRegister(11, 0x31);
    // Channel A feeds the hook even with its transmitter disabled; the channel B byte does not
    // reach it.
    EXPECT_EQ(fed, std::vector<int32_t>{0x30});
    EXPECT_EQ(duart.ReadRegister(3), 6);
    EXPECT_EQ(duart.ReadRegister(1) & 1, 1);
}

TEST_F(DUARTTest, CounterTimer) {
    // Preset 0 in counter mode: the count is 0 at once, so the bit sets.
    duart.WriteRegister(4, 0x30);
    duart.Tick(4);
    EXPECT_EQ(s.ISR & 0x08, 0x08);
    // Reading register 15 acknowledges the counter, which clears its interrupt bit.
    EXPECT_EQ(duart.ReadRegister(15), 0);
    EXPECT_EQ(s.ISR & 0x08, 0);

    // Divide by 16: 40 cycles from prescale 0 lower the count by 2.
    duart.WriteRegister(6, 0x01);
    duart.WriteRegister(7, 0x00);
    // Reading register 14 loads the counter from the preset bytes, 0x01 high and 0x00 low.
    duart.ReadRegister(14);
    EXPECT_EQ(s.CounterValue, 0x100);
    s.Prescale = 0;
    // 40 is 2 * 16 + 8, so the remaining 8 cycles stay in the prescale for the next tick.
    duart.Tick(40);
    EXPECT_EQ(s.CounterValue, 0xFE);
    EXPECT_EQ(s.Prescale, 8);
    EXPECT_EQ(duart.ReadRegister(6), 0);
    EXPECT_EQ(duart.ReadRegister(7), 0xFE);

    // Undivided timer mode reloads from the preset on reaching 0.
    duart.WriteRegister(4, 0x60);
    duart.WriteRegister(6, 0);
    duart.WriteRegister(7, 3);
    duart.ReadRegister(14);
    // In timer mode this read clears the bit but does not stop the count, so the next three cycles
    // still reach 0.
    duart.ReadRegister(15);
    duart.Tick(3);
    EXPECT_EQ(s.ISR & 0x08, 0x08);
    EXPECT_EQ(s.CounterValue, 3);
    EXPECT_EQ(s.LastTicks, 3);

    // A count run below 0 wraps as the 16-bit counter does.
    s.CounterValue = 0;
    duart.WriteRegister(7, 0);
    s.ACR = 0x60;
    duart.Tick(1);
    EXPECT_EQ(s.CounterValue, 0xFFFF);
}

TEST_F(DUARTTest, OutputPortSetAndReset) {
    // The pins are the inverse of the set bits: setting a bit through 14 drives its pin low, and
    // 15 releases it high.
    duart.WriteRegister(14, 0x10);
    EXPECT_EQ(s.OutputChanged, 0x10);
    EXPECT_EQ(s.OutputPins & 0x10, 0);
    duart.WriteRegister(15, 0x10);
    EXPECT_EQ(s.OutputChanged, 0x10);
    EXPECT_EQ(s.OutputPins & 0x10, 0x10);
    duart.WriteRegister(5, 0x01);  // any other write clears OutputChanged
    EXPECT_EQ(s.OutputChanged, 0);
    duart.WriteRegister(99, 1);
    EXPECT_EQ(duart.ReadRegister(99), 0);
}

TEST_F(DUARTTest, OtherRegisters) {
    duart.WriteRegister(12, 0x40);
    EXPECT_EQ(duart.ReadRegister(12), 0x40);
    EXPECT_EQ(duart.ReadRegister(13), 0x20);
    s.IPCR = 0x33;
    s.ISR = 0x80;
    // Registers 4 and 5 differ by direction: writes go to ACR and IMR, while reads return IPCR and
    // ISR. Reading IPCR also drops ISR bit 7.
    EXPECT_EQ(duart.ReadRegister(4), 0x33);
    EXPECT_EQ(s.ISR, 0);
    duart.WriteRegister(5, 0x0F);
    EXPECT_EQ(s.IMR, 0x0F);
    EXPECT_EQ(duart.ReadRegister(5), 0);
}

TEST(DUARTCells, VisitorCoversAll286Cells) {
    DUARTState s;
    int32_t expected = 0;
    // Cells must be visited in index order with no gap or repeat, or the running number no longer
    // matches.
    VisitDUARTCells(s, [&](int32_t cell, int32_t&) { EXPECT_EQ(cell, expected++); });
    EXPECT_EQ(expected, kDUARTCellCount);
}

}  // namespace
}  // namespace orvex::chips
