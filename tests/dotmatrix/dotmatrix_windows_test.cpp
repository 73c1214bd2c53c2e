// The dot-matrix board's debug views: the secondary debugger's buttons act
// on the board between slices, and the hardware window shows its state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "boards/dotmatrix/dotmatrix_hw_debug.h"
#include "debugger/windows/main_debug_model.h"
#include "emulator/scorpion_kit.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class DotMatrixWindows : public ScorpionFixture {
  protected:
    void StartBoth() {
        const auto roms = std::filesystem::path(ORVEX_BINARY_DIR) / "tests" / "roms" / "dotmatrix";
        Scorp2KitOf(*emu).Options.MDM = 1;
        ASSERT_TRUE(Load(roms, {"dmd_sender.bin", "", "", ""}));
        ASSERT_TRUE(emu->DotMatrix().LoadDotMatrixROM(roms, {"dmd_receiver.bin"}));
        Board().Reset();
        ASSERT_TRUE(Board().Start());
        const int64_t until = frames.frames + 1;
        while (frames.frames < until && Board().Running()) Board().RunSlice();
    }

    // The app runs the machine's slices while it runs.
    void RunUntilStopped() {
        for (int slice = 0; slice < 1000 && Board().Running(); ++slice) Board().RunSlice();
    }

    debugger::DisassemblyPane pane;
};

TEST_F(DotMatrixWindows, PauseActsOnTheBoardAloneAndStepStopsBothAfterItsNextInstruction) {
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

    // Step: the machine's loop runs on to the board's next instruction (the
    // idle loop's branch, 3 cycles) and stops both processors there.
    second.CMDStep_Click();
    second.ServeRunRequests();
    RunUntilStopped();
    EXPECT_FALSE(Board().Running()) << "the step stops the machine too";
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

    // Go, twice: both processors run again, no second loop starts.
    second.CMDGo_Click();
    second.CMDGo_Click();
    second.ServeRunRequests();
    EXPECT_TRUE(dmd.CpuRunning());
    EXPECT_TRUE(Board().Running());
    Board().RunSlice();
    EXPECT_GT(dmd.CPU().regs.TotalCycles, total + 3);
    Board().Stop();
    Board().RunSlice();
    EXPECT_FALSE(dmd.CpuRunning()) << "every stop of the machine stops the board";
}

// With both processors standing still, Step runs the machine's loop, the
// main processor's instructions first, until the board's next turn has run
// its one instruction.
TEST_F(DotMatrixWindows, StepFromAStandstillRunsTheMainLoopToTheBoardsNextInstruction) {
    StartBoth();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    Board().Stop();
    Board().RunSlice();
    ASSERT_FALSE(Board().Running());
    ASSERT_FALSE(dmd.CpuRunning());
    const int32_t mainCycles = Board().CPU().regs.TotalCycles;
    const int32_t dotCycles = dmd.CPU().regs.TotalCycles;

    second.CMDStep_Click();
    second.ServeRunRequests();
    RunUntilStopped();
    EXPECT_FALSE(Board().Running());
    EXPECT_FALSE(dmd.CpuRunning());
    EXPECT_GT(Board().CPU().regs.TotalCycles, mainCycles) << "the main processor ran";
    EXPECT_LE(Board().CPU().regs.TotalCycles, mainCycles + 100) << "to the board's next turn";
    EXPECT_EQ(dmd.CPU().regs.TotalCycles, dotCycles + 3) << "one instruction of the board";
    EXPECT_EQ(emu->Debug.SingleStepSecond, 0);
}

// Go leaves a Step pressed before it in the same frame standing: the loop
// still stops after the board's next instruction.
TEST_F(DotMatrixWindows, GoAfterStepLeavesTheStepStanding) {
    StartBoth();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    const int32_t dotCycles = dmd.CPU().regs.TotalCycles;
    second.CMDStep_Click();
    second.CMDGo_Click();
    second.ServeRunRequests();
    RunUntilStopped();
    EXPECT_FALSE(Board().Running());
    EXPECT_FALSE(dmd.CpuRunning());
    EXPECT_EQ(dmd.CPU().regs.TotalCycles, dotCycles + 3);
}

// The secondary memory viewer shows the display board's 8 KB of RAM up to
// 1FFF and its ROM from 4000; a start between them leaves the view as it
// was.
TEST_F(DotMatrixWindows, TheSecondaryMemoryViewShowsTheBoardsRamAndRom) {
    StartBoth();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    dmd.RAM()[0x1FF0] = 0x41;
    second.MemSizeText.Set("32");
    struct Row {
        const char* start;
        const char* shows;  // a text the view holds after the change
        const char* omits;  // a text it must not hold
    } rows[] = {
        {"1FF0", "00001FF0: 41", "00002000:"},  // RAM ends at 1FFF
        {"2000", "00001FF0: 41", "00002000:"},  // the ports: the view is left
        {"4000", "00004000: ", "00001FF0:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        second.MemFill.Set(row.start);
        EXPECT_NE(second.MemViewer.find(row.shows), std::string::npos) << second.MemViewer;
        EXPECT_EQ(second.MemViewer.find(row.omits), std::string::npos) << second.MemViewer;
    }
}

// The secondary window's RAM and ROM clears ask first and then zero the
// display board's memory; the machine's own is left.
TEST_F(DotMatrixWindows, TheSecondaryClearsZeroTheDisplayBoardsMemory) {
    StartBoth();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    dmd.RAM()[0x0100] = 0x5A;
    Mem().RAMSpace[0x0100] = 0x5A;
    ASSERT_NE(dmd.Peek(0xFFFE), 0);
    const uint8_t mainRom = Mem().ROMSpace[0xFFFE];
    boxes.answers.push_back(platform::MsgBoxResult::No);
    second.RAMClear_Click();
    EXPECT_EQ(dmd.Peek(0x0100), 0x5A);
    second.RAMClear_Click();
    EXPECT_EQ(dmd.Peek(0x0100), 0);
    EXPECT_EQ(Mem().RAMSpace[0x0100], 0x5A);
    second.ROMClear_Click();
    EXPECT_EQ(dmd.Peek(0xFFFE), 0);
    EXPECT_EQ(Mem().ROMSpace[0xFFFE], mainRom);
    EXPECT_TRUE(dmd.Enabled()) << "the board stays fitted";
    EXPECT_EQ(boxes.shown.back().text, "This will clear the ROM. Are You Sure?");
}

// The Scorpion 2 demo with its dot-matrix board, both running.
class DotMatrixDemo : public DotMatrixWindows {
  protected:
    static constexpr int32_t kMainLoop = 0xC02B;  // MAIN of assets/demo/scorp2_demo.asm

    void SetUp() override {
        const auto demo = std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
        Scorp2KitOf(*emu).Options.MDM = 1;
        ASSERT_TRUE(Load(demo, {"orvex_scorp2_demo.bin", "", "", ""}));
        ASSERT_TRUE(emu->DotMatrix().LoadDotMatrixROM(demo, {"orvex_scorp2_dmd_demo.bin"}));
        // The loop's five calls and its branch back.
        ASSERT_EQ(Mem().ROMSpace[kMainLoop], 0xBD);
        ASSERT_EQ(Mem().ROMSpace[kMainLoop + 15], 0x20);
        ASSERT_EQ(Mem().ROMSpace[kMainLoop + 16], 0xEF);
        // Where the display board's interrupts enter (IRQ, NMI), read before
        // any debug switch is on.
        dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
        interruptEntries = {dmd.DotMatrixRead16(0xFFF8), dmd.DotMatrixRead16(0xFFFC)};
        Board().Reset();
        RunFrames(3);
        ASSERT_TRUE(emu->DotMatrix().CpuRunning()) << "the game started its display board";
    }

    int32_t DotCycles() { return emu->DotMatrix().CPU().regs.TotalCycles; }

    // An interrupt's entry is no instruction, so a frame that ends on one
    // leaves the trace a step behind the registers: run on to a frame that
    // ends between instructions.
    void RunFramesEndingOnAnInstruction(int64_t n) {
        RunFrames(n);
        for (int extra = 0;
             extra < 8 && std::ranges::count(interruptEntries, emu->DotMatrix().CPU().regs.pc) > 0;
             ++extra)
            RunFrames(1);
    }

    std::array<int32_t, 2> interruptEntries{};
};

TEST_F(DotMatrixDemo, TheSecondaryDebuggerFollowsTheDotMatrixProcessor) {
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    debugger::MainDebugModel second(*emu, boxes, pane, debugger::MainDebugModel::Processor::Second);
    emu->Debug.DebugDisabled[1] = 0;
    second.STraceChk.Set(1);
    second.RTraceChk.Set(1);
    second.WTraceChk.Set(1);
    second.LockDisAsmToPC.Set(1);
    second.LockMemViewToPC.Set(1);
    second.LockToSelect.Set(1);  // PC
    RunFramesEndingOnAnInstruction(2);
    second.Poll();
    const int32_t pc = dmd.CPU().regs.pc;
    const std::string hex = core::DoDecHex16(pc);

    // The super trace: a header and STraceLen + 1 instructions, the newest
    // last with the processor's registers now.
    const std::string& trace = second.SuperTrace;
    ASSERT_EQ(trace.rfind("PC\tX\tY\tU\tS\tA\tB\tDP\tCC\tCycles\r\n", 0), 0u) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6);
    const std::string newest = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
    EXPECT_EQ(newest.rfind(hex + "\t" + core::DoDecHex16(dmd.CPU().regs.X) + "\t", 0), 0u)
        << newest;
    EXPECT_NE(newest.find("\t" + std::to_string(dmd.CPU().regs.TotalCycles) + "\r\n"),
              std::string::npos);
    // The access traces name the board's addresses.
    EXPECT_NE(second.MemRdTrace.find("\tROM\t\t"), std::string::npos) << second.MemRdTrace;
    EXPECT_NE(second.MemWrTrace.find("\tRAM\t\t"), std::string::npos) << second.MemWrTrace;
    // The listing and the memory view follow the board's PC.
    EXPECT_NE(second.DisasmOut.find("\n" + hex + "\t"), std::string::npos) << second.DisasmOut;
    EXPECT_EQ(second.MemFill.Value(), hex);
    EXPECT_NE(second.MemViewer.find(core::DoDecHex32(pc) + ": "), std::string::npos);

    // With the board's Disable Debug ticked the panes keep what they showed;
    // the listing still follows the PC.
    const std::string frozen = second.SuperTrace;
    emu->Debug.DebugDisabled[1] = 1;
    RunFrames(1);
    second.Poll();
    EXPECT_EQ(second.SuperTrace, frozen);
    EXPECT_NE(second.DisasmOut.find("\n" + core::DoDecHex16(dmd.CPU().regs.pc) + "\t"),
              std::string::npos);
}

TEST_F(DotMatrixDemo, AHaltOfTheMainProcessorLeavesTheDisplayBoardToRunOnWithGo) {
    debugger::MainDebugModel main(*emu, boxes, pane, debugger::MainDebugModel::Processor::Main);
    emu->Debug.DebugDisabled[0] = 0;
    main.BreakPCVal.Set(core::DoDecHex16(kMainLoop));
    main.BreakPCChk.Set(1);
    RunFrames(1);
    ASSERT_FALSE(Board().Running());
    EXPECT_EQ(Board().CPU().regs.pc, kMainLoop);
    EXPECT_EQ(emu->Log.OutputBox(), "Scorp2CPU.pc = " + core::DecToHex(kMainLoop));
    EXPECT_TRUE(emu->DotMatrix().CpuRunning()) << "the halt stops the main processor alone";

    // Go runs both again.
    main.BreakPCChk.Set(0);
    const int32_t before = DotCycles();
    main.CMDGo_Click();
    main.ServeRunRequests();
    ASSERT_TRUE(Board().Running());
    RunFrames(1);
    EXPECT_GT(DotCycles(), before);

    // The main debugger's Pause and Step stop the machine; Go resumes the
    // display board with it.
    main.CMDPause_Click();
    main.CMDStep_Click();
    main.ServeRunRequests();
    EXPECT_FALSE(Board().Running());
    EXPECT_TRUE(emu->DotMatrix().CpuRunning());
    const int32_t paused = DotCycles();
    main.CMDGo_Click();
    main.ServeRunRequests();
    RunFrames(1);
    EXPECT_GT(DotCycles(), paused);
}

}  // namespace
}  // namespace orvex::scorpion::test
