#include "core/common/helpers.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace orvex::core {
namespace {

TEST(Helpers, DecToHexChoosesNarrowestWidth) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // Widths grow by whole bytes. Positive values use the unsigned range and negative ones the
    // signed range, so 255 and -1 both give "FF", while -129 no longer fits a signed byte and
    // takes four digits.
    for (const Case& c : {Case{0, "00"}, Case{255, "FF"}, Case{256, "0100"}, Case{65535, "FFFF"},
                          Case{65536, "010000"}, Case{16777216, "01000000"}, Case{-1, "FF"},
                          Case{-128, "80"}, Case{-129, "FF7F"}, Case{-200, "FF38"},
                          Case{-32769, "FF7FFF"}, Case{-8388609, "FF7FFFFF"}}) {
        EXPECT_EQ(DecToHex(c.value), c.text) << c.value;
    }
}

TEST(Helpers, HexToDecPadsAndIgnoresBadDigits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // A bad digit counts as zero, so "12G4" reads as 0x1204, and only the first eight digits
    // count, so "123456789" reads as 0x12345678.
    for (const Case& c : {Case{"", 0}, Case{"F", 15}, Case{"fff", 4095}, Case{"FFFFFFFF", -1},
                          Case{"12G4", 4612}, Case{"123456789", 305419896},
                          Case{"80000000", INT32_MIN}}) {
        EXPECT_EQ(HexToDec(c.text), c.value) << c.text;
    }
    // Short text is not padded with leading zeros here: "12" becomes 0x1200 and "5" becomes 0x55.
    EXPECT_EQ(DoHexDec16("12"), 4608);
    EXPECT_EQ(DoHexDec8("5"), 85);
}

TEST(Helpers, SignExtension) {
    EXPECT_EQ(UByteToSByte(255), -1);
    // Only the low byte counts: 383 is 0x17F, which leaves 0x7F.
    EXPECT_EQ(UByteToSByte(383), 127);
    EXPECT_EQ(UWordToSWord(32768), -32768);
    EXPECT_EQ(UWordToSWord(0x1FFFF), -1);
}

TEST(Helpers, BinaryAndCharacterTexts) {
    EXPECT_EQ(MakeBin8(5), "00000101");
    EXPECT_EQ(MakeBin8(-1), "11111111");
    EXPECT_EQ(MakeBin4(18), "0010");
    EXPECT_EQ(DecAsciiConv(65), "A");
    EXPECT_EQ(DecAsciiConv(33), "!");
    EXPECT_EQ(DecAsciiConv(34), " ");
    EXPECT_EQ(DecAsciiConv(127), " ");
    EXPECT_EQ(DecAsciiConv(256), "");
    EXPECT_EQ(DecAsciiConv(-1), "");
}

TEST(Helpers, AsciiDecConvShowsItsBoxOnlyForTextsAfter255) {
    platform::RecordingMessageBoxes boxes;
    EXPECT_EQ(AsciiDecConv("A", boxes), 65);
    EXPECT_EQ(AsciiDecConv(" ", boxes), 32);
    // As text "10" sorts before "255" and gives a space's code without a box, while "AB" sorts
    // after it and is reported.
    EXPECT_EQ(AsciiDecConv("10", boxes), 32);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(AsciiDecConv("AB", boxes), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "An error occured in DecAscii Conversion");
    EXPECT_EQ(boxes.shown[0].title, "Memory Viewer");
}

TEST(Helpers, FormatMetersWarnsOnceUntilBackInRange) {
    platform::RecordingMessageBoxes boxes;
    MeterFormatter meters(boxes);
    EXPECT_EQ(meters.FormatMeters(12345), "00012345");
    EXPECT_EQ(meters.FormatMeters(123456789), "");
    // The formatter remembers that it has warned, so this repeat adds no box; the valid value
    // below rearms the warning.
    EXPECT_EQ(meters.FormatMeters(123456789), "");
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Meter Value Too High!");
    EXPECT_EQ(meters.FormatMeters(1), "00000001");
    EXPECT_EQ(meters.FormatMeters(999999999), "");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST(Helpers, PowerOfTwoTable) {
    EXPECT_EQ(PowerOfTwo[0], 1.0);
    EXPECT_EQ(PowerOfTwo[31], 2147483648.0);
}

}  // namespace
}  // namespace orvex::core
