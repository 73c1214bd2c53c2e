// The board's state records: each record walked with the one visitor, and a
// debugger read that leaves the devices as they were. The saved state
// itself is the stream's (tests/savestate).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

template <class Rec>
std::vector<std::pair<int32_t, std::string>> Walk() {
    Rec record{};
    std::vector<std::pair<int32_t, std::string>> cells;
    record.Visit([&](int32_t cell, std::string_view name, auto&) {
        cells.emplace_back(cell, std::string(name));
    });
    return cells;
}

TEST(StateRecords, EachRecordWalksItsCellsWithTheirNames) {
    struct Case {
        const char* record;
        std::vector<std::pair<int32_t, std::string>> cells;
        int32_t count;
        std::vector<std::pair<int32_t, std::string>> named;  // spot checks
    };
    const Case cases[] = {
        {"registers",
         Walk<cpu6809::M6809Registers>(),
         cpu6809::kM6809RegisterFields,
         {{0, "Running"}, {5, "E"}, {17, "pc"}, {21, "CwaiWait"}, {28, "Reserved6"}}},
        {"PIA",
         Walk<chips::PIAState>(),
         chips::kPIACellCount,
         {{0, "CRA"}, {16, "CA2Out"}, {22, "IRQText"}, {23, "CA2Changed"}, {36, "ORBWritten"}}},
        {"PTM",
         Walk<chips::PTMState>(),
         chips::kPTMCellCount,
         {{0, "Spare0"},
          {8, "Counter"},
          {10, "Counter"},
          {41, "CRBit0"},
          {65, "Status"},
          {78, "Spare75"}}},
        {"bank", Walk<MPU4BankState>(), 5, {{0, "BS0"}, {3, "BankBase"}, {4, "AltBankHold"}}},
        {"loop counters",
         Walk<MPU4LoopCounters>(),
         16,
         {{0, "FrameCycles"}, {9, "ShownSpeed"}, {15, "EndOnlineGameRequest"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_EQ(c.cells.size(), static_cast<size_t>(c.count));
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(c.cells[i].first, static_cast<int32_t>(i));
        for (const auto& [cell, name] : c.named)
            EXPECT_EQ(c.cells[static_cast<size_t>(cell)].second, name);
    }
}

// PTM 0 interrupts every 0x200 cycles; the handler counts at $0100 and the
// main loop adds at $0102 and writes a lamp port, so the processor, the
// PIAs, the PTM and the RAM all move.
const std::vector<uint8_t> kTimerProgram = {
    0x10, 0xCE, 0x07, 0xF0,        // C000 LDS #$07F0
    0x86, 0x01, 0xB7, 0x09, 0x01,  // LDA #1; STA $0901  (CR2: register 0 is CR1)
    0x86, 0x02, 0xB7, 0x09, 0x02,  // LDA #2; STA $0902  (latch 1 MSB)
    0x86, 0x00, 0xB7, 0x09, 0x03,  // LDA #0; STA $0903  (latch 1 LSB)
    0x86, 0x42, 0xB7, 0x09, 0x00,  // LDA #$42; STA $0900 (CR1: internal clock, IRQ)
    0x86, 0x04, 0xB7, 0x0A, 0x01,  // LDA #4; STA $0A01  (PIA 1 port A data)
    0x1C, 0xEF,                    // ANDCC #$EF
    0xFC, 0x01, 0x02,              // C01F LDD $0102
    0xC3, 0x00, 0x03,              //      ADDD #3
    0xFD, 0x01, 0x02,              //      STD $0102
    0xB7, 0x0A, 0x00,              //      STA $0A00
    0x20, 0xF2,                    //      BRA C01F
    0xB6, 0x09, 0x01,              // C02D LDA $0901 (status)
    0xB6, 0x09, 0x02,              //      LDA $0902 (counter: clears the flag)
    0x7C, 0x01, 0x00,              //      INC $0100
    0x3B,                          //      RTI
};

class BoardState : public Mpu4Fixture {};

// A read through the decoder clears a PIA's interrupt flags and a PTM's
// pending status; Peek gives the same byte and leaves both.
TEST_F(BoardState, PeekReadsWithoutTheReadsEffects) {
    Program(kTimerProgram, 0xC02D);
    chips::PIAState& p = Pia(2);
    p.CRA = 0xC4;
    p.ORA = 0x30;
    p.IRA = 0x05;
    chips::PTMState& t = Board().PTM().PTMs[0];
    t.Status = 0x81;
    t.StatusRead = 0;
    t.Counter[0] = 0x1234;
    Mem().RAMSpace[0x10] = 0x5A;
    struct Case {
        uint16_t address;
        uint8_t value;
    };
    const Case cases[] = {
        {0x0010, 0x5A}, {0xFFFE, 0xC0}, {0x0B00, 0x35}, {0x0B01, 0xC4}, {0x0901, 0x81},
        {0x0902, 0x12}, {0x0903, 0x34}, {0x0850, 0x00}, {0x0860, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Board().Peek(c.address), c.value) << std::hex << c.address;
    EXPECT_EQ(p.CRA, 0xC4);
    EXPECT_EQ(t.StatusRead, 0);
    EXPECT_EQ(Board().Mpu4Read8(0x0B00), 0x35);
    EXPECT_EQ(p.CRA, 0x04);
}

}  // namespace
}  // namespace orvex::mpu4::test
