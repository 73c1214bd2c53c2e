#include "core/common/control.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::core {
namespace {

TEST(Control, HandlerRunsOnlyWhenTheValueChanges) {
    std::vector<std::string> seen;
    Control<std::string> box;
    box.SetHandler([&] { seen.push_back(box.Value()); });
    box.Set("");
    box.Set("WALTZ");
    box.Set("WALTZ");
    box.Set("");
    EXPECT_EQ(seen, (std::vector<std::string>{"WALTZ", ""}));

    // A tick set off and on again runs the handler each time.
    int clicks = 0;
    Control<bool> tick(true, [&] { ++clicks; });
    tick.Set(false);
    tick.Set(true);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace orvex::core
