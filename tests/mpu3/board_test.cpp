// The MPU3 board: the crasm-assembled test program on the board, the run
// loop's interrupts and halts, the speed ladder, the ROM and RAM images,
// the board's state, and orvex-headless --tech 1.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cpu6809/ram_image.h"
#include "debugger/windows/main_debug_model.h"
#include "emulator/mpu3sys83_kit.h"
#include "headless/headless_runner.h"
#include "mpu3/mpu3_fixture.h"
#include "savestate/machine_stream.h"

namespace orvex::mpu3::test {
namespace {

class Mpu3Board : public Mpu3Fixture {};

constexpr int kSwCol = 0x20;
constexpr int kIrqs = 0x10;

// The program strobes the lamps, reads each switch column, takes the PTM's
// interrupt every 1000 cycles and writes the displays.
TEST_F(Mpu3Board, TheTestProgramDrivesLampsSwitchesInterruptsAndDisplays) {
    Switch(2 * 8 + 5).State = 1;  // strobe 2, bit 5
    Switch(6 * 8 + 7).State = 1;  // strobe 6, bit 7
    TestProgram();
    RunFrames(20);
    const auto& ram = Mem().RAMSpace;
    EXPECT_EQ(ram[kSwCol + 2], 0x20);
    EXPECT_EQ(ram[kSwCol + 6], 0x80);
    EXPECT_EQ(ram[kSwCol + 0], 0x00);
    const int irqs = ram[kIrqs] * 256 + ram[kIrqs + 1];
    EXPECT_GT(irqs, 100);
    EXPECT_EQ(Board().IrqEntries(), irqs);
    const auto& lamps = emu->Layout.Lamps;
    EXPECT_GT(lamps[2 * 8 + 5].LampLevel, 0) << "the switch's lamp";
    EXPECT_GT(lamps[6 * 8 + 7].LampLevel, 0);
    EXPECT_GT(lamps[3 * 8 + 0].LampLevel, 0) << "bit 0 of every column";
    EXPECT_LE(lamps[3 * 8 + 5].LampLevel, 0) << "an open switch's lamp stays dark";
    EXPECT_EQ(lamps[64 + 2 * 8 + 5].LampLevel, lamps[2 * 8 + 5].LampLevel);
    EXPECT_NE(Board().AlphaText().find("MPU3 TEST"), std::string::npos) << Board().AlphaText();
    bool anySegment = false;
    for (size_t d = 0; d < 8; ++d)
        for (int32_t lit : emu->Layout.Segs7[d].Segs7SegLit) anySegment = anySegment || lit != 0;
    EXPECT_TRUE(anySegment);
}

// The board's quiet runs and deferred parts give, frame for frame, what
// clocking every part every pass gives: the same state, strobe and lamps,
// on our test program and on our demo game, whose lamp sweep runs on
// through its PIA accesses; a coin, and START on the demo.
TEST(Mpu3Lazy, QuietRunsMatchTheEagerBoard) {
    struct Rig : Mpu3Fixture {
        void TestBody() override {}
        using Mpu3Fixture::Board;
        using Mpu3Fixture::Demo;
        using Mpu3Fixture::emu;
        using Mpu3Fixture::frames;
        using Mpu3Fixture::Mpu3Setup;
        using Mpu3Fixture::Switch;
        using Mpu3Fixture::TestProgram;
    };
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "test program");
        Rig eager;
        Rig lazy;
        eager.Board().SetEager(true);
        for (Rig* rig : {&eager, &lazy}) {
            if (demo) {
                rig->Demo();
            } else {
                rig->Switch(2 * 8 + 5).State = 1;
                rig->TestProgram();
            }
            ASSERT_TRUE(rig->Board().Start());
        }
        for (int frame = 0; frame < 40; ++frame) {
            for (Rig* rig : {&eager, &lazy}) {
                if (frame == 10) rig->Board().InsertCoin(demo ? 1 : 4);
                if (demo && frame == 22) rig->Switch(2).State = 1;
                if (demo && frame == 24) rig->Switch(2).State = 0;
                const int64_t until = rig->frames.frames + 1;
                while (rig->frames.frames < until && rig->Board().Running())
                    rig->Board().RunSlice();
            }
            ASSERT_EQ(lazy.Board().CPU().regs.TotalCycles, eager.Board().CPU().regs.TotalCycles)
                << "frame " << frame;
            ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) ==
                        orvex::test::MachineStream(*eager.emu))
                << "frame " << frame;
            const machine::LampStrobe& x = lazy.emu->Strobe;
            const machine::LampStrobe& y = eager.emu->Strobe;
            ASSERT_EQ(x.CurrentStrobe, y.CurrentStrobe) << "frame " << frame;
            ASSERT_EQ(x.PreviousStrobe, y.PreviousStrobe);
            ASSERT_EQ(x.LastStrobeChange, y.LastStrobeChange);
            ASSERT_EQ(x.StrobeOnTime, y.StrobeOnTime);
            ASSERT_EQ(x.StrobeCycles, y.StrobeCycles);
            for (size_t i = 0; i < 64; ++i) {
                const auto& a = lazy.emu->Layout.Lamps[i];
                const auto& b = eager.emu->Layout.Lamps[i];
                ASSERT_EQ(a.LampOnTime, b.LampOnTime) << "lamp " << i << " frame " << frame;
                ASSERT_EQ(a.LampOffTime, b.LampOffTime) << "lamp " << i;
                ASSERT_EQ(a.LampOnTimeHeld, b.LampOnTimeHeld) << "lamp " << i;
                ASSERT_EQ(a.LampLevel, b.LampLevel) << "lamp " << i;
            }
        }
    }
}

// No device raises the NMI, but a restored state can hold one pending: its
// entry counts as an NMI, not as an IRQ.
TEST_F(Mpu3Board, AnNMIEntryIsCountedApartFromTheIRQs) {
    Program({0x20, 0xFE});  // BRA *
    Mem().ROMSpace[0xFFFC] = 0xC0;
    Mem().ROMSpace[0xFFFD] = 0x00;
    Board().Interrupts().NmiPending = 1;
    RunFrames(1);
    EXPECT_EQ(Board().NmiEntries(), 1);
    EXPECT_EQ(Board().IrqEntries(), 0);
    const std::vector<boards::NamedValue> counters = Board().Counters();
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters[0].Name, "nmi_entries");
    EXPECT_EQ(counters[0].Value, 1);
    EXPECT_EQ(counters[1].Name, "irq_entries");
    EXPECT_EQ(counters[1].Value, 0);
}

// The reset's steps bring the chips and the processor to power-on; the
// interrupt requests and lines, the loop's counters and the speed meter
// are none of them and stay as they were.
TEST_F(Mpu3Board, TheResetLeavesTheInterruptsTheLoopCountersAndTheSpeedMeter) {
    TestProgram();
    ASSERT_TRUE(Board().Start());
    RunFrames(8);
    Board().Stop();
    Board().RunSlice();
    Board().Interrupts() = {1, 1, 1, 1};
    Board().Loop().TriacByte = 0x5A;  // as the last PIA 1 write left it
    const auto cells = [](auto& record) {
        std::vector<double> values;
        record.Visit([&](int, const char*, auto& cell) { values.push_back(double(cell)); });
        return values;
    };
    const std::vector<double> loop = cells(Board().Loop());
    ASSERT_GT(Board().Loop().PassCount, 0);
    ASSERT_GT(Board().Loop().FrameCount + Board().Loop().SpeedCycles, 0);
    // The 6809 boards' first-use records are theirs to clear.
    emu->Debug.MainOpcodeUsage[0x86].Page0 = 1;
    Board().Reset();
    EXPECT_EQ(cells(Board().Loop()), loop);
    EXPECT_EQ(cells(Board().Interrupts()), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(emu->Debug.MainOpcodeUsage[0x86].Page0, 1);
}

// The set-up clears seven stepper cells of reels 0-3 and leaves the rest;
// the 50 Hz segment timer runs out the hold of every record, not only the
// eight digits the board writes.
TEST_F(Mpu3Board, TheResetClearsTheSteppersAndTheTimerRunsEveryDigit) {
    TestProgram();
    for (chips::ReelDriveState& r : Board().ReelStates()) {
        r.ReelSinceStep = r.ReelStepInterval = r.ReelDirection = 5000;
        r.ReelSpeedCount = 3;
    }
    Board().Reset();
    for (size_t j = 0; j < Board().ReelStates().size(); ++j) {
        const chips::ReelDriveState& r = Board().ReelStates()[j];
        const int32_t expected = j < 4 ? 0 : 5000;
        EXPECT_EQ(r.ReelSinceStep, expected) << j;
        EXPECT_EQ(r.ReelStepInterval, expected) << j;
        EXPECT_EQ(r.ReelDirection, expected) << j;
        EXPECT_EQ(r.ReelSpeedCount, 3) << j;
    }
    render::Segs7Record& far = emu->Layout.Segs7[20];
    far.Segs7SegLit[3] = 1;  // lit with its hold run out, as a restored state may leave it
    far.Segs7SegOnTime[3] = 0;
    far.Segs7SegLit[4] = 1;  // a hold gone below 0 stays where it is
    far.Segs7SegOnTime[4] = -7;
    far.Segs7SegOnTime[5] = 1'000'000'000;  // a hold still running lights its slot
    RunFrames(2);
    EXPECT_EQ(far.Segs7SegLit[3], 0);
    EXPECT_EQ(far.Segs7SegOnTime[3], 0);
    EXPECT_EQ(far.Segs7SegLit[4], 0);
    EXPECT_EQ(far.Segs7SegOnTime[4], -7);
    EXPECT_EQ(far.Segs7SegLit[5], 1);
    EXPECT_LT(far.Segs7SegOnTime[5], 1'000'000'000);
    EXPECT_GT(far.Segs7SegOnTime[5], 0);
}

// What the stream played between two slices is topped up in the next one.
TEST_F(Mpu3Board, EachSliceTopsUpTheToneThatPlayedSinceTheLast) {
    Program({0x20, 0xFE});  // BRA to itself
    ASSERT_TRUE(Board().Start());
    Board().RunSlice();
    ASSERT_GT(tone.samples.size(), 0u);
    for (int slice = 0; slice < 3; ++slice) {
        tone.Drain(tone.samples.size());
        const size_t before = tone.samples.size();
        Board().RunSlice();
        EXPECT_GT(tone.samples.size(), before) << slice;
    }
}

TEST_F(Mpu3Board, AnUndefinedOpcodeHaltsWithTheZeroCycleLine) {
    Program({0x01, 0x01, 0x02});
    ASSERT_TRUE(Board().Start());
    while (Board().Running()) Board().RunSlice();
    const auto& lines = emu->Log.OutPutList();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CORE ERR\tZERO Cycles detectedC003"),
              lines.end());
}

// After WAI an IRQ with I clear enters the handler without stacking again;
// with I set the processor keeps waiting.
TEST_F(Mpu3Board, WaiWaitsForThePtmInterrupt) {
    // LDS #$07FF; LDAA #$01; STAA $8804; LDAA #$00; STAA $8808; LDAA #$63;
    // STAA $880C; LDAA #$42; STAA $8800; CLI; WAI; then NOPs. Handler at C080.
    Program({0x8E, 0x07, 0xFF, 0x86, 0x01, 0xB7, 0x88, 0x04, 0x86, 0x00, 0xB7, 0x88, 0x08,
             0x86, 0x63, 0xB7, 0x88, 0x0C, 0x86, 0x42, 0xB7, 0x88, 0x00, 0x0E, 0x3E},
            0xC080);
    Board().SingleStep();
    for (int i = 0; i < 11; ++i) {
        Board().RunSlice();
        Board().SingleStep();
    }
    Board().RunSlice();
    ASSERT_EQ(Board().CPU().regs.WaiWait, 1);
    const int32_t stacked = Board().CPU().regs.S;
    EXPECT_EQ(stacked, 0x07FF - 7);
    for (int i = 0; i < 40 && Board().CPU().regs.WaiWait; ++i) {
        Board().SingleStep();
        Board().RunSlice();
    }
    EXPECT_EQ(Board().CPU().regs.WaiWait, 0);
    EXPECT_EQ(Board().CPU().regs.S, stacked);
    EXPECT_GE(Board().CPU().regs.PC, 0xC080);
    EXPECT_EQ(Board().CPU().regs.IFlag, cpu6800::Flag::I);
}

// A counted pulse clicks at its meter's own pitch, 640 Hz a meter above
// 48 kHz.
TEST_F(Mpu3Board, MeterClicksPlayAtTheirMetersRate) {
    Program({});
    for (const int32_t meter : {0, 5, 15}) {
        emu->MeterPulses.MeterPulseActive[static_cast<size_t>(meter)] = 1;
        emu->MeterPulses.MeterPulseTimer[static_cast<size_t>(meter)] = 17000;
        const int32_t before = samples.played;
        Board().RunMeters();
        EXPECT_EQ(samples.played, before + 1) << meter;
        EXPECT_GE(samples.lastSample, 34);
        EXPECT_LE(samples.lastSample, 42);
        EXPECT_EQ(samples.lastFrequency, 48000 + 640 * meter) << meter;
        EXPECT_EQ(emu->Meters.At(meter, emu->CurrentProfile).MeterValue, 1) << meter;
    }
}

// Our demo game as its layout sets the board up: the display shows the
// credit in its last place, and START with a credit runs the chase over the
// lamps of strobe 1; the first game wins.
TEST_F(Mpu3Board, TheDemoGameShowsItsCreditAndLightsItsChase) {
    MPU3KitOf(*emu).Options.Display = 1;
    MPU3KitOf(*emu).Options.FPSDefault = 50;
    MPU3KitOf(*emu).Options.MinDimLevel = 63;
    MPU3KitOf(*emu).Options.FadeTime = 175000;
    MPU3KitOf(*emu).Options.GlowTime = 1000;
    emu->Layout.Alphas[0].AlphaReverse = 1;
    Mpu3Setup().ReloadConfigWindow();
    Mpu3Setup().TickAutoSpeed();
    Mpu3Setup().LoadROMs(
        {std::filesystem::path(ORVEX_BINARY_DIR) / "demo", {"orvex_mpu3_demo.bin", "", "", ""}});
    Mpu3Setup().Reset();
    RunFrames(10);
    EXPECT_EQ(Board().AlphaText(), "  INSERT COIN  0");
    ASSERT_TRUE(Board().InsertCoin(1));
    RunFrames(30);
    EXPECT_EQ(Board().AlphaText(), "  PRESS START  1");
    Switch(2).State = 1;
    RunFrames(2);
    Switch(2).State = 0;
    // The brightest chase lamp each frame: it moves along the eight at a
    // pace the panel shows, then stays where the chase stopped.
    const auto brightest = [&] {
        size_t best = 8;
        for (size_t i = 9; i < 16; ++i)
            if (emu->Layout.Lamps[i].LampLevel > emu->Layout.Lamps[best].LampLevel) best = i;
        return emu->Layout.Lamps[best].LampLevel > 0 ? static_cast<int>(best) : -1;
    };
    constexpr size_t kSpin = 0x17;
    std::vector<int> path;
    for (int f = 0; f < 200 && (path.empty() || Mem().RAMSpace[kSpin] != 0); ++f) {
        RunFrames(1);
        const int lamp = brightest();
        ASSERT_NE(lamp, -1) << "a chase lamp is lit in every frame, frame " << f;
        if (path.empty() || path.back() != lamp) path.push_back(lamp);
    }
    EXPECT_EQ(Mem().RAMSpace[kSpin], 0) << "the chase ends";
    EXPECT_GE(path.size(), 20u) << "each step shows";
    RunFrames(5);
    const int stop = brightest();
    EXPECT_EQ(stop, path.back());
    EXPECT_EQ(stop, 15);
    EXPECT_EQ(Board().AlphaText(), "   WINNER !!   0");
}

TEST(AutoSpeed, TheLadderAddsItsRulesAndClamps) {
    struct Row {
        int32_t d;
        int32_t change;
    };
    for (const Row row : {Row{20000, 0}, Row{20001, -7}, Row{19999, 5}, Row{31000, -5107},
                          Row{9000, 155}, Row{23000, -17}}) {
        EXPECT_EQ(MPU3AutoSpeedStep(34400, row.d), 34400 + row.change) << row.d;
    }
    EXPECT_EQ(MPU3AutoSpeedStep(100, 40000), machine::kMinCyclesPerFrame);
    EXPECT_EQ(MPU3AutoSpeedStep(239990, 5000), machine::kMaxCyclesPerFrame);
}

TEST_F(Mpu3Board, TwoSixteenKilobyteFilesFillTheTopHalfAndItsMirror) {
    std::vector<uint8_t> a(0x4000, 0xAA);
    std::vector<uint8_t> b(0x4000, 0xBB);
    WriteRom("a.bin", a);
    WriteRom("b.bin", b);
    Mpu3Setup().LoadROMs({roms.Path(), {"a.bin", "b.bin", "", ""}});
    EXPECT_EQ(Mem().ROMSpace[0x8000], 0xAA);
    EXPECT_EQ(Mem().ROMSpace[0xBFFF], 0xAA);
    EXPECT_EQ(Mem().ROMSpace[0xC000], 0xBB);
    EXPECT_EQ(Mem().ROMSpace[0x0000], 0xAA);
    EXPECT_EQ(Mem().ROMSpace[0x7FFF], 0xBB);
    EXPECT_EQ(Board().ROMSizeKB(), 16);
    // An empty first slot loads nothing; a missing file says so. Either way
    // the image stays and the board still starts on it.
    Mpu3Setup().LoadROMs({roms.Path(), {"", "a.bin", "", ""}});
    Mpu3Setup().LoadROMs({roms.Path(), {"../a.bin", "", "", ""}});
    const auto& lines = emu->Log.OutPutList();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INIT FAIL!: \tROM File ../a.bin NOT Found"),
              lines.end());
    EXPECT_EQ(Mem().ROMSpace[0xC000], 0xBB);
    EXPECT_TRUE(Board().Start());
    Board().Stop();
}

// A set of any length ends at FFFF, its size in KB written as a decimal;
// the top 32 KB shows again 32 KB lower, below the image's own bytes.
TEST_F(Mpu3Board, ASetOfAnyLengthEndsAtFFFF) {
    WriteRom("low.bin", std::vector<uint8_t>(0x4000, 0x11));
    WriteRom("high.bin", std::vector<uint8_t>(0x5C40, 0x22));
    emu->Log.ClearOutPutList();
    Mpu3Setup().LoadROMs({roms.Path(), {"low.bin", "high.bin", "", ""}});
    const auto& lines = emu->Log.OutPutList();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CONFIG: \t39.0625KB ROM Detected"),
              lines.end());
    const auto& rom = Mem().ROMSpace;
    EXPECT_EQ(rom[0x63C0], 0x11) << "the image's first byte";
    EXPECT_EQ(rom[0x7FFF], 0x11) << "the image, not the mirror of FFFF";
    EXPECT_EQ(rom[0xA3BF], 0x11);
    EXPECT_EQ(rom[0xA3C0], 0x22);
    EXPECT_EQ(rom[0x23C0], 0x22) << "the mirror of A3C0";
    EXPECT_EQ(rom[0x23BF], 0x11) << "the mirror of A3BF";
    EXPECT_EQ(Board().ROMSizeKB(), 23);
}

// The non-volatile RAM is read after the reset's clear, so the machine
// starts from what it saved.
TEST_F(Mpu3Board, TheRamFileTakesEffectAfterTheReset) {
    Program({0x20, 0xFE});
    Mem().RAMSpace[0x123] = 0x5A;
    const emulator::RAMFile file = Mpu3Setup().SaveRAM(roms.Path(), 0);
    ASSERT_EQ(file.Bytes.size(), 2048u);
    std::ofstream(file.Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.Bytes.data()), 2048);
    Mem().RAMSpace[0x123] = 0;
    Mpu3Setup().LoadRAM(roms.Path(), 0);
    Mpu3Setup().Reset();
    EXPECT_EQ(Mem().RAMSpace[0x123], 0x5A);
    // A reset without a RAM file to read clears RAM.
    Mpu3Setup().Reset();
    EXPECT_EQ(Mem().RAMSpace[0x123], 0);
}

TEST(Headless, Tech1RunsTheTestProgramAndPrintsItsState) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string rom = (RomFolder() / "mpu3_test.bin").string();
    const int status = tools::RunHeadless(
        {"--tech", "1", "--rom", rom, "--switch", "21=1", "--frames", "10", "--json"}, out, err);
    EXPECT_EQ(status, 0) << err.str();
    const std::string json = out.str();
    EXPECT_NE(json.find("\"tech\":1"), std::string::npos);
    EXPECT_NE(json.find("MPU3 TEST\","), std::string::npos) << json.substr(0, 300);
    const size_t irq = json.find("\"irq_entries\":");
    ASSERT_NE(irq, std::string::npos);
    EXPECT_GT(std::stol(json.substr(irq + 14)), 0);
    const size_t ram = json.find("\"ram\":\"");
    ASSERT_NE(ram, std::string::npos);
    EXPECT_EQ(json.substr(ram + 7 + 2 * (kSwCol + 2), 2), "20");
    // The MPU3 has coin lines, but no S10 mechanism.
    EXPECT_EQ(
        tools::RunHeadless({"--tech", "1", "--rom", rom, "--coin", "6", "--frames", "1"}, out, err),
        2);
}

}  // namespace
}  // namespace orvex::mpu3::test

namespace orvex::mpu3::test {
namespace {

// The main debugger's listing names the 6800's own instructions, even after
// a 6809 board filled the listing tables with its names.
TEST_F(Mpu3Board, TheDebuggersListingNamesThe6800sInstructions) {
    emu->Debug.Tables.Init6809();
    Program({0x01, 0x01});  // NOP: the 6809 has no instruction at 01
    debugger::DisassemblyPane pane;
    debugger::MainDebugModel main(*emu, boxes, pane, debugger::MainDebugModel::Processor::Main);
    main.LockDisAsmToPC.Set(1);
    main.CMDStep_Click();
    main.ServeRunRequests();
    ASSERT_EQ(Board().CPU().regs.PC, 0xC001);
    EXPECT_NE(main.DisasmOut.find("C001\t01\t\tNOP\r\n"), std::string::npos) << main.DisasmOut;
}

}  // namespace
}  // namespace orvex::mpu3::test
