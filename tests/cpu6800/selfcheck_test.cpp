// The self-checking program, assembled by crasm from tests/roms, runs on the
// core's own flat bus until it stops at its pass or fail loop.

#include "cpu6800/cpu_fixture.h"

namespace orvex::cpu6800::test {
namespace {

TEST(SelfCheck, TheCrasmProgramReachesItsPassMarker) {
    Machine<> m;
    RunSelfCheck(m, "selfcheck6800.bin", 18);
}

}  // namespace
}  // namespace orvex::cpu6800::test
