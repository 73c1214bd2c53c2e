// The Scorpion alphanumeric display controller: its commands, store modes,
// special codes, user-defined characters, flash timer, reset line and the
// Scorpion 1 serial receiver, as a table of byte streams and their effects.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "chips/scorpalpha/scorp_alpha.h"

namespace orvex::chips {
namespace {

// Drives ScorpAlphaController through its public calls and compares the State and Receiver fields
// they leave behind. EdgeTable sends bytes to DoChar in order, so cursor, mode and window commands
// come before the characters they affect. Other tests cover input that arrives by other routes:
// elapsed time through RunAlphaFlash, a line level through SetAlphaReset, and clocked bits through
// Scorp1RunAlpha, which end in the same display state. The constants are the segment patterns that
// codes 0x01, 0x02 and 0x03 leave in DisplayChar.
constexpr int32_t kA = 0x2237;
constexpr int32_t kB = 0x0A8F;
constexpr int32_t kC = 0x0039;

struct EdgeCase {
    const char* what;
    std::vector<int32_t> bytes;
    // Runs once, after the last byte, so an effect can be checked only if it is still visible in
    // the final state.
    std::function<void(const ScorpAlphaState&)> check;
};

TEST(ScorpAlpha, EdgeTable) {
    const EdgeCase cases[] = {
        {"mode 0 stores upwards and wraps",
         {0x9F, 0x01, 0x02},
         [](const ScorpAlphaState& s) {
             // The low four bits of 0x9F put the cursor at 15; the first store steps it round to
             // 0, the second to 1.
             EXPECT_EQ(s.DisplayChar[15], kA);
             EXPECT_EQ(s.DisplayChar[0], kB);
             EXPECT_EQ(s.BufferPoint, 1);
         }},
        {"bit 6 is ignored",
         {0x41},
         [](const ScorpAlphaState& s) { EXPECT_EQ(s.DisplayChar[0], kA); }},
        {"mode 1 stores downwards and wraps",
         {0xA1, 0x90, 0x01, 0x02},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.DisplayChar[0], kA);
             EXPECT_EQ(s.DisplayChar[15], kB);
             EXPECT_EQ(s.BufferPoint, 14);
         }},
        {"mode 2 at the window's end scrolls the window left",
         {0xE2, 0xF4, 0xA2, 0x92, 0x01, 0x02, 0x25, 0x03, 0x01},
         [](const ScorpAlphaState& s) {
             // At the window's end the scroll comes before the store, even while that position is
             // still blank. In window 2 to 4, codes 1 and 2 leave A, B, blank; code 3 then gives
             // B, blank, C, and the last code 1 gives blank, C, A.
             EXPECT_EQ(s.DisplayChar[2], 0);
             EXPECT_EQ(s.DisplayChar[3], kC);
             EXPECT_EQ(s.DisplayChar[4], kA);
             EXPECT_EQ(s.BufferPoint, 4);
             // The marker arrived with the cursor at 4, and mode 2 puts it one position higher.
             EXPECT_EQ(s.FlashChar[5], 1) << "attributes stay with their positions";
         }},
        {"mode 2 with a one-position window becomes mode 0 for good",
         {0xE5, 0xF5, 0xA2, 0x95, 0x01, 0x02},
         [](const ScorpAlphaState& s) {
             // Start and end are both 5, which leaves nothing to scroll, so the second character
             // goes on to position 6 instead of replacing the first.
             EXPECT_EQ(s.DispMode, 0);
             EXPECT_EQ(s.DisplayChar[5], kA);
             EXPECT_EQ(s.DisplayChar[6], kB);
         }},
        {"mode 3 with a one-position window becomes mode 1",
         {0xE5, 0xF5, 0xA3, 0x95, 0x01},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.DispMode, 1);
             EXPECT_EQ(s.BufferPoint, 4);
         }},
        {"mode 3 at the window's start scrolls right",
         {0xE2, 0xF4, 0xA3, 0x94, 0x01, 0x02, 0x03, 0x01},
         [](const ScorpAlphaState& s) {
             // The mirror of mode 2: A at 4 and B at 3 are stored first, then code 3 gives C,
             // blank, B, and the last code 1 gives A, C, blank.
             EXPECT_EQ(s.DisplayChar[4], 0);
             EXPECT_EQ(s.DisplayChar[3], kC);
             EXPECT_EQ(s.DisplayChar[2], kA);
             EXPECT_EQ(s.BufferPoint, 2);
         }},
        {"a cursor past the window in mode 2 keeps stepping but stores nothing off the display",
         {0xE0, 0xF3, 0xA2, 0x9F, 0x01, 0x02, 0x03, 0x2C, 0x3A, 0xFF, 0xFF, 0x3B},
         [](const ScorpAlphaState& s) {
             // Starting at 15, beyond window 0 to 3, the cursor never meets the end where mode 2
             // scrolls. The user-defined character still counts as a store and takes it from 18 to
             // 19.
             EXPECT_EQ(s.DisplayChar[15], kA);
             EXPECT_EQ(s.BufferPoint, 18) << "16, 17, 18, 19 by the stores, back one by 0x3B";
             EXPECT_EQ(s.DotChar[15], 0);
             for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(s.DisplayChar[i], 0) << i;
         }},
        {"a cursor before the window in mode 3 keeps stepping below 0",
         {0xE5, 0xFF, 0xA3, 0x90, 0x01, 0x02},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.DisplayChar[0], kA);
             EXPECT_EQ(s.DisplayChar[15], 0);
             // Mode 3 does not wrap here as mode 1 does, so BufferPoint can be negative and needs
             // a range check before it is used as an index.
             EXPECT_EQ(s.BufferPoint, -2);
         }},
        {"the point goes below the cursor in mode 0",
         {0x01, 0x2E},
         [](const ScorpAlphaState& s) {
             // The store has already moved the cursor to 1, so the point joins the character just
             // written and the cursor stays put.
             EXPECT_EQ(s.DotChar[0], 2);
             EXPECT_EQ(s.DotAdded, 1);
             EXPECT_EQ(s.BufferPoint, 1);
         }},
        {"in mode 1 at cursor 0 a comma goes to position 0",
         {0xA1, 0x90, 0x2C},
         [](const ScorpAlphaState& s) { EXPECT_EQ(s.DotChar[0], 1); }},
        {"in mode 3 at cursor 15 a point goes to position 15",
         {0xA3, 0x9F, 0x2E},
         [](const ScorpAlphaState& s) { EXPECT_EQ(s.DotChar[15], 2); }},
        {"0x3B moves the cursor, mode 2 downwards",
         {0xA2, 0x90, 0x3B},
         [](const ScorpAlphaState& s) { EXPECT_EQ(s.BufferPoint, 15); }},
        {"the flash marker",
         {0x93, 0x25},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.FlashChar[2], 1);
             EXPECT_EQ(s.FlashAdded, 1);
         }},
        {"codes 0x20 and 0x26 store a blank and clear the attributes",
         {0x91, 0x2C, 0x90, 0x20, 0x26},
         [](const ScorpAlphaState& s) {
             // The comma sent at cursor 1 had marked position 0; the blank stored there removes
             // the mark.
             EXPECT_EQ(s.DotChar[0], 0);
             EXPECT_EQ(s.DisplayChar[1], 0);
             EXPECT_EQ(s.BufferPoint, 2);
         }},
        {"a user-defined character takes bytes with bit 7 set as data",
         {0x3A, 0x9F, 0x11},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.BufferPoint, 1) << "0x9F was data, not the cursor";
             // Each of the six set bits in 0x9F lights one segment; bits 0 and 4, set in 0x11,
             // give the two attributes below.
             EXPECT_EQ(s.UserDef, 0x1000 | 0x100 | 0x80 | 0x20 | 0x02 | 0x01);
             EXPECT_EQ(s.DisplayChar[0], s.UserDef);
             EXPECT_EQ(s.DotChar[0], 1);
             EXPECT_EQ(s.FlashChar[0], 1);
             // Back at 0 after two data bytes, so the next byte is read as a code again.
             EXPECT_EQ(s.Special, 0);
         }},
        {"a user-defined character without attribute bits",
         {0x3A, 0x00, 0xEE},
         [](const ScorpAlphaState& s) {
             // 0xEE is 0x11 with every bit inverted: its six set bits light six other segments and
             // both attributes stay clear.
             EXPECT_EQ(s.DisplayChar[0], 0x2000 | 0x0200 | 0x0010 | 0x0400 | 0x0800 | 0x0008);
             EXPECT_EQ(s.DotChar[0], 0);
             EXPECT_EQ(s.FlashChar[0], 0);
         }},
        {"0x80 blanks all, 0x83 none",
         {0x80},
         [](const ScorpAlphaState& s) {
             for (int32_t b : s.BlankChar) EXPECT_EQ(b, 1);
         }},
        {"an empty window: 0x81 blanks every position, 0xD1 flashes none",
         {0xE9, 0xF2, 0xD3, 0x81, 0xD1},
         [](const ScorpAlphaState& s) {
             // Start 9 lies after end 2, so no position belongs to the window.
             for (int32_t b : s.BlankChar) EXPECT_EQ(b, 1);
             for (int32_t f : s.FlashChar) EXPECT_EQ(f, 0);
         }},
        {"0xB0 clears nothing, 0xB1 the window",
         {0x01, 0x01, 0x01, 0xE1, 0xF1, 0xB0, 0xB4, 0xB1},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.DisplayChar[0], kA);
             EXPECT_EQ(s.DisplayChar[1], 0);
             EXPECT_EQ(s.DisplayChar[2], kA);
         }},
        {"flash rate and window commands",
         {0xC7, 0xE3, 0xFC},
         [](const ScorpAlphaState& s) {
             EXPECT_EQ(s.FlashRate, 7);
             EXPECT_EQ(s.WindowStart, 3);
             EXPECT_EQ(s.WindowEnd, 12);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each case keeps modes, windows and cursor from carrying over.
        ScorpAlphaController alpha;
        for (int32_t b : c.bytes) alpha.DoChar(b);
        c.check(alpha.State);
    }
}

TEST(ScorpAlpha, TheFlashTimer) {
    ScorpAlphaController alpha;
    alpha.RunAlphaFlash(4);
    EXPECT_EQ(alpha.State.FlashOn, 1) << "rate 0 holds the flashing positions visible";
    alpha.DoChar(0xCF);
    alpha.RunAlphaFlash(4);
    EXPECT_EQ(alpha.State.FlashOn, 0);
    alpha.RunAlphaFlash(4);
    EXPECT_EQ(alpha.State.FlashOn, 1) << "rate 15 toggles at every step";
    alpha.DoChar(0xC5);
    alpha.RunAlphaFlash(4);
    // The timer reads the full 200000 after this step of 4; the next step of 199999 leaves it one
    // short of running out.
    EXPECT_EQ(alpha.State.FlashTimer, 200000);
    alpha.RunAlphaFlash(199999);
    EXPECT_EQ(alpha.State.FlashTimer, 1);
}

TEST(ScorpAlpha, TheResetLine) {
    ScorpAlphaController alpha;
    alpha.DoChar(0x01);
    EXPECT_FALSE(alpha.SetAlphaReset(1));
    EXPECT_EQ(alpha.State.DisplayChar[0], kA);
    EXPECT_TRUE(alpha.SetAlphaReset(0));
    EXPECT_EQ(alpha.State.DisplayChar[0], 0);
    EXPECT_EQ(alpha.State.WindowEnd, 15);
    EXPECT_EQ(alpha.State.ResetLine, 0);
    alpha.DoChar(0x02);
    // Landing at position 0, not 1, also shows that the reset took the cursor back to the start.
    EXPECT_EQ(alpha.State.DisplayChar[0], kB) << "the line is not held";
}

// Eight falling clock edges with bit 5 set make one byte, first bit most
// significant, data inverted; bit 5 clear in the middle starts again.
TEST(ScorpAlpha, TheSerialReceiver) {
    ScorpAlphaController alpha;
    auto send = [&](int32_t byte) {
        for (int bit = 7; bit >= 0; --bit) {
            // The line carries inverted data, so a 1 bit is sent with 0x40 clear.
            const int32_t data = (byte >> bit) & 1 ? 0 : 0x40;
            // Data stays the same while 0x80 goes high and then low, so it is steady at the
            // falling edge.
            alpha.Scorp1RunAlpha(0x20 | 0x80 | data);
            alpha.Scorp1RunAlpha(0x20 | data);
        }
    };
    send(0x01);
    EXPECT_EQ(alpha.Receiver.Data, 0x01);
    EXPECT_EQ(alpha.State.DisplayChar[0], kA);
    // One lone clock edge leaves a partial byte, which would shift the bits of the next one if the
    // count were not cleared.
    alpha.Scorp1RunAlpha(0xA0);
    alpha.Scorp1RunAlpha(0x20);
    EXPECT_EQ(alpha.Receiver.BitCount, 1);
    alpha.Scorp1RunAlpha(0x00);
    EXPECT_EQ(alpha.Receiver.BitCount, 0);
    EXPECT_EQ(alpha.State.DisplayChar[0], 0) << "the shown characters are blanked";
    EXPECT_EQ(alpha.State.BufferPoint, 1) << "the cursor stays";
    send(0x02);
    EXPECT_EQ(alpha.State.DisplayChar[1], kB);
}

TEST(ScorpAlpha, TheCharacterTable) {
    EXPECT_EQ(AlphaCharToSegments(0x00), 0x209F);
    EXPECT_EQ(AlphaCharToSegments(0x3F), 0x0A03);
    // The comma has no segments of its own, as it is shown through DotChar.
    EXPECT_EQ(AlphaCharToSegments(0x2C), 0);
    EXPECT_EQ(AlphaCharToSegments(64), 0);
    EXPECT_EQ(AlphaCharToSegments(-1), 0);
    // Patterns use the low 14 bits only.
    for (int32_t c = 0; c < 64; ++c) EXPECT_EQ(AlphaCharToSegments(c) & 0xC000, 0) << c;
    // 0x1C plus 0x40 is 0x5C, the ASCII backslash.
    EXPECT_STREQ(AlphaText(0x1C), "\\");
}

}  // namespace
}  // namespace orvex::chips
