// orvex-singlestep --cpu 6800 on a small file in the common JSON format, one
// passing and one failing test.

#include "cpu6800/cpu_fixture.h"

namespace orvex::cpu6800::test {
namespace {

TEST(SingleStep6800, RunsTheJsonFormatAndNamesFailures) {
    CheckSingleStep("6800", R"(
 {"name": "8b add", "initial": {"pc": 4096, "s": 512, "x": 0, "a": 127, "b": 0, "cc": 192,
   "ram": [[4096, 139], [4097, 1]]},
  "final": {"pc": 4098, "s": 512, "x": 0, "a": 128, "b": 0, "cc": 234,
   "ram": [[4096, 139], [4097, 1]]}, "cycles": 2})",
                    2);
}

}  // namespace
}  // namespace orvex::cpu6800::test
