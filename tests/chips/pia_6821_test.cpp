#include "chips/pia6821/pia_6821.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/common/status_log.h"

namespace orvex::chips {
namespace {

struct PIATest : ::testing::Test {
    core::TechType tech = core::TechType::MPU4;
    core::MessageLog log{tech};
    PIAm6821 pia{log};
    PIAState& p1 = pia.PIAs[1];

    void SetUp() override { pia.ResetPIAs(); }
};

TEST_F(PIATest, ResetValuesAndLog) {
    pia.PIAs[3].Spare18 = 9;
    pia.PIAs[3].CA2Set = 1;
    pia.PIAs[3].CRA = 0xFF;
    pia.ResetPIAs();
    const PIAState& p = pia.PIAs[3];
    EXPECT_EQ(p.CRA, 0);
    EXPECT_EQ(p.CA2In, 1);
    EXPECT_EQ(p.CB2In, 1);
    EXPECT_EQ(p.CA2InLast, 0);
    EXPECT_EQ(p.Spare18, 9);  // never reset
    EXPECT_EQ(p.CA2Set, 1);   // per-write flag, left alone
    EXPECT_EQ(log.OutPutList().back(), "INITIALISE: \tm6821 PIAs reset ok");

    // The first pass sees CA2/CB2 rising but records nothing with CRA/CRB 0.
    pia.UpdateControlLines(0, 6);
    EXPECT_EQ(p.CRA, 0);
    EXPECT_EQ(p.CA2InLast, 1);
}

TEST_F(PIATest, RegisterMapSelectsDdrOrOutput) {
    pia.WritePIA(1, 0, 0xF0);  // DDRA while CRA bit 2 is clear
    EXPECT_EQ(p1.DDRA, 0xF0);
    EXPECT_EQ(pia.ReadPIA(1, 0), 0xF0);
    pia.WritePIA(1, 1, 0x04);
    pia.WritePIA(1, 0, 0xAA);
    EXPECT_EQ(p1.ORA, 0xAA);
    EXPECT_EQ(p1.ORAChanged, 0xAA);
    EXPECT_EQ(p1.ORAWritten, 1);
    p1.IRA = 0x05;
    EXPECT_EQ(pia.ReadPIA(1, 0), (0xAA & 0xF0) | 0x05);

    pia.WritePIA(1, 2, 0x0F);
    EXPECT_EQ(p1.DDRB, 0x0F);
    pia.WritePIA(1, 3, 0x04);
    pia.WritePIA(1, 2, 0x3C);
    EXPECT_EQ(p1.ORB, 0x3C);
    EXPECT_EQ(p1.ORAWritten, 0);  // flags cleared by every write
    p1.IRB = 0x40;
    EXPECT_EQ(pia.ReadPIA(1, 2), 0x0C | 0x40);
    EXPECT_EQ(pia.ReadPIA(1, 4), 0);
    pia.WritePIA(1, 7, 0xFF);
    EXPECT_EQ(p1.ORB, 0x3C);
}

TEST_F(PIATest, ControlWriteKeepsFlagsAndReadsClearThem) {
    p1.CRA = 0xC0;
    pia.WritePIA(1, 1, 0xFF);
    EXPECT_EQ(p1.CRA, 0xFF);
    pia.WritePIA(1, 1, 0x04);
    EXPECT_EQ(p1.CRA, 0xC4);
    EXPECT_EQ(pia.ReadPIA(1, 1), 0xC4);  // reading CRA clears nothing
    EXPECT_EQ(p1.CRA, 0xC4);
    pia.ReadPIA(1, 0);
    EXPECT_EQ(p1.CRA, 0x04);
    pia.ReadPIA(1, 0);  // harmless when neither flag is set
    EXPECT_EQ(p1.CRA, 0x04);
}

TEST_F(PIATest, Ca2ModesFromControlWrites) {
    pia.WritePIA(1, 1, 0x38);  // manual output high
    EXPECT_EQ(p1.CA2Out, 1);
    EXPECT_EQ(p1.CA2Set, 1);
    EXPECT_EQ(p1.CA2Changed, 1);
    pia.WritePIA(1, 1, 0x38);
    EXPECT_EQ(p1.CA2Changed, 0);
    pia.WritePIA(1, 1, 0x30);
    EXPECT_EQ(p1.CA2Out, 0);
    pia.WritePIA(1, 1, 0x28);  // pulse output: left alone
    EXPECT_EQ(p1.CA2Out, 0);
    EXPECT_EQ(p1.CA2Changed, 0);
    pia.WritePIA(1, 1, 0x00);  // input: copies CA2In and reports it
    EXPECT_EQ(p1.CA2Out, 1);
    EXPECT_EQ(p1.CA2Changed, 1);
    EXPECT_EQ(p1.CA2Set, 1);
}

TEST_F(PIATest, Ca2PulseModeStrobesOnPortARead) {
    pia.WritePIA(1, 1, 0x2C);  // pulse output, port A selected
    p1.CA2Out = 0;
    pia.ReadPIA(1, 0);
    EXPECT_EQ(p1.ReadStrobeA, 1);
    EXPECT_EQ(p1.CA2Out, 0);
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CA2Out, 1);

    pia.WritePIA(1, 3, 0x2C);
    pia.WritePIA(1, 2, 0x12);
    EXPECT_EQ(p1.WriteStrobeB, 1);
}

TEST_F(PIATest, Ca1EdgesInPassAndSetCA1) {
    // Falling edge active (CRA bit 1 clear): a rise sets nothing, but the pass
    // still tracks it, so the fall back is active.
    p1.CA1 = 1;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x80, 0);
    EXPECT_EQ(p1.CA1Last, 1);
    p1.CA1 = 0;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x80, 0x80);

    // Handshake output (CA2 bits 100) is released by the active CA1 edge.
    p1.CRA = 0;
    pia.WritePIA(1, 1, 0x22);  // rising active, handshake
    p1.CA2Out = 0;
    p1.CA1 = 1;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CA2Out, 1);
    EXPECT_EQ(p1.CRA & 0x80, 0x80);

    pia.ResetPIAs();
    pia.WritePIA(2, 3, 0x02);  // CB1 rising active
    pia.SetCB1(2, 0);
    EXPECT_EQ(pia.PIAs[2].CRB & 0x80, 0);
    pia.SetCB1(2, 1);
    EXPECT_EQ(pia.PIAs[2].CRB & 0x80, 0x80);
    EXPECT_EQ(pia.PIAs[2].CB1Last, 0);  // SetCB1 leaves the pass's copy alone
    pia.WritePIA(2, 1, 0x00);
    pia.SetCA1(2, 1);
    EXPECT_EQ(pia.PIAs[2].CRA & 0x80, 0);
    pia.SetCA1(2, 0);
    EXPECT_EQ(pia.PIAs[2].CRA & 0x80, 0x80);
}

TEST_F(PIATest, Ca2InputEdgesNeedBit3) {
    // Input, bit 3 clear: no CA2 edge is ever recorded.
    pia.WritePIA(1, 1, 0x00);
    pia.UpdateControlLines(1, 1);
    p1.CA2In = 0;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x40, 0);
    // Bit 3 set, bit 4 clear: falling edge sets IRQA2.
    pia.WritePIA(1, 1, 0x08);
    p1.CA2In = 1;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x40, 0);
    p1.CA2In = 0;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x40, 0x40);
    // An output mode clears the flag at the next pass.
    pia.WritePIA(1, 1, 0x30);
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.CRA & 0x40, 0);
}

TEST_F(PIATest, IrqOutputsOnlyWhenTheBoardAsks) {
    p1.CRA = 0x81;
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.IRQA, 0);  // M1 and Castle: their own logic

    pia.BoardHooks().computeIrqOutputs = true;
    pia.BoardHooks().buildIrqText = true;
    p1.CRB = 0x48;  // IRQB2 with CB2 an input and its edges enabled
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.IRQA, 1);
    EXPECT_EQ(p1.IRQB, 1);
    EXPECT_EQ(p1.IRQText.View(), "IRQA1 PIA1, IRQB2 PIA1, ");

    pia.BoardHooks().buildIrqText = false;
    p1.CRA = 0x80;  // flag without enable
    pia.UpdateControlLines(1, 1);
    EXPECT_EQ(p1.IRQA, 0);
    EXPECT_EQ(p1.IRQText.View(), "");
}

TEST_F(PIATest, AltBankHooksFollowRecord0Cb2) {
    int32_t bank = -1;
    bool hold = false;
    pia.BoardHooks().resetBank = [&] {
        hold = true;
        bank = 1;
    };
    pia.BoardHooks().passBank = [&](int32_t cb2) { bank = hold ? 1 : cb2; };
    pia.ResetPIAs();
    pia.UpdateControlLines(0, 6);
    EXPECT_EQ(bank, 1);
    hold = false;  // the board clears the hold on a CRB write of record 0
    pia.UpdateControlLines(0, 6);
    EXPECT_EQ(bank, 0);
    pia.WritePIA(0, 3, 0x38);
    pia.UpdateControlLines(0, 6);
    EXPECT_EQ(bank, 1);
}

TEST_F(PIATest, OutOfRangeChipOrRegisterIsHarmless) {
    EXPECT_EQ(pia.ReadPIA(7, 0), 0);
    EXPECT_EQ(pia.ReadPIA(-1, 0), 0);
    pia.WritePIA(9, 1, 0xFF);
    pia.UpdateControlLines(-3, 12);
    SUCCEED();
}

// PassWouldKeep must say yes exactly when a pass leaves the record as it is
// (a wrong yes lets a caller skip a pass that would have changed something),
// and PassMovesOnlyOutputs only when the pass sets nothing but CA2Out and
// CB2Out.
TEST_F(PIATest, PassWouldKeepAgreesWithThePass) {
    auto cellsOf = [](PIAState& s) {
        std::vector<int32_t> cells;
        VisitPIACells(s, [&](int32_t, int32_t& v) { cells.push_back(v); });
        cells.push_back(static_cast<int32_t>(s.IRQText.View().size()));
        return cells;
    };
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % range);
    };
    for (int32_t irqOutputs = 0; irqOutputs < 2; ++irqOutputs) {
        for (int32_t irqText = 0; irqText < 2; ++irqText) {
            pia.BoardHooks().computeIrqOutputs = irqOutputs != 0;
            pia.BoardHooks().buildIrqText = irqText != 0;
            int32_t kept = 0;
            for (int32_t round = 0; round < 4000; ++round) {
                PIAState& p = pia.PIAs[2];
                // Settle a random record first, so that both answers occur.
                p.CRA = next(256);
                p.CRB = next(256);
                p.CA1 = next(2);
                p.CB1 = next(2);
                p.CA2In = next(2);
                p.CB2In = next(2);
                p.CA2Out = next(2);
                p.CB2Out = next(2);
                p.IRQText.Clear();
                pia.UpdateControlLines(2, 2);
                if (next(2)) p.CRA = next(256);
                if (next(2)) p.CRB = next(256);
                if (next(4) == 0) p.CA1 = next(2);
                if (next(4) == 0) p.CB2In = next(2);
                if (next(4) == 0) p.CA2Out = next(2);
                if (next(4) == 0) p.IRQA = next(2);
                const bool keep = pia.PassWouldKeep(2);
                const bool onlyOutputs = pia.PassMovesOnlyOutputs(2);
                const std::vector<int32_t> before = cellsOf(p);
                pia.UpdateControlLines(2, 2);
                PIAState outputsBack = p;
                outputsBack.CA2Out = before[16];
                outputsBack.CB2Out = before[17];
                ASSERT_TRUE(!onlyOutputs || cellsOf(outputsBack) == before) << "round " << round;
                ASSERT_TRUE(!keep || onlyOutputs) << "round " << round;
                // With texts built, a pending interrupt's text is taken as
                // a change even when it comes out the same.
                const bool same = cellsOf(p) == before;
                if (irqText && irqOutputs && (p.IRQA || p.IRQB))
                    ASSERT_TRUE(!keep || same) << "round " << round;
                else
                    ASSERT_EQ(keep, same) << "round " << round;
                kept += keep ? 1 : 0;
            }
            EXPECT_GT(kept, 100);
            EXPECT_LT(kept, 3900);
        }
    }
    EXPECT_FALSE(pia.PassWouldKeep(7));
    EXPECT_FALSE(pia.PassMovesOnlyOutputs(-1));
    pia.BoardHooks().passBank = [](int32_t) {};
    pia.UpdateControlLines(0, 6);
    EXPECT_FALSE(pia.PassWouldKeep(1));
    EXPECT_FALSE(pia.PassMovesOnlyOutputs(1));
}

TEST(PIACells, VisitorWalksAllIntegerCellsInOrder) {
    PIAState s;
    std::vector<int32_t> cells;
    VisitPIACells(s, [&](int32_t cell, int32_t&) { cells.push_back(cell); });
    ASSERT_EQ(cells.size(), static_cast<size_t>(kPIACellCount - 1));
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i], static_cast<int32_t>(i < 22 ? i : i + 1));
    }
}

}  // namespace
}  // namespace orvex::chips
