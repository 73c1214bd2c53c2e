/*
 * Exercises the data capture window's model against two plain structs, the capture lists and the
 * serial port state, without an emulator. The model holds references to both, so ticks, texts and
 * clear buttons act on them directly. The test owns them, and they must outlive each form.
 */
#include "boards/mpu4/windows/edc_form.h"

#include <gtest/gtest.h>

namespace orvex::mpu4::test {
namespace {

struct EDCForm : ::testing::Test {
    chips::DataCaptureModel capture;
    chips::DataPortState port;
};

TEST_F(EDCForm, LoadingSetsTheAckByteOnce) {
    // A value other than 6 shows that the first form overwrites it, while the second form, built
    // on the same capture and port, does not.
    port.AckByte = 0x15;  // as a saved state may leave it
    EDCFormModel form(capture, port);
    EXPECT_EQ(port.AckByte, 6);
    EXPECT_EQ(form.AckByteTxt.Value(), "6");

    // Reopened after the window was loaded, the byte stays.
    port.AckByte = 0x15;
    EDCFormModel again(capture, port);
    EXPECT_EQ(port.AckByte, 0x15);
}

TEST_F(EDCForm, AckByteBoxReadsAnyTextAsHex) {
    EDCFormModel form(capture, port);
    struct Case {
        const char* text;
        int16_t ackByte;
        bool error;
    };
    const Case cases[] = {
        {"1F", 0x1F, false},     {"a", 0x0A, false},   {"", 0, false},        {"ff", 0xFF, false},
        {"123", 0x123, false},   {"G1", 0x01, false},  {"-1", 0x01, false},   {"7", 0x07, false},
        {"7FFF", 0x7FFF, false}, {"8000", 0xFF, true}, {"12345", 0xFF, true},
    };
    for (const Case& c : cases) {
        form.AckByteTxt.Set(c.text);
        EXPECT_EQ(port.AckByte, c.ackByte) << '"' << c.text << '"';
        EXPECT_EQ(form.AckByteError, c.error) << '"' << c.text << '"';
        // Restores 0xFF after each accepted text, so the two rejected ones, both above 0x7FFF,
        // must leave exactly that value behind. In accepted texts a character that is no hex digit
        // is skipped: "G1" and "-1" both give 1.
        if (!c.error) form.AckByteTxt.Set("ff");
    }
}

TEST_F(EDCForm, EnablesAndClears) {
    EDCFormModel form(capture, port);
    EXPECT_EQ(capture.EDCRawEnabled, 0);
    form.EnableRawChk.Set(1);
    form.EnableReturnChk.Set(1);
    EXPECT_EQ(capture.EDCRawEnabled, 1);
    EXPECT_EQ(capture.EDCReturnEnabled, 1);

    capture.LogList.Add("Byte:41 Char: A");
    capture.MessagesList.Add("message");
    capture.ReturnList.Add("Sending Byte 06");
    // Puts the decoder in the middle of a message, with two bytes still to come.
    port.PendingType = 3;
    port.Remaining = 2;
    form.Clear2Cmd_Click();
    EXPECT_EQ(capture.MessagesList.Count(), 0u);
    EXPECT_EQ(capture.LogList.Count(), 1u);
    // The decoder carries on with the message it was receiving.
    EXPECT_EQ(port.PendingType, 3);
    EXPECT_EQ(port.Remaining, 2);
    form.ClearCmd_Click();
    form.ClearReturnCmd_Click();
    EXPECT_EQ(capture.LogList.Count(), 0u);
    EXPECT_EQ(capture.ReturnList.Count(), 0u);

    form.EnableRawChk.Set(0);
    EXPECT_EQ(capture.EDCRawEnabled, 0);
    // A window opened again shows the switches as they are.
    EDCFormModel again(capture, port);
    EXPECT_EQ(again.EnableReturnChk.Value(), 1);
    EXPECT_EQ(again.EnableRawChk.Value(), 0);
}

}  // namespace
}  // namespace orvex::mpu4::test
