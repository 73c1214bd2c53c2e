// orvex-headless --tech 2: our scrambled System 83 program, booted through
// the board's descrambling, prints its NMIs, display and lamps.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "headless/headless_runner.h"

namespace orvex::sys83::test {
namespace {

TEST(SYS83Headless, Tech2RunsTheScrambledProgramAndPrintsItsState) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string rom =
        (std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "sys83" / "sys83_test.bin")
            .string();
    // FadeTime and GlowTime repeat the values the board tests' fixture sets, where an unlit lamp
    // likewise ends at -63.
    const int status = tools::RunHeadless(
        {"--tech", "2", "--rom", rom, "--option", "AutoSpeed=0", "--option", "FPSDefault=50",
         "--option", "FadeTime=115000", "--option", "GlowTime=1000", "--frames", "50", "--json"},
        out, err);
    // Fatal, so a failed run shows its error text instead of a string of misleading JSON
    // mismatches.
    ASSERT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    EXPECT_NE(json.find("\"tech\":2"), std::string::npos);
    // Only the key is matched; the count itself is left open.
    EXPECT_NE(json.find("\"nmi_entries\":"), std::string::npos);
    // The closing quote pins the match to the string's end, where positions 1 and 0 come out last.
    EXPECT_NE(json.find("BA\""), std::string::npos) << "\"AB\" read from position 15 down";
    // The opening bracket ties the three levels to lamps 0, 1 and 2.
    EXPECT_NE(json.find("\"lamps\":[58,58,-63"), std::string::npos) << "lamps 0 and 1 lit";
}

}  // namespace
}  // namespace orvex::sys83::test
