/*
 * Checks reading and writing of layout files, from single fields, numbers and dates up to a full
 * layout. A layout is a run of comma-separated fields: a key, its indexes and its value. The
 * reader takes as many fields as the key needs, so a missing or extra field shifts what follows.
 * Most tests feed text to a LayoutWorld and look at the emulator state, the layout data and the
 * error list. The write tests check the lines produced and then read them into a second world,
 * since what is written must come back the same.
 */
#include "layoutfiles/layout_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/common/text_encoding.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu3sys83_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "layout_fixture.h"
#include "layoutfiles/layout_text.h"

namespace orvex::layoutfiles {
namespace {

using core::TechType;

// Expects text that ends in a line break, as written layouts do. It knows nothing of quotes, so a
// quoted text with a line break inside counts as two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Callers end the prefix with a comma and a blank to count one key, and leave them out to count a
// whole family of keys.
size_t Count(const std::vector<std::string>& lines, std::string_view prefix) {
    size_t n = 0;
    for (const auto& line : lines)
        if (line.starts_with(prefix)) ++n;
    return n;
}

TEST(LayoutFieldReader, SplitsFieldsAsStoredFilesNeed) {
    struct Case {
        std::string_view text;
        std::vector<std::string> fields;
    };
    // A blank after the comma makes the difference between an empty value and a missing one: the
    // second row yields an empty field, the third runs on into the next line. Text between a
    // closing quote and the next comma is dropped, and a quote that does not open the field is an
    // ordinary character. Leading blanks are skipped and trailing ones kept, and a lone CR or LF
    // ends a line too.
    const Case cases[] = {
        {"TechSelect, 0\r\n", {"TechSelect", "0"}},
        {"LayoutName, \r\nTechSelect, 1\r\n", {"LayoutName", "", "TechSelect", "1"}},
        // A value missing at a line end takes the next line's first field.
        {"StatsPopIn,\r\nStatsPercentIn, 78\r\n", {"StatsPopIn", "StatsPercentIn", "78"}},
        {"A, \"x, y\" tail, B\r\n", {"A", "x, y", "B"}},
        // A quoted field ends at its next quote; a doubled quote is no escape.
        {"A, \"say \"\"hi\"\"\"\r\n", {"A", "say "}},
        {"A, say \"hi\"\r\n", {"A", "say \"hi\""}},
        {"A, \"two\r\nlines\"\r\n", {"A", "two\r\nlines"}},
        {"A,   b c \nC\rD", {"A", "b c ", "C", "D"}},
        {"A, \"unterminated", {"A", "unterminated"}},
    };
    for (const Case& c : cases) {
        FieldReader reader(c.text);
        std::vector<std::string> got;
        while (!reader.AtEnd()) got.push_back(reader.Next());
        EXPECT_EQ(got, c.fields) << c.text;
        EXPECT_THROW(reader.Next(), core::OrvexError);
        // The same fields from a text given a byte at a time, and kept to
        // their first three bytes: the pieces fall inside every field, quote
        // and line end.
        for (const size_t keep : {size_t{1} << 20, size_t{3}}) {
            // Starts again at 0 for each limit, so both readers get the whole text.
            size_t given = 0;
            // An empty piece tells the reader that the text is over.
            PieceFieldReader pieces(
                [&] {
                    return given < c.text.size() ? c.text.substr(given++, 1) : std::string_view();
                },
                keep);
            std::vector<std::string> kept;
            while (!pieces.AtEnd()) kept.push_back(pieces.Next());
            std::vector<std::string> expected = c.fields;
            // The limit cuts only what is returned. The reader must still find the true end of
            // each field, so with a limit of 3 LayoutName comes back as Lay and the next field is
            // not disturbed.
            for (std::string& field : expected) field = field.substr(0, keep);
            EXPECT_EQ(kept, expected) << c.text << " kept to " << keep;
            EXPECT_THROW(pieces.Next(), core::OrvexError);
        }
    }
}

// Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Blanks between digits are
// skipped, and reading stops at the first character that cannot continue the number, so 12-3 is
// 12. An exponent without digits is ignored: 1.5e is 1.5, which rounds to 2. Text with no number
// at all is 0, not an error.
TEST(LayoutNumbers, ParsedAndRoundedAsStored) {
    // Only decimal numbers: no hexadecimal prefix ("&H10"), no "D" exponent.
    const std::pair<std::string_view, int32_t> integers[] = {
        {"12.5", 12},
        {"13.5", 14},
        {"-2.5", -2},
        {"2.5", 2},
        {"1 2", 12},
        {"7abc", 7},
        {"", 0},
        {"NULL", 0},
        {" -3", -3},
        {"1e3", 1000},
        {"1E+2", 100},
        {"&H10", 0},
        {"1D2", 1},
        {"-.5", 0},
        {"1.5e", 2},
        {"+7", 7},
        // Plain digits, short and long, as the general reading takes them.
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"-", 0},
        {"12-3", 12},
        {"123456789", 123456789},
        {"-999999999", -999999999},
        {"1234567890", 1234567890},
        {"-2147483647", -2147483647},
    };
    for (const auto& [text, value] : integers) EXPECT_EQ(LayoutInteger(text), value) << text;
    // One past the largest 32-bit value gives no result, while the smallest value, just below,
    // still fits.
    EXPECT_FALSE(LayoutInteger("2147483648"));
    EXPECT_EQ(LayoutInteger("-2147483648"), INT32_MIN);
    // A single ends near 3.4e38, so this is refused and not read as infinity.
    EXPECT_FALSE(LayoutSingle("1e39"));
    EXPECT_EQ(LayoutSingle("1.5"), 1.5f);

    const std::pair<float, std::string_view> singles[] = {
        {1.5f, "1.5"}, {120.0f, "120"},         {-3.0f, "-3"}, {0.25f, "0.25"},
        {-0.0f, "0"},  {1234.567f, "1234.567"}, {0.1f, "0.1"},
    };
    // The text is the short decimal, not the exact value of the float, and negative zero loses its
    // sign.
    for (const auto& [value, text] : singles) EXPECT_EQ(SingleToLayoutText(value), text);
}

TEST(LayoutDates, WrittenIsoAndOlderFormsRead) {
    // The time of day alone when the whole-day part is zero.
    EXPECT_EQ(DateTimeToLayoutText(0.0), "00:00:00");
    // Dates are days counted from 1899-12-30, with the time of day as the fraction: 0.75 is 18:00.
    EXPECT_EQ(DateTimeToLayoutText(0.75), "18:00:00");
    EXPECT_EQ(DateTimeToLayoutText(1.0), "1899-12-31 00:00:00");
    EXPECT_EQ(DateTimeToLayoutText(45000.75), "2023-03-15 18:00:00");
    // Below zero the fraction still counts forward from midnight: -1 is 1899-12-29 and .25 is
    // 06:00 on that same day.
    EXPECT_EQ(DateTimeToLayoutText(-1.25), "1899-12-29 06:00:00");
    const std::pair<std::string_view, double> reads[] = {
        {"2023-03-15 18:00:00", 45000.75},
        {"15/03/2023 18:00:00", 45000.75},
        {"15.03.2023 06:00:00 PM", 45000.75},
        {"15/03/2023", 45000.0},
        {"06:00:00", 0.25},
        {"6:00 AM", 0.25},
        {"1899-12-29 06:00:00", -1.25},
    };
    // Slashed and dotted dates are read day first, and a 12-hour time needs its AM or PM.
    for (const auto& [text, value] : reads) {
        const auto got = LayoutDateTime(text);
        ASSERT_TRUE(got) << text;
        // The tolerance is in days, so 1e-9 is less than a tenth of a millisecond.
        EXPECT_NEAR(*got, value, 1e-9) << text;
    }
    // Each is refused, not bent into a valid date: 30 February does not become March, and month 13
    // is not swapped with the day. An empty text is refused too, although an empty number reads as
    // 0.
    for (std::string_view bad : {"", "soon", "2023-02-30 00:00:00", "25:00:00", "31/13/2020",
                                 "13:00 PM", "2023-03-15 18:00:00 junk"}) {
        EXPECT_FALSE(LayoutDateTime(bad)) << bad;
    }
}

struct LayoutReadTest : ::testing::Test, LayoutWorld {};

TEST_F(LayoutReadTest, KeysTextsAndRepeats) {
    // Set before the read and not mentioned in the text, to show that reading does not reset what
    // it finds.
    emu.Layout.Settings.LayoutBackBright = 77;
    // Unquoted commas cut a value, and the rest is then taken as an unknown key, which is skipped
    // without an error and without taking the field after it. That is how DecalName still loads
    // after the notes. The sound name is split into two literals because a 1 straight after \xA3
    // would become part of the escape.
    Read(
        "LayoutName, \r\n"
        "LayoutAuthor, NULL\r\n"
        "LayoutNotes, notes, with comma\r\n"
        "DecalName, 2, NULL\r\n"
        "SwitchCaption, 0, 5, NULL\r\n"
        "SwitchCaption, 1, 5, Door\r\n"
        "SndAltBank, 3\r\n"
        "layoutNativeX, 5\r\n"
        "LayoutNativeX, 640\r\n"
        "LayoutNativeX, 800\r\n"
        "LampClassicText, 3, 4, NULL\r\n"
        "LampText, 3, NULL\r\n"
        "LampX, 3, 12,5\r\n"
        "DotMatX, junk, 12.5\r\n"
        "DotMatColour, , 9\r\n"
        "ReelEditNumSymbols, 2, 20\r\n"
        "SndRom, 1, \"\xA3"
        "1 Sound\"\r\n"
        "MLPreviousTime, 1900-01-01 12:00:00\r\n");
    const auto& s = emu.Layout.Settings;
    EXPECT_EQ(s.LayoutName, "");
    EXPECT_EQ(s.LayoutAuthor, "");
    EXPECT_EQ(s.LayoutNotes, "notes");
    // The key appears more than once, and the last value wins.
    EXPECT_EQ(s.LayoutNativeX, 800);
    EXPECT_EQ(s.LayoutBackBright, 77) << "a key the file lacks keeps its value";
    // NULL stands for an empty text under some keys only. Author, caption and classic lamp text
    // become empty, while DecalName and LampText keep the word.
    EXPECT_EQ(data.Profiles[2].DecalName, "NULL");
    // The file gives these indexes the other way round: caption 0, 5 is At(5, 0).
    EXPECT_EQ(emu.Switches.At(5, 0).Name, "");
    EXPECT_EQ(emu.Switches.At(5, 1).Name, "Door");
    EXPECT_EQ(emu.Layout.Lamps[3].LampClassicText[4], "");
    EXPECT_EQ(emu.Layout.Lamps[3].LampText, "NULL");
    EXPECT_EQ(emu.Layout.Lamps[3].LampX, 12.0f) << "a decimal comma splits the number";
    // The field between key and value is passed over, whatever it holds.
    EXPECT_EQ(emu.Layout.DotMat.DotMatX, 12.5f);
    EXPECT_EQ(emu.Layout.DotMat.DotMatColour, 0) << "written only";
    EXPECT_EQ(data.BandGeometry[2].NumSymbols, 20);
    // The file has the pound sign as the single byte A3, and memory holds it as UTF-8.
    EXPECT_EQ(data.Sound.SndRom[1],
              "\u00a3"
              "1 Sound");
    // 1900-01-01 is day 2 and noon adds a half.
    EXPECT_NEAR(data.Stats.MLPreviousTime, 2.5, 1e-9);
    EXPECT_TRUE(emu.Errors.Lines().empty());
}

TEST_F(LayoutReadTest, MissingValueTakesNextKeyAsValue) {
    Read("StatsPopIn,\r\nStatsPercentIn, 78\r\nStatsJackpotIn, 5\r\n");
    // The word StatsPercentIn was taken as the number here and reads as 0. The unknown key 78 uses
    // up nothing more, so the third record is in step again.
    EXPECT_EQ(data.Stats.StatsPopIn, 0);
    EXPECT_EQ(data.Stats.StatsPercentIn, 0) << "78 was read as a key";
    EXPECT_EQ(data.Stats.StatsJackpotIn, 5);
}

TEST_F(LayoutReadTest, OptionKeysOnlyForTheCurrentBoard) {
    M1KitOf(emu).Options.CoinDelay = 42;
    // The first line belongs to this board, so it is stored. After TechSelect 0 the board is MPU4,
    // and the later M1 and Scorp2 lines no longer apply: CoinDelay keeps its 42.
    emu.CurrentTech = TechType::M1;
    Read(
        "M1OptionRefill, 9\r\n"  // judged against the board current before TechSelect
        "TechSelect, 0\r\n"
        "M1OptionCoinDelay, 7\r\n"
        "OptionCoinDelay, 130000\r\n"
        "OptionReelExtender, 1, 3\r\n"
        "Scorp2OptionHopperType, 4\r\n");
    EXPECT_EQ(emu.CurrentTech, TechType::MPU4);
    EXPECT_EQ(M1KitOf(emu).Options.Refill, 9);
    EXPECT_EQ(M1KitOf(emu).Options.CoinDelay, 42);
    EXPECT_EQ(MPU4KitOf(emu).Options.CoinDelay, 130000);
    EXPECT_EQ(MPU4KitOf(emu).Options.ReelExtender[1], 3);
    EXPECT_EQ(Scorp2KitOf(emu).Options.HopperType, 0);
}

TEST_F(LayoutReadTest, ForcedPlatformReplacesTechSelect) {
    // A forced platform also decides which option keys count, so the MPU4 line is skipped and the
    // M1 line is kept, although the file itself selects board 0.
    forcedTech = 5;
    Read("TechSelect, 0\r\nOptionCoinDelay, 5\r\nM1OptionHopperType, 3\r\n");
    EXPECT_EQ(emu.CurrentTech, TechType::M1);
    EXPECT_EQ(MPU4KitOf(emu).Options.CoinDelay, 0);
    EXPECT_EQ(M1KitOf(emu).Options.HopperType, 3) << "read-only hopper keys still fill the record";
}

TEST_F(LayoutReadTest, System83DipsAndFadeReachPortsAndLamps) {
    // Starts with the whole port set, so that a DIP switched off can be seen to clear its bit.
    SYS83KitOf(emu).DipPorts.PortBIn = 0xFF;
    Read(
        "TechSelect, 2\r\n"
        "SYS83OptionDIPs, 11, 0\r\n"
        "SYS83OptionDIPs, 2, 5\r\n"
        "SYS83OptionFadeTime, 3000\r\n"
        "SYS83OptionGlowTime, 4000\r\n"
        "SYS85OptionFadeTime, 9\r\n");
    EXPECT_EQ(SYS83KitOf(emu).Options.DIPs[11], 0);
    EXPECT_EQ(SYS83KitOf(emu).Options.DIPs[2], 5);
    // DIP 11 is bit 3 of port B, and turning it off takes 0xFF to 0xF7.
    EXPECT_EQ(SYS83KitOf(emu).DipPorts.PortBIn, 0xF7);
    // DIP 2 is bit 2 of port A. The value 5 counts as on and sets that one bit, giving 0x04.
    EXPECT_EQ(SYS83KitOf(emu).DipPorts.PortAIn, 0x04);
    // The two times are copied into every lamp. The SYS85 line is for another board and must not
    // put its 9 there.
    for (const auto& lamp : emu.Layout.Lamps) {
        ASSERT_EQ(lamp.LampFadeTime, 3000);
        ASSERT_EQ(lamp.LampGlowTime, 4000);
    }
}

TEST_F(LayoutReadTest, BadIndexesNumbersAndDatesAreLoggedAndSkipped) {
    // The first eleven lines each hold one fault: an index just past its range or below zero, a
    // number too large for its type, or a text that is no date. A refused record must still use up
    // all its fields, or the next line would be read from the wrong place.
    Read(
        "LampX, 256, 5\r\n"
        "LampClassicText, 0, 5, x\r\n"
        "SwitchVal, 16, 0, 1\r\n"
        "SwitchVal, 0, 64, 1\r\n"
        "MeterValue, -1, 0, 3\r\n"
        "ReelX, 99999999999, 1\r\n"
        "OptionS10Switches, 12, 4\r\n"
        "LayoutNativeX, 99999999999\r\n"
        "LayoutNativeY, 1e40\r\n"
        "LampX, 0, 1e39\r\n"
        "MLPreviousTime, yesterday\r\n"
        "LayoutMachineW, 900\r\n");
    EXPECT_EQ(emu.Layout.Settings.LayoutNativeX, 0);
    EXPECT_EQ(emu.Layout.Settings.LayoutMachineW, 900) << "the rest of the file still loads";
    // One entry for each bad line, and none for the good one at the end.
    EXPECT_EQ(emu.Errors.Lines().size(), 11u);
    EXPECT_TRUE(Logged("ReadLayoutFile 9"));
    EXPECT_TRUE(Logged("ReadLayoutFile 6"));
    // The message gives the line and the key, so the user can find the record.
    EXPECT_TRUE(Logged("line 11, MLPreviousTime"));
}

// A sound ROM name that would leave the ROM folder is refused where it is
// read, named in the error list, and never reaches the sound loader.
TEST_F(LayoutReadTest, SoundRomNamesOutsideTheRomFolderAreRefused) {
    struct Row {
        const char* line;
        size_t slot;
        const char* kept;
        const char* message;  // empty: no error
    };
    // Both kinds of slash are refused, on whatever system the test runs, as is a bare pair of
    // dots. The last two rows show that a plain name and NULL still pass without an error.
    const Row rows[] = {
        {"SndRom, 0, ../escape.bin", 0, "",
         "line 1, SndRom: \"../escape.bin\" is not a file name in the ROM folder; the sound ROM "
         "is refused"},
        {"SndRom, 1, /etc/passwd", 1, "", "\"/etc/passwd\" is not a file name in the ROM folder"},
        {"SndRom, 2, ..\\up.bin", 2, "", "\"..\\up.bin\" is not a file name in the ROM folder"},
        {"SndRom, 3, ..", 3, "", "\"..\" is not a file name in the ROM folder"},
        {"SndRom, 0, sound.p1", 0, "sound.p1", ""},
        {"SndRom, 1, NULL", 1, "", ""},
    };
    for (const Row& row : rows) {
        // A world of its own for each row, so the error list holds this row's messages only.
        LayoutWorld world;
        world.Read(std::string(row.line) + "\r\n");
        EXPECT_EQ(world.data.Sound.SndRom[row.slot], row.kept) << row.line;
        if (*row.message == 0) {
            EXPECT_TRUE(world.emu.Errors.Lines().empty()) << row.line;
        } else {
            EXPECT_TRUE(world.Logged(row.message)) << row.line;
            EXPECT_TRUE(world.Logged("ReadLayoutFile 52")) << row.line;
        }
    }
}

TEST_F(LayoutReadTest, RecordCutShortStopsAfterEarlierRecords) {
    // The switch record ends before its value, which throws. Records before it have already been
    // stored and stay.
    EXPECT_THROW(Read("LayoutMachineW, 900\r\nSwitchVal, 0, 1"), core::OrvexError);
    EXPECT_EQ(emu.Layout.Settings.LayoutMachineW, 900);
    EXPECT_NO_THROW(Read(""));
    // Blank lines and blanks at the end are not the start of a record, so nothing is cut short.
    EXPECT_NO_THROW(Read("LayoutMachineW, 1\r\n\r\n  "));
}

TEST_F(LayoutReadTest, HostileBytesNeverCrash) {
    std::string noise;
    // 131 is odd, so each run of 256 steps goes through all byte values, in the same order on
    // every run.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
    // The second input needs its length of 5, since a plain literal would stop at its first zero
    // byte. The others try empty fields, a quote that is never closed around a very long text, and
    // a long row of commas.
    const std::string inputs[] = {
        noise,
        std::string("\0\0,\0\"", 5),
        ",,,,,,,\r\n\r\n\"\"\"",
        "LampClassicText, 255, 4, \"" + std::string(100000, 'x'),
        "SwitchCaption, 15, 63, " + std::string(1000, ','),
    };
    for (const std::string& input : inputs) {
        // An OrvexError is an allowed outcome. Another kind of exception would leave the loop and
        // fail the test.
        try {
            Read(input);
        } catch (const core::OrvexError&) {
        }
    }
}

// A full MPU4 layout with every kind of value, texts that need quoting
// included.
void Populate(LayoutWorld& w) {
    // Values mostly depend on their indexes, so that two swapped indexes or a shifted record
    // change the result instead of going unnoticed. The texts cover the awkward forms: a leading
    // blank, inner quotes, a comma, a line break and a character outside ASCII.
    auto& s = w.emu.Layout.Settings;
    s.LayoutName = "Golden Reels";
    s.LayoutNativeX = 1280;
    s.LayoutNativeY = 1024;
    s.LayoutBackBright = 200;
    s.LayoutManufactureYear = 1994;
    s.LayoutVersionNum = 1.25f;
    s.LayoutMachineH = 1000;
    s.LayoutMachineW = 800;
    s.LayoutSideArt = 1;
    s.LayoutAuthor = " leading blank";
    s.LayoutTechName = "MPU4 \"classic\"";
    s.LayoutThankNames = "Ann, Bob and Cy";
    s.LayoutMachineNotes = "line one\r\nline two";
    s.LayoutNotes =
        "\u00a3"
        "5 jackpot";
    w.emu.CurrentTech = TechType::MPU4;
    w.data.Sound.SndRom[0] = "snd1.bin";
    MPU4KitOf(w.emu).Sound.SoundSynthType = 2;
    MPU4KitOf(w.emu).Sound.SoundAlternate = 1;
    for (int32_t p = 0; p < 16; ++p) {
        for (int32_t n = 0; n < 64; ++n) {
            w.emu.Switches.At(n, p).State = (n + p) % 2;
            if (n % 7 == 0) w.emu.Switches.At(n, p).Name = "Sw" + std::to_string(n);
        }
        for (int32_t m = 0; m < 16; ++m) {
            w.emu.Meters.At(m, p) = {255, 0, 0, m * 10 + p, 1, m % 7};
            w.emu.Solenoids.At(m, p) = {255, 0, 0, 0, 2, p * 3 + m, m % 9};
        }
        auto& profile = w.data.Profiles[static_cast<size_t>(p)];
        // Profiles other than the first have no name, so the writer has to put in its own word for
        // them.
        profile.DecalName = p == 0 ? "Standard" : "";
        w.emu.PriceKeys.DecalStake[static_cast<size_t>(p)] = p % 7;
        w.emu.PriceKeys.DecalPrize[static_cast<size_t>(p)] = p % 13;
        w.emu.PriceKeys.DecalPercent[static_cast<size_t>(p)] = p;
        profile.ProRom[0] = "prog" + std::to_string(p) + ".p1";
        profile.DotRom[3] = p == 1 ? "dot.bin" : "";
    }
    w.data.Stats = {20, 78, 500, 1.5};
    auto& o = MPU4KitOf(w.emu).Options;
    o.HopperEnable = 1;
    o.HopperType = 3;
    o.ReelExtender = {1, 4};
    o.CoinDelay = 130000;
    o.FPSDefault = 50;
    o.S10Switches[11] = 61;
    o.S10Delay[2] = 7000;
    o.LinkGameIdent = -1;
    w.emu.Layout.TriacLamp = {10.5f, 20.0f, 30, 40, 1, 255, 200, 3, 99, 1};
    w.emu.Layout.FloLamp2 = {1.0f, 2.0f, 3, 4, 1, 0, 180, 20, 0, 2};
    for (int32_t i = 0; i < 256; ++i) {
        auto& lamp = w.emu.Layout.Lamps[static_cast<size_t>(i)];
        lamp.LampX = static_cast<float>(i) * 3.5f;
        // Eighths are exact in binary. LampColb below is not, which tests that the written decimal
        // gives the same float again.
        lamp.LampY = -static_cast<float>(i) / 8.0f;
        lamp.LampW = 20 + i;
        lamp.LampColR = 255.0f;
        lamp.LampColb = 0.333f;
        lamp.LampButtonValue = i % 64;
        // Lamp 5 keeps an empty text, so that form is written and read as well.
        if (i != 5) lamp.LampText = std::to_string(i) + "L";
        lamp.LampClassicText[2] = i % 3 == 0 ? "HOLD" : "";
        lamp.LampClassicFontName[0] = "Arial";
        lamp.LampLabelW[4] = i;
        lamp.LampClassicColourOffLIndex = -i;
    }
    for (int32_t r = 0; r < 6; ++r) {
        auto& reel = w.emu.Layout.Reels[static_cast<size_t>(r)];
        reel.ReelX = 100.25f * static_cast<float>(r);
        reel.ReelSteps = 96;
        reel.ReelLightingStyle = r % 4;
        reel.ReelBounceSpeed = 1000 + r;
        reel.ReelDualColB2 = r;
        // The fourth value is the lamp mask height, which the golden test checks for reel 5 as 10
        // + 5 = 15.
        w.data.BandGeometry[static_cast<size_t>(r)] = {16, 50, 60, 10 + r, 20};
    }
    w.emu.Layout.Alphas[1].AlphaColour = 0xFF00FF;
    w.emu.Layout.Alphas[0].FontPicW = 64;
    w.emu.Layout.DotMat.DotMatX = 12.5f;
    w.emu.Layout.DotMat.DotMatGlassW = 3;
    for (int32_t d = 0; d < 40; ++d) {
        auto& digit = w.emu.Layout.Segs7[static_cast<size_t>(d)];
        digit.Segs7X = static_cast<float>(d) + 0.5f;
        digit.Segs7Visible = d % 3;
        digit.Segs7BG[7] = d % 4;
        digit.Segs7GlassExtW = d;
    }
}

TEST(LayoutGolden, FullMpu4LayoutSurvivesSaveReadSave) {
    LayoutWorld first;
    Populate(first);
    const std::string written = first.Write();

    LayoutWorld second;
    second.Read(written);
    EXPECT_TRUE(second.emu.Errors.Lines().empty());
    // Saving, reading and saving again must give the same text. A value that is lost, rounded or
    // moved to another index on the way shows up as a difference.
    const std::string rewritten = second.Write();
    if (rewritten != written) {
        // Goes through the lines only after a mismatch, to report the first one that differs
        // instead of two whole files. If the common lines agree, the lengths must differ.
        const auto a = Lines(written);
        const auto b = Lines(rewritten);
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a[i], b[i]) << "first difference at line " << i + 1;
        ASSERT_EQ(a.size(), b.size());
    }

    // Equal texts do not show that a value is held in the right form or place, so some fields are
    // checked directly.
    EXPECT_EQ(second.emu.Layout.Settings.LayoutTechName, "MPU4 \"classic\"");
    EXPECT_EQ(second.emu.Layout.Settings.LayoutThankNames, "Ann, Bob and Cy");
    EXPECT_EQ(second.emu.Layout.Settings.LayoutMachineNotes, "line one\r\nline two");
    EXPECT_EQ(second.emu.Layout.Settings.LayoutAuthor, " leading blank");
    EXPECT_EQ(second.emu.Layout.Lamps[7].LampColb, 0.333f);
    EXPECT_EQ(second.data.BandGeometry[5].LampMaskHeight, 15);
    // The writer puts Empty for a missing decal name, and the reader takes it as a name like any
    // other.
    EXPECT_EQ(second.data.Profiles[4].DecalName, "Empty");
    // The price keys and sound settings land where the MPU4 reads them.
    EXPECT_EQ(second.emu.PriceKeys.DecalPrize[12], 12);
    EXPECT_EQ(second.emu.PriceKeys.DecalPercent[15], 15);
    EXPECT_EQ(MPU4KitOf(second.emu).Sound.SoundSynthType, 2);
    EXPECT_EQ(MPU4KitOf(second.emu).Sound.SoundAlternate, 1);

    const auto lines = Lines(written);
    EXPECT_EQ(lines[0], "LayoutName, Golden Reels");
    EXPECT_EQ(lines[1], "TechSelect, 0");
    EXPECT_EQ(Count(lines, "LampX, "), 256u);
    EXPECT_EQ(Count(lines, "Lamp"), 256u * 97u);
    // The number after the key is the reel, not the style. This key is written twice for a reel.
    EXPECT_EQ(Count(lines, "ReelLightingStyle, 3, "), 2u);
    EXPECT_EQ(Count(lines, "Segs7"), 40u * 75u);
    EXPECT_EQ(Count(lines, "DotMat"), 15u);
    // 16 x 64 switches.
    EXPECT_EQ(Count(lines, "SwitchVal, "), 1024u);
    EXPECT_EQ(Count(lines, "OptionS10Switches, "), 12u);
    // 16 settings, 6 sound, 2048 switch, 4 statistics, 16 x 12 profile, 41
    // MPU4 option, 26 cabinet lamp, 256 x 97 lamp, 2 x 1024 meter and coin,
    // 6 x 42 reel, 32 alpha, 15 dot-matrix and 40 x 75 segment lines.
    EXPECT_EQ(lines.size(),
              16u + 6 + 2048 + 4 + 192 + 41 + 26 + 24832 + 2048 + 252 + 32 + 15 + 3000);
}

TEST(LayoutWrite, LineFormsOfTheStoredFile) {
    LayoutWorld w;
    w.emu.Layout.DotMat.DotMatX = 12.5f;
    // A decal name of 0 is treated like an empty one. The writer changes the record itself as well
    // as the file, which the check near the end relies on.
    w.data.Profiles[3].DecalName = "0";
    w.data.Stats.MLPreviousTime = 1.0;
    // Half a day is passed in and shows up in the written time: 1.0 + 0.5 is noon on 1899-12-31.
    const std::string text = w.Write(0.5);
    // An empty text is written as NULL under some keys and as nothing under others. Where it is
    // nothing, the blank after the comma must stay, or the reader would take the next line's key
    // as the value. Dot-matrix lines have an empty field where other lines have an index.
    for (std::string_view line :
         {"LayoutName, \r\n", "LayoutAuthor, NULL\r\n", "SndRom, 3, NULL\r\n",
          "SwitchCaption, 15, 63, NULL\r\n", "DecalName, 3, Empty\r\n", "ProRom, 0, 3, NULL\r\n",
          "DotMatX, , 12.5\r\n", "DotMatColour, , 0\r\n", "LampText, 255, \r\n",
          "LampClassicText, 0, 4, NULL\r\n", "FloLamp2Blend, 0\r\n", "TriacSelect, 0\r\n",
          "MLPreviousTime, 1899-12-31 12:00:00\r\n", "Segs7BG, 39, 7, 0\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("FloLamp1Select"), std::string::npos);
    EXPECT_EQ(text.find('"'), std::string::npos) << "no text here needs quoting";
    EXPECT_EQ(w.data.Profiles[3].DecalName, "Empty");
    EXPECT_TRUE(text.ends_with("\r\n"));
}

TEST(LayoutWrite, TextsQuotedOnlyWhereTheReaderWouldCutThem) {
    struct Case {
        std::string_view text;
        std::string_view line;      // as written
        std::string_view readBack;  // as the next read gives it
    };
    // A comma, a leading blank or a line break calls for quotes, while quotes inside a text
    // without these do not. In the last row the unquoted text would be read as q, and TechSelect,
    // 3 after it would become a record that switches the board. Its own quotes become apostrophes,
    // so that the field closes only at its end.
    const Case cases[] = {
        {"plain", "LayoutNotes, plain", "plain"},
        {"say \"hi\" twice", "LayoutNotes, say \"hi\" twice", "say \"hi\" twice"},
        {"a, b", "LayoutNotes, \"a, b\"", "a, b"},
        {"  lead", "LayoutNotes, \"  lead\"", "  lead"},
        {"one\r\ntwo", "LayoutNotes, \"one\r\ntwo\"", "one\r\ntwo"},
        // A quoted field cannot hold a quote; its tail must not become records.
        {"\"q\", TechSelect, 3", "LayoutNotes, \"'q', TechSelect, 3\"", "'q', TechSelect, 3"},
    };
    for (const Case& c : cases) {
        LayoutWorld w;
        w.emu.Layout.Settings.LayoutNotes = std::string(c.text);
        const std::string text = w.Write();
        EXPECT_NE(text.find(std::string(c.line) + "\r\n"), std::string::npos) << c.text;
        LayoutWorld again;
        again.Read(text);
        EXPECT_EQ(again.emu.Layout.Settings.LayoutNotes, c.readBack) << c.text;
        // Fails if part of the text was taken as a TechSelect record.
        EXPECT_EQ(again.emu.CurrentTech, w.emu.CurrentTech) << c.text;
    }
}

TEST(LayoutWrite, OptionBlockPerBoard) {
    struct Case {
        TechType tech;
        size_t lines;
        std::string_view first;
        std::string_view last;
    };
    // The counts and the first and last keys fix the extent of each board's block. The last two
    // boards have no options and write none.
    const Case cases[] = {
        {TechType::MPU4, 41, "OptionS10Switches, 0, ", "OptionSeg7Extender, "},
        // The hopper pair of the 6800 boards is read only: never written.
        {TechType::MPU3, 31, "MPU3OptionFPSDefault, ", "MPU3OptionDisplay, "},
        {TechType::System83, 41, "SYS83OptionFPSDefault, ", "SYS83OptionDIPs, 15, "},
        {TechType::Scorpion2, 28, "Scorp2OptionUseDisplayPort, ", "Scorp2OptionMDM, "},
        {TechType::M1, 27, "M1OptionFPSDefault, ", "M1OptionHopperEnable, "},
        {TechType::Scorpion1, 27, "Scorp1OptionFPSDefault, ", "Scorp1OptionMDM, "},
        {TechType::System85, 41, "SYS85OptionFPSDefault, ", "SYS85OptionDIPs, 15, "},
        {TechType::CastleRev1E, 0, "", ""},
        {TechType::SpAce, 0, "", ""},
    };
    for (const Case& c : cases) {
        LayoutWorld w;
        w.emu.CurrentTech = c.tech;
        const auto lines = Lines(w.Write());
        std::vector<std::string> block;
        for (const auto& line : lines) {
            // Searched for anywhere in the line, because most boards put their own prefix before
            // the word.
            if (line.find("Option") != std::string::npos) block.push_back(line);
        }
        ASSERT_EQ(block.size(), c.lines) << static_cast<int>(c.tech);
        // front and back need at least one line.
        if (c.lines == 0) continue;
        EXPECT_TRUE(block.front().starts_with(c.first)) << block.front();
        EXPECT_TRUE(block.back().starts_with(c.last)) << block.back();
        // Every line the writer writes reads back into the same record.
        LayoutWorld again;
        // Option keys count only for the current board, so the second world starts on the same
        // one.
        again.emu.CurrentTech = c.tech;
        again.Read(w.Write());
        EXPECT_TRUE(again.emu.Errors.Lines().empty());
    }
}

}  // namespace
}  // namespace orvex::layoutfiles
