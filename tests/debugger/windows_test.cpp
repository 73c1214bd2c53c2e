// The debugger windows' rules on an MPU4 board: watches and breaks set
// through the boxes, the run requests served between slices, the memory
// viewer's layouts, the clears and the ROM search.

#include <algorithm>
#include <string>
#include <vector>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "cpu6809/opcode_tables.h"
#include "debugger/windows/main_debug_model.h"
#include "debugger/windows/memory_view.h"
#include "debugger/windows/peripherals_viewer.h"
#include "debugger/windows/rom_search.h"
#include "debugger/windows/window_places.h"
#include "emulator/board_registry.h"
#include "emulator/m1sys85_kit.h"
#include "emulator/mpu4_kit.h"
#include "emulator/scorpion_kit.h"
#include "mpu4/mpu4_fixture.h"

namespace orvex::debugger {
namespace {

// Fixture for the debugger's main window on an MPU4 board. The tests type into boxes with Set,
// press the click handlers, and then call the step that acts on them: ServeRunRequests for run
// requests, RefreshDebugSwitches for watches and traces, UpdateDebug and Poll for the views. The
// model reads and writes the emulator's debug state, so checks can look at either the boxes or
// that state.
class DebuggerWindows : public mpu4::test::Mpu4Fixture {
  protected:
    DebuggerWindows() {
        main = std::make_unique<MainDebugModel>(*emu, boxes, pane, MainDebugModel::Processor::Main);
    }
    // The settings belong to the emulator, not to the window model. Tests can therefore replace
    // main and still find what the earlier model stored here.
    DebuggerState& State() { return emu->Debug.MainDebugState; }
    // This reads the MPU4 kit's run flag whatever CurrentTech says, so it answers for the MPU4
    // even in tests that switch platform.
    bool Running() const { return MPU4KitOf(*emu).Running.Running(); }

    // Declared before main so that it is destroyed after it, as members go in reverse order. Tests
    // also write its Memory directly and see the result in the model's listing.
    DisassemblyPane pane;
    std::unique_ptr<MainDebugModel> main;
};

// One watch row as the user types it, an access, and whether it halts.
TEST_F(DebuggerWindows, WatchRowsAgainstTheBus) {
    // One row of boxes plus one bus access. The box texts are hexadecimal, "*" accepts anything
    // and an empty end means a single address. With notBox set the data test is reversed: "12"
    // then hits on a value of 13 and not on 12, and "*" reversed hits on nothing.
    struct Case {
        bool write;
        const char *start, *end, *bank, *data;
        int32_t notBox;
        int32_t address, value;
        bool word;
        bool hits;
        // The exact text the output box must hold afterwards; empty where the access is not meant
        // to halt.
        const char* box;
    };
    const Case cases[] = {
        {false, "200", "", "*", "*", 0, 0x200, 0x12, false, true,
         "12 Was read from address:0200 Page: 0"},
        {false, "200", "", "*", "*", 1, 0x200, 0x12, false, false, ""},
        {false, "200", "", "*", "12", 1, 0x200, 0x13, false, true,
         "13 Was read from address:0200 Page: 0"},
        {false, "200", "", "*", "12", 1, 0x200, 0x12, false, false, ""},
        {false, "200", "", "1", "*", 0, 0x200, 0x12, false, false, ""},
        {false, "200", "", "0", "*", 0, 0x200, 0x12, false, true,
         "12 Was read from address:0200 Page: 0"},
        {false, "100", "2FF", "*", "*", 0, 0x250, 0x12, false, true,
         "12 Was read from address:0250 Page: 0"},
        {false, "100", "2FF", "*", "*", 0, 0x300, 0x12, false, false, ""},
        {false, "250", "", "*", "*", 0, 0x251, 0x12, false, false, ""},
        {false, "300", "", "*", "*", 0, 0x300, 0x1234, true, true,
         "34 Was read from address:0300 Page: 0"},
        {false, "300", "", "*", "34", 0, 0x2FF, 0x1234, true, false, ""},
        {true, "200", "", "*", "*", 0, 0x200, 0x55, false, true,
         "55 Was Written addrw:0200 Page: 0"},
        {true, "200", "", "*", "56", 0, 0x200, 0x55, false, false, ""},
        {true, "100", "1FF", "*", "*", 0, 0x1FF, 0x7, false, true,
         "07 Was Written addrw:01FF Page: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.data);
        // A new model for each case, so that its boxes are loaded afresh from the stored settings.
        main = std::make_unique<MainDebugModel>(*emu, boxes, pane, MainDebugModel::Processor::Main);
        // Blanks the output box, since the cases without a hit expect it empty and an earlier
        // hit's text would otherwise still be there.
        emu->Log.OutBoxMSG("", 0);
        WatchRow& row = c.write ? main->WriteRows[0] : main->ReadRows[0];
        row.Val.Set(c.start);
        row.GroupVal.Set(c.end);
        row.BankVal.Set(c.bank);
        row.DataVal.Set(c.data);
        row.NotSw.Set(c.notBox);
        row.Chk.Set(1);
        // The row's settings reach the bus checks through this refresh, so it comes after the last
        // box is set and before the access.
        Board().RefreshDebugSwitches();
        // The board has to be running first, because a hit is recognised by the run flag dropping.
        MPU4KitOf(*emu).Running.Start();
        if (c.write) {
            Board().MPU4Write8(c.address, c.value);
        } else if (c.word) {
            // The 6809 stores words high byte first: 0x1234 at 0x300 puts 12 at 0x300 and 34 at
            // 0x301. The expected message shows the low byte, 34, against the word's own address.
            Mem().RAMSpace[static_cast<size_t>(c.address)] = static_cast<uint8_t>(c.value >> 8);
            Mem().RAMSpace[static_cast<size_t>(c.address) + 1] = static_cast<uint8_t>(c.value);
            // A word is matched by its starting address. In the case that reads from 0x2FF, the 34
            // does lie at the watched 0x300, yet no hit is expected because the access began one
            // byte earlier.
            Board().Mpu4Read16(c.address);
        } else {
            // Stored straight into the array rather than through the bus, so that the read below
            // is the access under test.
            Mem().RAMSpace[static_cast<size_t>(c.address)] = static_cast<uint8_t>(c.value);
            Board().Mpu4Read8(c.address);
        }
        EXPECT_EQ(emu->Log.OutputBox(), c.box);
        EXPECT_EQ(Running(), !c.hits);
        // The settings outlive the model, so the row is switched off and its end emptied here.
        // Otherwise a range such as 100 to 2FF would carry over into the next case.
        row.Chk.Set(0);
        row.GroupVal.Set("");
    }
}

TEST_F(DebuggerWindows, DisabledDebugReportsNothingAndTracesNothing) {
    main->ReadRows[0].Val.Set("200");
    main->ReadRows[0].Chk.Set(1);
    main->RTraceChk.Set(1);
    // Set after the watch and the read trace are ticked, so both are armed and this flag alone has
    // to silence them.
    emu->Debug.DebugDisabled[0] = 1;
    Board().RefreshDebugSwitches();
    MPU4KitOf(*emu).Running.Start();
    Mem().RAMSpace[0x200] = 0x42;
    Board().Mpu4Read8(0x200);
    EXPECT_TRUE(Running());
    // Entry 0 keeps its zero value; a recorded read would have left 0x42 there.
    EXPECT_EQ(Board().Traces().Reads.At(0).Value, 0);
}

TEST_F(DebuggerWindows, TraceLengthsAreClampedAndZeroKeepsTheNewest) {
    struct Case {
        const char* text;
        int32_t stored;
    };
    // Text is read as far as it makes a number, so "7abc" gives 7 and "x" gives 0. Only the upper
    // end is clamped among these cases: 5000 becomes kMaxTraceLen, while -3 is stored as it is.
    for (const Case& c :
         {Case{"5000", kMaxTraceLen}, Case{"-3", -3}, Case{"7abc", 7}, Case{"x", 0}}) {
        main->RTraceLen.Set(c.text);
        EXPECT_EQ(State().RTraceLen, c.stored) << c.text;
    }
    // Zero still lists one entry. Of the two reads below, the later one, value 02 at address 0011,
    // is the one expected in the text.
    main->RTraceLen.Set("0");
    main->RTraceChk.Set(1);
    Board().RefreshDebugSwitches();
    Mem().RAMSpace[0x10] = 1;
    Mem().RAMSpace[0x11] = 2;
    Board().Mpu4Read8(0x10);
    Board().Mpu4Read8(0x11);
    // The trace text is refreshed in two stages: the board's UpdateDebug first, then the window's
    // Poll, which brings the text up to date.
    Board().UpdateDebug();
    main->Poll();
    EXPECT_EQ(main->MemRdTrace, "PC\tVAL\tADDR\tDESC\t\tCycles\r\n0000\t02\t0011\t\tRAM\t0\r\n");
    // A negative length shows the header alone.
    main->RTraceLen.Set("-1");
    Board().Mpu4Read8(0x10);
    Board().UpdateDebug();
    main->Poll();
    EXPECT_EQ(main->MemRdTrace, "PC\tVAL\tADDR\tDESC\t\tCycles\r\n");
}

// LDA #1; LDA #2; LDA #3; BRA *: a PC break at the third load.
const std::vector<uint8_t> kLoads = {0x86, 0x01, 0x86, 0x02, 0x86, 0x03, 0x20, 0xFE};

TEST_F(DebuggerWindows, GoRunsToAPCBreakAndStepsOnFromIt) {
    Program(kLoads);
    // The program starts at C000 and each load takes two bytes, so C004 is the third load and C006
    // the branch to itself.
    main->BreakPCVal.Set("C004");
    main->BreakPCChk.Set(1);
    main->CMDGo_Click();
    // Serving the request sets the board running but the slices are run by the test itself, as the
    // main loop would between requests.
    main->ServeRunRequests();
    // The bound matters because the program ends in an endless branch: if the break were missed,
    // the loop must still finish so that the checks below can report it.
    for (int i = 0; i < 10 && Running(); ++i) Board().RunSlice();
    EXPECT_FALSE(Running());
    // The halt comes before the instruction at the break address is executed, so A does not hold 3
    // until the first step below.
    EXPECT_EQ(Board().CPU().regs.pc, 0xC004);
    EXPECT_EQ(emu->Log.OutputBox(), "MPU4CPU.pc = C004");
    // With the break off, what stops the board below is the step itself and not a second hit at
    // C004.
    main->BreakPCChk.Set(0);
    // The first step runs LDA #3 and reaches C006; the second runs the branch, which lands on C006
    // again. That is why two steps end only two bytes further on.
    for (int i = 0; i < 2; ++i) {
        main->CMDStep_Click();
        main->ServeRunRequests();
    }
    EXPECT_EQ(Board().CPU().regs.pc, 0xC006);
    EXPECT_EQ(Board().CPU().regs.A, 3);
    EXPECT_FALSE(Running());
    // A depth of 1 means that no slice was started from inside another one.
    EXPECT_EQ(Board().MaxSliceDepth(), 1);
}

TEST_F(DebuggerWindows, GoOrStepWhileRunningNeverNestsALoop) {
    Program(kLoads);
    main->CMDGo_Click();
    main->ServeRunRequests();
    ASSERT_TRUE(Running());
    // Go is pressed again on each turn while the board already runs. On the last turn Go and Step
    // are both pending when the requests are served, and the step has to win.
    for (int turn = 0; turn < 6; ++turn) {
        main->CMDGo_Click();
        if (turn == 5) main->CMDStep_Click();
        main->ServeRunRequests();
        // Guarded because the last turn's step stops the board, and a further slice would move it
        // on.
        if (Running()) Board().RunSlice();
    }
    EXPECT_EQ(Board().MaxSliceDepth(), 1);
    EXPECT_FALSE(Running());  // the step left it stopped
}

TEST_F(DebuggerWindows, PauseOnAStoppedBoardChangesNothing) {
    Program(kLoads);
    const int32_t pc = Board().CPU().regs.pc;
    main->CMDPause_Click();
    main->ServeRunRequests();
    EXPECT_EQ(Board().CPU().regs.pc, pc);
    EXPECT_FALSE(Running());
    // A step after the pause shows that the pause left nothing pending: the pc moves by exactly
    // one two-byte load and the board stays stopped.
    main->CMDStep_Click();
    main->ServeRunRequests();
    EXPECT_EQ(Board().CPU().regs.pc, pc + 2);
    EXPECT_FALSE(Running());
}

TEST_F(DebuggerWindows, CyclesBreakBelowTheTotalHaltsAfterTheNextInstruction) {
    Program(kLoads);
    // LDA immediate takes two cycles on the 6809, so a total that grows by whole instructions can
    // pass 1 without ever being equal to it. The break must therefore hold for totals above its
    // value too, and it halts after the first load, at C002.
    main->BreakCyclesVal.Set("1");
    main->BreakCyclesChk.Set(1);
    main->CMDGo_Click();
    main->ServeRunRequests();
    Board().RunSlice();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Board().CPU().regs.pc, 0xC002);
}

TEST(MemoryDump, Layouts) {
    // Each cell holds the low byte of its own address, so a misplaced cell shows up in the
    // expected text.
    auto byteAt = [](int32_t a) { return a & 0xFF; };
    const std::string header16 =
        "          x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF 0123456789ABCDEF";
    // A count of zero, or below zero as in the next case, gives the header alone, with no line
    // break and no blank after it.
    EXPECT_EQ(MemoryDump({.start = 0, .count = 0, .width = 6}, byteAt),
              "          x0 x1 x2 x3 x4 x5 012345");
    EXPECT_EQ(MemoryDump({.start = 0, .count = -5, .width = 5}, byteAt),
              "          x0 x1 x2 x3 x4 01234");
    // Rows at the multiples of the width; characters 33-126 but the quote.
    EXPECT_EQ(MemoryDump({.start = 0x1E, .count = 6, .width = 6}, byteAt),
              "          x0 x1 x2 x3 x4 x5 012345 \r\n0000001E: 1E 1F 20 21 22 23    ! #");
    // Address 3 lies three cells into a row of 16, so three cells of three characters, nine
    // blanks, come first. The label shows the start address and not the row's multiple. All
    // thirteen bytes are below 33, hence the thirteen blanks at the end.
    const std::string first = MemoryDump({.start = 3, .count = 13, .width = 16}, byteAt);
    EXPECT_EQ(first, header16 + "\r\n00000003:" + std::string(9, ' ') +
                         " 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F" + " " + std::string(13, ' '));
    // A full row closes the first one with k blanks before its characters.
    EXPECT_EQ(MemoryDump({.start = 0x23, .count = 14, .width = 16}, byteAt),
              header16 + "\r\n00000023:" + std::string(9, ' ') +
                  " 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F" + std::string(3, ' ') +
                  " #$%&'()*+,-./\r\n00000030: 30 0");
    const std::string six = MemoryDump({.start = 0, .count = 96, .width = 16}, byteAt);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(six.rfind(header16 + " \r\n00000000: 00 01", 0), 0u);
    size_t rows = 0;
    for (size_t at = six.find("\r\n"); at != std::string::npos; at = six.find("\r\n", at + 1))
        ++rows;
    // 96 bytes make six rows. One break follows the header and five stand between the rows, so the
    // text ends without a line break.
    EXPECT_EQ(rows, 6u);
    // The last row covers 0x50 to 0x5F; the 17 characters are the separating blank and the row's
    // sixteen characters.
    EXPECT_EQ(six.substr(six.size() - 17), " PQRSTUVWXYZ[\\]^_");
    auto ff = [](int32_t) { return 0xFF; };
    // With haltFF the dump ends at the first FF, which is itself still drawn, even though 96 bytes
    // were asked for.
    EXPECT_EQ(MemoryDump({.start = 0x10, .count = 96, .width = 16, .haltFF = true}, ff),
              header16 + " \r\n00000010: FF  ");
    // Past the source's limit nothing is drawn.
    EXPECT_EQ(MemoryDump({.start = 0x7FF, .count = 4, .width = 16, .limit = 0x7FF}, byteAt),
              header16 + "\r\n000007FF:" + std::string(45, ' ') + " FF  ");
}

TEST(MemoryDump, RoutesByTheBoardsMemoryBlocks) {
    using core::TechType;
    // Looks up the platform's own memory description, so the cases below check the registered
    // board facts and the routing together.
    const auto route = [](TechType tech, MemoryBox box, int32_t address) {
        return RouteMemoryView(emulator::FindBoardEntry(tech)->Facts->Memory, box, address);
    };
    // 0x0900 lies past the MPU4's RAM, which still answers at 0x07FF, and routes to nothing, so
    // the viewer has no source there.
    EXPECT_EQ(route(TechType::MPU4, MemoryBox::Start, 0x0900), MemorySource::None);
    EXPECT_EQ(route(TechType::MPU4, MemoryBox::Start, 0x07FF), MemorySource::RAM);
    EXPECT_EQ(route(TechType::MPU4, MemoryBox::Page, 0x1000), MemorySource::ROM);
    // The same address can route differently by the box that was changed: on the MPU3, 0x2000
    // gives ROM from the Size box and nothing from the Start box.
    EXPECT_EQ(route(TechType::MPU3, MemoryBox::Size, 0x2000), MemorySource::ROM);
    EXPECT_EQ(route(TechType::MPU3, MemoryBox::Start, 0x2000), MemorySource::None);
    EXPECT_EQ(route(TechType::M1, MemoryBox::Start, 0x2800), MemorySource::ROM);
    EXPECT_EQ(route(TechType::CastleRev1E, MemoryBox::Size, 0x1FFF), MemorySource::RAM);
    // A platform without a board shows nothing.
    EXPECT_EQ(RouteMemoryView(boards::MemoryBlocks{}, MemoryBox::Start, 0x0), MemorySource::None);
}

TEST_F(DebuggerWindows, PageBoxesClampAndTheViewerShowsTheROMPage) {
    // ROM pages are 0x10000 bytes, so this is address 1000 of page 7, the highest page the box
    // accepts. 0x41 is the letter A, which the dump shows beside the hex.
    Mem().ROMSpace[7 * 0x10000 + 0x1000] = 0x41;
    main->MemSizeText.Set("1");
    main->MemFill.Set("1000");
    main->MemViewPageSW.Set("12");
    EXPECT_EQ(main->MemViewPageSW.Value(), "7");
    EXPECT_EQ(State().MemViewPage, 7);
    EXPECT_NE(main->MemViewer.find("00001000: 41 A"), std::string::npos);
    // Emptied by hand so that any redraw for the unmapped address 0900 would be visible.
    main->MemViewer.clear();
    main->MemFill.Set("0900");
    EXPECT_EQ(main->MemViewer, "");  // left unchanged
    // A negative bank is raised to 0, in the box as well as in the state, while "*" below is
    // stored as the any-value marker.
    main->PCBankTxt.Set("-2");
    EXPECT_EQ(main->PCBankTxt.Value(), "0");
    EXPECT_EQ(State().BreakPCBank, 0);
    main->PCBankTxt.Set("*");
    EXPECT_EQ(State().BreakPCBank, kAnyValue);
}

TEST_F(DebuggerWindows, ListingFollowsTheBoxesAndTheLock) {
    Program(kLoads);
    // 7E is JMP with a 16-bit address, high byte first. The third byte is not written here and
    // reads as 00, which gives the target C000.
    Mem().ROMSpace[2 * 0x10000 + 0x4000] = 0x7E;
    Mem().ROMSpace[2 * 0x10000 + 0x4001] = 0xC0;
    main->DisLength.Set("1");
    main->DisAddr.Set("4000");
    main->DisPage.Set("9");
    EXPECT_EQ(main->DisPage.Value(), "7");
    // Changing the page alone redraws the listing; the address and the length set earlier still
    // apply.
    main->DisPage.Set("2");
    EXPECT_EQ(main->DisasmOut,
              "PAGE:PC OPCODE          Name    Data\r\n2:4000\t7EC000\t\tJMP\t$C000\r\n");
    // From here the listing follows the processor: after one step from C000 it shows C002.
    main->LockDisAsmToPC.Set(1);
    main->CMDStep_Click();
    main->ServeRunRequests();
    EXPECT_NE(main->DisasmOut.find(":C002\t8602\t\tLDA\t#$02"), std::string::npos);
    // The lock keeps working with debugging disabled: the second step still moves the listing, to
    // C004.
    emu->Debug.DebugDisabled[0] = 1;
    main->CMDStep_Click();
    main->ServeRunRequests();
    EXPECT_NE(main->DisasmOut.find(":C004\t8603\t\tLDA\t#$03"), std::string::npos);
}

// Each 6809 board's listing copies its RAM and the ROM image by its own map
// before it lists: the ROM at its own address over the Scorpions' and the
// System 85's input/output space, the Scorpions' paged window and the M1's
// second bank from the switched-in page, and nothing where the map names
// no range, which keeps what an earlier listing left (NOPs here).
TEST_F(DebuggerWindows, EachBoardsListingCopiesItsOwnMap) {
    // A row names the platform, its switched-in bank, the address typed and the line expected. The
    // digit before the colon comes from the board's bank, except on the MPU4, where it is the 3
    // typed in the page box.
    struct Case {
        core::TechType tech;
        int32_t bank;
        const char* start;
        int32_t at;  // image offset of an LDA of the offset's bits 15-8, or -1
        const char* line;
    };
    using core::TechType;
    const Case cases[] = {
        {TechType::Scorpion2, 6, "2100", 0x2100, "2:2100\t8621\t\tLDA\t#$21"},
        {TechType::Scorpion1, 5, "6100", 0x2100, "1:6100\t8621\t\tLDA\t#$21"},
        {TechType::System85, 0, "3000", 0x3000, "0:3000\t8630\t\tLDA\t#$30"},
        {TechType::M1, 1, "2400", -1, "1:2400\t12\t\tNOP"},
        {TechType::M1, 1, "4000", 0x14000, "1:4000\t8640\t\tLDA\t#$40"},
        {TechType::M1, 1, "FFFE", 0x10000, "1:0000\t8600\t\tLDA\t#$00"},
        {TechType::MPU4, 0, "0900", -1, "3:0900\t12\t\tNOP"},
    };
    emu->Debug.Tables.Init6809();
    cpu6809::InitTables(emu->OpTables, emu->Log);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // 0x12 is NOP. Filling the shared copy with it makes an address that the map skips list as
        // NOP, while an address copied from the zeroed image would show 00.
        for (int32_t a = 0; a < DisassemblyMemory::kSize; ++a) pane.Memory.Set(a, 0x12);
        std::fill(Mem().ROMSpace.begin(), Mem().ROMSpace.end(), 0);
        if (c.at >= 0) {
            Mem().ROMSpace[static_cast<size_t>(c.at)] = 0x86;
            // The operand tells where the byte came from: offset 0x2100 gives 21, and 0x14000
            // gives 40 once the cast has dropped the higher bits.
            Mem().ROMSpace[static_cast<size_t>(c.at) + 1] = static_cast<uint8_t>(c.at >> 8);
        }
        // The platform and its bank are set before the boxes, since the listing picks its memory
        // map and page from them.
        emu->CurrentTech = c.tech;
        if (c.tech == TechType::Scorpion2) Scorp2KitOf(*emu).Board().Latches().Bank = c.bank;
        if (c.tech == TechType::Scorpion1) Scorp1KitOf(*emu).Board().Latches().Bank = c.bank;
        if (c.tech == TechType::M1) M1KitOf(*emu).Board().Latch().M1Bank = c.bank;
        main->DisPage.Set("3");
        // Two lines are needed for the M1 case at FFFE. The zero bytes there decode as a two-byte
        // instruction, so the next line wraps round to address 0000, which is offset 0x10000 of
        // the image in bank 1.
        main->DisLength.Set("2");
        main->DisAddr.Set(c.start);
        EXPECT_NE(main->DisasmOut.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos)
            << main->DisasmOut;
    }
}

// Following PC moves the listing's page with the bank only on the MPU4,
// the board listed by the page box; the others leave the box's page alone.
TEST_F(DebuggerWindows, OnlyTheMPU4sLockMovesThePageBox) {
    for (const core::TechType tech : {core::TechType::Scorpion2, core::TechType::M1,
                                      core::TechType::System85, core::TechType::MPU4}) {
        SCOPED_TRACE(static_cast<int>(tech));
        emu->CurrentTech = tech;
        // The same starting value for each board, so a page box that moves can be told from one
        // left alone.
        main->DisPage.Set("3");
        main->ListFromPC();
        EXPECT_EQ(main->DisPage.Value(), tech == core::TechType::MPU4 ? "0" : "3");
        // The base is the page times 0x10000, so page 3 gives 0x30000; it has to agree with the
        // box after ListFromPC.
        EXPECT_EQ(pane.DisPageBase, tech == core::TechType::MPU4 ? 0 : 0x30000);
    }
}

// With "Lock to PC" off, steps and refreshes leave the listing where the
// user put it.
TEST_F(DebuggerWindows, UnlockedListingStaysWhereItWasPut) {
    Program(kLoads);
    main->DisLength.Set("1");
    main->DisAddr.Set("C004");
    // The text is kept whole, so that a change in any part of the listing fails the comparison
    // below.
    const std::string listing = main->DisasmOut;
    ASSERT_NE(listing.find(":C004\t8603\t\tLDA\t#$03"), std::string::npos) << listing;
    // Tried with debugging enabled and then disabled, one step each. Two loads take the pc from
    // C000 to C004, while the listing must not move.
    for (int32_t disabled : {0, 1}) {
        emu->Debug.DebugDisabled[0] = disabled;
        main->CMDStep_Click();
        main->ServeRunRequests();
        Board().UpdateDebug();
        main->Refresh();
    }
    EXPECT_EQ(Board().CPU().regs.pc, 0xC004);
    EXPECT_EQ(State().LockDisAsmToPC, 0);
    EXPECT_EQ(main->DisAddr.Value(), "C004");
    EXPECT_EQ(main->DisasmOut, listing);
    // Back to an address the processor has already left: the next step and refresh must not pull
    // the listing towards the pc.
    main->DisAddr.Set("C000");
    main->CMDStep_Click();
    main->ServeRunRequests();
    main->Refresh();
    EXPECT_NE(main->DisasmOut.find(":C000\t8601\t\tLDA\t#$01"), std::string::npos);
}

TEST_F(DebuggerWindows, ClearsAskFirstAndClearThePlatformsRAM) {
    struct Case {
        core::TechType tech;
        size_t cleared;
    };
    // The size differs by platform, so the checks look at both sides of the edge: the last byte
    // cleared is 0 and the one after it keeps its 0x5A.
    for (const Case& c :
         {Case{core::TechType::MPU4, 2048}, Case{core::TechType::M1, 8192},
          Case{core::TechType::CastleRev1E, 2048}, Case{core::TechType::System85, 8192}}) {
        emu->CurrentTech = c.tech;
        Mem().RAMSpace.fill(0x5A);
        // One refusal is queued for the first click. The second click finds no queued answer, and
        // the test's message boxes then let the clear go ahead.
        boxes.answers.push_back(platform::MsgBoxResult::No);
        main->RAMClear_Click();
        EXPECT_EQ(Mem().RAMSpace[0], 0x5A);
        main->RAMClear_Click();
        EXPECT_EQ(Mem().RAMSpace[c.cleared - 1], 0);
        EXPECT_EQ(Mem().RAMSpace[c.cleared], 0x5A);
    }
    EXPECT_EQ(boxes.shown.back().text, "This will clear the RAM. Are You Sure?");
    EXPECT_TRUE(Logged("ATTENTION: \tRAM Cleared"));
    emu->CurrentTech = core::TechType::MPU4;
    Meter(3).MeterValue = 9;
    boxes.answers.push_back(platform::MsgBoxResult::No);
    main->MeterClear_Click();
    EXPECT_EQ(Meter(3).MeterValue, 9);
    main->MeterClear_Click();
    EXPECT_EQ(Meter(3).MeterValue, 0);
    // ROM Clear keeps the image's last 99 bytes.
    Mem().ROMSpace.fill(7);
    // The 16-bit image is a separate array, and ROM Clear has to empty it as well.
    Mem().ROMSpace16[0x1000] = 0x1234;
    main->ROMClear_Click();
    // The image has 524288 bytes, so 524288 - 99 = 524189 is the first byte kept and 524188 the
    // last one cleared.
    EXPECT_EQ(Mem().ROMSpace[524188], 0);
    EXPECT_EQ(Mem().ROMSpace[524189], 7);
    EXPECT_EQ(Mem().ROMSpace[core::kROMSpaceSize - 1], 7);
    EXPECT_EQ(Mem().ROMSpace16[0x1000], 0);
    EXPECT_TRUE(Logged("ATTENTION: \tROM Cleared"));
}

TEST_F(DebuggerWindows, RomSearchFindsPatternsAndJumpsTheViewer) {
    // An odd number of digits is filled with a zero on the left, so "1A2" becomes 01 A2 and not 1A
    // 02.
    EXPECT_EQ(RomSearchModel::HexPattern("A"), std::vector<uint8_t>{0x0A});
    EXPECT_EQ(RomSearchModel::HexPattern("1A2"), (std::vector<uint8_t>{0x01, 0xA2}));
    RomSearchModel search(*emu, *main);
    const size_t page = 2 * 0x10000;
    // Three equal bytes hold the two-byte pattern AAAA twice, at 1234 and at 1235.
    for (size_t i = 0; i < 3; ++i) Mem().ROMSpace[page + 0x1234 + i] = 0xAA;
    Mem().ROMSpace[page + 0x2000] = 'H';
    Mem().ROMSpace[page + 0x2001] = 'i';
    // The boxes, results and selections go by kind of search: index 1 serves the hex search and
    // index 0 the text search.
    search.SearchBank[1].Set("2");
    search.HexTxt.Set("AAAA");
    search.CMDGo_Click(RomSearchModel::kHex);
    ASSERT_EQ(search.Results[1].size(), 2u);  // overlapping hits both listed
    EXPECT_EQ(search.Results[1][0].text, "1234");
    search.CMDJump_Click(RomSearchModel::kHex);  // nothing selected
    EXPECT_EQ(main->MemFill.Value(), "0000");
    // Selects the first hit, so that the jump has a target; the jump above had none and left the
    // viewer's address at 0000.
    search.Selected[1] = 0;
    main->MemSizeText.Set("16");
    search.CMDJump_Click(RomSearchModel::kHex);
    // The jump rounds down to a row of sixteen, so the hit at 1234 shows from 1230, and the
    // viewer's page box takes the page that was searched.
    EXPECT_EQ(main->MemFill.Value(), "1230");
    EXPECT_EQ(main->MemViewPageSW.Value(), "2");
    EXPECT_NE(main->MemViewer.find("00001230:"), std::string::npos);
    search.SearchBank[0].Set("2");
    search.StringTxt.Set("Hi");
    search.CMDGo_Click(RomSearchModel::kText);
    ASSERT_EQ(search.Results[0].size(), 1u);
    EXPECT_EQ(search.Results[0][0].address, 0x2000);
    // The double quote reads back as a blank; a character with no code
    // warns once and looks for 0.
    Mem().ROMSpace[page + 0x3000] = 'a';
    // The bytes 61 20 00 serve two searches: "a" with the quote matches the first two, and the
    // text with the accented letter matches all three, its last character being looked for as 0.
    Mem().ROMSpace[page + 0x3001] = ' ';
    Mem().ROMSpace[page + 0x3002] = 0;
    search.StringTxt.Set("a\"");
    search.CMDGo_Click(RomSearchModel::kText);
    ASSERT_EQ(search.Results[0].size(), 1u);
    EXPECT_EQ(search.Results[0][0].address, 0x3000);
    // Counted beforehand so that the check below sees just the warnings this one search raises.
    const size_t shownBefore = boxes.shown.size();
    search.StringTxt.Set("a \u00e9");
    search.CMDGo_Click(RomSearchModel::kText);
    ASSERT_EQ(search.Results[0].size(), 1u);
    EXPECT_EQ(search.Results[0][0].address, 0x3000);
    ASSERT_EQ(boxes.shown.size(), shownBefore + 1);
    EXPECT_EQ(boxes.shown.back().text, "An error occured in DecAscii Conversion");
    EXPECT_EQ(boxes.shown.back().title, "Memory Viewer");
    // An empty pattern matches nothing and also clears the hit left by the search before it.
    search.StringTxt.Set("");
    search.CMDGo_Click(RomSearchModel::kText);
    EXPECT_TRUE(search.Results[0].empty());
    // The last page's comparison stops at the end of the image.
    Mem().ROMSpace[core::kROMSpaceSize - 1] = 0x77;
    search.SearchBank[1].Set("7");
    search.HexTxt.Set("7700");
    search.CMDGo_Click(RomSearchModel::kHex);
    EXPECT_TRUE(search.Results[1].empty());
}

TEST_F(DebuggerWindows, PeripheralsViewerFillsOnlyWhenEnabled) {
    PeripheralsViewerModel viewer(*emu);
    emu->Layout.Lamps[5].LampLevel = 10;
    emu->Layout.Reels[1].ReelPosition = 1;
    viewer.UpdatePeripherals();
    // The window is not enabled yet, so the update leaves the lamp at its initial level although
    // the layout's lamp is at 10.
    EXPECT_EQ(viewer.LampOut[5].Level, 0);
    viewer.EnableChk.Set(1);
    viewer.UpdatePeripherals();
    // The sum is 0x9393: each of the two low bytes is 127 + 2 * 10 = 147 for a lamp level of 10.
    EXPECT_EQ(viewer.LampOut[5].Colour, 32639 + 5140);
    EXPECT_FALSE(viewer.Reels[1].OptoLit);
    viewer.InvOptoChk[1].Set(1);
    // Ticking the box writes through to the layout's reel record, and the next update lights the
    // opto from it.
    EXPECT_EQ(emu->Layout.Reels[1].ReelOptoInv, 1);
    viewer.UpdatePeripherals();
    EXPECT_TRUE(viewer.Reels[1].OptoLit);
    // The reel picture moves up by 140 a step, and this reel stands at step 1.
    EXPECT_EQ(viewer.Reels[1].InnerTop, -140);
    EXPECT_EQ(PeripheralsViewerModel::LampTip(200), "Lamp 200");
}

// Each board tints the display text and reads its reels in its own way:
// a reversed reel at step 5 whose opto line is low, display brightness 10.
TEST_F(DebuggerWindows, PeripheralsViewerFollowsEachBoardsDisplayAndReelRules) {
    struct Case {
        core::TechType tech;
        int32_t colour;
        bool optoLit;
        int32_t steps;
    };
    constexpr int32_t kClassic = 56000 + 256 * 10;
    // With brightness 10 this is 256 * 167, so the value lies wholly in the second byte of the
    // colour.
    constexpr int32_t kGreen = 256 * (4 * 10 + 127);
    const Case cases[] = {
        {core::TechType::MPU4, kClassic, true, 5},
        {core::TechType::M1, kGreen, false, 90},
        {core::TechType::System85, kClassic, false, 90},
        {core::TechType::CastleRev1E, kGreen, true, 5},
        {core::TechType::MPU3, kGreen, true, 5},
        {core::TechType::System83, kGreen, true, 5},
    };
    PeripheralsViewerModel viewer(*emu);
    viewer.EnableChk.Set(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(core::PlatformNames[static_cast<size_t>(c.tech)]);
        // One viewer serves all the cases, so each update has to apply the current platform's
        // rules anew rather than keep the last board's.
        emu->CurrentTech = c.tech;
        emu->Layout.Alphas[0].AlphaBrightness = 10;
        render::ReelRecord& reel = emu->Layout.Reels[1];
        reel.ReelPosition = 5;
        reel.ReelOpto = 0;
        reel.ReelOptoInv = 0;
        reel.ReelReverse = 1;
        viewer.UpdatePeripherals();
        EXPECT_EQ(viewer.AlphaColour, c.colour);
        EXPECT_EQ(viewer.Reels[1].OptoLit, c.optoLit);
        EXPECT_EQ(viewer.Reels[1].CurrentSteps, c.steps);
        // The picture follows the step shown and not the raw position, so a reel shown at 90
        // stands at -12600.
        EXPECT_EQ(viewer.Reels[1].InnerTop, -140 * c.steps);
    }
}

// The MPU3's opto shows lit from step 2 to step 92, and outside them with
// the opto inverted.
TEST_F(DebuggerWindows, PeripheralsViewerLightsTheMPU3OptoInsideItsWindow) {
    PeripheralsViewerModel viewer(*emu);
    viewer.EnableChk.Set(1);
    emu->CurrentTech = core::TechType::MPU3;
    render::ReelRecord& reel = emu->Layout.Reels[0];
    // The same positions are run with and without inversion. They include both sides of each edge,
    // 1 and 2, then 92 and 93, as well as a negative position.
    for (int32_t inverted : {0, 1}) {
        reel.ReelOptoInv = inverted;
        for (const auto [position, inside] :
             {std::pair{-1, false}, {1, false}, {2, true}, {50, true}, {92, true}, {93, false}}) {
            reel.ReelPosition = position;
            viewer.UpdatePeripherals();
            EXPECT_EQ(viewer.Reels[0].OptoLit, inverted != 0 ? !inside : inside)
                << "position " << position << " inverted " << inverted;
        }
    }
}

}  // namespace
}  // namespace orvex::debugger

namespace orvex::debugger {
namespace {

TEST_F(DebuggerWindows, SecondWindowWritesTheSecondStateAndLeavesTheMPU4Alone) {
    Program(kLoads);
    // Built beside the main window on the same emulator and pane, so the two models share the
    // listing's memory but must keep their settings apart.
    MainDebugModel second(*emu, boxes, pane, MainDebugModel::Processor::Second);
    EXPECT_EQ(second.PCBankTxt.Value(), "*");  // any bank, as on the main window
    EXPECT_EQ(emu->Debug.SecondDebugState.BreakPCBank, DebuggerState::kAnyBank);
    second.BreakPCVal.Set("C002");
    EXPECT_EQ(emu->Debug.SecondDebugState.BreakPCAddress, 0xC002);
    EXPECT_EQ(State().BreakPCAddress, 0);
    // Ticking and then unticking has to leave the shared halt flag cleared.
    second.FIRQChk.Set(1);
    second.FIRQChk.Set(0);
    EXPECT_EQ(emu->Debug.HaltOnFIRQ, 0);
    const int32_t pc = Board().CPU().regs.pc;
    // All three run buttons are pressed before the requests are served, and none may start or move
    // the MPU4. The step leaves its mark in the second processor's own flag instead.
    second.CMDGo_Click();
    second.CMDStep_Click();
    second.CMDReset_Click();
    second.ServeRunRequests();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Board().CPU().regs.pc, pc);
    EXPECT_EQ(emu->Debug.SingleStepSecond, 1);
    EXPECT_FALSE(second.RunButtonsActive());
}

// On a Scorpion 1 the display processor never runs, yet the board's frame
// refresh still takes the secondary window's refresh: locked to PC, its
// listing shows what the shared copy holds now, not what it held once.
TEST_F(DebuggerWindows, TheSecondaryListingFollowsTheBoardsFrames) {
    emu->Debug.Tables.Init6809();
    cpu6809::InitTables(emu->OpTables, emu->Log);
    emu->CurrentTech = core::TechType::Scorpion1;
    MainDebugModel second(*emu, boxes, pane, MainDebugModel::Processor::Second);
    // Masked to 16 bits because it is used as an index into the pane's 64K copy.
    const int32_t pc = emu->DotMatrix().CPU().regs.pc & 0xFFFF;
    // The instruction is planted in the shared copy and not in a ROM, so the listing can show it
    // only by reading that copy.
    pane.Memory.Set(pc, 0x12);
    second.DisLength.Set("1");
    second.LockDisAsmToPC.Set(1);
    second.Poll();
    ASSERT_NE(second.DisasmOut.find("\t12\t\tNOP"), std::string::npos) << second.DisasmOut;
    // 0x3A is ABX, also a single byte, so the listing can differ from before only by this change.
    pane.Memory.Set(pc, 0x3A);
    second.Poll();  // no frame yet: the listing stands
    EXPECT_NE(second.DisasmOut.find("\t12\t\tNOP"), std::string::npos);
    // This is the board's frame refresh. It makes the next Poll list again; the Poll above,
    // without a frame, kept the old text.
    Scorp1KitOf(*emu).RefreshDebugViews();
    second.Poll();
    EXPECT_NE(second.DisasmOut.find("\t3A\t\tABX"), std::string::npos) << second.DisasmOut;
}

TEST_F(DebuggerWindows, AReloadedWindowShowsTheSettingsThatOutlivedIt) {
    main->ReadRows[2].Val.Set("1234");
    main->ReadRows[2].GroupVal.Set("1240");
    main->ReadRows[2].Chk.Set(1);
    // Emptied after the row was armed with the range 1234 to 1240, so the state has to fall back
    // to a single address while the watch stays on.
    main->ReadRows[2].GroupVal.Set("");
    EXPECT_EQ(State().ReadWatches[2].IsRange, 0);  // an emptied End box: one address again
    main->STraceLen.Set("9");
    // Watch rows are loaded back from the state, but the stack trace length is not: it was 9 and
    // returns to its default of 4.
    main = std::make_unique<MainDebugModel>(*emu, boxes, pane, MainDebugModel::Processor::Main);
    EXPECT_EQ(main->ReadRows[2].Chk.Value(), 1);
    EXPECT_EQ(main->ReadRows[2].Val.Value(), "1234");
    EXPECT_EQ(main->ReadRows[2].GroupVal.Value(), "");
    EXPECT_EQ(State().ReadWatches[2].Enabled, 1);
    // The load writes its defaults through the boxes' rules.
    EXPECT_EQ(State().STraceLen, 4);
}

// The debugger's settings and traces live as long as the program: the
// emulator clear between layouts leaves them, and a window loaded for the
// next machine shows them.
TEST_F(DebuggerWindows, TheSettingsAndTracesOutliveTheLayout) {
    main->BreakPCVal.Set("C004");
    main->BreakPCChk.Set(1);
    main->WriteRows[1].Val.Set("0200");
    main->WriteRows[1].Chk.Set(1);
    main->STraceChk.Set(1);
    main->STraceLen.Set("9");
    emu->Debug.SecondDebugState.BreakOpcodeEnabled = 1;
    emu->Debug.MainTraces.Reads.Push({0xC000, 1, 2, 3, 0});
    // Everything set above must survive this call: settings of both processors, a watch row, a
    // trace switch and a recorded read.
    emu->ClearLayoutData();
    main = std::make_unique<MainDebugModel>(*emu, boxes, pane, MainDebugModel::Processor::Main);
    EXPECT_EQ(main->BreakPCChk.Value(), 1);
    EXPECT_EQ(State().BreakPCEnabled, 1);
    EXPECT_EQ(State().BreakPCAddress, 0xC004);
    EXPECT_EQ(main->WriteRows[1].Chk.Value(), 1);
    EXPECT_EQ(State().WriteWatches[1].Enabled, 1);
    EXPECT_EQ(State().WriteWatches[1].Address, 0x200);
    EXPECT_EQ(State().STrace, 1);
    EXPECT_EQ(emu->Debug.SecondDebugState.BreakOpcodeEnabled, 1);
    EXPECT_EQ(emu->Debug.MainTraces.Reads.At(0).PC, 0xC000);
}

// A window opened on a running machine lists from where its processor is,
// "Lock to PC" ticked or not; a step then moves on from there.
TEST_F(DebuggerWindows, TheListingOpensAtTheProcessorsPC) {
    Program(kLoads);
    // Two clicks are served by a single call and both count: the pc ends at C004, two loads on
    // from C000.
    main->CMDStep_Click();
    main->CMDStep_Click();
    main->ServeRunRequests();
    ASSERT_EQ(Board().CPU().regs.pc, 0xC004);
    main = std::make_unique<MainDebugModel>(*emu, boxes, pane, MainDebugModel::Processor::Main);
    // Lists from the pc once, on request, without turning the lock on, as the last check confirms.
    main->ListFromPC();
    EXPECT_EQ(main->DisAddr.Value(), "C004");
    EXPECT_EQ(main->DisasmOut.find("PAGE:PC OPCODE          Name    Data\r\n"), 0u);
    EXPECT_NE(main->DisasmOut.find(":C004\t8603\t\tLDA\t#$03"), std::string::npos)
        << main->DisasmOut;
    EXPECT_EQ(State().LockDisAsmToPC, 0);
}

// The debugger's windows open within the screen, the debugger beside the
// Peripherals Viewer, the search and the boards' hardware windows rather
// than under them, and the hardware windows beside the viewer.
TEST(DebugWindowPlaces, WithinTheScreenAndBesideEachOther) {
    // Returns the shared area of two windows. Windows that merely touch have a width or height of
    // 0 in common and count as not overlapping.
    const auto overlap = [](const WindowPlace& a, const WindowPlace& b) {
        const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w > 0 && h > 0 ? w * h : 0.0f;
    };
    // The last size is too small to keep the windows apart, so there only the fit within the
    // screen is checked. The 19 passed along is the height kept free at the top.
    for (const auto& [w, h] : {std::pair{1024.0f, 787.0f}, std::pair{1280.0f, 1024.0f},
                               std::pair{1920.0f, 1080.0f}, std::pair{640.0f, 480.0f}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const WindowPlace debuggerPlace = DebugWindowPlace(DebugWindow::Debugger, w, h, 19.0f);
        const WindowPlace peripherals = DebugWindowPlace(DebugWindow::Peripherals, w, h, 19.0f);
        const WindowPlace search = DebugWindowPlace(DebugWindow::Search, w, h, 19.0f);
        const WindowPlace second = DebugWindowPlace(DebugWindow::SecondDebugger, w, h, 19.0f);
        const WindowPlace hardware = DebugWindowPlace(DebugWindow::Hardware, w, h, 19.0f);
        const WindowPlace secondHardware =
            DebugWindowPlace(DebugWindow::SecondHardware, w, h, 19.0f);
        for (const WindowPlace& p :
             {debuggerPlace, second, peripherals, search, hardware, secondHardware}) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_GE(p.y, 19.0f);
            EXPECT_LE(p.x + p.w, w);
            EXPECT_LE(p.y + p.h, h);
            EXPECT_GT(p.w * p.h, 0.0f);
        }
        // The rules on overlap and minimum size hold from a width of 1000 up.
        if (w >= 1000.0f) {
            EXPECT_GE(debuggerPlace.w, 600.0f);
            EXPECT_EQ(overlap(debuggerPlace, peripherals), 0.0f);
            EXPECT_EQ(overlap(debuggerPlace, search), 0.0f);
            EXPECT_EQ(overlap(peripherals, search), 0.0f);
            // Each debug menu item's three: a debugger, its processor's
            // hardware window and the viewer.
            for (const auto& [debugging, board] :
                 {std::pair{debuggerPlace, hardware}, std::pair{second, secondHardware}}) {
                EXPECT_EQ(overlap(debugging, board), 0.0f);
                EXPECT_EQ(overlap(peripherals, board), 0.0f);
                EXPECT_GE(board.h, 200.0f);
            }
            // These are the pairs across the two debuggers' sets, so windows from both may be open
            // without covering one another.
            EXPECT_EQ(overlap(debuggerPlace, secondHardware), 0.0f);
            EXPECT_EQ(overlap(second, peripherals), 0.0f);
            EXPECT_EQ(overlap(second, hardware), 0.0f);
            // The second debugger opens lower than the first, so they do not start at the same
            // height.
            EXPECT_GT(second.y, debuggerPlace.y);
            // Both hardware windows open show their captions.
            EXPECT_GT(secondHardware.y, hardware.y);
        }
    }
}

}  // namespace
}  // namespace orvex::debugger

namespace orvex::debugger {
namespace {

TEST_F(DebuggerWindows, IrqHaltsByTheTickedSources) {
    Program(kLoads);
    const char* texts[] = {"IRQ Called By Mpu4 6821's ", "IRQ Called By Sound Board 6821",
                           "IRQ Called By PTM1", "IRQ Called By PTM2"};
    main->IRQChk.Set(1);
    // Sources count from 1, while the tick boxes and texts count from 0, hence the source - 1.
    for (int32_t source = 1; source <= 4; ++source) {
        for (int32_t ticked = 0; ticked < 2; ++ticked) {
            // Each source ends its turn ticked and stays so. With source 2 unticked, source 1 is
            // still ticked, yet the board must run on, so a tick counts only for its own source.
            main->IRQType[static_cast<size_t>(source - 1)].Set(ticked);
            emu->Log.OutBoxMSG("", 0);
            // Restarted each time, because a ticked source has halted the board on the turn
            // before.
            MPU4KitOf(*emu).Running.Start();
            emu->Run.IrqSource = source;
            Board().DoIRQ();
            EXPECT_EQ(Running(), ticked == 0) << source;
            EXPECT_EQ(emu->Log.OutputBox(), ticked ? texts[source - 1] : "") << source;
        }
    }
}

}  // namespace
}  // namespace orvex::debugger
