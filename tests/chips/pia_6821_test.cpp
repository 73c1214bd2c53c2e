#include "chips/pia6821/pia_6821.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "chips/pia6821/pia_mpu4_rules.h"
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

// The common rules and the MPU4 decoder's rules side by side: the same
// access on the same record, and what each leaves.
TEST_F(PIATest, CommonAndMpu4RegisterRules) {
    enum class Rules { Common, MPU4 };
    struct Case {
        const char* name;
        Rules rules;
        int32_t reg;
        int32_t write;  // -1: a read
        int32_t cra, crb;
        int32_t result;  // of a read
        int32_t craAfter, crbAfter, ca2Out, cb2Out, readStrobeA;
    };
    // Every case starts from DDRA/DDRB 0x0F, ORA/ORB 0xF0, IRA 0x05, IRB
    // 0x06, CA2Out and CB2Out 1.
    const Case cases[] = {
        {"port A masks the outputs", Rules::Common, 0, -1, 0xC4, 0, 0x05, 0x04, 0, 1, 1, 0},
        {"port A ORs the latches", Rules::MPU4, 0, -1, 0xC4, 0, 0xF5, 0x04, 0, 1, 1, 0},
        {"DDR A", Rules::Common, 0, -1, 0xC0, 0, 0x0F, 0xC0, 0, 1, 1, 0},
        {"DDR A", Rules::MPU4, 0, -1, 0xC0, 0, 0x0F, 0xC0, 0, 1, 1, 0},
        {"pulse mode strobes", Rules::Common, 0, -1, 0x2C, 0, 0x05, 0x2C, 0, 1, 1, 1},
        {"pulse mode drops CA2, no strobe", Rules::MPU4, 0, -1, 0x2C, 0, 0xF5, 0x2C, 0, 0, 1, 0},
        {"handshake keeps CA2", Rules::Common, 0, -1, 0x24, 0, 0x05, 0x24, 0, 1, 1, 0},
        {"handshake drops CA2", Rules::MPU4, 0, -1, 0x24, 0, 0xF5, 0x24, 0, 0, 1, 0},
        {"port B", Rules::Common, 2, -1, 0, 0x84, 0x06, 0, 0x04, 1, 1, 0},
        {"port B", Rules::MPU4, 2, -1, 0, 0x84, 0xF6, 0, 0x04, 1, 1, 0},
        {"control read", Rules::MPU4, 3, -1, 0, 0x84, 0x84, 0, 0x84, 1, 1, 0},
        {"B write in handshake", Rules::Common, 2, 0x33, 0, 0x24, 0, 0, 0x24, 1, 1, 0},
        {"B write in handshake", Rules::MPU4, 2, 0x33, 0, 0x24, 0, 0, 0x24, 1, 0, 0},
        {"control write sets CA2 low", Rules::Common, 1, 0x34, 0x80, 0, 0, 0xB4, 0, 0, 1, 0},
        {"control write leaves CA2", Rules::MPU4, 1, 0x34, 0x80, 0, 0, 0xB4, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.rules == Rules::MPU4 ? " (MPU4)" : " (common)"));
        PIAState& p = pia.PIAs[2];
        p = PIAState{};
        p.DDRA = p.DDRB = 0x0F;
        p.ORA = p.ORB = 0xF0;
        p.IRA = 0x05;
        p.IRB = 0x06;
        p.CA2Out = p.CB2Out = 1;
        p.CRA = c.cra;
        p.CRB = c.crb;
        if (c.write < 0) {
            const int32_t peeked = MPU4PIARules::Peek(p, c.reg);
            const int32_t read =
                c.rules == Rules::MPU4 ? MPU4PIARules::Read(p, c.reg) : pia.ReadPIA(2, c.reg);
            EXPECT_EQ(read, c.result);
            if (c.rules == Rules::MPU4) {
                EXPECT_EQ(peeked, c.result);
            }
        } else if (c.rules == Rules::MPU4) {
            MPU4PIARules::Write(p, c.reg, c.write);
        } else {
            pia.WritePIA(2, c.reg, c.write);
        }
        EXPECT_EQ(p.CRA, c.craAfter);
        EXPECT_EQ(p.CRB, c.crbAfter);
        EXPECT_EQ(p.CA2Out, c.ca2Out);
        EXPECT_EQ(p.CB2Out, c.cb2Out);
        EXPECT_EQ(p.ReadStrobeA, c.readStrobeA);
        if (c.write >= 0 && c.reg == 2) {
            EXPECT_EQ(p.ORB, c.write);
        }
    }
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
        s.Visit([&]<class T>(int32_t, std::string_view, T& v) {
            if constexpr (std::is_same_v<T, int32_t>) cells.push_back(v);
        });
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

}  // namespace
}  // namespace orvex::chips
