/*
 * Checks that a filter string is split at its bars into pairs of description and pattern, and that
 * names match a pattern regardless of case.
 */
#include <gtest/gtest.h>

#include "platform/window/file_filter.h"

namespace orvex::test {
namespace {

using platform::window::MatchesFilter;
using platform::window::ParseFileFilter;

TEST(FileFilter, ReadsTheFormsFilterStrings) {
    auto log = ParseFileFilter("txt(*.txt|*.txt");
    ASSERT_EQ(log.size(), 1u);
    // The unclosed bracket is plain description text; only the bar separates.
    EXPECT_EQ(log[0].description, "txt(*.txt");
    EXPECT_TRUE(MatchesFilter(log[0], "Start.TXT"));
    EXPECT_FALSE(MatchesFilter(log[0], "start.txt.png"));

    auto images = ParseFileFilter("png(*.png)|*.png|All Files (*.*)|*.*");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_FALSE(MatchesFilter(images[0], "a.jpg"));
    EXPECT_TRUE(MatchesFilter(images[1], "a.jpg"));

    // "dangling" has no pattern after it and is dropped; the semicolon joins alternative patterns.
    auto several = ParseFileFilter("Pictures|*.png;*.bmp|dangling");
    ASSERT_EQ(several.size(), 1u);
    EXPECT_TRUE(MatchesFilter(several[0], "x.BMP"));

    // Empty input still gives one filter.
    auto none = ParseFileFilter("");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(MatchesFilter(none[0], "anything"));
}

}  // namespace
}  // namespace orvex::test
