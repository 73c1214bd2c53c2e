/*
 * Checks the conversions between text and numbers. Val takes the number at the start of a text and
 * ignores the rest, while StrictNumber needs the whole text to be one. Rounding sends halves to
 * the even neighbour, and a result outside the target type comes back empty instead of wrapping.
 * The logging form of the integer conversion returns 0 on failure and adds a line to an error
 * list.
 */
#include "core/common/vb_numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::core {
namespace {

TEST(VbNumbers, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // An exponent without digits is ignored, so "7e+" is 7. Hexadecimal that fits in 16 bits is
    // read as signed: &HFFFF is -1 and &H8000 is -32768, but &H10000 is 65536. Eight digits are
    // signed 32-bit, and nine give 0. A bare & means octal: &17 is 8 + 7 = 15.
    for (const Case& c : {
             Case{"12abc", 12},      Case{" 3.5x", 3.5},     Case{"", 0},
             Case{"abc", 0},         Case{"-7", -7},         Case{"+4.25", 4.25},
             Case{"\t 8 9", 8},      Case{"-.5", -0.5},      Case{".", 0},
             Case{"-", 0},           Case{"1.2.3", 1.2},     Case{"1e3", 1000},
             Case{"2.5E-1x", 0.25},  Case{"1d2", 100},       Case{"7e", 7},
             Case{"7e+", 7},         Case{"&H1F", 31},       Case{"&h1fz", 31},
             Case{"&HFFFF", -1},     Case{"&H8000", -32768}, Case{"&H10000", 65536},
             Case{"&HFFFFFFFF", -1}, Case{"&O17", 15},       Case{"&17", 15},
             Case{"&H", 0},          Case{"&H123456789", 0}, Case{"1e-400", 0},
         }) {
        EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(std::isinf(Val("1e400")));
    EXPECT_TRUE(std::isinf(Val("-99999999999999999999e300")));
}

TEST(VbNumbers, StrictNumberNeedsTheWholeText) {
    EXPECT_EQ(StrictNumber(" 42 "), 42.0);
    EXPECT_EQ(StrictNumber("0.75"), 0.75);
    EXPECT_EQ(StrictNumber("&H10"), 16.0);
    // "1e400" is well formed but too large for a double, so it is refused here, while Val returns
    // infinity for it.
    for (const char* bad : {"", "  ", "12abc", "abc", "1 2", "&H", "-", "1e400", "&HZ"}) {
        EXPECT_FALSE(StrictNumber(bad)) << '"' << bad << '"';
    }
}

TEST(VbNumbers, HalvesRoundToEven) {
    struct Case {
        double in;
        double out;
    };
    for (const Case& c :
         {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
          Case{2.4999, 2}, Case{2.5001, 3}, Case{-0.4, 0}, Case{1e300, 1e300}}) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
    // Rounding comes before the range check. 2147483647.4 rounds down and fits; 2147483647.5 goes
    // to the even 2147483648 and does not. -2147483648.5 goes to the even -2147483648, the
    // smallest int32_t.
    EXPECT_EQ(RoundTo<int32_t>(2147483647.4), INT32_MAX);
    EXPECT_FALSE(RoundTo<int32_t>(2147483647.5));
    EXPECT_EQ(RoundTo<int32_t>(-2147483648.5), INT32_MIN);
    EXPECT_FALSE(RoundTo<uint8_t>(255.5));
    EXPECT_FALSE(RoundTo<int16_t>(NAN));
}

TEST(VbNumbers, FloorTextRoundsDown) {
    EXPECT_EQ(FloorText(7.9), "7");
    // Rounds towards minus infinity and not towards zero, so -7.1 gives -8.
    EXPECT_EQ(FloorText(-7.1), "-8");
    EXPECT_EQ(FloorText(-0.0), "0");
    EXPECT_EQ(FloorText(3.0e10), "30000000000");
    EXPECT_EQ(FloorText(NAN), "0");
}

TEST(VbNumbers, SingleTextReadsBack) {
    for (float v : {0.0f, 1.0f, 0.1f, 1e-5f, 123456.7f, -3.4e38f}) {
        // The text is read as a double and narrowed, so it needs enough digits to land on the very
        // same float.
        EXPECT_EQ(static_cast<float>(Val(SingleText(v))), v) << SingleText(v);
    }
}

TEST(VbNumbers, TypeLongConvertsOrLogs) {
    EXPECT_EQ(TryTypeLong(2.5), 2);
    EXPECT_EQ(TryTypeLong(-3.5), -4);
    EXPECT_EQ(TryTypeLong(int64_t{-5}), -5);
    // True is -1, as in Visual Basic.
    EXPECT_EQ(TryTypeLong(true), -1);
    EXPECT_EQ(TryTypeLong(false), 0);
    EXPECT_EQ(TryTypeLong(std::string_view(" 12.5 ")), 12);

    std::string layout = "Game";
    platform::RecordingMessageBoxes boxes;
    ErrorList errors(layout, boxes);
    // "12abc" is not a number as a whole and gives error 13. The next three are numbers beyond 32
    // bits and give error 6, whether they come as a double, an integer or text. The 7.0 succeeds
    // and logs nothing, hence four lines from five calls.
    EXPECT_EQ(TypeLong(std::string_view("12abc"), errors), 0);
    EXPECT_EQ(TypeLong(2147483648.0, errors), 0);
    EXPECT_EQ(TypeLong(int64_t{1} << 40, errors), 0);
    EXPECT_EQ(TypeLong(std::string_view("3000000000"), errors), 0);
    EXPECT_EQ(TypeLong(7.0, errors), 7);
    ASSERT_EQ(errors.Lines().size(), 4u);
    EXPECT_EQ(errors.Lines()[0], "Game: TypeLong 13 Type mismatch");
    EXPECT_EQ(errors.Lines()[1], "Game: TypeLong 6 Overflow");
    EXPECT_EQ(errors.Lines()[3], "Game: TypeLong 6 Overflow");
}

}  // namespace
}  // namespace orvex::core
