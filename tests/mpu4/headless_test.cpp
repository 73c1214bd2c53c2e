// The headless runner on our own MPU4 programs: what each program drives
// shows in the runner's JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boards/mpu4/mpu4_options.h"
#include "headless/headless_runner.h"

namespace orvex::mpu4::test {
namespace {

// The path is not checked for existence, which lets a test name a ROM that is absent.
std::string Rom(const char* name) {
    return std::string(ORVEX_BINARY_DIR) + "/tests/roms/mpu4/" + name + ".bin";
}

// The statuses met in these tests are 0 for a finished run, 1 for a ROM file not found, 2 for
// refused arguments and 3 for a machine that stopped early.
struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// The runner is called in this process with string streams, so its output and its errors can be
// checked apart.
RunResult Headless(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult r;
    r.status = tools::RunHeadless(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The text after "key": in a flat JSON object, up to the matching bracket
// or the next comma.
std::string Field(const std::string& json, const std::string& key) {
    // The first match in the text wins, at whatever depth. A key inside an object is therefore
    // reached by taking that object with Field first, as with "alpha" and then "text".
    const size_t at = json.find("\"" + key + "\":");
    // An absent key gives an empty string, which fails a comparison but makes std::stoi throw.
    if (at == std::string::npos) return {};
    // The 3 covers the two quotes and the colon around the key.
    size_t pos = at + key.size() + 3;
    int depth = 0;
    bool text = false;
    const size_t start = pos;
    for (; pos < json.size(); ++pos) {
        const char c = json[pos];
        // Inside a string, brackets and commas are plain text. A backslash skips the character
        // after it, so an escaped quote does not end the string.
        if (text) {
            if (c == '\\')
                ++pos;
            else if (c == '"')
                text = false;
            continue;
        }
        if (c == '"') text = true;
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            // A closing bracket at depth 0 belongs to the enclosing object: the value was its last
            // one and ends before the bracket.
            if (depth == 0) break;
            // The bracket that brings the depth back to 0 is part of the value, so "[1,2],..."
            // gives "[1,2]".
            if (--depth == 0) return json.substr(start, pos + 1 - start);
        }
        if (c == ',' && depth == 0) break;
    }
    return json.substr(start, pos - start);
}

// Collects each run of digits and minus signs and ignores all structure, so nested arrays come out
// flat. Digits in a key would be counted too, and a decimal point would split a number in two.
std::vector<int> Numbers(const std::string& array) {
    std::vector<int> values;
    std::string digits;
    for (const char c : array) {
        if ((c >= '0' && c <= '9') || c == '-') {
            digits += c;
        } else if (!digits.empty()) {
            values.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    // Input that ends in a digit has no separator after it to store the last number.
    if (!digits.empty()) values.push_back(std::stoi(digits));
    return values;
}

// The RAM is a quoted string with two hex digits a byte. Address 0x100 starts at character 1 + 512
// = 513, and four digits give a word with its high byte first.
int RamWord(const std::string& json, int address) {
    const std::string ram = Field(json, "ram");
    return std::stoi(ram.substr(1 + 2 * static_cast<size_t>(address), 4), nullptr, 16);
}

TEST(Headless, DemoProgramDrivesTheWholeBoard) {
    const RunResult r = Headless({"--tech",   "0",
                                  "--rom",    Rom("mpu4_demo"),
                                  "--frames", "96",
                                  "--option", "AutoSpeed=0",
                                  "--option", "FPSDefault=24",
                                  "--option", "FadeTime=50000",
                                  "--option", "GlowTime=20000",
                                  "--option", "CoinDelay=130000",
                                  "--meter",  "0=1",
                                  "--switch", "17=1",
                                  "--coin",   "3",
                                  "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Field(r.out, "tech"), "0");
    EXPECT_EQ(Field(r.out, "frames"), "96");
    // Four emulated seconds; the last frame ends with the instruction that
    // crosses its boundary.
    EXPECT_NEAR(std::stoll(Field(r.out, "cycles")), 96 * (1720000 / 24), 20);

    const std::vector<int> lamps = Numbers(Field(r.out, "lamps"));
    ASSERT_EQ(lamps.size(), 256u);
    // Lamps 0, 9, 18 to 63 are lit, and the first of each eight from 64 to 120. A neighbour must
    // be dark: the next lamp, except that after 63 comes the lit 64, so 62 is taken there.
    for (int s = 0; s < 8; ++s) {
        EXPECT_GT(lamps[static_cast<size_t>(s * 9)], 50) << "lamp " << s * 9;
        EXPECT_GT(lamps[static_cast<size_t>(64 + s * 8)], 50) << "lamp " << 64 + s * 8;
        EXPECT_LE(lamps[static_cast<size_t>(s * 9 + (s == 7 ? -1 : 1))], 0);
    }
    const std::vector<int> segs = Numbers(Field(r.out, "segs7"));
    ASSERT_EQ(segs.size(), 40u * 8u);
    const std::vector<int> one = {0, 0, 0, 0, 0, 1, 1, 0};  // digit 1: segments b and c
    EXPECT_EQ(std::vector<int>(segs.begin() + 8, segs.begin() + 16), one);

    // The program sends "ORVEX DEMO" from position 0, which the display
    // shows at its right.
    EXPECT_EQ(Field(Field(r.out, "alpha"), "text"), "\"      OMED XEVRO\"");
    EXPECT_EQ(Field(Field(r.out, "alpha"), "positions"), "\"ORVEX DEMO      \"");
    EXPECT_EQ(Field(Field(r.out, "alpha"), "brightness"), "31");

    const std::vector<int> reels = Numbers(Field(r.out, "reels"));
    ASSERT_EQ(reels.size(), 6u);
    EXPECT_NE(reels[0], 0);
    EXPECT_EQ(reels[4], 0);
    const std::vector<int> meters = Numbers(Field(r.out, "meters"));
    ASSERT_EQ(meters.size(), 16u);
    EXPECT_EQ(meters[0], 1);

    // 50 Hz and PTM interrupts over four seconds, the coin and the switch.
    EXPECT_NEAR(RamWord(r.out, 0x100), 200, 2);
    // A latch of 4096 counts 4097 cycles to each timeout, and 96 * 71666 / 4097 is 1679
    // interrupts.
    EXPECT_NEAR(RamWord(r.out, 0x102), 96 * 71666 / 4097, 2);
    // The program stores single bytes here; the shift drops the byte that follows.
    EXPECT_EQ(RamWord(r.out, 0x106) >> 8, 0x10);  // "10p" on the parallel mech
    EXPECT_EQ(RamWord(r.out, 0x112) >> 8, 0x02);  // switch 17: strobe 2, bit 1
    // The tab in the log line is escaped in the JSON, so the escape itself is searched for.
    EXPECT_NE(Field(r.out, "log").find("RUNNING: \\u0009m6809 STARTED"), std::string::npos);
    EXPECT_EQ(Field(Field(r.out, "cpu"), "I"), "0");
    EXPECT_EQ(Field(r.out, "halted"), "null");

    // The chips as the program left them: PIA 1 drives the display lines,
    // the PTM's timer 1 runs continuously from its latch of 4096.
    const std::string pias = Field(r.out, "pias");
    EXPECT_EQ(std::count(pias.begin(), pias.end(), '{'), 7);
    EXPECT_NE(pias.find("{\"CRA\":60,\"CRB\":60,\"DDRA\":255,\"DDRB\":255"), std::string::npos)
        << pias;
    const std::string ptms = Field(r.out, "ptms");
    EXPECT_EQ(Numbers(ptms).size(), 2u * 13u);
    // Field returns the first "Latch", which is that of the first PTM.
    EXPECT_EQ(Field(ptms.substr(1), "Latch"), "[4096,65535,65535]");
    EXPECT_EQ(Numbers(Field(r.out, "switches")).size(), 64u);
    EXPECT_EQ(Numbers(Field(r.out, "switches"))[17], 1);
    EXPECT_EQ(Numbers(Field(r.out, "coins_paid")), std::vector<int>(16, 0));
    EXPECT_EQ(Numbers(Field(r.out, "reel_optos")).size(), 6u);
    EXPECT_EQ(Numbers(Field(Field(r.out, "hoppers"), "coins")), (std::vector<int>{0, 0}));
}

// A 16 KB program at 0xC000 that starts at its first byte.
std::string WriteProgram(const std::string& name, std::vector<uint8_t> code) {
    // The ROM file ends at 0xFFFF, so offset 0x3FFE is address 0xFFFE, the reset vector of the
    // 6809. It holds C000, high byte first.
    code.resize(0x4000, 0x12);  // NOP
    code[0x3FFE] = 0xC0;
    code[0x3FFF] = 0x00;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orvex-headless-" + name + ".bin")).string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(code.data()), std::streamsize(code.size()));
    return path;
}

TEST(Headless, AnEarlyStopIsReportedWithItsReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        std::vector<std::string> options;
        const char* reason;
        const char* box;
    };
    // The name also makes the file name, so each case needs its own. An empty box text means that
    // no message box is expected.
    const Case cases[] = {
        {"sync", {0x13}, {}, "Unemulated Opcode! SYNC", ""},
        // Five reels on the multiplexed opto, whose select lines (PIA 2's
        // port B) then name a sixth: DDRB = FF, CRB = 04, ORB = 30.
        {"optomux",
         {0x86, 0xFF, 0xB7, 0x0B, 0x02, 0x86, 0x04, 0xB7, 0x0B, 0x03, 0x86, 0x30, 0xB7, 0x0B, 0x02,
          0x20, 0xFE},
         {"--option", "ReelExtender[0]=1"},
         "the board stopped",
         "OptoMux Error 6!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--tech",   "0", "--rom", WriteProgram(c.name, c.code),
                                         "--frames", "5", "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = Headless(args);
        EXPECT_EQ(r.status, 3) << r.err;
        // The machine stops within its first frame, so no frame counts as finished.
        EXPECT_EQ(Field(r.out, "frames"), "0");
        const std::string halted = Field(r.out, "halted");
        EXPECT_NE(Field(halted, "reason").find(c.reason), std::string::npos) << halted;
        EXPECT_EQ(Field(halted, "box"), "\"" + std::string(c.box) + "\"") << halted;
        EXPECT_NE(r.err.find("the machine stopped after 0 of 5 frames"), std::string::npos)
            << r.err;
        // Index 3 is the ROM path in the list above; extra options go at the end and do not move
        // it.
        std::filesystem::remove(args[3]);
    }
}

TEST(Headless, KeyPlugsAreSetAndSayWhenTheyOverwriteASwitch) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> switches5to15;
        const char* note;
    };
    // The eleven expected values are switches 5 to 15 in order. In the third case the plug wants
    // switch 14 on, as --switch already set it, so nothing is overwritten and no note is due.
    const Case cases[] = {
        // Without a plug the switches stand as given.
        {{"--switch", "7=1", "--switch", "12=1"}, {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, nullptr},
        // 10p is stake value 4: switch 5 on, 6 and 7 off.
        {{"--switch", "7=1", "--stake", "10p"},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "--stake sets switch 7 to 0, over --switch 7=1"},
        // £5 is jackpot value 8 (switch 11), 78% percent value 5 (12 and 14).
        {{"--jackpot", "£5", "--percent", "78%", "--switch", "14=1"},
         {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0},
         nullptr},
        {{"--percent", "5"}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tech",   "0", "--rom", Rom("mpu4_demo"),
                                         "--frames", "1", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Headless(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<int> switches = Numbers(Field(r.out, "switches"));
        ASSERT_EQ(switches.size(), 64u);
        EXPECT_EQ(std::vector<int>(switches.begin() + 5, switches.begin() + 16), c.switches5to15)
            << c.args[1];
        // A null note asserts that the runner printed no note at all.
        if (c.note) {
            EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
        }
    }
}

TEST(Headless, HelpNamesEveryOptionAndCoin) {
    const RunResult r = Headless({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    // The names come from the option record's own field table, so an option added there without
    // help text fails here.
    for (const auto& field : machine::RecordTraits<MPU4Options>::kFields)
        EXPECT_NE(r.out.find(std::string(field.name)), std::string::npos) << field.name;
    for (const char* text : {"S10Switches[0-11]", "8 \"S10 Coin 3\"", "-63 (dark) to 63",
                             "FPSDefault", "halted", "positions", "reel_optos", "coins_paid",
                             "pias", "ptms", "--stake", "--jackpot", "--percent"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(Headless, BankSwitchingProgram) {
    const RunResult r = Headless({"--tech", "0", "--rom", Rom("mpu4_bank0"), "--rom",
                                  Rom("mpu4_bank1"), "--frames", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The word is two neighbouring bytes, B0 at 0x100 and B1 at 0x101, and both must be there.
    EXPECT_EQ(RamWord(r.out, 0x100), 0xB0B1);
    EXPECT_NE(Field(r.out, "log").find("128KB ROM Detected"), std::string::npos);
}

TEST(Headless, RefusesWhatItCannotRun) {
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--tech", "0", "--frames", "1"}, "--rom"},
        {{"--tech", "8", "--rom", Rom("mpu4_demo"), "--frames", "1"}, "tech 8 is not emulated"},
        {{"--tech", "10", "--rom", Rom("mpu4_demo"), "--frames", "1"}, "tech 10 is not emulated"},
        {{"--option", "NoSuchOption=1"}, "unknown option name in NoSuchOption=1"},
        {{"--option", "ReelExtender=1"}, "wanted NAME=V or NAME[i]=V"},
        {{"--option", "CoinDelay[0]=1"}, "wanted NAME=V or NAME[i]=V"},
        {{"--option", "CoinDelay=x"}, "bad value"},
        {{"--switch", "64=1"}, "no switch 64"},
        {{"--coin", "9"}, "unknown coin kind 9"},
        {{"--coin", "Mars 5p"}, "unknown coin kind Mars 5p"},
        {{"--stake", "7"}, "unknown stake key 7"},
        {{"--percent", "71%"}, "unknown percent key 71%"},
        {{"--frames", "-1"}, "bad frame count"},
        {{"--speed", "2"}, "unknown argument --speed"},
        {{"--tech", "0", "--rom", Rom("mpu4_demo"), "--frames", "1", "--coin"},
         "--coin needs a value"},
    };
    for (const auto& [extra, message] : refused) {
        std::vector<std::string> args = extra;
        // Short cases hold only the argument under test and get a runnable board put before it.
        // The first case has exactly four arguments and is left alone, or it would gain the ROM it
        // must lack.
        if (args.size() < 4) args.insert(args.begin(), {"--tech", "0", "--rom", Rom("mpu4_demo")});
        // A frame count is added only where none is given. The last case has one, so its bare
        // --coin stays at the end with no value after it.
        if (std::find(args.begin(), args.end(), "--frames") == args.end())
            args.insert(args.end(), {"--frames", "1"});
        const RunResult r = Headless(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // These arguments are well formed and the failure comes from loading the ROM, hence status 1
    // and not 2.
    const RunResult missing =
        Headless({"--tech", "0", "--rom", Rom("no_such_rom"), "--frames", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("INIT FAIL!: \tROM File NOT Found"), std::string::npos);
}

}  // namespace
}  // namespace orvex::mpu4::test
