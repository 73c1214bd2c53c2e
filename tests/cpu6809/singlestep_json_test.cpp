// The single-step runner's JSON reader: the test format, and malformed input
// rejected with an error rather than a crash.

#include <gtest/gtest.h>

#include <string>

#include "singlestep/json.h"

namespace orvex::tools {
namespace {

// Parses a small test document and walks it by key and index, covering escaped quotes, nested
// arrays and a null result for an absent key.
TEST(SingleStepJson, ReadsTheTestFormat) {
    std::string error;
    const auto doc = ParseJson(
        R"([{"name": "8b \"x\"", "initial": {"pc": 4096, "ram": [[4096, 139]]}, "cycles": 2}])",
        error);
    ASSERT_TRUE(doc) << error;
    ASSERT_EQ(doc->items.size(), 1u);
    const JsonValue& test = doc->items[0];
    EXPECT_EQ(test.Find("name")->text, "8b \"x\"");
    EXPECT_EQ(test.Find("initial")->Find("pc")->Integer(0, 0xFFFF), 4096);
    EXPECT_EQ(test.Find("initial")->Find("ram")->items[0].items[1].Integer(0, 0xFF), 139);
    EXPECT_EQ(test.Find("cycles")->Integer(0, 100), 2);
    EXPECT_EQ(test.Find("missing"), nullptr);
}

// All six values parse; the refusal comes from Integer, whose bounds are inclusive. 65536 and -1
// fall outside, 1.5 is not whole, 1e300 is far too large and "7" is text.
TEST(SingleStepJson, IntegersOutsideTheirRangeAreRefused) {
    std::string error;
    const auto doc = ParseJson("[65536, -1, 1.5, 1e300, \"7\", 255]", error);
    ASSERT_TRUE(doc) << error;
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(doc->items[i].Integer(0, 0xFFFF)) << i;
    EXPECT_EQ(doc->items[5].Integer(0, 0xFF), 255);
}

// Covers truncated, misspelt and trailing input, and a hundred unclosed brackets for deep nesting.
TEST(SingleStepJson, MalformedInputGivesAnError) {
    const std::string bad[] = {
        "",        "[",     "[1,",  "{\"a\" 1}", "[1] 2",
        "[\"open", "[tru]", "[1-]", "{1: 2}",    std::string(100, '['),
    };
    for (const std::string& text : bad) {
        // Fresh for each text, so a message must come from that parse.
        std::string error;
        EXPECT_FALSE(ParseJson(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace orvex::tools
