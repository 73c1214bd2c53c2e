// The Castle debug refresh and hardware window: the trace texts, Disable
// Debug, the fields the window shows and its buttons.

#include <string>

#include "boards/castle/windows/castle_hw_debug.h"
#include "castle/castle_fixture.h"
#include "debugger/windows/main_debug_model.h"
#include "emulator/castle_kit.h"
#include "emulator/emulator.h"

namespace orvex::castle::test {
namespace {

class CastleDebug : public CastleFixture {
  public:
    Castle1HWDebugModel Model() {
        return Castle1HWDebugModel([this] { return board.get(); }, debug);
    }
};

TEST_F(CastleDebug, TraceTextsShowTheirEntriesOldestFirst) {
    Program({0x86, 0x12, 0xC6, 0x34, 0x01});
    auto& s = debug.MainDebugState;
    s.STrace = 1;
    s.STraceLen = 0;
    s.RTrace = 1;
    s.RTraceLen = 2;  // the pane shows 15 entries whatever the length
    for (int i = 0; i < 2; ++i) {
        board->SingleStep();
        board->RunSlice();
    }
    const CastleHardwareView& v = board->HardwareView();
    EXPECT_EQ(v.SuperTrace,
              "OP\tPC\tIX\tSP\tA\tB\tCC\tCycles\r\nNOP\t8004\t0000\t0000\t12\t34\t10\t4\r\n");
    const size_t lines =
        static_cast<size_t>(std::count(v.MemRdTrace.begin(), v.MemRdTrace.end(), '\n'));
    EXPECT_EQ(lines, 16u);
    EXPECT_NE(v.MemRdTrace.find("8004\t34\t8003\tROM\t\t2\r\n"), std::string::npos) << v.MemRdTrace;
    EXPECT_EQ(v.RegA, 0x12);
    EXPECT_EQ(v.CC, cpu6303::Flag::I);
}

TEST_F(CastleDebug, WindowShowsTheRefreshUnlessDebugIsDisabled) {
    Program({0x86, 0x80, 0x01});
    Castle1HWDebugModel model = Model();
    model.Poll();
    EXPECT_EQ(model.RegPC, "8000");
    EXPECT_EQ(model.CellOut[0x00], "FE");  // P1DDR's reset value
    EXPECT_EQ(model.CellOut[0x21], "07");
    EXPECT_EQ(model.DBug[1], "1");  // I
    model.DisableDbugChk.Set(1);
    EXPECT_EQ(debug.DebugDisabled[0], 1);
    model.CMDStep_Click();
    model.ServeRunRequests();
    EXPECT_EQ(Regs().PC, 0x8002);
    EXPECT_EQ(model.RegPC, "8000");  // nothing written while disabled
    model.DisableDbugChk.Set(0);
    model.CMDStep_Click();
    model.ServeRunRequests();
    EXPECT_EQ(model.RegPC, "8003");
    EXPECT_EQ(model.RegA, "80");
    EXPECT_EQ(model.DBug[2], "1");  // N
    EXPECT_EQ(model.TotalCyclesOut, "3");
}

TEST_F(CastleDebug, StopResetsTheMachineAndEndsTheRun) {
    Program({0x4C, 0x20, 0xFD});
    Castle1HWDebugModel model = Model();
    model.CMDGo_Click();
    model.ServeRunRequests();
    ASSERT_TRUE(board->Running());
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::EventPump);
    EXPECT_NE(Regs().A, 0);
    model.CMDStop_Click();
    model.ServeRunRequests();
    EXPECT_FALSE(board->Running());
    EXPECT_EQ(Regs().PC, 0x8000);
    EXPECT_EQ(Regs().A, 0);
    EXPECT_EQ(log.LastLine(), "STOPPED: \tm6800 STOPPED");
    EXPECT_EQ(model.RegPC, "8000");
}

}  // namespace
}  // namespace orvex::castle::test

namespace orvex::castle::test {
namespace {

// The main debugger window on a Castle machine: its Step, the listing that
// follows PC in HD6303Y code and the trace it takes from the refresh.
TEST(CastleMainDebug, StepListsHD6303YCodeAtPCAndTakesTheTrace) {
    platform::RecordingMessageBoxes boxes;
    auto emu = std::make_unique<emulator::Emulator>(boxes);
    platform::FakeClock clock;
    emu->InstallBoardServices({.clock = &clock});
    emu->CurrentTech = core::TechType::CastleRev1E;
    emulator::EmulatorBoards boards(*emu);
    emulator::BoardSetup& setup = *boards.Find(core::TechType::CastleRev1E);
    setup.LoadROMs({RomFolder(), {"castle_test.bin", "", "", ""}});
    setup.Reset();
    debugger::DisassemblyPane pane;
    debugger::MainDebugModel main(*emu, boxes, pane, debugger::MainDebugModel::Processor::Main);
    main.LockDisAsmToPC.Set(1);
    main.STraceChk.Set(1);
    main.CMDStep_Click();
    main.ServeRunRequests();
    EXPECT_EQ(CastleKitOf(*emu).Board().CPU().regs.PC, 0x8003);
    EXPECT_EQ(main.DisasmOut.find(
                  "PC      Op+Operands     Name    Data\r\n8003\t7F0040\t\tCLR\t$0040\r\n"),
              0u)
        << main.DisasmOut;
    EXPECT_NE(main.SuperTrace.find("CLR\t8003\t0000\t47FF"), std::string::npos) << main.SuperTrace;

    // The memory view's lock: the custom address in as few digit pairs as
    // it needs, PC in four digits, and nothing for Y and U, which the
    // HD6303Y lacks.
    main.CustomTxt.Set("0012");
    main.LockMemViewToPC.Set(1);
    struct Case {
        int32_t select;
        const char* start;
    };
    for (const Case& c : {Case{0, "12"}, Case{1, "8003"}, Case{3, "8003"}, Case{4, "8003"}}) {
        SCOPED_TRACE(c.select);
        main.LockToSelect.Set(c.select);
        main.Refresh();
        EXPECT_EQ(main.MemFill.Value(), c.start);
    }
}

}  // namespace
}  // namespace orvex::castle::test
