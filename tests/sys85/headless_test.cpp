// orvex-headless --tech 9: our scrambled System 85 program, booted through
// the descrambler, with a meter and a 50p payout assigned.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "headless/headless_runner.h"
#include "sys85/sys85_fixture.h"

namespace orvex::sys85::test {
namespace {

// Runs the headless tool in-process and reads single fields out of its JSON without a parser.
// Field finds the first "name": in the text and returns the raw value up to the comma or bracket
// that ends it, so strings keep their quotes and a missing name gives an empty string. Brackets
// are counted so that an array's own commas do not end it, but quotes are not, so a string holding
// a comma would be cut short.
std::string Field(const std::string& json, const std::string& name) {
    const size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 3;
    int depth = 0;
    for (size_t i = from; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) return json.substr(from, i - from);
            --depth;
        }
        if (c == ',' && depth == 0) return json.substr(from, i - from);
    }
    return json.substr(from);
}

TEST(SYS85Headless, Tech9RunsTheScrambledProgramAndPrintsItsState) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string rom = (RomFolder() / "sys85_test.bin").string();
    // 40 frames of 25,000 cycles: one emulated second.
    const int status = tools::RunHeadless({"--tech",   "9",
                                           "--rom",    rom,
                                           "--option", "AutoSpeed=0",
                                           "--option", "FPSDefault=40",
                                           "--option", "FadeTime=115000",
                                           "--option", "GlowTime=1000",
                                           "--meter",  "0=1",
                                           "--payout", "2=4",
                                           "--switch", "13=1",
                                           "--frames", "40",
                                           "--json"},
                                          out, err);
    ASSERT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    EXPECT_EQ(Field(json, "tech"), "9");
    const int irqs = std::stoi(Field(json, "irq_entries"));
    EXPECT_GE(irqs, 990) << "one every 1000 cycles, less those the start-up's mask lost";
    // 40 * 25,000 cycles at one request per 1000 allow no more than 1000.
    EXPECT_LE(irqs, 1000);
    EXPECT_EQ(Field(json, "firq_entries"), "1") << "the meter port's one nonzero write";
    // The message sits at the right of the 16 characters: nine spaces, then seven letters, digits
    // and space.
    EXPECT_EQ(Field(json, "text"), "\"         85 TEST\"");
    EXPECT_EQ(Field(json, "meters"), "[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(Field(json, "coins_paid"), "[0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    const std::string ram = Field(json, "ram");
    // The RAM is a quoted string of two hex digits per byte. The 1 skips the quote, so byte 0x109
    // (265) starts at character 531.
    EXPECT_EQ(ram.substr(1 + 2 * 0x109, 2), "03") << "the IRQ status byte";
    EXPECT_EQ(ram.substr(1 + 2 * 0x121, 2), "DF") << "switch 13 in row 1";
    // The same ROM loaded as read, not descrambled, is no program: the
    // processor meets an opcode it does not have and the machine stops.
    std::ostringstream plain;
    // The status tells this stop from a normal end, which returns 0; the JSON is still printed.
    EXPECT_EQ(tools::RunHeadless({"--tech", "9", "--rom", rom, "--option", "AvoidDescramble=1",
                                  "--frames", "10", "--json"},
                                 plain, err),
              3);
    EXPECT_EQ(Field(plain.str(), "irq_entries"), "0");
}

}  // namespace
}  // namespace orvex::sys85::test
