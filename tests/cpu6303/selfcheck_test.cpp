// The self-checking program, assembled by crasm from tests/roms, runs on the
// core's own flat bus until it stops at its pass or fail loop.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "cpu6303/cpu_fixture.h"

namespace orvex::cpu6303::test {
namespace {

TEST(SelfCheck, TheCrasmProgramReachesItsPassMarker) {
    std::ifstream in(ORVEX_BINARY_DIR "/tests/roms/selfcheck6303.bin", std::ios::binary);
    ASSERT_TRUE(in) << "the crasm-assembled program is missing";
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(image.size(), 0x4000u);
    Machine m;
    std::copy(image.begin(), image.end(), m.bus.memory.begin() + 0xC000);
    m.cpu.ResetRegisters();
    int32_t lastPC = -1;
    for (int i = 0; i < 100000 && m.cpu.regs.PC != lastPC; ++i) {
        lastPC = m.cpu.regs.PC;
        m.Step();
        ASSERT_NE(m.cpu.regs.InstrCycles, 0) << "undefined opcode before " << std::hex << lastPC;
    }
    EXPECT_EQ(m.Mem(0x40), 0x55) << "stopped in check " << int{m.Mem(0x41)};
    EXPECT_EQ(m.Mem(0x41), 15);
}

}  // namespace
}  // namespace orvex::cpu6303::test
