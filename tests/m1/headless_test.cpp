// orvex-headless --tech 4: our M1 program with a meter and a 50p payout
// assigned, and the JSON showing the interrupts, the banks, the lamps, the
// display, the counted meter and the coin paid.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "headless/headless_runner.h"
#include "m1/m1_fixture.h"

namespace orvex::m1::test {
namespace {

// The text after "name": up to the next comma at its level.
std::string Field(const std::string& json, const std::string& name) {
    // The quotes and colon are part of the search, so "ram" cannot match the tail of a longer
    // name; the first match at any level wins.
    const size_t at = json.find("\"" + name + "\":");
    // A missing name gives an empty string, which the equality checks below report as a mismatch.
    if (at == std::string::npos) return {};
    // The 3 covers the two quotes and the colon around the name.
    const size_t from = at + name.size() + 3;
    int depth = 0;
    for (size_t i = from; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            // A closing bracket at depth 0 belongs to the enclosing object or array, so the value
            // was its last: in {"a":[1,2]} the "]" only lowers depth to 0, and the "}" ends the
            // value as [1,2].
            if (depth == 0) return json.substr(from, i - from);
            --depth;
        }
        if (c == ',' && depth == 0) return json.substr(from, i - from);
    }
    return json.substr(from);
}

TEST(M1Headless, Tech4RunsTheTestProgramAndPrintsItsState) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string bank0 = (RomFolder() / "m1_test.bin").string();
    const std::string bank1 = (RomFolder() / "m1_bank1.bin").string();
    // 50 frames of 40,000 cycles: one emulated second.
    const int status = tools::RunHeadless({"--tech",   "4",
                                           "--rom",    bank0,
                                           "--rom",    bank1,
                                           "--option", "AutoSpeed=0",
                                           "--option", "FPSDefault=50",
                                           "--option", "FadeTime=115000",
                                           "--option", "GlowTime=1000",
                                           "--meter",  "0=1",
                                           "--payout", "2=4",
                                           "--switch", "29=1",
                                           "--frames", "50",
                                           "--json"},
                                          out, err);
    // Stops here on failure, since the fields below mean nothing without a completed run.
    ASSERT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    EXPECT_EQ(Field(json, "tech"), "4");
    // 50 frames of 40,000 cycles are 2,000,000 cycles, and 2,000,000 / 20,000 = 100.
    EXPECT_EQ(Field(json, "nmi_entries"), "100") << "one every 20,000 cycles";
    EXPECT_EQ(Field(json, "irq_entries"), "199") << "one every 10,000 cycles";
    EXPECT_EQ(Field(json, "watchdog_resets"), "0");
    // Field returns raw JSON, so a string value keeps its quotes.
    EXPECT_EQ(Field(json, "text"), "\"         M1 TEST\"");
    EXPECT_EQ(Field(json, "meters"), "[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(Field(json, "coins_paid"), "[0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    const std::string ram = Field(json, "ram");
    // The dump has two hex digits per byte after an opening quote, hence 1 + 2 * address; four
    // digits cover 0x110 and 0x111.
    EXPECT_EQ(ram.substr(1 + 2 * 0x110, 4), "B0B1") << "the markers of both banks";
    // 0xDF is 1101 1111: only bit 5 is clear, and 29 mod 8 is 5.
    EXPECT_EQ(ram.substr(1 + 2 * 0x121, 2), "DF") << "switch 29 in sensor row 1";
    const std::string lamps = Field(json, "lamps");
    EXPECT_NE(lamps.substr(0, 4), "[-63") << lamps.substr(0, 40);
}

TEST(M1Headless, BadOutputsAreRefused) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string rom = (RomFolder() / "m1_test.bin").string();
    // Payout 2 is accepted with 4 in the test above, so here the 9 is refused; coins_paid has
    // entries 0 to 15, so 16 is one past the end.
    for (const char* payout : {"2=9", "16=1"}) {
        EXPECT_EQ(tools::RunHeadless(
                      {"--tech", "4", "--rom", rom, "--payout", payout, "--frames", "1"}, out, err),
                  2)
            << payout;
    }
}

}  // namespace
}  // namespace orvex::m1::test
