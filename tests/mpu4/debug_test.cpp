/*
 * Steps small programs on the MPU4 board and reads back what its debugger recorded. The trace ring
 * counts back from the newest instruction, while the text made from it runs oldest first. The
 * register check logs bad values and stops the run, and the hardware view copies the registers
 * only when it is refreshed with debugging enabled.
 */
#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

using DebugData = Mpu4Fixture;

TEST_F(DebugData, InstructionTraceKeepsTheNewest) {
    Program({0x86, 0x01, 0x86, 0x02, 0x86, 0x03, 0x86, 0x04, 0x20, 0xFE});
    debugger::DebuggerState& d = Board().DebugState();
    d.STrace = 1;
    d.STraceLen = 3;
    // SingleStep asks for one instruction and RunSlice executes it, so four passes load A with 1
    // to 4.
    for (int i = 0; i < 4; ++i) {
        Board().SingleStep();
        Board().RunSlice();
    }
    const debugger::TraceRing<debugger::InstructionTrace>& trace = Board().Traces().Instructions;
    EXPECT_EQ(trace.At(0).A, 4);
    EXPECT_EQ(trace.At(3).A, 1);
    const std::string& text = Board().HardwareView().SuperTrace;
    EXPECT_EQ(text.rfind("Name\tPC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles\r\n", 0), 0u);
    EXPECT_LT(text.find("\t01\t00\t"), text.find("\t04\t00\t"));  // oldest first
}

TEST_F(DebugData, RegisterChecks) {
    Board().DebugState().CoreErrors = 1;
    MPU4KitOf(*emu).Running.Start();
    cpu6809::M6809Registers& r = Board().CPU().regs;
    r.pc = 0x10000;
    r.Z = 1;
    Board().CheckRegisters();
    EXPECT_TRUE(Logged("WARNING: \tPC Overflow PC:010000"));
    EXPECT_TRUE(Logged("WARNING: \tMPU4CPU.Z Out Of Bounds PC:010000 Z:1"));
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());
}

TEST_F(DebugData, RefreshFillsTheHardwareView) {
    Board().Reset();
    Board().CPU().regs.X = 0x1234;
    emu->Strobe.CurrentStrobe = 5;
    Board().UpdateDebug();
    EXPECT_EQ(Board().HardwareView().RegX, 0x1234);
    EXPECT_EQ(Board().HardwareView().MuXVal, 5);
    EXPECT_EQ(Board().HardwareView().BankSw2, 3);
    // The view must keep the old X, 0x1234, although the register is now 0.
    emu->Debug.DebugDisabled[0] = 1;
    Board().CPU().regs.X = 0;
    Board().UpdateDebug();
    EXPECT_EQ(Board().HardwareView().RegX, 0x1234);
}

}  // namespace
}  // namespace orvex::mpu4::test
