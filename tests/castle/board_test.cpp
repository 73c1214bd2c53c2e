// The Castle board as a whole: reset, our test program running frame by
// frame, the halts (SLP, undefined opcodes), single steps, the speed retune
// on the injected clock, the interrupt poll and the lamp update.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "castle/castle_fixture.h"

namespace orvex::castle::test {
namespace {

class CastleBoardTest : public CastleFixture {};

TEST_F(CastleBoardTest, ResetFillsTablesClearsInternalRamAndStartsAtTheVector) {
    memory->RAMSpace[0x0050] = 0x12;
    memory->RAMSpace[0x4000] = 0x34;
    opTables.OpNames[0][0x18] = "OLD";
    Program({});
    EXPECT_EQ(Regs().PC, 0x8000);
    EXPECT_EQ(Regs().I, cpu6303::Flag::I);
    EXPECT_EQ(Regs().Running, 0);
    EXPECT_EQ(memory->RAMSpace[0x0050], 0);
    EXPECT_EQ(memory->RAMSpace[0x4000], 0x34);  // external RAM survives resets
    EXPECT_EQ(opTables.OpNames[0][0x18], "XGDX");
    EXPECT_EQ(debug.Tables.Mnemonic[0x18], "XGDX");
    EXPECT_TRUE(Logged("INITIALISE: \tOpcode Tables Loaded"));
    EXPECT_TRUE(Logged("INITIALISE: \tHD6303Y CPU Reset OK"));
}

TEST_F(CastleBoardTest, TestProgramPassesAndRunsFramesOf34400Cycles) {
    TestProgram();
    ASSERT_TRUE(board->Start());
    EXPECT_TRUE(Logged("RUNNING: \tm6800 STARTED"));
    EXPECT_EQ(log.OutputBox(), "Castle1 STARTED");
    std::vector<int32_t> frameEnds;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(board->RunSlice(), boards::SliceEnd::EventPump);
        frameEnds.push_back(Regs().TotalCycles);
    }
    EXPECT_EQ(memory->RAMSpace[0x40], 0x55) << "failed check " << int{memory->RAMSpace[0x41]};
    for (size_t i = 1; i < frameEnds.size(); ++i) {
        const int32_t span = frameEnds[i] - frameEnds[i - 1];
        EXPECT_GE(span, kCastleStartCyclesPerFrame);
        EXPECT_LT(span, kCastleStartCyclesPerFrame + 12);
    }
    EXPECT_EQ(frames.frames, 5);
    EXPECT_EQ(board->Loop().FrameCounter, 5);
    const int count = memory->RAMSpace[0x4000] * 256 + memory->RAMSpace[0x4001];
    EXPECT_GT(count, 200);             // the main loop counts its spans
    EXPECT_NE(Regs().Cells[0x02], 0);  // Port1 holds the walking bit
    board->Stop();
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_EQ(log.LastLine(), "STOPPED: \tm6800 STOPPED");
}

TEST_F(CastleBoardTest, SlpAndUndefinedOpcodesHaltTheLoopWithTheirLines) {
    Program({0x1A, 0x4C, 0x00});
    ASSERT_TRUE(board->Start());
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_TRUE(Logged(std::string(cpu6303::kSleepLine)));
    EXPECT_EQ(Regs().PC, 0x8001);
    ASSERT_TRUE(board->Start());  // running again continues after the SLP
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_EQ(Regs().A, 1);
    EXPECT_TRUE(Logged("CORE ERR\tZERO Cycles detected8003"));
}

TEST_F(CastleBoardTest, SingleStepRunsOneInstructionAndLogsNoStop) {
    Program({0x86, 0x42, 0x4C});
    board->SingleStep();
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stepped);
    EXPECT_EQ(Regs().A, 0x42);
    EXPECT_EQ(Regs().PC, 0x8002);
    EXPECT_FALSE(board->Running());
    EXPECT_FALSE(Logged("RUNNING: \tm6800 STARTED"));
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_FALSE(Logged("STOPPED: \tm6800 STOPPED"));
    EXPECT_EQ(frames.frames, 1);
}

TEST(CastleSpeed, TheLadderAddsItsStepsAndClamps) {
    struct Row {
        float ratio;
        int32_t change;
    };
    const Row rows[] = {{5.0f, -2677}, {4.0f, -1677}, {1.2f, -27}, {1.0f, 27},   {0.95f, 27},
                        {0.9f, 27},    {0.75f, 152},  {0.5f, 452}, {0.45f, 952}, {-1.0f, 952}};
    for (const Row& row : rows)
        EXPECT_EQ(CastleSpeedStep(34400, row.ratio), 34400 + row.change) << row.ratio;
    EXPECT_EQ(CastleSpeedStep(95900, 0.1f), kCastleMaxCyclesPerFrame);
    EXPECT_EQ(CastleSpeedStep(150, 5.0f), machine::kMinCyclesPerFrame);
}

TEST_F(CastleBoardTest, RetuneFollowsTheInjectedClock) {
    TestProgram();
    run.AutoSpeed = 0;
    ASSERT_TRUE(board->Start());
    board->RunSlice();
    board->RunSlice();
    EXPECT_EQ(run.CyclesPerFrame, kCastleStartCyclesPerFrame);  // the clock stood still
    clock.Advance(std::chrono::milliseconds(50));
    board->RunSlice();
    EXPECT_EQ(run.CyclesPerFrame, 16666);
    EXPECT_EQ(board->Loop().Castle1FPSDefault, 60);
    run.AutoSpeed = 1;
    clock.Advance(std::chrono::milliseconds(50));
    board->RunSlice();
    // One frame of 16,666 cycles ran in the window: a third of real speed.
    EXPECT_NEAR(board->Speed().ShownSpeed, 16666.0f / 50000.0f, 0.01f);
    EXPECT_EQ(run.CyclesPerFrame, 16666 + 952);
}

TEST_F(CastleBoardTest, PiaIrqBIsTakenWhenUnmaskedAndDroppedWhileMasked) {
    Program({0x01, 0x01, 0x0E, 0x01, 0x01}, 0x9000);
    Regs().S = 0x47FF;
    board->PIA().PIAs[1].IRQA = 1;  // ignored by the mask
    board->SingleStep();
    board->RunSlice();
    EXPECT_EQ(board->IrqEntries(), 0);
    board->PIA().PIAs[1].IRQB = 1;
    board->SingleStep();
    board->RunSlice();  // I is set: the request is dropped
    EXPECT_EQ(board->IrqEntries(), 0);
    board->SingleStep();
    board->RunSlice();  // CLI, then the request is taken in the same pass
    EXPECT_EQ(board->IrqEntries(), 1);
    EXPECT_EQ(run.IrqSource, 2);
    EXPECT_EQ(Regs().PC, 0x9000);
    EXPECT_EQ(Regs().S, 0x47F8);
    EXPECT_EQ(memory->RAMSpace[0x47FF], 0x03);  // return address 8003, low byte on top
    EXPECT_EQ(memory->RAMSpace[0x47FE], 0x80);
    EXPECT_EQ(memory->RAMSpace[0x47F9] & 0xC0, 0);
    EXPECT_EQ(Regs().I, cpu6303::Flag::I);

    debug.HaltOnIRQ = 1;
    board->PTM().PTMs[0].Status = 0x80;
    Regs().I = 0;
    ASSERT_TRUE(board->Start());
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_EQ(run.IrqSource, 3);
    EXPECT_EQ(log.OutputBox(), "IRQ Called by PTM IRQ");
}

// The settled shortcut and the quiet passes against the eager reference:
// both boards end every slice in the same state. With IRQB standing (masked
// or taken) every pass polls; with nothing offered the passes run quiet,
// past a second's roll-over, through speed windows that retune the frame
// mid-frame (automatic speed) and with a zero-cycle step that halts.
TEST_F(CastleBoardTest, SettledAndQuietPassesMatchTheEagerReference) {
    struct Case {
        const char* name;
        const char* program;  // the test program, our demo or "irq loop"
        int irqb;             // PIA 1's IRQB output, which nothing in the run moves
        bool autoSpeed;
        int frames;
        bool halts;  // a BRA into an undefined opcode after some frames
    };
    const Case cases[] = {
        {"IRQB standing, masked", "castle_test.bin", 1, false, 4, false},
        {"IRQB standing, taken", "irq loop", 1, false, 4, false},
        {"quiet, fixed speed", "castle_test.bin", 0, false, 80, false},
        {"quiet, automatic speed", "castle_test.bin", 0, true, 80, false},
        {"quiet, zero-cycle halt", "castle_test.bin", 0, false, 3, true},
        {"demo, quiet, automatic speed", "orvex_castle_demo.bin", 0, true, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Board : CastleFixture {
            void TestBody() override {}
        };
        Board eager;
        Board lazy;
        for (Board* f : {&eager, &lazy}) {
            if (std::string_view(c.program) == "castle_test.bin") {
                f->TestProgram();
            } else if (std::string_view(c.program) == "irq loop") {
                // LDS #47FF, CLI, then INC 4001 for ever; the handler at
                // 8010 counts in 4000 and returns, to be taken again.
                f->Program({0x8E, 0x47, 0xFF, 0x0E, 0x7C, 0x40, 0x01, 0x20, 0xFB, 0x01,
                            0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x7C, 0x40, 0,    0x3B},
                           0x8010);
            } else {
                f->board->SetRomFolder(std::filesystem::path(ORVEX_BINARY_DIR) / "demo");
                f->board->SetProgramRomNames({c.program, "", "", ""});
                ASSERT_TRUE(f->board->LoadROMs());
                f->board->Reset();
            }
            chips::PIAState& p1 = f->board->PIA().PIAs[1];
            p1.IRQB = c.irqb;
            p1.CRA = 0x3C;  // CA2 an output held high
            f->board->PIA().PIAs[2].CA2Out = 1;
            f->run.AutoSpeed = c.autoSpeed ? 1 : 0;
            ASSERT_TRUE(f->board->Start());
        }
        // The lines after the start: those before name each board's folder.
        const size_t startLines = eager.log.OutPutList().size();
        ASSERT_EQ(startLines, lazy.log.OutPutList().size());
        auto linesSinceStart = [&](const Board& f) {
            const auto& list = f.log.OutPutList();
            return std::vector<std::string>(list.begin() + static_cast<std::ptrdiff_t>(startLines),
                                            list.end());
        };
        eager.board->SetEagerPasses(true);
        for (int frame = 0; frame < c.frames; ++frame) {
            if (c.halts && frame == 2) {
                for (Board* f : {&eager, &lazy}) {
                    // The main loop's first byte becomes an undefined opcode.
                    f->memory->ROMSpace[f->Regs().PC] = 0x00;
                }
            }
            for (Board* f : {&eager, &lazy}) f->clock.Advance(std::chrono::milliseconds(20));
            ASSERT_EQ(eager.board->RunSlice(), lazy.board->RunSlice()) << "frame " << frame;
            const auto& a = eager.Regs();
            const auto& b = lazy.Regs();
            ASSERT_EQ((std::vector<int>{a.PC, a.S, a.X, a.A, a.B, a.ComposeCC(), a.TotalCycles,
                                        a.InstrCycles}),
                      (std::vector<int>{b.PC, b.S, b.X, b.A, b.B, b.ComposeCC(), b.TotalCycles,
                                        b.InstrCycles}));
            const CastleLoopCounters& x = eager.board->Loop();
            const CastleLoopCounters& y = lazy.board->Loop();
            ASSERT_EQ((std::vector<int>{x.FrameCycleCount, x.SecondCycleCount, x.FrameCounter,
                                        x.FramesPerEmuSecond, x.WindowStartCycles,
                                        eager.run.CyclesPerFrame}),
                      (std::vector<int>{y.FrameCycleCount, y.SecondCycleCount, y.FrameCounter,
                                        y.FramesPerEmuSecond, y.WindowStartCycles,
                                        lazy.run.CyclesPerFrame}));
            EXPECT_EQ(x.ShownSpeed, y.ShownSpeed);
            EXPECT_EQ(eager.strobe.CurrentStrobe, lazy.strobe.CurrentStrobe);
            EXPECT_EQ(eager.strobe.StrobeOnTime, lazy.strobe.StrobeOnTime);
            EXPECT_EQ(eager.board->IrqEntries(), lazy.board->IrqEntries());
            EXPECT_EQ(eager.memory->RAMSpace, lazy.memory->RAMSpace);
            EXPECT_EQ(linesSinceStart(eager), linesSinceStart(lazy));
            EXPECT_EQ(eager.board->Running(), lazy.board->Running());
        }
        EXPECT_EQ(lazy.strobe.CurrentStrobe, 3);
        if (std::string_view(c.program) == "irq loop") {
            EXPECT_GT(lazy.board->IrqEntries(), 1000) << eager.board->IrqEntries();
        }
        if (c.halts) {
            EXPECT_FALSE(lazy.board->Running());
        } else {
            EXPECT_EQ(lazy.frames.frames, c.frames);
        }
        if (c.frames > 30) {
            EXPECT_GT(lazy.board->Loop().FramesPerEmuSecond, 0);
        }
    }
}

TEST_F(CastleBoardTest, LampUpdateLightsDrivenLampsAndDimsThemWhilePaying) {
    render::LampRecord& lamp = layout.Lamps[3];
    lamp.LampGlowTime = 63;  // one cycle of on-time per level
    lamp.LampOnTime = 1000;
    board->Castle1LampDispUpdate();
    EXPECT_EQ(lamp.LampLevel, 63);
    EXPECT_EQ(lamp.LampLit, 1);
    EXPECT_EQ(lamp.LampBrightness, 255);
    EXPECT_EQ(layout.Lamps[4].LampLit, 0);

    solenoids.At(2, 0).CoinActive = 1;
    lamp.LampPrevLevel = 0;
    board->Castle1LampDispUpdate();
    EXPECT_GE(lamp.LampBrightness, 191);
    EXPECT_LE(lamp.LampBrightness, 211);

    lamp.LampOnTime = 0;
    lamp.LampOnTimeHeld = 0;
    lamp.LampOffTime = 1;
    lamp.LampFadeTime = 63;
    lamp.LampStoredLevel = 0;
    board->Castle1LampDispUpdate();
    EXPECT_EQ(lamp.LampLit, 0);

    render::Segs7Record& digit = layout.Segs7[7];
    digit.Segs7SegOnTime[2] = 5000;
    board->Castle1LampDispUpdate();
    EXPECT_EQ(digit.Segs7SegLevel[2], 15);
    EXPECT_EQ(digit.Segs7SegBright[2], 15 * 2 + 192);
    EXPECT_EQ(frames.frames, 4);
    EXPECT_EQ(board->Loop().FrameCounter, 4);
}

}  // namespace
}  // namespace orvex::castle::test
