// The Scorpion 1 board: our assembled test program (serial display text, an
// OKI sample, lamps through the two latches, interrupts, the coin column),
// the write guard, the memory map's rules and the edge-taken interrupts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "boards/dotmatrix/dotmatrix_board.h"
#include "emulator/scorpion_kit.h"
#include "savestate/machine_stream.h"
#include "scorpion/scorpion_fixture.h"

namespace orvex::scorpion::test {
namespace {

class Scorp1 : public ScorpionFixture {
  protected:
    Scorp1() { emu->CurrentTech = core::TechType::Scorpion1; }

    Scorp1Board& Board1() { return Scorp1KitOf(*emu).Board(); }
    void TestProgram1(const std::filesystem::path& folder = RomFolder(),
                      const std::string& name = "scorp1_test.bin") {
        Scorp1KitOf(*emu).Options.MDM = 1;
        Scorp1KitOf(*emu).Options.FadeTime = 115000;
        Scorp1KitOf(*emu).Options.GlowTime = 1000;
        Board1().SetRomFolder(folder);
        Board1().SetProgramRomNames({name, "", "", ""});
        ASSERT_TRUE(Board1().LoadROMs());
        Board1().Reset();
    }
    void Run1(int64_t n) {
        if (!Board1().Running()) {
            ASSERT_TRUE(Board1().Start());
        }
        const int64_t until = frames.frames + n;
        while (frames.frames < until && Board1().Running()) Board1().RunSlice();
    }
};

TEST_F(Scorp1, TheTestProgramShowsSerialTextAndPlaysAnOkiSample) {
    sound.soundSystemType = 1;
    TestProgram1();
    Run1(2);
    ASSERT_TRUE(Board1().InsertCoin(8, 200000));
    Run1(30);
    EXPECT_EQ(Board1().AlphaText(), "ORVEX SCORP1    ");
    const auto latched = sound.Of("OKI latch");
    ASSERT_EQ(latched.size(), 1u);
    EXPECT_EQ(latched[0].a, 5);
    const auto starts = sound.Of("OKI start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].a, 1);
    EXPECT_EQ(starts[1].a, 0);
    EXPECT_EQ(sound.Of("AY init").size(), 1u);
    EXPECT_EQ(sound.Of("OKI reset").size(), 1u);
    const auto& ram = Mem().RAMSpace;
    EXPECT_GT(RamWord(0x100), 300);
    EXPECT_NEAR(Board1().IrqEntries(), RamWord(0x100), 1);
    EXPECT_EQ(ram[0x102], 1) << "one FIRQ from the meter write";
    EXPECT_EQ(Board1().Latches().WriteGuard, 0);
    const auto& lamps = emu->Layout.Lamps;
    for (size_t n = 0; n < 12; ++n) EXPECT_GT(lamps[n].LampLevel, 0) << n;
    EXPECT_LE(lamps[12].LampLevel, 0);
}

// The test program holds meter 0 for 60 timer interrupts, long enough to
// count, and releases it; meter 1 is released before it counts. Both end
// with the timer inside the tested window (a counted pulse's timer stands at
// 18,000), so both are logged as the meter being tested.
TEST_F(Scorp1, APulseReleasedWithItsTimerUnder20000IsAMeterTest) {
    for (int32_t m = 0; m < 2; ++m) {
        machine::MeterRecord& meter = emu->Meters.At(m, emu->CurrentProfile);
        meter.MeterEnable = 255;
        meter.MeterSelect = 1;
    }
    TestProgram1();
    Run1(30);
    ASSERT_GE(RamWord(0x100), 60);
    EXPECT_EQ(emu->Meters.At(0, emu->CurrentProfile).MeterValue, 1);
    EXPECT_TRUE(Logged("Internal:\tMeter 0 was tested"));
    Board1().Bus().Write8(0x2600, 0x02);
    Run1(1);
    Board1().Bus().Write8(0x2600, 0x00);
    EXPECT_EQ(emu->Meters.At(1, emu->CurrentProfile).MeterValue, 0);
    EXPECT_TRUE(Logged("Internal:\tMeter 1 was tested"));
}

// The board's quiet runs give, frame for frame, what clocking every part
// every pass gives: the same state, interrupts, lamps and reels, with a
// coin, the test switch, a switch change, the speed window closing and the
// OKI's busy line read, with and without the OKI fitted, and the demo game
// played: a coin, START, the chase, its meters and payout.
TEST(Scorp1Lazy, QuietRunsMatchTheEagerBoard) {
    struct Rig : Scorp1 {
        void TestBody() override {}
        using Scorp1::Board1;
        using Scorp1::clock;
        using Scorp1::emu;
        using Scorp1::frames;
        using Scorp1::sound;
        using Scorp1::Switch;
        using Scorp1::TestProgram1;
    };
    struct Case {
        std::filesystem::path folder;
        const char* program;
        int32_t soundType;
    };
    const Case cases[] = {
        {RomFolder(), "scorp1_test.bin", 0},
        {RomFolder(), "scorp1_test.bin", 1},
        {std::filesystem::path(ORVEX_BINARY_DIR) / "demo", "orvex_scorp1_demo.bin", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " sound " + std::to_string(c.soundType));
        Rig eager;
        Rig lazy;
        eager.Board1().SetEager(true);
        for (Rig* rig : {&eager, &lazy}) {
            rig->sound.soundSystemType = c.soundType;
            for (int32_t m = 0; m < 3; ++m) {
                machine::MeterRecord& meter = rig->emu->Meters.At(m, rig->emu->CurrentProfile);
                meter.MeterEnable = 255;
                meter.MeterSelect = 1;
            }
            rig->TestProgram1(c.folder, c.program);
            ASSERT_TRUE(rig->Board1().Start());
        }
        for (int frame = 0; frame < 150; ++frame) {
            for (Rig* rig : {&eager, &lazy}) {
                if (frame == 10) {
                    ASSERT_TRUE(rig->Board1().InsertCoin(8, 200000));
                }
                if (frame == 20) rig->Board1().HoldTestSwitch(5, 30);
                if (frame == 30) rig->Switch(6 * 8 + 3).State = 1;
                if (frame == 40) rig->sound.okiBusy = 1;
                if (frame == 50) rig->Switch(16).State = 1;
                if (frame == 60) rig->Switch(16).State = 0;
                // The speed window closes now and then, and the frame's
                // length follows.
                if (frame % 7 == 0) rig->clock.Advance(std::chrono::milliseconds(frame % 3 * 15));
                const int64_t until = rig->frames.frames + 1;
                while (rig->frames.frames < until && rig->Board1().Running())
                    rig->Board1().RunSlice();
            }
            Scorp1Board& a = lazy.Board1();
            Scorp1Board& b = eager.Board1();
            ASSERT_EQ(a.CPU().regs.TotalCycles, b.CPU().regs.TotalCycles) << "frame " << frame;
            ASSERT_TRUE(orvex::test::MachineStream(*lazy.emu) ==
                        orvex::test::MachineStream(*eager.emu))
                << "frame " << frame;
            ASSERT_EQ(a.IrqEntries(), b.IrqEntries()) << "frame " << frame;
            ASSERT_EQ(a.FirqEntries(), b.FirqEntries()) << "frame " << frame;
            ASSERT_EQ(a.WatchdogResets(), b.WatchdogResets()) << "frame " << frame;
            ASSERT_EQ(lazy.emu->Run.CyclesPerFrame, eager.emu->Run.CyclesPerFrame);
            for (size_t i = 0; i < a.ReelStates().size(); ++i)
                ASSERT_EQ(a.ReelStates()[i].ReelPosition, b.ReelStates()[i].ReelPosition)
                    << "reel " << i << " frame " << frame;
            for (size_t i = 0; i < a.ReelStates().size(); ++i)
                ASSERT_EQ(a.ReelStates()[i].ReelSinceStep, b.ReelStates()[i].ReelSinceStep)
                    << "reel " << i << " frame " << frame;
            for (size_t i = 0; i < lazy.emu->Layout.Lamps.size(); ++i) {
                const auto& x = lazy.emu->Layout.Lamps[i];
                const auto& y = eager.emu->Layout.Lamps[i];
                ASSERT_EQ(x.LampOnTime, y.LampOnTime) << "lamp " << i << " frame " << frame;
                ASSERT_EQ(x.LampOffTime, y.LampOffTime) << "lamp " << i;
                ASSERT_EQ(x.LampLevel, y.LampLevel) << "lamp " << i;
            }
            ASSERT_EQ(lazy.sound.writes.size(), eager.sound.writes.size()) << "frame " << frame;
        }
        EXPECT_GT(lazy.Board1().IrqEntries(), 0);
        EXPECT_GT(lazy.emu->Meters.At(0, lazy.emu->CurrentProfile).MeterValue, 0);
    }
}

// Words in RAM and the fixed ROM take the inline paths, the rest one
// out-of-line call: every word reads as its two bytes do, those across a
// region's edge included, and a word written in RAM lands as its bytes.
TEST_F(Scorp1, WordsReadAndWriteAsTheirBytes) {
    TestProgram1();
    Scorp1Board& b = Board1();
    for (size_t a = 0; a < kScorpRAMSize; ++a) Mem().RAMSpace[a] = static_cast<uint8_t>(a * 5 + 1);
    for (const auto& [first, last] :
         {std::pair{0x0000, 0x2000}, std::pair{0x5FF0, 0x6010}, std::pair{0x7FF0, 0xFFFE}})
        for (int32_t a = first; a <= last; ++a)
            ASSERT_EQ(b.Bus().Read16(a), (b.Bus().Read8(a) << 8) | b.Bus().Read8(a + 1))
                << std::hex << a;
    // The last word's second byte is image element 0x10000, not RAM's first.
    Mem().ROMSpace[0x10000] = static_cast<uint8_t>(~Mem().RAMSpace[0]);
    EXPECT_EQ(b.Bus().Read16(0xFFFF), (Mem().ROMSpace[0xFFFF] << 8) | Mem().ROMSpace[0x10000]);
    for (const int32_t a : {0x0000, 0x0100, 0x1FFE}) {
        b.Bus().Write16(a, 0x5AA5 ^ a);
        EXPECT_EQ(Mem().RAMSpace[static_cast<size_t>(a)], ((0x5AA5 ^ a) >> 8) & 0xFF) << a;
        EXPECT_EQ(Mem().RAMSpace[static_cast<size_t>(a + 1)], (0x5AA5 ^ a) & 0xFF) << a;
    }
}

// A display byte with its enable bit clear resets the receiver and, with it,
// the display's brightness; a byte with the bit set leaves the brightness.
TEST_F(Scorp1, TheDisplayEnableResetsTheBrightness) {
    TestProgram1();
    Scorp1Board& b = Board1();
    for (const auto& [value, brightness] : {std::pair{0xA0, 5}, std::pair{0x00, 31}}) {
        emu->Layout.Alphas[0].AlphaBrightness = 5;
        b.Bus().Write8(0x2400, value);
        EXPECT_EQ(emu->Layout.Alphas[0].AlphaBrightness, brightness) << std::hex << value;
    }
}

TEST_F(Scorp1, TheCoinColumnAndTheMapRules) {
    TestProgram1();
    Scorp1Board& b = Board1();
    b.InsertCoin(8, 200000);
    Switch(5).State = 1;
    b.Latches().MuxLatch1 = 8;
    EXPECT_EQ(b.Bus().Read8(0x2A00), 0x28);
    Switch(6 * 8 + 3).State = 1;
    EXPECT_EQ(b.Scorp1GetMatrix(6), 0x08);
    EXPECT_EQ(b.Scorp1GetMatrix(8), 0) << "a column past 7 reads nothing";

    b.Bus().Write8(0x2600, 1);
    EXPECT_EQ(b.Interrupts().FIRQRequest, 0) << "the first meter write after a reset is swallowed";
    b.Bus().Write8(0x2600, 1);
    EXPECT_EQ(b.Interrupts().FIRQRequest, 1);

    b.Latches().MuxLatch1 = 0x0B;
    b.Bus().Write8(0x2A01, 0x55);
    EXPECT_EQ(b.Mux().ColumnA[6], 0x55);
    b.Latches().MuxLatch1 = 0x03;
    b.Bus().Write8(0x2A01, 0x11);
    EXPECT_EQ(b.Mux().ColumnA[6], 0x55) << "lamp writes need the latch's bit 3";
    b.Latches().MuxLatch1 = 0x08;
    b.Latches().MuxLatch2 = 0x02;
    b.Bus().Write8(0x2A02, 0x66);
    EXPECT_EQ(b.Mux().ColumnB[4], 0x66) << "the cell from latch 2, the enable from latch 1";

    Mem().ROMSpace[0x4000] = 0x99;
    b.Bus().Write8(0x3600, 6);
    EXPECT_EQ(b.Latches().Bank, 2);
    EXPECT_EQ(b.Bus().Read8(0x6000), 0x99);

    for (chips::ReelDriveState& r : b.ReelStates()) r.ReelOpto = 1;
    EXPECT_EQ(b.Bus().Read8(0x3408), 0);
    for (chips::ReelDriveState& r : b.ReelStates()) r.ReelOpto = 0;
    EXPECT_EQ(b.Bus().Read8(0x3408), 0x3F);

    for (int i = 0; i < 50; ++i) EXPECT_LE(b.Bus().Read8(0x3A9A), 254);
    EXPECT_EQ(b.Scorp1WriteMemLookup(0x2800), "UNKNOWN!");
    EXPECT_EQ(b.Scorp1WriteMemLookup(0x3409), "LAMPS3\t");
    b.Latches().MuxLatch1 = 5;
    EXPECT_EQ(b.Scorp1ReadMemLookup(0x2A00), "PERCENET KEY");
    Mem().RAMSpace[0] = 0;
    b.Bus().Write16(0xFFFF, 0xABCD);
    EXPECT_EQ(Mem().RAMSpace[0], 0xCD);
}

TEST_F(Scorp1, NecCommands) {
    sound.soundSystemType = 2;
    TestProgram1();
    Scorp1Board& b = Board1();
    struct Case {
        int32_t value;
        const char* expected;  // the NEC record's last entry after the write
    };
    const Case cases[] = {{0x45, "NEC reset line"}, {0xC5, "NEC reset line"}, {0x85, "NEC sample"},
                          {0x86, "NEC sample"},     {0xBF, "NEC stop"},       {0x87, "NEC sample"}};
    for (const Case& c : cases) {
        b.Bus().Write8(0x3801, c.value);
        std::string last;
        for (const auto& w : sound.writes)
            if (w.chip.rfind("NEC", 0) == 0) last = w.chip;
        EXPECT_EQ(last, c.expected) << std::hex << c.value;
    }
    EXPECT_EQ(sound.Of("NEC sample").size(), 2u) << "0x86 came while 5 played";
    EXPECT_EQ(sound.Of("AY reset").size(), 1u);
}

// At each 1000-pass tick the loop completes a character the ACIA has
// raised TxData for and takes TxData down; with clear-to-send high the
// character completes without the transmit-empty bit. A countdown the loop
// clocks raises TxData for the next tick to serve. Quiet runs serve it too.
TEST_F(Scorp1, TheLoopServesTheACIAsCharacterSentHandShake) {
    struct Case {
        const char* name;
        int32_t status, txData, delay;
        int32_t wantStatus, wantCharDone;
    };
    const Case cases[] = {
        {"raised", 0x00, 1, 0, 0x82, 1},
        {"clear-to-send high", 0x08, 1, 0, 0x08, 1},
        {"raised by the delay countdown", 0x00, 0, 5000, 0x82, 1},
        {"nothing raised", 0x00, 0, 0, 0x00, 0},
    };
    for (const bool eager : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (eager ? " eager" : " quiet"));
            TestProgram1();
            Board1().SetEager(eager);
            ASSERT_TRUE(Board1().Start());
            chips::ACIAState& acia = Board1().ACIA().State;
            acia.Control = 0x20;
            acia.Status = c.status;
            acia.CharDone = 0;
            acia.TxData = c.txData;
            acia.DelayCountdown = c.delay;
            Run1(1);
            EXPECT_EQ(acia.TxData, 0);
            EXPECT_EQ(acia.Status, c.wantStatus);
            EXPECT_EQ(acia.CharDone, c.wantCharDone);
        }
    }
}

// A single step runs one pass and stops the dot-matrix board's processor
// as well as the Scorpion 1's own.
TEST_F(Scorp1, ASingleStepStopsTheDotMatrixBoardToo) {
    TestProgram1();
    dotmatrix::DotMatrixBoard& dmd = emu->DotMatrix();
    dmd.State().Running = 1;
    dmd.CPU().regs.Running = 1;
    const int32_t total = Board1().CPU().regs.TotalCycles;
    Board1().SingleStep();
    ASSERT_TRUE(Board1().Running());
    Board1().RunSlice();
    EXPECT_FALSE(Board1().Running());
    EXPECT_GT(Board1().CPU().regs.TotalCycles, total);
    EXPECT_FALSE(dmd.BoardRunning());
    EXPECT_FALSE(dmd.CpuRunning());
}

// A timer tick while I is set is lost; a FIRQ and a tick in the same pass
// are both served, the FIRQ first.
TEST_F(Scorp1, EdgeTakenInterrupts) {
    TestProgram1();
    Scorp1Board& b = Board1();
    cpu6809::M6809Registers& r = b.CPU().regs;
    r.S = 0x1F00;
    r.I = cpu6809::Flag::I;
    r.F = 0;
    b.Interrupts().TimerCycles = 1999;
    r.InstrCycles = 1;
    b.CheckInterrupts();
    EXPECT_EQ(b.IrqEntries(), 0);
    EXPECT_EQ(b.Interrupts().TimerIRQRequest, 0) << "the tick is lost";
    r.I = 0;
    b.Interrupts().FIRQRequest = 1;
    b.Interrupts().TimerCycles = 1999;
    b.CheckInterrupts();
    EXPECT_EQ(b.FirqEntries(), 1);
    EXPECT_EQ(b.IrqEntries(), 0) << "the FIRQ entry set I before the tick's service";
}

}  // namespace
}  // namespace orvex::scorpion::test
