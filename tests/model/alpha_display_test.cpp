/*
 * Feeds a sixteen-position character display by whole bytes and by single line levels, and checks
 * the record that both change. A byte below 0x80 stores a character or a mark; one from 0x80 up
 * can move the cursor or set the digit count or brightness. On the serial path, bits collect on
 * falling clock edges until eight make a byte, which then acts as if handed over directly.
 */
#include "render/model/alpha_record.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace orvex::render {
namespace {

constexpr auto kMPU4 = SerialAlphaCommand::IgnoreLowCommands;

struct AlphaDisplayTest : ::testing::Test {
    AlphaRecord display;

    void SetUp() override { ResetAlphaDisplay(display); }

    // Clocks one byte in, most significant bit first, as a receiver sees it.
    void Clock(uint8_t byte, SerialAlphaCommand commands = kMPU4) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool data = ((byte >> bit) & 1) != 0;
            // A bit is taken when the clock falls, so each one needs a high call and then a low
            // call with the same data.
            AlphaSerialInput(display, true, true, data, commands);
            AlphaSerialInput(display, true, false, data, commands);
        }
    }
    void Bytes(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) AlphaHandleByte(display, b, kMPU4);
    }
};

TEST_F(AlphaDisplayTest, ResetBlanksTheDisplayButKeepsByteAndDigitCount) {
    display.AlphaByte = 0x41;
    display.AlphaDigitCount = 12;
    display.AlphaChars[3] = 7;
    display.AlphaPunct[3] = kAlphaPoint;
    display.AlphaCursor = 9;
    display.AlphaBrightness = 4;
    display.AlphaBits[5] = 1;
    ResetAlphaDisplay(display);
    for (int32_t p = 0; p < kAlphaPositions; ++p) {
        EXPECT_EQ(display.AlphaChars[p], 32);
        EXPECT_EQ(display.AlphaPunct[p], 0);
    }
    EXPECT_EQ(display.AlphaCursor, 0);
    EXPECT_EQ(display.AlphaBrightness, 31);
    EXPECT_EQ(AlphaBrightTable[31], 63);
    EXPECT_EQ(AlphaBrightTable[0], 5);
    EXPECT_EQ(display.AlphaBits[5], 0);
    EXPECT_EQ(display.AlphaByte, 0x41);
    EXPECT_EQ(display.AlphaDigitCount, 12);
}

TEST_F(AlphaDisplayTest, CharactersAdvanceAndWrapAndMarksGoBehindTheCursor) {
    Bytes({0x2E});  // a point with the cursor at 0 marks position 15
    EXPECT_EQ(display.AlphaPunct[15], kAlphaPoint);
    EXPECT_EQ(display.AlphaCursor, 0);
    // The low six bits make the character code: 0x41 is stored as 0x01 and moves the cursor to 1.
    // The low six bits of 0x6C are 0x2C, a comma.
    Bytes({0x41, 0x6C});  // bit 6 set: still a mark, for position 0
    EXPECT_EQ(display.AlphaChars[0], 0x01);
    EXPECT_EQ(display.AlphaPunct[0], kAlphaComma);
    EXPECT_EQ(display.AlphaCursor, 1);
    // Fifteen characters from cursor 1 fill positions 1 to 15; the last one also removes the point
    // set there at the start.
    for (int i = 0; i < 15; ++i) Bytes({0x30});
    EXPECT_EQ(display.AlphaCursor, 0);  // the 17th character goes to position 0
    EXPECT_EQ(display.AlphaPunct[15], kAlphaNoMark);
    Bytes({0x7F});
    EXPECT_EQ(display.AlphaChars[0], 0x3F);
    EXPECT_EQ(display.AlphaPunct[0], kAlphaNoMark);  // the comma went with the new character
}

TEST_F(AlphaDisplayTest, CommandsByTheirTopBits) {
    // Expected state after one command: 0xB2 has n = 2 in its low four bits and moves the cursor
    // to 3, 0xD9 sets 9 digits, and 0xE3 sets brightness 3 from its low five bits.
    struct Case {
        uint8_t byte;
        SerialAlphaCommand commands;
        int32_t cursor, digits, brightness;
    };
    for (const Case& c : {
             Case{0xAF, kMPU4, 0, 12, 31},  // cursor n = 15 wraps to 0
             Case{0xA0, kMPU4, 1, 12, 31},
             Case{0xB2, kMPU4, 3, 12, 31},  // bit 4 ignored
             Case{0xC0, kMPU4, 5, 16, 31},  // digit count 0 means 16
             Case{0xD9, kMPU4, 5, 9, 31},
             Case{0xE3, kMPU4, 5, 12, 3},
             Case{0xFF, kMPU4, 5, 12, 31},
             Case{0x87, kMPU4, 5, 12, 31},
             Case{0x87, SerialAlphaCommand::LowCommandsSetCursor, 7, 12, 31},
         }) {
        display.AlphaCursor = 5;
        display.AlphaDigitCount = 12;
        display.AlphaBrightness = 31;
        AlphaHandleByte(display, c.byte, c.commands);
        EXPECT_EQ(display.AlphaCursor, c.cursor) << std::hex << int{c.byte};
        EXPECT_EQ(display.AlphaDigitCount, c.digits) << std::hex << int{c.byte};
        EXPECT_EQ(display.AlphaBrightness, c.brightness) << std::hex << int{c.byte};
    }
}

TEST_F(AlphaDisplayTest, SerialLineShiftsOnFallingEdgesOnly) {
    AlphaSerialInput(display, true, true, true, kMPU4);
    AlphaSerialInput(display, true, true, false, kMPU4);  // no edge: only the clock cells
    EXPECT_EQ(display.AlphaBitCount, 0);
    EXPECT_EQ(display.AlphaClockPrev, 1);
    // The clock was left high above, so this call is a falling edge and stores the data level
    // passed with it.
    AlphaSerialInput(display, true, false, true, kMPU4);
    EXPECT_EQ(display.AlphaBits[0], 1);
    EXPECT_EQ(display.AlphaBitCount, 1);

    // The bit just shifted in must go, or the eight bits of 0x48 would not start at the first bit
    // cell.
    ResetAlphaDisplay(display);
    Clock(0x48);
    EXPECT_EQ(display.AlphaByte, 0x48);
    EXPECT_EQ(display.AlphaChars[0], 0x08);
    EXPECT_EQ(display.AlphaBitCount, 0);
    Clock(0xE0);
    EXPECT_EQ(display.AlphaBrightness, 0);
}

TEST_F(AlphaDisplayTest, HeldResetKeepsTheDisplayBlank) {
    Bytes({0x41});
    // The clock falls twice here, yet no bit counts while the second argument is false.
    for (bool clock : {true, false, true, false})
        AlphaSerialInput(display, false, clock, true, kMPU4);
    EXPECT_EQ(display.AlphaChars[0], 32);
    EXPECT_EQ(display.AlphaBitCount, 0);
    AlphaSerialInput(display, true, true, true, kMPU4);
    AlphaSerialInput(display, true, false, true, kMPU4);
    EXPECT_EQ(display.AlphaBits[0], 1);
}

// A restored state may hold any cursor or bit count; they never index
// outside the record.
TEST_F(AlphaDisplayTest, OutOfRangeCursorAndBitCountStayInsideTheRecord) {
    display.AlphaCursor = 1000;
    display.AlphaBitCount = -4;
    // An out-of-range cursor acts as 0: the comma goes behind it to position 15 and the character
    // to 0. A wrap modulo 16 would have turned 1000 into 8.
    Bytes({0x2C, 0x41});
    EXPECT_EQ(display.AlphaPunct[15], kAlphaComma);
    EXPECT_EQ(display.AlphaChars[0], 0x01);
    EXPECT_EQ(display.AlphaCursor, 1);
    // Planted so that the single low call is a falling edge; the count of -4 restarts at 0 and
    // becomes 1, not -3.
    display.AlphaClockPrev = 1;
    AlphaSerialInput(display, true, false, true, kMPU4);
    EXPECT_EQ(display.AlphaBitCount, 1);
}

}  // namespace
}  // namespace orvex::render
