/*
 * Checks the ACIA6850 state machine without a board: each test writes State directly, calls one of
 * the chip's methods and reads State back. The tests cover the reset values, the countdowns driven
 * by RunACIA, the received-character path and the interrupt bit that ACIACheckIRQ works out.
 */
#include "chips/acia6850/acia_6850.h"

#include <gtest/gtest.h>

namespace orvex::chips {
namespace {

TEST(ACIA, InitStateAndNoInterruptWithControlZero) {
    ACIA6850 acia;
    acia.State.Control = 0xFF;
    acia.State.Status = 0x81;
    acia.State.TxCountdown = 7;
    acia.InitACIA();
    EXPECT_EQ(acia.State.Control, 0);
    EXPECT_EQ(acia.State.Status, 2);
    EXPECT_EQ(acia.State.CharDone, 1);
    EXPECT_EQ(acia.State.TxCountdown, 0);
    EXPECT_EQ(acia.State.TxDelay, 30000);
    acia.ACIACheckIRQ();
    EXPECT_EQ(acia.State.Status & 0x80, 0);
}

TEST(ACIA, CountdownsEndInTheStepThatReachesZero) {
    ACIA6850 acia;
    acia.InitACIA();
    acia.State.Status = 0;
    acia.State.CharDone = 0;
    acia.State.TxCountdown = 5;
    acia.State.DelayCountdown = 12;
    // TxCountdown goes from 5 past zero and is held at 0, setting CharDone and status bit 1 in the
    // same call. DelayCountdown still has 12 - 8 = 4 left, so TxData waits for the next call.
    acia.RunACIA(8);
    EXPECT_EQ(acia.State.TxCountdown, 0);
    EXPECT_EQ(acia.State.CharDone, 1);
    EXPECT_EQ(acia.State.Status & 2, 2);
    EXPECT_EQ(acia.State.TxData, 0);
    acia.RunACIA(4);
    EXPECT_EQ(acia.State.TxData, 1);

    // A countdown of 0 never fires.
    acia.State.CharDone = 0;
    acia.RunACIA(100);
    EXPECT_EQ(acia.State.CharDone, 0);
}

TEST(ACIA, ClearToSendHighBlocksTransmitEmpty) {
    ACIA6850 acia;
    acia.InitACIA();
    // Status bit 3 is clear-to-send high. The character still counts as done, but bit 1, transmit
    // empty, stays clear.
    acia.State.Status = 0x08;
    acia.State.CharDone = 0;
    acia.ACIACharReceived();
    EXPECT_EQ(acia.State.CharDone, 1);
    EXPECT_EQ(acia.State.Status & 2, 0);
}

TEST(ACIA, InterruptConditions) {
    struct Case {
        int32_t control, status, dcd;
        bool irq;
    };
    const Case cases[] = {
        {0x20, 0x02, 0, true},   // transmit interrupt, register empty
        {0x40, 0x02, 0, false},  // bits 6-5 = 10: no transmit interrupt
        {0x80, 0x01, 0, true},   // receive full
        {0x80, 0x20, 0, true},   // overrun
        {0x80, 0x00, 4, true},   // DCD
        {0x00, 0x21, 4, false},
    };
    for (const Case& c : cases) {
        ACIA6850 acia;
        acia.State.Control = c.control;
        // Bit 7 starts as the opposite of the expected result, so the check must really set it or
        // clear it; leaving it alone fails.
        acia.State.Status = c.status | (c.irq ? 0 : 0x80);
        acia.State.DCDState = c.dcd;
        acia.ACIACheckIRQ();
        EXPECT_EQ((acia.State.Status & 0x80) != 0, c.irq) << c.control << " " << c.status;
    }
}

}  // namespace
}  // namespace orvex::chips
