/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions and the reading and
 * writing of file lines that use it. Going from bytes to text loses nothing, while text without a
 * matching byte becomes question marks. Lines are UTF-8 in memory and code page bytes in the file.
 */
#include "core/common/text_encoding.h"

#include <gtest/gtest.h>

namespace orvex::core {
namespace {

TEST(TextEncoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextEncoding, HighControlBytesMapAsWindows1252) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\u0178");
    EXPECT_EQ(Cp1252ToUtf8("\x92"), "\u2019");
    // These five bytes have no character in the code page; they map to the control codes of the
    // same number, so they too can be converted back.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(Cp1252ToUtf8("\xA3\xE9"), "\u00A3\u00E9");
    EXPECT_EQ(Utf8ToCp1252("\u20AC5 \u00A3"),
              "\x80"
              "5 \xA3");
}

TEST(TextEncoding, UnrepresentableAndMalformedBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    // A well-formed character without a byte gives one mark whatever its length. In a malformed
    // sequence each rejected byte gives its own, so E2 82 before 'x' gives two and the 'x' is
    // kept.
    for (const Case& c : {
             Case{"\u4E2D", "?"},            // not in the code page
             Case{"\u0080", "?"},            // its byte is the euro sign
             Case{"\xF0\x9F\x98\x80", "?"},  // four-byte form
             Case{"a\xC3", "a?"},            // truncated
             Case{"\xC0\xAF", "??"},         // overlong '/'
             Case{"\xED\xA0\x80", "???"},    // surrogate
             Case{"\xE2\x82x", "??x"},       // bad continuation
             Case{"\xFF", "?"},
         }) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
    }
}

TEST(TextEncoding, FileLinesUseCrLf) {
    auto lines = DecodeFileLines(
        "a\r\n\xA3"
        "b\r\n\r\nlast");
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "\u00A3b", "", "last"}));
    // A lone LF or CR also ends a line, and an ending at the very end adds no empty line.
    EXPECT_EQ(DecodeFileLines("x\ny\rz\r\n"), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(DecodeFileLines("").empty());
    EXPECT_EQ(EncodeFileLines({"\u00A3b", ""}),
              "\xA3"
              "b\r\n\r\n");
}

}  // namespace
}  // namespace orvex::core
