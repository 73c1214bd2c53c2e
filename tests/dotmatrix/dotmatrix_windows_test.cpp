// The dot-matrix board's debug views: the secondary debugger's buttons act
// on the board between slices, and the hardware window shows its state.

#include <gtest/gtest.h>

#include "boards/dotmatrix/dotmatrix_hw_debug.h"
#include "debugger/windows/main_debug_model.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class DotMatrixWindows : public ScorpionFixture {
  protected:
    void StartBoth() {
        const auto roms = std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "dotmatrix";
        emu->Scorp2Options.MDM = 1;
        ASSERT_TRUE(Load(roms, {"dmd_sender.bin", "", "", ""}));
        ASSERT_TRUE(emu->DotMatrix().LoadDotMatrixROM(roms, {"dmd_receiver.bin"}));
        Board().Reset();
        ASSERT_TRUE(Board().Start());
        const int64_t until = frames.frames + 1;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
    }

    debugger::DisassemblyPane pane;
};

TEST_F(DotMatrixWindows, PauseStepAndGoActOnTheBoardAlone) {
    StartBoth();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    ASSERT_TRUE(second.RunButtonsActive());
    ASSERT_TRUE(dmd.CpuRunning());

    second.CMDPause_Click();
    second.ServeRunRequests();
    EXPECT_FALSE(dmd.CpuRunning());
    EXPECT_TRUE(Board().Running()) << "the main board runs on";
    const int64_t total = dmd.CPU().regs.TotalCycles;
    Board().RunSlice();
    EXPECT_EQ(dmd.CPU().regs.TotalCycles, total) << "a paused board stands still";

    // Step: one instruction (the idle loop's branch, 3 cycles), then stopped.
    second.CMDStep_Click();
    second.ServeRunRequests();
    EXPECT_FALSE(dmd.CpuRunning());
    EXPECT_EQ(dmd.CPU().regs.TotalCycles, total + 3);
    EXPECT_EQ(emu->Debug.SingleStepSecond, 0);

    dotmatrix::DotMatrixHWDebugModel hw(dmd, emu->Debug);
    EXPECT_EQ(hw.RegPC, core::DoDecHex16(dmd.CPU().regs.pc));
    EXPECT_EQ(hw.StatusOut, "1");
    EXPECT_EQ(hw.WritePosOut, "189");
    EXPECT_EQ(hw.TotalCyclesOut, std::to_string(total + 3));
    hw.DisableDbugChk.Set(1);
    EXPECT_EQ(emu->Debug.DebugDisabled[1], 1);

    // Go, twice while running: the board runs again, no second loop starts.
    second.CMDGo_Click();
    second.CMDGo_Click();
    second.ServeRunRequests();
    EXPECT_TRUE(dmd.CpuRunning());
    Board().RunSlice();
    EXPECT_GT(dmd.CPU().regs.TotalCycles, total + 3);
    Board().Stop();
    Board().RunSlice();
    EXPECT_FALSE(dmd.CpuRunning()) << "every stop of the machine stops the board";
}

}  // namespace
}  // namespace orvex::scorpion::test
