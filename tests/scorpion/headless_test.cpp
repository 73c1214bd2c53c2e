// orvex-headless --tech 3 and --tech 5 run our Scorpion programs through the
// board directory and print the display, lamps and interrupt counts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "headless/headless_runner.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

std::vector<int> Lamps(const std::string& json) {
    std::vector<int> values;
    const size_t at = json.find("\"lamps\":[");
    if (at == std::string::npos) return values;
    std::istringstream in(json.substr(at + 9));
    int v = 0;
    char sep = ',';
    while (sep == ',' && in >> v) {
        values.push_back(v);
        in >> sep;
    }
    return values;
}

long Number(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::stol(json.substr(at + key.size() + 3));
}

TEST(ScorpionHeadless, BothBoardsRunTheirTestPrograms) {
    struct Case {
        const char* tech;
        const char* rom;
        const char* text;
        std::vector<size_t> lit;
        std::vector<size_t> dark;
    };
    const Case cases[] = {
        {"3", "scorp2_test.bin", "ORVEX SCORP2    ", {0, 9, 18, 128, 135}, {1, 10, 136}},
        {"5", "scorp1_test.bin", "ORVEX SCORP1    ", {0, 7, 8, 11}, {12, 16}},
    };
    constexpr int kFrames = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        std::ostringstream out;
        std::ostringstream err;
        const std::string rom = (RomFolder() / c.rom).string();
        const int status = tools::RunHeadless(
            {"--tech", c.tech, "--rom", rom, "--option", "MDM=1", "--option", "AutoSpeed=0",
             "--option", "FPSDefault=30", "--option", "FadeTime=115000", "--option",
             "GlowTime=1000", "--frames", std::to_string(kFrames), "--json"},
            out, err);
        ASSERT_EQ(status, 0) << err.str();
        const std::string json = out.str();
        EXPECT_NE(json.find(std::string("\"tech\":") + c.tech), std::string::npos);
        EXPECT_NE(json.find(std::string("\"alpha\":{\"text\":\"") + c.text + "\""),
                  std::string::npos)
            << json.substr(0, 400);
        // A frame is 66,700 cycles, then 66,666 at 30 frames a second once
        // the first speed window closed; the timer ticks every 2000: 33 or
        // 34 interrupts a frame.
        const long irqs = Number(json, "irq_entries");
        EXPECT_GE(irqs, 33L * kFrames - 40) << "the program's set-up runs before interrupts";
        EXPECT_LE(irqs, 34L * kFrames);
        EXPECT_EQ(Number(json, "firq_entries"), 1);
        const std::vector<int> lamps = Lamps(json);
        ASSERT_EQ(lamps.size(), 256u);
        for (size_t n : c.lit) EXPECT_GT(lamps[n], 0) << "lamp " << n;
        for (size_t n : c.dark) EXPECT_LE(lamps[n], 0) << "lamp " << n;
    }
    // A watchdog reset brings the processor's total back to 0: the run's
    // cycles go on from there, never a whole wrap of the total too high.
    {
        std::ostringstream out;
        std::ostringstream err;
        const int status = tools::RunHeadless(
            {"--tech", "3", "--rom", (RomFolder() / "scorp2_watchdog.bin").string(), "--option",
             "MDM=1", "--option", "AutoSpeed=0", "--option", "FPSDefault=30", "--frames", "40",
             "--json"},
            out, err);
        ASSERT_EQ(status, 0) << err.str();
        EXPECT_GE(Number(out.str(), "watchdog_resets"), 1);
        const long cycles = Number(out.str(), "cycles");
        EXPECT_GT(cycles, Number(out.str(), "TotalCycles"));
        EXPECT_LE(cycles, 40L * 66700);
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(tools::RunHeadless({"--tech", "3", "--option", "NoSuchOption=1", "--rom",
                                  (RomFolder() / "scorp2_test.bin").string()},
                                 out, err),
              2);
}

}  // namespace
}  // namespace orvex::scorpion::test
