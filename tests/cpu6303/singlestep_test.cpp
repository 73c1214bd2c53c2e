// orvex-singlestep --cpu hd6303y on a small file in the common JSON format, one
// passing and one failing test.

#include "cpu6303/cpu_fixture.h"

namespace orvex::cpu6303::test {
namespace {

TEST(SingleStepHD6303Y, RunsTheJsonFormatAndNamesFailures) {
    cpu6800::test::CheckSingleStep("hd6303y", R"(
 {"name": "18 xgdx", "initial": {"pc": 4096, "s": 512, "x": 43981, "a": 18, "b": 52, "cc": 192,
   "ram": [[4096, 24]]},
  "final": {"pc": 4097, "s": 512, "x": 4660, "a": 171, "b": 205, "cc": 192,
   "ram": [[4096, 24]]}, "cycles": 2})",
                                   1);
}

}  // namespace
}  // namespace orvex::cpu6303::test
