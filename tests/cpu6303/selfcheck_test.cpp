// The self-checking program, assembled by crasm from tests/roms, runs on the
// core's own flat bus until it stops at its pass or fail loop.

#include "cpu6303/cpu_fixture.h"

namespace orvex::cpu6303::test {
namespace {

TEST(SelfCheck, TheCrasmProgramReachesItsPassMarker) {
    Machine m;
    cpu6800::test::RunSelfCheck(m, "selfcheck6303.bin", 15);
}

}  // namespace
}  // namespace orvex::cpu6303::test
