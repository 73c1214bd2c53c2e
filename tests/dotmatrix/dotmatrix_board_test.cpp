// The dot-matrix board on its own: the receive ring, the frame, the timer
// NMI and interrupt entries, the ROM load, and its blocks of the Scorpion 2
// saved state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "core/common/status_log.h"
#include "core/temp_folder.h"
#include "debugger/state/debugger_state.h"
#include "platform/message_box.h"

namespace orvex::dotmatrix::test {
namespace {

class DotMatrixTest : public ::testing::Test {
  protected:
    DotMatrixTest() : errors(layoutName, boxes), board(log, debug, errors, boxes) {
        // As the emulator does: a halting line of the second debugger stops
        // this board.
        log.SetHaltHandlers([](core::TechType) {}, [this] { board.Stop(); });
    }

    void WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // A ROM image with the given program at C000 and the vectors given.
    void LoadProgram(const std::vector<uint8_t>& code, int32_t irq = 0xC000, int32_t nmi = 0xC000) {
        std::vector<uint8_t> image(0x4000, 0x12);  // NOP
        std::copy(code.begin(), code.end(), image.begin());
        const auto put = [&](int32_t at, int32_t word) {
            image[size_t(at - 0xC000)] = uint8_t(word >> 8);
            image[size_t(at - 0xC000 + 1)] = uint8_t(word);
        };
        put(0xFFF8, irq);
        put(0xFFFC, nmi);
        put(0xFFFE, 0xC000);
        WriteRom("dmd.bin", image);
        ASSERT_TRUE(board.LoadDotMatrixROM(folder.Path(), {"dmd.bin"}));
        board.ResetDotMatrix();
    }

    core::TechType tech = core::TechType::Scorpion2;
    core::MessageLog log{tech};
    debugger::DebuggerSettings debug;
    std::string layoutName = "test";
    platform::RecordingMessageBoxes boxes;
    core::ErrorList errors;
    orvex::test::TempFolder folder;
    DotMatrixBoard board;
};

TEST_F(DotMatrixTest, RingWrapsAndTheOldestUnreadByteIsOverwritten) {
    DotMatrixState& s = board.State();
    DotMatrixInterruptState& q = board.Interrupts();
    // 500 unread bytes: all read back in order, and the ring is then empty.
    for (int32_t i = 0; i < kRingSize; ++i) board.SendToDotMatrix(i & 0xFF);
    EXPECT_EQ(s.WritePos, 0);
    EXPECT_EQ(q.DataPending, 1);
    for (int32_t i = 0; i < kRingSize; ++i) {
        ASSERT_EQ(q.DataPending, 1) << i;
        EXPECT_EQ(board.DotMatrixRead8(kReadBufPort), i & 0xFF);
    }
    EXPECT_EQ(s.ReadPos, 0);
    EXPECT_EQ(q.DataPending, 0);
    // The 501st unread byte overwrites the oldest one.
    for (int32_t i = 0; i < kRingSize + 1; ++i) board.SendToDotMatrix(i == kRingSize ? 0xAB : 1);
    EXPECT_EQ(s.WritePos, 1);
    EXPECT_EQ(board.DotMatrixRead8(kReadBufPort), 0xAB);
    // Reading with nothing pending still moves on, past the write index.
    q.IrqRequest = 1;
    s.ReadPos = s.WritePos = 7;
    q.DataPending = 0;
    board.DotMatrixRead8(kReadBufPort);
    EXPECT_EQ(s.ReadPos, 8);
    EXPECT_EQ(q.DataPending, 0);
    // Reading the ring empty clears the IRQ request at once.
    board.SendToDotMatrix(5);
    s.ReadPos = 7;
    q.IrqRequest = 1;
    EXPECT_EQ(board.DotMatrixRead8(kReadBufPort), 5);
    EXPECT_EQ(q.IrqRequest, 0);
    // Only 3000 reads the ring; its neighbours read 0.
    board.SendToDotMatrix(9);
    EXPECT_EQ(board.DotMatrixRead8(0x3001), 0);
    EXPECT_EQ(board.DotMatrixRead8(0x2FFF), 0);
    EXPECT_EQ(s.ReadPos, 8);
}

TEST_F(DotMatrixTest, FrameUnpacksOnlyWhenAChangedFrameCompletes) {
    DotMatrixState& s = board.State();
    const auto dot = [&](int r, int c) { return s.Dots.DotMatrixDots[size_t(r * kColumns + c)]; };
    // Row 2: byte 0 = 0x81, ninth byte 0xFF: columns 0, 7 and 64 lit only.
    for (int32_t i = 0; i < kFrameBytes; ++i) {
        int32_t v = 0;
        if (i == 18) v = 0x81;
        if (i == 26) v = 0xFF;
        board.DotMatrixWrite8(kDisplayPort, v);
        if (i < kFrameBytes - 1) {
            ASSERT_EQ(dot(2, 0), 0) << "unpacked before the frame ends";
        }
    }
    EXPECT_EQ(s.FramePos, 0);
    EXPECT_EQ(s.Row, 0);
    int lit = 0;
    for (int32_t d : s.Dots.DotMatrixDots) lit += d;
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(dot(2, 0), 1);
    EXPECT_EQ(dot(2, 7), 1);
    EXPECT_EQ(dot(2, 64), 1);
    EXPECT_EQ(dot(2, 63), 0);
    // The same frame again leaves the dots alone (even dots set by hand).
    s.Dots.DotMatrixDots[0] = 1;
    for (int32_t i = 0; i < kFrameBytes; ++i)
        board.DotMatrixWrite8(kDisplayPort, i == 18 ? 0x81 : (i == 26 ? 0xFF : 0));
    EXPECT_EQ(dot(0, 0), 1);
    // A single changed byte rebuilds all of them.
    for (int32_t i = 0; i < kFrameBytes; ++i)
        board.DotMatrixWrite8(kDisplayPort,
                              i == 188 ? 0x80 : (i == 18 ? 0x81 : (i == 26 ? 0xFF : 0)));
    EXPECT_EQ(dot(0, 0), 0);
    EXPECT_EQ(dot(20, 64), 1);
    // A partial frame is continued, not restarted.
    for (int32_t i = 0; i < 100; ++i) board.DotMatrixWrite8(kDisplayPort, 0);
    EXPECT_EQ(s.FramePos, 100);
    EXPECT_EQ(s.Row, 11);
    EXPECT_EQ(s.RowByte, 1);
}

TEST_F(DotMatrixTest, TimerNmiRepeatsUntilAcknowledged) {
    // C000: NOP forever; NMI handler at C010: STA $3800; RTI.
    LoadProgram({0x12, 0x20, 0xFD}, 0xC000, 0xC010);
    DotMatrixInterruptState& q = board.Interrupts();
    cpu6809::M6809Registers& r = board.CPU().regs;
    // Count steps until the first NMI entry.
    int32_t counted = 0;
    while (r.pc < 0xC010 && counted < 2000) {
        board.CPU().Execute6809();
        counted += r.InstrCycles;
        board.CheckInterrupts();
    }
    EXPECT_GE(counted, kNmiPeriod);
    EXPECT_LT(counted, kNmiPeriod + 4);
    EXPECT_EQ(q.NmiRequest, 1);
    EXPECT_EQ(q.NmiTimer, counted - kNmiPeriod) << "the excess carries over";
    // Without the acknowledge the NMI is entered again after each step.
    const int32_t s0 = r.S;
    board.CPU().Execute6809();  // the handler's first NOP, without the acknowledge
    board.CheckInterrupts();
    EXPECT_EQ(r.S, s0 - 12) << "entered again: another full frame stacked";
    // A write to 3800 clears the request before it is taken.
    board.DotMatrixWrite8(kClearIrqPort, 0);
    EXPECT_EQ(q.NmiRequest, 0);
    EXPECT_EQ(q.NmiLatch, 0);
    // An IRQ is taken only while I is clear; NMI entry left I set.
    board.SendToDotMatrix(1);
    r.pc = 0xC000;
    board.CPU().Execute6809();
    board.CheckInterrupts();
    EXPECT_EQ(r.pc, 0xC001) << "the IRQ waits while I is set";
    EXPECT_EQ(q.IrqRequest, 1);
    EXPECT_EQ(r.I, cpu6809::Flag::I);
}

TEST_F(DotMatrixTest, CwaiWaitIsEndedWithoutStackingAgain) {
    LoadProgram({0x3C, 0xEF, 0x20, 0xFE}, 0xC020, 0xC030);  // CWAI #$EF
    cpu6809::M6809Registers& r = board.CPU().regs;
    r.S = 0x1F00;
    board.CPU().Execute6809();
    ASSERT_EQ(r.CwaiWait, 1);
    const int32_t stacked = r.S;
    EXPECT_EQ(stacked, 0x1F00 - 12);
    board.SendToDotMatrix(3);
    board.CheckInterrupts();
    EXPECT_EQ(r.CwaiWait, 0);
    EXPECT_EQ(r.S, stacked) << "nothing pushed twice";
    EXPECT_EQ(r.pc, 0xC020);
}

TEST_F(DotMatrixTest, RomImagesOfAnyLengthEndAtFFFF) {
    struct Case {
        std::vector<size_t> sizes;
        int32_t first;  // first address of the image
        std::string kb;
    };
    const Case cases[] = {
        {{0x4000}, 0xC000, "16"},
        {{0x8000, 0x4000}, 0x4000, "48"},
        {{0x10000}, 0x0000, "64"},
        {{0x7E00}, 0x8200, "31.5"},
        {{0x2000, 0x1001}, 0xCFFF, "12.0009765625"},
    };
    for (const Case& c : cases) {
        std::array<std::string, 4> names{};
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            names[i] = "part" + std::to_string(i) + ".bin";
            std::vector<uint8_t> bytes(c.sizes[i], uint8_t(0x10 + i));
            WriteRom(names[i], bytes);
        }
        log.ClearOutPutList();
        ASSERT_TRUE(board.LoadDotMatrixROM(folder.Path(), names));
        EXPECT_TRUE(board.Enabled());
        // The board is fitted before any file is looked for.
        const std::vector<std::string>& lines = log.OutPutList();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "DOT Matrix Enabled");
        EXPECT_EQ(lines[2], "INITIALISE: \tROM File Found");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "CONFIG: \t" + c.kb + "KB DM ROM Detected"),
                  lines.end())
            << c.kb;
        // Seen through 4000-FFFF; RAM covers the low addresses.
        EXPECT_EQ(board.Peek(0xFFFF), 0x10 + c.sizes.size() - 1);
        if (c.first >= 0x4000) {
            EXPECT_EQ(board.Peek(c.first), 0x10);
            if (c.first > 0x4000) {
                EXPECT_EQ(board.Peek(c.first - 1), 0);
            }
        }
    }
}

// A missing file or a set over 64 KB ends the load; the board stays fitted
// with the image it had.
TEST_F(DotMatrixTest, AFailedLoadKeepsTheBoardAndItsImage) {
    WriteRom("good.bin", std::vector<uint8_t>(0x4000, 0x42));
    ASSERT_TRUE(board.LoadDotMatrixROM(folder.Path(), {"good.bin"}));
    WriteRom("big.bin", std::vector<uint8_t>(0x10001, 1));
    struct Case {
        std::array<std::string, 4> names;
        std::string why;  // the reason, on a line of its own
        bool missing;
    };
    const Case cases[] = {
        {{"nothere.bin"},
         "INIT FAIL!: \tROM file nothere.bin is not in " + folder.Path().string(),
         true},
        {{"../dmd.bin"},
         "INIT FAIL!: \tROM file ../dmd.bin is not in " + folder.Path().string(),
         true},
        {{"good.bin", "", "good.bin"},
         "INIT FAIL!: \tROM file  is not in " + folder.Path().string(),
         true},
        {{"big.bin"},
         "INIT FAIL!: \tROM file " + (folder.Path() / "big.bin").string() +
             " is 65,537 bytes; the dot-matrix board takes at most 65,536",
         false},
    };
    for (const Case& c : cases) {
        log.ClearOutPutList();
        EXPECT_FALSE(board.LoadDotMatrixROM(folder.Path(), c.names)) << c.why;
        EXPECT_TRUE(board.Enabled()) << c.why;
        EXPECT_EQ(board.Peek(0xC000), 0x42) << c.why;
        const std::vector<std::string>& lines = log.OutPutList();
        ASSERT_GE(lines.size(), 4u) << c.why;
        EXPECT_EQ(lines[1], "DOT Matrix Enabled") << c.why;
        EXPECT_EQ(lines[lines.size() - 2],
                  c.missing ? "INIT FAIL!: \tROM File NOT Found" : "INITIALISE: \tROM File Found")
            << c.why;
        EXPECT_EQ(lines.back(), c.why);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "DOT Matrix Disabled"), 0) << c.why;
    }
    // No first name: not fitted.
    log.ClearOutPutList();
    EXPECT_TRUE(board.LoadDotMatrixROM(folder.Path(), {}));
    EXPECT_FALSE(board.Enabled());
    EXPECT_EQ(log.LastLine(), "DOT Matrix Disabled");
}

TEST_F(DotMatrixTest, ResetKeepsTheRingIndexes) {
    board.SendToDotMatrix(1);
    board.SendToDotMatrix(2);
    board.DotMatrixRead8(kReadBufPort);
    board.ResetDotMatrix();
    EXPECT_EQ(board.State().WritePos, 2);
    EXPECT_EQ(board.State().ReadPos, 1);
    EXPECT_EQ(board.State().ReadBuf[0], 0);
    EXPECT_TRUE(board.CpuRunning());
}

TEST_F(DotMatrixTest, WordReadAtFFFFWrapsAndWatchesFireOnBankZero) {
    LoadProgram({0x12});
    board.DotMatrixWrite8(0x0000, 0x34);
    EXPECT_EQ(board.DotMatrixRead16(0xFFFF), (board.Peek(0xFFFF) << 8) | 0x34);
    debugger::MemoryWatch& w = debug.SecondDebugState.WriteWatches[0];
    w.Enabled = 1;
    w.Address = 0x2000;
    board.DotMatrixWrite8(kStatusPort, 5);
    EXPECT_FALSE(board.CpuRunning()) << "a write watch with data * stops the board";
    EXPECT_EQ(board.Status(), 5);
    board.ResetDotMatrix();
    w.Bank = 3;
    board.DotMatrixWrite8(kStatusPort, 6);
    EXPECT_TRUE(board.CpuRunning()) << "a watch on another bank never fires here";
    w.Bank = debugger::DebuggerState::kAnyBank;
    w.Not = 1;
    board.DotMatrixWrite8(kStatusPort, 6);
    EXPECT_TRUE(board.CpuRunning()) << "data * with Not never fires";
}

TEST_F(DotMatrixTest, StoppedBoardCatchesUpAtMostOneSecond) {
    LoadProgram({0x20, 0xFE});  // BRA *
    board.Stop();
    for (int i = 0; i < 100000; ++i) board.RunTurn();
    EXPECT_EQ(board.CPU().regs.SliceCycles, -kMaxTurnDebt);
    board.CPU().regs.Running = 1;
    board.RunTurn();
    EXPECT_GE(board.CPU().regs.SliceCycles, 0);
    EXPECT_LT(board.CPU().regs.SliceCycles, kTurnCycles);
}

// Everything a turn can change: the registers, the interrupt cells, the
// ring and frame counters, and with `memory` the RAM and the dots.
std::vector<int32_t> BoardCells(DotMatrixBoard& b, bool memory) {
    std::vector<int32_t> cells;
    b.CPU().regs.Visit([&](int, const auto&, int32_t& v) { cells.push_back(v); });
    const DotMatrixInterruptState& q = b.Interrupts();
    const DotMatrixState& s = b.State();
    cells.insert(cells.end(), {q.NmiTimer, q.IrqRequest, q.FirqRequest, q.NmiRequest, q.DataPending,
                               q.NmiLatch, s.Running, s.ReadPos, s.WritePos, s.Status, s.FramePos,
                               s.RowByte, s.Row, s.FrameChanged});
    if (!memory) return cells;
    cells.insert(cells.end(), b.RAM().begin(), b.RAM().end());
    cells.insert(cells.end(), s.Dots.DotMatrixDots.begin(), s.Dots.DotMatrixDots.end());
    return cells;
}

// Programs that wait in a polling loop for the next byte or the timer run
// turn for turn as the eager board steps them: the loop's skipped steps leave
// the same cycles, pc and flags, and no interrupt comes early or late.
TEST_F(DotMatrixTest, SkippedPollingLoopsMatchTheEagerTurns) {
    const std::vector<uint8_t> kStart = {0x10, 0xCE, 0x1F, 0x00, 0x1C, 0xEF};  // LDS; ANDCC #$EF
    const std::vector<uint8_t> kNmi = {0xB7, 0x38, 0x00, 0x3B};                // STA $3800; RTI
    struct Case {
        const char* name;
        std::vector<uint8_t> main;  // from C006
        std::vector<uint8_t> irq;   // at C040
        bool irqMasked;
    };
    const std::vector<uint8_t> tstExtended = {0x7D, 0x01, 0x11,  // C006 TST $0111
                                              0x27, 0xFB,        // BEQ C006
                                              0x7F, 0x01, 0x11,  // CLR $0111
                                              0x7C, 0x01, 0x20,  // INC $0120
                                              0x20, 0xF3};       // BRA C006
    const std::vector<uint8_t> storeFlag = {0xB6, 0x30, 0x00, 0xB7, 0x01, 0x11, 0x3B};
    const Case cases[] = {
        {"BRA *", {0x20, 0xFE}, {0xB6, 0x30, 0x00, 0xB7, 0x28, 0x00, 0x3B}, false},
        {"TST extended, BEQ", tstExtended, storeFlag, false},
        {"TST extended, BEQ, IRQ masked", tstExtended, storeFlag, true},
        {"TST direct, BNE",
         {0x86, 0x01,        // C006 LDA #1
          0x1F, 0x8B,        // TFR A,DP
          0x97, 0x11,        // STA <$11
          0x0D, 0x11,        // C00C TST <$11
          0x26, 0xFC,        // BNE C00C
          0x7C, 0x01, 0x20,  // INC $0120
          0x86, 0x01,        // LDA #1
          0x97, 0x11,        // STA <$11
          0x20, 0xF3},       // BRA C00C
         {0xB6, 0x30, 0x00, 0x7F, 0x01, 0x11, 0x3B},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> code = kStart;
        if (c.irqMasked) code[4] = code[5] = 0x12;  // NOP NOP
        code.insert(code.end(), c.main.begin(), c.main.end());
        code.resize(0x40, 0x12);
        code.insert(code.end(), c.irq.begin(), c.irq.end());
        code.resize(0x50, 0x12);
        code.insert(code.end(), kNmi.begin(), kNmi.end());
        LoadProgram(code, 0xC040, 0xC050);
        DotMatrixBoard fast(log, debug, errors, boxes);
        DotMatrixBoard eager(log, debug, errors, boxes);
        for (DotMatrixBoard* b : {&fast, &eager}) {
            ASSERT_TRUE(b->LoadDotMatrixROM(folder.Path(), {"dmd.bin"}));
            b->ResetDotMatrix();
        }
        eager.SetEager(true);
        for (int32_t turn = 0; turn < 20000; ++turn) {
            // Bytes at odd times, some in bursts; none of them 0.
            if (turn % 337 == 0 || turn % 1013 < 3) {
                const int32_t value = 1 + turn % 200;
                fast.SendToDotMatrix(value);
                eager.SendToDotMatrix(value);
            }
            ASSERT_EQ(fast.RunTurn(), eager.RunTurn());
            const bool memory = turn % 64 == 0;
            ASSERT_EQ(BoardCells(fast, memory), BoardCells(eager, memory)) << "turn " << turn;
        }
        // The bytes were taken (and ended the loop) unless IRQ is masked.
        EXPECT_EQ(fast.State().ReadPos > 0, !c.irqMasked);
        if (c.main.size() > 2) {
            EXPECT_EQ(fast.RAM()[0x120] > 0, !c.irqMasked);
        }
        EXPECT_GT(fast.PollSkips(), 1000) << "the loop was skipped";
        EXPECT_EQ(eager.PollSkips(), 0);
    }
}

// The steps a turn takes out of the ordinary go as the eager board's: an
// opcode fetched from the ports' space (the first from the receive ring,
// which the fetch reads on), and an undefined opcode, whose halting line
// each board logs into its own log.
TEST_F(DotMatrixTest, OddStepsOfAnUndebuggedTurnGoAsTheEagerBoards) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;  // from C000
        std::vector<int32_t> sent;  // before the first turn
    };
    const Case cases[] = {
        // LDS #$1F00; LDA #3; loop: DECA; BNE loop; JMP $3000: a NOP from
        // the ring, then NEG <$00 from 3001 on through the ports to ROM.
        {"opcodes from the ports",
         {0x10, 0xCE, 0x1F, 0x00, 0x86, 0x03, 0x4A, 0x26, 0xFD, 0x7E, 0x30, 0x00},
         {0x12, 0x12, 0x12}},
        // LDA #5; loop: DECA; BNE loop; an undefined opcode.
        {"an undefined opcode", {0x86, 0x05, 0x4A, 0x26, 0xFD, 0x01}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadProgram(c.code);
        core::MessageLog fastLog{tech};
        core::MessageLog eagerLog{tech};
        DotMatrixBoard fast(fastLog, debug, errors, boxes);
        DotMatrixBoard eager(eagerLog, debug, errors, boxes);
        fastLog.SetHaltHandlers([](core::TechType) {}, [&] { fast.Stop(); });
        eagerLog.SetHaltHandlers([](core::TechType) {}, [&] { eager.Stop(); });
        for (DotMatrixBoard* b : {&fast, &eager}) {
            ASSERT_TRUE(b->LoadDotMatrixROM(folder.Path(), {"dmd.bin"}));
            b->ResetDotMatrix();
            for (const int32_t value : c.sent) b->SendToDotMatrix(value);
        }
        eager.SetEager(true);
        for (int32_t turn = 0; turn < 400; ++turn) {
            ASSERT_EQ(fast.RunTurn(), eager.RunTurn()) << "turn " << turn;
            ASSERT_EQ(BoardCells(fast, true), BoardCells(eager, true)) << "turn " << turn;
        }
        EXPECT_EQ(fastLog.OutPutList(), eagerLog.OutPutList());
        EXPECT_EQ(fast.State().ReadPos, c.sent.empty() ? 0 : 1);
        const bool reported = std::ranges::any_of(fastLog.OutPutList(), [](const std::string& l) {
            return l.find("CPU Halted") != std::string::npos;
        });
        EXPECT_EQ(reported, c.sent.empty());
    }
}

// The processor's words, read and written inline in a plain turn, are their
// two bytes through the full map, as a board with its accesses traced takes
// them: in RAM, in ROM, across the edges of the ports' space and at FFFF.
TEST_F(DotMatrixTest, WordsReadAndWriteAsTheirBytes) {
    const int32_t reads[] = {0x0000, 0x1FFE, 0x1FFF, 0x27FF, 0x2800, 0x2FFF, 0x3000,
                             0x37FF, 0x3FFF, 0x4000, 0xBFFF, 0xFFFE, 0xFFFF};
    const int32_t writes[] = {0x0000, 0x1FFE, 0x1FFF, 0x27FF, 0x2800, 0x2FFF,
                              0x37FF, 0x3FFF, 0x4000, 0xFFFE, 0xFFFF};
    std::vector<uint8_t> code;
    const auto extended = [&](int32_t op, int32_t address) {
        code.insert(code.end(), {uint8_t(op), uint8_t(address >> 8), uint8_t(address)});
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        extended(0xFC, reads[i]);                 // LDD >address
        extended(0xFD, 0x0100 + int32_t(i) * 2);  // STD >$0100+2i
    }
    for (size_t i = 0; i < std::size(writes); ++i) {
        extended(0xCC, 0xA55A ^ int32_t(i * 0x1111));  // LDD #value
        extended(0xFD, writes[i]);                     // STD >address
    }
    code.insert(code.end(), {0x20, 0xFE});  // BRA *
    // Every ROM byte from 4000 on tells its address; the program at C000.
    std::vector<uint8_t> image(0xC000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + 5);
    std::copy(code.begin(), code.end(), image.begin() + 0x8000);
    image[0xBFFE] = 0xC0;
    image[0xBFFF] = 0x00;
    WriteRom("words0.bin", {image.begin(), image.begin() + 0x8000});
    WriteRom("words1.bin", {image.begin() + 0x8000, image.end()});

    core::MessageLog refLog{tech};
    DotMatrixBoard ref(refLog, debug, errors, boxes);
    for (DotMatrixBoard* b : {&board, &ref}) {
        ASSERT_TRUE(b->LoadDotMatrixROM(folder.Path(), {"words0.bin", "words1.bin"}));
        b->ResetDotMatrix();
        for (size_t a = 0; a < size_t(kRAMSize); ++a) b->RAM()[a] = uint8_t(a * 7 + 3);
        b->SendToDotMatrix(0x81);
        b->SendToDotMatrix(0x42);
    }
    debugger::DebuggerState& second = debug.SecondDebugState;
    for (int32_t turn = 0; turn < 10; ++turn) {
        second.RTrace = second.WTrace = 0;
        ASSERT_TRUE(board.RunTurn());
        second.RTrace = second.WTrace = 1;
        ASSERT_TRUE(ref.RunTurn());
        ASSERT_EQ(BoardCells(board, true), BoardCells(ref, true)) << "turn " << turn;
        ASSERT_EQ(board.State().FrameBuf, ref.State().FrameBuf) << "turn " << turn;
    }
    second.RTrace = second.WTrace = 0;
    ASSERT_EQ(board.CPU().regs.pc, 0xC000 + int32_t(code.size()) - 2) << "the program ran out";
    const std::span<const uint8_t> ram = std::as_const(board).RAM();
    const auto stored = [&](size_t i) { return (ram[0x100 + i * 2] << 8) | ram[0x101 + i * 2]; };
    EXPECT_EQ(stored(2), (uint8_t(0x1FFF * 7 + 3) << 8) | 0) << "RAM, then the status port";
    EXPECT_EQ(stored(5), 0x81) << "the ring's byte after 2FFF";
    EXPECT_EQ(stored(6), 0x4200) << "the ring's next byte, then nothing";
    EXPECT_EQ(stored(12), image[0xBFFF] << 8 | 3) << "FFFF, then RAM's first byte";
    EXPECT_EQ(board.Status(), (0xA55A ^ 0x2222) & 0xFF) << "the status port, after RAM's last";
    EXPECT_EQ(board.State().FrameBuf[0], (0xA55A ^ 0x3333) & 0xFF) << "the display port's byte";
    EXPECT_EQ(board.State().FrameBuf[1], (0xA55A ^ 0x4444) >> 8);
    EXPECT_EQ(ram[0], (0xA55A ^ 0xAAAA) & 0xFF) << "a word at FFFF ends in RAM";
}

// The parked turns are exactly the turns an eager board spends going round
// its polling loop before the timer's NMI (or a byte) takes it out, for
// every slice count a turn can start from, every timer count near its
// deadline (so the deadline falls on a turn's last step, just before it and
// just after it) and both places in a loop; and as many turns run late in
// one go leave the board as they would have one by one.
TEST_F(DotMatrixTest, ParkedTurnsAreTheEagerBoardsQuietTurns) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;  // from C000; the loop is at C006
        std::vector<int32_t> places;
    };
    // LDS #$1F00; ORCC #$10 (IRQ masked, so a pending byte leaves it parked)
    const std::vector<uint8_t> kStart = {0x10, 0xCE, 0x1F, 0x00, 0x1A, 0x10};
    const auto with = [&](std::vector<uint8_t> loop) {
        std::vector<uint8_t> code = kStart;
        code.insert(code.end(), loop.begin(), loop.end());
        return code;
    };
    const Case cases[] = {
        {"BRA *", with({0x20, 0xFE}), {0xC006}},
        {"TST extended, BEQ", with({0x7D, 0x01, 0x11, 0x27, 0xFB}), {0xC006, 0xC009}},
        {"TST direct, BNE", with({0x0D, 0x11, 0x26, 0xFC}), {0xC006, 0xC008}},
    };
    DotMatrixBoard eager(log, debug, errors, boxes);
    eager.SetEager(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> code = c.code;
        code.resize(0x50, 0x12);
        code.insert(code.end(), {0xB7, 0x38, 0x00, 0x3B});  // NMI: STA $3800; RTI
        LoadProgram(code, 0xC050, 0xC050);
        ASSERT_TRUE(eager.LoadDotMatrixROM(folder.Path(), {"dmd.bin"}));
        // TST <$11 reads 0111 (dp 1); the BNE loop goes round on a set byte.
        const bool bne = c.code[kStart.size()] == 0x0D;
        int64_t counted = 0;
        for (const int32_t place : c.places) {
            // A turn starts below 7 after a skip; in debt after a stop; at
            // 50 or more when nothing ran it down.
            for (const int32_t slice : {-60, -3, 0, 1, 2, 3, 4, 5, 6, 49, 50, 97})
                for (int32_t timer = 0; timer < kNmiPeriod;
                     timer += timer < 4 || timer >= 930 ? 1 : 463) {
                    for (DotMatrixBoard* b : {&board, &eager}) {
                        b->ResetDotMatrix();
                        b->RAM()[0x111] = bne ? 1 : 0;
                        if (bne) b->CPU().regs.dp = 1;
                        b->SendToDotMatrix(7);  // pending under the mask
                        cpu6809::M6809Registers& r = b->CPU().regs;
                        r.S = 0x1F00;
                        r.I = cpu6809::Flag::I;
                        r.Z = bne ? 0 : cpu6809::Flag::Z;
                        r.pc = place;
                        r.SliceCycles = slice;
                        b->Interrupts().NmiTimer = timer;
                    }
                    const int32_t parked = board.ParkedTurns();
                    // The eager board's turns until one leaves the loop
                    // or counts the timer past its deadline.
                    int32_t quiet = 0;
                    for (; quiet <= parked; ++quiet) {
                        const int32_t timerBefore = eager.Interrupts().NmiTimer;
                        const int32_t totalBefore = eager.CPU().regs.TotalCycles;
                        eager.RunTurn();
                        const cpu6809::M6809Registers& r = eager.CPU().regs;
                        const bool inLoop = std::ranges::find(c.places, r.pc) != c.places.end();
                        if (!inLoop || r.S != 0x1F00 ||
                            eager.Interrupts().NmiTimer - timerBefore !=
                                r.TotalCycles - totalBefore)
                            break;
                    }
                    ASSERT_EQ(parked, quiet)
                        << "pc " << place << " slice " << slice << " timer " << timer;
                    counted += parked;
                    // The parked turns late, then the one that was not.
                    board.RunParkedTurns(parked);
                    board.RunTurn();
                    ASSERT_EQ(BoardCells(board, true), BoardCells(eager, true))
                        << "pc " << place << " slice " << slice << " timer " << timer;
                }
        }
        EXPECT_GT(counted, 1000);
    }
    // A stopped board's turns only add to its debt, however many run late.
    board.Stop();
    board.CPU().regs.SliceCycles = 10;
    EXPECT_EQ(board.ParkedTurns(), kParkedForever);
    board.RunParkedTurns(kMaxTurnDebt / kTurnCycles + 5);
    EXPECT_EQ(board.CPU().regs.SliceCycles, -kMaxTurnDebt);
    // Eager, or with the second debugger tracing, nothing is parked.
    board.ResetDotMatrix();
    board.RAM()[0x111] = 1;
    board.CPU().regs.dp = 1;
    board.CPU().regs.pc = 0xC006;
    ASSERT_GT(board.ParkedTurns(), 10);
    board.SetEager(true);
    EXPECT_EQ(board.ParkedTurns(), 0);
    board.SetEager(false);
    debug.SecondDebugState.STrace = 1;
    EXPECT_EQ(board.ParkedTurns(), 0);
    debug.SecondDebugState.STrace = 0;
    // Any one watch or access trace on the board parks nothing, unless the
    // board's debugging is disabled.
    debugger::DebuggerState& second = debug.SecondDebugState;
    std::vector<std::pair<std::string, int32_t*>> switches = {{"read trace", &second.RTrace},
                                                              {"write trace", &second.WTrace}};
    for (size_t i = 0; i < second.ReadWatches.size(); ++i) {
        switches.emplace_back("read watch " + std::to_string(i), &second.ReadWatches[i].Enabled);
        switches.emplace_back("write watch " + std::to_string(i), &second.WriteWatches[i].Enabled);
    }
    for (const auto& [name, on] : switches) {
        *on = 1;
        EXPECT_EQ(board.ParkedTurns(), 0) << name;
        debug.DebugDisabled[1] = 1;
        EXPECT_GT(board.ParkedTurns(), 10) << name << ", the board's debugging disabled";
        debug.DebugDisabled[1] = 0;
        *on = 0;
    }
    EXPECT_GT(board.ParkedTurns(), 10);
}

// The parked count is remembered between a turn and the late turns the
// main board runs: whatever could change it in between must be seen. Two
// boards are set up alike, parked in a TST/BEQ loop; one counts before the
// change and one only after it, and both must count alike, run the same
// turns late and then leave the same board as an eager one. The change
// must matter: the count after it differs from the one before.
TEST_F(DotMatrixTest, ARememberedParkedCountSeesEveryChangeMadeWhileParked) {
    // LDS #$1F00; C004 TST $0111; BEQ C004; then INC $0120 and round again.
    // IRQ at C040 stores the byte read at 0111; NMI at C050 acknowledges.
    std::vector<uint8_t> code = {0x10, 0xCE, 0x1F, 0x00, 0x7D, 0x01, 0x11, 0x27, 0xFB,
                                 0x7C, 0x01, 0x20, 0x7F, 0x01, 0x11, 0x20, 0xF3};
    code.resize(0x40, 0x12);
    code.insert(code.end(), {0xB6, 0x30, 0x00, 0xB7, 0x01, 0x11, 0x3B});
    code.resize(0x50, 0x12);
    code.insert(code.end(), {0xB7, 0x38, 0x00, 0x3B});
    LoadProgram(code, 0xC040, 0xC050);
    struct Case {
        const char* name;
        bool irqMasked;  // parked with a byte pending under the mask
        std::function<void(DotMatrixBoard&)> change;
    };
    debugger::DebuggerState& second = debug.SecondDebugState;
    const Case cases[] = {
        {"a read watch set on the tested byte", false,
         [&](DotMatrixBoard&) {
             second.ReadWatches[2].Enabled = 1;
             second.ReadWatches[2].Address = 0x0111;
         }},
        {"the main debugger's PC break set", false,
         [&](DotMatrixBoard&) { debug.MainDebugState.BreakPCEnabled = 1; }},
        {"the board's instruction trace", false, [&](DotMatrixBoard&) { second.STrace = 1; }},
        {"a byte arriving", false, [](DotMatrixBoard& b) { b.SendToDotMatrix(0x41); }},
        {"the IRQ mask cleared", true, [](DotMatrixBoard& b) { b.CPU().regs.I = 0; }},
        {"the tested byte set", false, [](DotMatrixBoard& b) { b.RAM()[0x111] = 1; }},
        {"the timer moved on", false, [](DotMatrixBoard& b) { b.Interrupts().NmiTimer += 400; }},
        {"the tested byte written through the map", false,
         [](DotMatrixBoard& b) { b.DotMatrixWrite8(0x0111, 1); }},
        {"a reset", false, [](DotMatrixBoard& b) { b.ResetDotMatrix(); }},
        {"a stop", false, [](DotMatrixBoard& b) { b.Stop(); }},
        {"made eager", false, [](DotMatrixBoard& b) { b.SetEager(true); }},
        {"a new ROM", false,
         [&](DotMatrixBoard& b) {
             std::vector<uint8_t> image(0x4000, 0x12);
             image[0x3FFE] = 0xC0;
             WriteRom("other.bin", image);
             ASSERT_TRUE(b.LoadDotMatrixROM(folder.Path(), {"other.bin"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotMatrixBoard early(log, debug, errors, boxes);
        DotMatrixBoard late(log, debug, errors, boxes);
        DotMatrixBoard eager(log, debug, errors, boxes);
        eager.SetEager(true);
        for (DotMatrixBoard* b : {&early, &late, &eager}) {
            ASSERT_TRUE(b->LoadDotMatrixROM(folder.Path(), {"dmd.bin"}));
            b->ResetDotMatrix();
            if (c.irqMasked) b->SendToDotMatrix(0x41);
            cpu6809::M6809Registers& r = b->CPU().regs;
            r.S = 0x1F00;
            r.I = c.irqMasked ? cpu6809::Flag::I : 0;
            r.Z = cpu6809::Flag::Z;
            r.pc = 0xC004;
            b->Interrupts().NmiTimer = 100;
        }
        const int32_t before = early.ParkedTurns();
        ASSERT_GT(before, 10);
        for (DotMatrixBoard* b : {&early, &late, &eager}) c.change(*b);
        const int32_t after = late.ParkedTurns();
        EXPECT_NE(after, before) << "the change does not matter";
        ASSERT_EQ(early.ParkedTurns(), after);
        const int32_t turns = std::min(after, 30);
        early.RunParkedTurns(turns);
        late.RunParkedTurns(turns);
        for (int32_t i = 0; i < turns; ++i) eager.RunTurn();
        ASSERT_EQ(BoardCells(early, true), BoardCells(late, true));
        ASSERT_EQ(BoardCells(early, true), BoardCells(eager, true));
        for (int32_t i = 0; i < 40; ++i) {
            early.RunTurn();
            eager.RunTurn();
        }
        ASSERT_EQ(BoardCells(early, true), BoardCells(eager, true));
        second = {.BreakPCBank = 0};
        debug.MainDebugState = {};
    }
}

// The Scorpion 2 demo's display program draws each character of the text
// it is sent from its font: a 3 x 5 glyph in a 4-dot cell from column 0,
// each glyph row two display rows tall from row 6.
TEST_F(DotMatrixTest, TheDemoProgramDrawsCapitalsWithTheirOwnShapes) {
    const auto demo = std::filesystem::path(ORVEX_BINARY_DIR) / "demo";
    ASSERT_TRUE(board.LoadDotMatrixROM(demo, {"orvex_scorp2_dmd_demo.bin"}));
    board.ResetDotMatrix();
    const std::string text = "NMHW";
    board.SendToDotMatrix(0x80);
    for (const char c : text) board.SendToDotMatrix(c);
    for (int i = 0; i < 200000; ++i) {
        board.CPU().Execute6809();
        board.CheckInterrupts();
    }
    // A glyph's rows as the display shows them, bit 2 its left column;
    // both display rows of a glyph row must agree.
    const auto glyph = [&](size_t at) {
        std::array<int, 5> rows{};
        for (size_t g = 0; g < rows.size(); ++g) {
            for (size_t c = 0; c < 3; ++c) {
                const size_t column = 4 * at + c;
                const uint8_t top = board.Dots().DotMatrixDots[(6 + 2 * g) * kColumns + column];
                const uint8_t bottom = board.Dots().DotMatrixDots[(7 + 2 * g) * kColumns + column];
                EXPECT_EQ(top, bottom) << text[at] << " row " << g;
                rows[g] |= top << (2 - c);
            }
        }
        return rows;
    };
    const std::array<int, 5> n = glyph(0);
    // A capital N stands on two stems the glyph's full height; a lowercase
    // n's right stem starts a row down.
    for (size_t g = 0; g < n.size(); ++g) EXPECT_EQ(n[g] & 0b101, 0b101) << "N row " << g;
    for (size_t other = 1; other < text.size(); ++other)
        EXPECT_NE(glyph(other), n) << "N drawn as " << text[other];
}

TEST(DotMatrixNames, AddressNamesOfTheTraceViews) {
    struct Case {
        int32_t address;
        const char* read;
        const char* write;
    };
    const Case cases[] = {{0x0010, "RAM\t", "RAM\t"},        {0x2000, "UNKNOWN!", "Status\t"},
                          {0x2800, "UNKNOWN!", "Display\t"}, {0x3000, "READ BUF", "UNKNOWN! "},
                          {0x3800, "UNKNOWN!", "Clear IRQ"}, {0x4000, "ROM\t", "ROM!\t"},
                          {0x2001, "UNKNOWN!", "UNKNOWN! "}};
    for (const Case& c : cases) {
        EXPECT_EQ(DotMatrixReadMemLookup(c.address), c.read) << c.address;
        EXPECT_EQ(DotMatrixWriteMemLookup(c.address), c.write) << c.address;
    }
}

}  // namespace
}  // namespace orvex::dotmatrix::test
