/*
 * Sends command and data bytes to the keyboard and display chip and checks its display memory and
 * sensor reads. A command (second argument 1) selects what later data accesses mean, and at which
 * address, so each test issues one before touching data. The selected mode, address and
 * auto-increment setting persist per chip until another command or a reset.
 */
#include "chips/i8279/i8279.h"

#include <gtest/gtest.h>

namespace orvex::chips {
namespace {

struct I8279Test : ::testing::Test {
    I8279 kbd;
    I8279State& c0 = kbd.I8279s[0];

    void SetUp() override {
        // Column n reads as 0x10 + n, the coin byte as 0x5A.
        kbd.BoardHooks().matrixColumn = [](int32_t column) { return 0x10 + column; };
        kbd.BoardHooks().coinInputs = [] { return 0x5A; };
    }
};

TEST_F(I8279Test, DataWriteNeedsWriteDisplayCommand) {
    kbd.Write(0, 0, 0x77);
    EXPECT_EQ(c0.DisplayRAM[0], 0);
    // 0x80 selects display writing, the low four bits give the address and 0x10 would add
    // auto-increment. The address therefore stays at 5, and writing the same value again reports
    // no change.
    kbd.Write(0, 1, 0x85);  // write display RAM from address 5, no auto-increment
    kbd.Write(0, 0, 0x77);
    EXPECT_EQ(c0.DisplayRAM[5], 0x77);
    EXPECT_EQ(c0.DisplayChanged, 1);
    EXPECT_EQ(c0.ChangedIndex, 5);
    kbd.Write(0, 0, 0x77);
    EXPECT_EQ(c0.DisplayChanged, 0);
    kbd.Write(0, 1, 0xC0);  // ends write-display mode, RAM kept
    kbd.Write(0, 0, 0x11);
    EXPECT_EQ(c0.DisplayRAM[5], 0x77);
}

TEST_F(I8279Test, SixteenAutoIncrementWritesWrap) {
    // 0x90 is 0x80 plus auto-increment from address 0; the sixteenth write brings the address back
    // to 0.
    kbd.Write(0, 1, 0x90);
    for (int32_t i = 0; i < 16; ++i) kbd.Write(0, 0, 0x20 + i);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(c0.DisplayRAM[static_cast<size_t>(i)], 0x20 + i);
    EXPECT_EQ(c0.DisplayAddress, 0);
    // 0x7E is 0x60 plus 0x10 plus address 14, so the three reads take 14, 15 and then 0.
    kbd.Write(0, 1, 0x7E);  // read display from 14 with auto-increment
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x2E);
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x2F);
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x20);
    EXPECT_EQ(kbd.Read(0, 1, 1), 0);  // status reads 0
}

TEST_F(I8279Test, SensorRowsMapToMatrixColumnsInverted) {
    kbd.Write(0, 1, 0x50);  // read sensor from row 0 with auto-increment
    // Rows do not follow column order: row 0 reads column 7, row 1 column 3, and so on. The eighth
    // row is the coin byte, after which the row wraps to 0.
    const int32_t columns[] = {7, 3, 5, 1, 6, 2, 4};
    for (int32_t column : columns) EXPECT_EQ(kbd.Read(0, 0, 1), (0x10 + column) ^ 0xFF);
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x5A ^ 0xFF);
    EXPECT_EQ(c0.SensorRow, 0);
    // Without the 0x10 bit the row does not advance, so both reads return row 0.
    kbd.Write(0, 1, 0x40);
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x17 ^ 0xFF);
    EXPECT_EQ(kbd.Read(0, 0, 1), 0x17 ^ 0xFF);
}

TEST_F(I8279Test, ChipOneNeverReturnsSensorRows) {
    kbd.Write(1, 1, 0x84);
    kbd.Write(1, 0, 0x66);
    kbd.Write(1, 1, 0x64);  // read display at 4
    kbd.Write(1, 1, 0x40);  // read sensor: still display on chip 1
    EXPECT_EQ(kbd.Read(1, 0, 0), 0x66);
}

TEST_F(I8279Test, CommandsAndReset) {
    kbd.Write(0, 1, 0x1F);
    // 0x20 selects the prescale and the low five bits carry it, so 0x3E stores 0x1E.
    kbd.Write(0, 1, 0x3E);
    EXPECT_EQ(c0.ModeBits, 0x1F);
    EXPECT_EQ(c0.ClockPrescale, 0x1E);
    kbd.Write(0, 1, 0x9A);
    kbd.Write(0, 0, 9);
    // Reset ends auto-increment and clears the address, but the mode bits and display memory are
    // kept.
    kbd.Reset(0);
    EXPECT_EQ(c0.DisplayAddress, 0);
    EXPECT_EQ(c0.DisplayAutoInc, 0);
    EXPECT_EQ(c0.ModeBits, 0x1F);
    EXPECT_EQ(c0.DisplayRAM[10], 9);
    EXPECT_EQ(kbd.Read(2, 0, 1), 0);
}

TEST(I8279Cells, VisitorCoversAll45Cells) {
    I8279State s;
    int32_t expected = 0;
    VisitI8279Cells(s, [&](int32_t cell, int32_t&) { EXPECT_EQ(cell, expected++); });
    EXPECT_EQ(expected, kI8279CellCount);
}

}  // namespace
}  // namespace orvex::chips
