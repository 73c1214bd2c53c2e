/*
 * Plays byte sequences into the data port decoder and compares the text lines and online calls
 * that result. A message opens with a type byte; single-byte events then need the same byte again,
 * while longer messages carry a length and a body. Progress through a message is held in the port
 * state between calls, so a sequence may be split over several feeds. The displayed lines
 * accumulate in the capture model until they are cleared.
 */
#include "chips/dataport/data_port_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "chips/fakes.h"
#include "core/common/status_log.h"
#include "platform/message_box.h"

namespace orvex::chips {
namespace {

using Lines = std::vector<std::string>;

// The decoder is built from the members above it, and members are constructed in declaration
// order, so it has to stay last.
struct DecoderTest : ::testing::Test {
    DataPortState port;
    DataCaptureModel capture;
    testing::FakeOnline online;
    std::string layoutName = "Test";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors{layoutName, boxes};
    DataPortDecoder decoder{port, capture, online, errors};

    // Places each byte in the port before running the decoder once for it. The result is the whole
    // message list, not just the lines this call added, which is why tests clear the list between
    // checks.
    const Lines& Feed(std::initializer_list<int32_t> bytes) {
        for (int32_t b : bytes) {
            port.ReceivedByte = static_cast<int16_t>(b);
            decoder.ProcessEDC();
        }
        return capture.MessagesList.Lines();
    }
    void FeedText(std::string_view text) {
        // Going through uint8_t keeps characters above 127 from turning negative where char is
        // signed.
        for (char c : text) Feed({static_cast<uint8_t>(c)});
    }
};

TEST_F(DecoderTest, SingleByteEventsNeedTheirRepeat) {
    EXPECT_EQ(Feed({48, 48}), (Lines{"Coin In: 5p"}));
    // The unmatched 48 shows nothing and the first 49 takes its place as the pending type, so the
    // second 49 completes a 10p event. The 5p line is left from the previous feed.
    EXPECT_EQ(Feed({48, 49, 49}), (Lines{"Coin In: 5p", "Coin In: 10p"}));
    EXPECT_EQ(capture.MessagesList.Selected(), 1);
}

TEST_F(DecoderTest, TypeBytesStatusAndIgnoredTypes) {
    // Nine bytes give three lines; the others add no text and leave no message half open, or they
    // would swallow the bytes after them.
    EXPECT_EQ(Feed({0, 4, 200, 7, 1, 112, 112, 240, 3}),
              (Lines{"Null Message", "Alert: Mode Changed", "EDC: Idle"}));
    EXPECT_EQ(port.PendingType, 0);
}

TEST_F(DecoderTest, EventTextsSpotChecks) {
    struct Case {
        int32_t type;
        const char* text;
    };
    // From 55 to 95 the codes 8 apart all stand for £10, each for a different kind of movement.
    const Case cases[] = {{32, "Paid To Float: Token"}, {36, "Paid To Float: £1"},
                          {40, "Note In: £50"},         {47, "VTP +10p"},
                          {55, "Note In: £10"},         {63, "Token In: £10"},
                          {71, "Coin Out: £10"},        {79, "Token Out: £10"},
                          {87, "Coin Refill: £10"},     {95, "Token Refill: £10"}};
    for (const Case& c : cases) {
        capture.MessagesList.Clear();
        EXPECT_EQ(Feed({c.type, c.type}), (Lines{c.text})) << c.type;
    }
}

TEST_F(DecoderTest, MoneyEventsFollowOnlineAndChallengeModes) {
    Feed({48, 48, 66, 66});
    EXPECT_TRUE(online.sent.empty());

    online.challengeActive = true;
    online.challengeMode = 1;
    // Coin out (66) and token out (77) each add their value to the running total.
    Feed({48, 48, 66, 66, 77, 77});  // coin in never adds to the total
    EXPECT_EQ(online.sent, (std::vector<std::pair<std::string, int32_t>>{{"RunningTotal", 20},
                                                                         {"RunningTotal", 200}}));

    online.sent.clear();
    online.gameRunning = true;
    online.onlineMode = 1;
    // The challenge is still active here, yet no running total is sent: the online game takes its
    // place. The closing pair of 70s sends nothing either.
    Feed({53, 53, 60, 60, 69, 69, 78, 78, 70, 70});
    EXPECT_EQ(online.sent,
              (std::vector<std::pair<std::string, int32_t>>{
                  {"CoinIn", 200}, {"TokenIn", 100}, {"CoinOut", 200}, {"TokenOut", 500}}));

    online.sent.clear();
    online.onlineMode = 0;  // online game counting from the coin paths
    online.challengeActive = false;
    Feed({53, 53, 69, 69});
    EXPECT_TRUE(online.sent.empty());
}

TEST_F(DecoderTest, OverlongLengthBecomesTheNextType) {
    // 98 expects a length next, but 40 is too long for it, so that byte starts a new event and the
    // second 40 is its repeat.
    EXPECT_EQ(Feed({98, 40, 40}), (Lines{"Note In: £50"}));
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({96, 9, 7}), (Lines{}));  // 9 is no type: 7 dropped with it
    EXPECT_EQ(port.PendingType, 0);
}

TEST_F(DecoderTest, DataMessageSkipsZeroLengthAndShowsSpaces) {
    // A length of 0 leaves the decoder still waiting for one, so the 3 is taken as the length and
    // three body bytes follow.
    EXPECT_EQ(Feed({102, 0, 3, 65, 66, 67}), (Lines{"DATA: ABC"}));
    capture.MessagesList.Clear();
    // The quote (34) and line feed (10) both come out as spaces in the text.
    EXPECT_EQ(Feed({102, 4, 'a', 34, 10, 'z'}), (Lines{"DATA: a  z"}));
    EXPECT_EQ(port.Body[4], 0);  // index BodyLength stays 0
    // The body is filled from the top index down: of four bytes the first lands at 3 and the last
    // at 0. Code that reads the body must count down to get arrival order.
    EXPECT_EQ(port.Body[3], 'a');
    EXPECT_EQ(port.Body[0], 'z');
}

TEST_F(DecoderTest, LinkAndPrize) {
    // The two bytes join high byte first. In 0x21 the 0x20 marks the offer and the 1 belongs to
    // the amount: 0x1F4 is 500 pence, shown as £5.
    EXPECT_EQ(Feed({101, 2, 0x21, 0xF4}),
              (Lines{"MESSAGE: Link Offered\r\n", "Prize Awarded £5\r\n"}));
    capture.MessagesList.Clear();
    // With no link bit set there is no MESSAGE line; 0x32 is 50 pence, and the trailing zero is
    // dropped.
    EXPECT_EQ(Feed({101, 2, 0x00, 0x32}), (Lines{"Prize Awarded £0.5\r\n"}));
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({101, 2, 0x80, 0xFA}),
              (Lines{"MESSAGE: Link Used\r\n", "Prize Awarded £2.5\r\n"}));
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({101, 2, 0x00, 0x05}), (Lines{"Prize Awarded £0.05\r\n"}));
}

TEST_F(DecoderTest, FloatLevels) {
    // The level is a signed 16-bit number, high byte first, so 0x8000 shows as -32768.
    EXPECT_EQ(Feed({97, 3, 0x44, 0x80, 0x00}), (Lines{"£1 Coin Float Level = -32768"}));
    capture.MessagesList.Clear();
    // A fourth byte goes in front: the code and level are still the last three bytes, and 0x0102
    // is 258.
    EXPECT_EQ(Feed({97, 4, 0x99, 'K', 0x01, 0x02}), (Lines{"50p Token Float Level = 258"}));
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({97, 3, 'Z', 0, 1}), (Lines{"Float Level - Undefined"}));
}

TEST_F(DecoderTest, MachineIdentity) {
    Feed({96, 8});
    // Three characters name the maker, one gives the protocol and four form the game ID. A maker
    // code that is not recognised is shown as it came, as XYZ is below.
    FeedText("BARP1234");
    EXPECT_EQ(capture.MessagesList.Lines(),
              (Lines{"Manufacturer Name: Barcrest", "Data Protocol: Yes", "Game ID: 1234"}));
    capture.MessagesList.Clear();
    Feed({96, 8});
    FeedText("XYZQ\"ab!");
    EXPECT_EQ(
        capture.MessagesList.Lines(),
        (Lines{"Manufacturer Name: XYZ", "Data Protocol: Unknown (Error!)", "Game ID:  ab!"}));
}

TEST_F(DecoderTest, MachineSettings) {
    Feed({98, 10});
    FeedText("1.2T078A");
    // The stake is a raw number rather than a digit character, so it is fed as the byte 20. In the
    // second message the character 1 arrives as 49 and shows as Variable.
    Feed({20, 'P'});
    EXPECT_EQ(capture.MessagesList.Lines(),
              (Lines{"Version: 1.2", "Payout: Cash and Token", "Percentage: 078%", "Type: AWP",
                     "Stake: 20p", "Diversion: Passive"}));
    capture.MessagesList.Clear();
    Feed({98, 10});
    // Q is not a known type letter, and the Type line is left out altogether instead of showing an
    // error.
    FeedText("001Z000Q1?");
    EXPECT_EQ(capture.MessagesList.Lines(),
              (Lines{"Version: 001", "Payout: Unknown (Error!)", "Percentage: Variable / Not Set",
                     "Stake: Variable", "Diversion: Unknown (Error!)"}));
}

TEST_F(DecoderTest, FaultsAreShownAndForwarded) {
    Feed({99, 5});
    // The first character is the fault number, the second its data and the rest the description.
    // The banner lines are shown but not forwarded.
    FeedText("72Jam");
    const Lines expected = {"*** CRITICAL FAULT ***", "Fault Number: 7", "Fault Data: 2",
                            "Fault Description: Jam", "*** CRITICAL FAULT END ***"};
    EXPECT_EQ(capture.MessagesList.Lines(), expected);
    EXPECT_EQ(online.messages,
              (Lines{"Fault Number: 7", "Fault Data: 2", "Fault Description: Jam"}));
    capture.MessagesList.Clear();
    Feed({100, 2, '1', '2'});
    EXPECT_EQ(capture.MessagesList.Lines().front(), "*** NON-CRITICAL FAULT ***");
    EXPECT_EQ(capture.MessagesList.Lines().back(), "*** NON-CRITICAL FAULT END ***");
}

TEST_F(DecoderTest, TuneMessages) {
    // For type 113 the second body byte is the tune number, and it also stays in the text: 42 is
    // an asterisk. Type 241 takes the first byte instead.
    EXPECT_EQ(Feed({113, 4, 'a', 42, 'b', 'c'}), (Lines{"DATA: a*bc", "71 Tune Number: 42"}));
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({241, 3, 9, 'x', 'y'}), (Lines{"DATA:  xy", "F1 Tune Number: 9"}));
}

TEST_F(DecoderTest, ShortBodiesReadMissingBytesAsZero) {
    EXPECT_EQ(Feed({113, 1, 'q'}), (Lines{"DATA: q", "71 Tune Number: 0"}));
    capture.MessagesList.Clear();
    // Only two of the eight bytes arrive; the missing ones read as 0 and print as spaces, so the
    // name and ID keep their widths.
    Feed({96, 2, 'B', 'A'});
    EXPECT_EQ(
        capture.MessagesList.Lines(),
        (Lines{"Manufacturer Name: BA ", "Data Protocol: Unknown (Error!)", "Game ID:     "}));
}

TEST_F(DecoderTest, ListEmptiesPast400AtTheStartOfACall) {
    for (int i = 0; i < 400; ++i) capture.MessagesList.Add("x");
    // Exactly 400 lines do not trigger the clearing. The fault then adds five lines in its last
    // call, giving 405, and the next byte's call empties the list before adding anything.
    Feed({99, 2, '1', '2'});  // takes the list past 400 in one call
    EXPECT_EQ(capture.MessagesList.Count(), 405u);
    Feed({48, 48});
    EXPECT_EQ(capture.MessagesList.Lines(), (Lines{"Coin In: 5p"}));
}

TEST_F(DecoderTest, ClearingTheListDoesNotResetAMessage) {
    Feed({102, 2, 'h'});
    capture.MessagesList.Clear();
    EXPECT_EQ(Feed({'i'}), (Lines{"DATA: hi"}));
}

TEST_F(DecoderTest, RestoredCountsWithoutBodyAreSafe) {
    // A saved state brings the counts but not the buffer.
    port.PendingType = 102;
    port.BodyLength = 5;
    port.Remaining = 5;
    // One element is too few for a body of five, so the decoder has to enlarge the buffer before
    // it stores the first byte.
    port.Body.assign(1, 0);
    EXPECT_EQ(Feed({'a', 'b', 'c', 'd', 'e'}), (Lines{"DATA: abcde"}));
}

TEST_F(DecoderTest, RawLoggingAndWindowLoad) {
    port.AckByte = 21;
    decoder.ReceiveByte(0x41);
    EXPECT_EQ(port.AckByte, 6);  // touching the lists loads the window
    EXPECT_EQ(capture.LogList.Count(), 0u);
    // Raw logging is off until this flag is set, so the earlier byte left no line in the log.
    capture.EDCRawEnabled = 1;
    decoder.ReceiveByte(0x41);
    decoder.ReceiveByte(0x22);
    EXPECT_EQ(capture.LogList.Lines(), (Lines{"Byte:41 Char: A", "Byte:22 Char:  "}));
    EXPECT_EQ(capture.LogList.Selected(), 1);
    EXPECT_EQ(port.ReceivedByte, 0x22);
}

}  // namespace
}  // namespace orvex::chips
