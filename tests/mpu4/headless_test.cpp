// The headless runner on our own MPU4 programs: what each program drives
// shows in the runner's JSON.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "headless/headless_runner.h"

namespace orvex::mpu4::test {
namespace {

std::string Rom(const char* name) {
    return std::string(ORVEX_BINARY_DIR) + "/tests/roms/mpu4/" + name + ".bin";
}

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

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
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return {};
    size_t pos = at + key.size() + 3;
    int depth = 0;
    bool text = false;
    const size_t start = pos;
    for (; pos < json.size(); ++pos) {
        const char c = json[pos];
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
            if (depth == 0) break;
            if (--depth == 0) return json.substr(start, pos + 1 - start);
        }
        if (c == ',' && depth == 0) break;
    }
    return json.substr(start, pos - start);
}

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
    if (!digits.empty()) values.push_back(std::stoi(digits));
    return values;
}

int RamWord(const std::string& json, int address) {
    const std::string ram = Field(json, "ram");
    return std::stoi(ram.substr(1 + 2 * static_cast<size_t>(address), 4), nullptr, 16);
}

TEST(Headless, DemoProgramDrivesTheWholeBoard) {
    const RunResult r = Headless({"--tech",   "0",
                                  "--rom",    Rom("mpu4_demo"),
                                  "--frames", "96",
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
    for (int s = 0; s < 8; ++s) {
        EXPECT_GT(lamps[static_cast<size_t>(s * 9)], 50) << "lamp " << s * 9;
        EXPECT_GT(lamps[static_cast<size_t>(64 + s * 8)], 50) << "lamp " << 64 + s * 8;
        EXPECT_LE(lamps[static_cast<size_t>(s * 9 + (s == 7 ? -1 : 1))], 0);
    }
    const std::vector<int> segs = Numbers(Field(r.out, "segs7"));
    ASSERT_EQ(segs.size(), 40u * 8u);
    const std::vector<int> one = {0, 0, 0, 0, 0, 1, 1, 0};  // digit 1: segments b and c
    EXPECT_EQ(std::vector<int>(segs.begin() + 8, segs.begin() + 16), one);

    EXPECT_EQ(Field(Field(r.out, "alpha"), "text"), "\"      OMED XEVRO\"");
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
    EXPECT_NEAR(RamWord(r.out, 0x102), 96 * 71666 / 4097, 2);
    EXPECT_EQ(RamWord(r.out, 0x106) >> 8, 0x10);  // "10p" on the parallel mech
    EXPECT_EQ(RamWord(r.out, 0x112) >> 8, 0x02);  // switch 17: strobe 2, bit 1
    EXPECT_NE(Field(r.out, "log").find("RUNNING: \\u0009m6809 STARTED"), std::string::npos);
    EXPECT_EQ(Field(Field(r.out, "cpu"), "I"), "0");
}

TEST(Headless, BankSwitchingProgram) {
    const RunResult r = Headless({"--tech", "0", "--rom", Rom("mpu4_bank0"), "--rom",
                                  Rom("mpu4_bank1"), "--frames", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RamWord(r.out, 0x100), 0xB0B1);
    EXPECT_NE(Field(r.out, "log").find("128KB ROM Detected"), std::string::npos);
}

TEST(Headless, RefusesWhatItCannotRun) {
    EXPECT_EQ(Headless({"--tech", "0", "--frames", "1"}).status, 2);
    EXPECT_EQ(Headless({"--tech", "3", "--rom", Rom("mpu4_demo"), "--frames", "1"}).status, 2);
    EXPECT_EQ(Headless({"--tech", "0", "--rom", Rom("mpu4_demo"), "--frames", "1", "--option",
                        "NoSuchOption=1"})
                  .status,
              2);
    EXPECT_EQ(
        Headless({"--tech", "0", "--rom", Rom("mpu4_demo"), "--frames", "1", "--switch", "64=1"})
            .status,
        2);
    const RunResult missing =
        Headless({"--tech", "0", "--rom", Rom("no_such_rom"), "--frames", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("INIT FAIL!: \tROM File NOT Found"), std::string::npos);
}

}  // namespace
}  // namespace orvex::mpu4::test
