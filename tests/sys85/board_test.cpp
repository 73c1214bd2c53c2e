// The System 85 board: our scrambled test program booting through the
// descrambler, the map's switch rows and ports, the interrupt poll, the
// meters and payouts, the ROM image and the board's state.

#include <gtest/gtest.h>

#include "sys85/sys85_fixture.h"

namespace orvex::sys85::test {
namespace {

// Checks the System 85 board at two levels. Some tests load a program, run it for a number of
// cycles and look at what it left in RAM, lamps, meters and payouts. Others park the processor on
// a branch to itself and work the ports by hand through W and R, or call the meter and interrupt
// steps directly, so that the effect of one write or tick can be seen alone. Board, emulator
// records, log and ROM folder come from the fixture, and records must be set up before the program
// or port write that uses them.
class SYS85BoardTest : public SYS85Fixture {
  protected:
    void W(int32_t a, int32_t v) { Board().SYS85Write8(a, v); }
    int32_t R(int32_t a) { return Board().SYS85Read8(a); }
};

// RAM addresses the test program writes. The two counts are 16-bit words, high byte first; the
// status is one byte, and the switch rows take one byte per row.
constexpr int32_t kIrqCount = 0x0100;
constexpr int32_t kFirqCount = 0x0102;
constexpr int32_t kIrqStatus = 0x0109;
constexpr int32_t kSwitchRows = 0x0120;

TEST_F(SYS85BoardTest, TheScrambledProgramBootsThroughTheDescrambler) {
    Switch(13).State = 1;  // row 1, bit 5
    Switch(3).State = 1;   // row 0, bit 3: hidden behind the coin inputs
    online.gameRunning = true;
    machine::MeterRecord& meter = emu->Meters.At(0, 0);
    meter.MeterEnable = 255;
    meter.MeterSelect = 1;
    machine::CoinRecord& payout = emu->Solenoids.At(2, 0);
    payout.CoinEnabled = 255;
    payout.CoinSelect = 4;
    TestProgram();
    EXPECT_TRUE(Logged(*emu, "DECSCRAMBLED: \tROM Descramble Complete"));
    RunCycles(kSYS85CyclesPerSecond);

    const auto& ram = Mem().RAMSpace;
    // The timer asks for an IRQ every 1000 cycles, so the count should be near total / 1000, about
    // 1000 for this emulated second.
    const int32_t total = Board().CPU().regs.TotalCycles;
    // The requests that meet the start-up's masked I flag are lost.
    EXPECT_NEAR(RamWord(kIrqCount), total / 1000, 5);
    EXPECT_NEAR(Board().IRQEntries(), RamWord(kIrqCount), 1) << "one may be in its handler";
    EXPECT_EQ(ram[kIrqStatus], 3);
    EXPECT_EQ(RamWord(kFirqCount), 1) << "one nonzero meter write";
    // Closed switches read as 0. Switch 13 is row 1, bit 5 (8 * 1 + 5), and 0xFF without bit 5 is
    // 0xDF.
    EXPECT_EQ(ram[kSwitchRows + 1], 0xDF);
    EXPECT_EQ(ram[kSwitchRows + 0], 0xFF);
    const auto& lamps = emu->Layout.Lamps;
    // The program lights one lamp in each column, on a diagonal. Column 9 lights lamp 8 * 9 + 1 =
    // 73, while lamp 76, three places on, must stay dark; a shifted or smeared column would fail
    // one of the two checks.
    for (int32_t c = 0; c < 16; ++c) {
        EXPECT_GT(lamps[static_cast<size_t>(8 * c + (c & 7))].LampLevel, 0) << "column " << c;
        EXPECT_LE(lamps[static_cast<size_t>(8 * c + ((c + 3) & 7))].LampLevel, 0) << c;
    }
    for (size_t n = 128; n < 256; ++n) EXPECT_LE(lamps[n].LampLevel, 0) << n;
    EXPECT_NE(Board().AlphaText().find("85 TEST"), std::string::npos) << Board().AlphaText();
    EXPECT_NE(Board().ReelStates()[0].ReelPosition, 0);
    EXPECT_EQ(meter.MeterValue, 1);
    EXPECT_EQ(online.coinIn, 10);
    EXPECT_EQ(payout.CoinsPaid, 1);
    EXPECT_EQ(online.coinOut, 50);
}

TEST_F(SYS85BoardTest, WithoutDescramblingTheScrambledProgramDoesNotRun) {
    config.AvoidDescramble = 1;
    TestProgram();
    for (const char* line : {"CONFIG: \t32KB ROM Detected", "SKIPPED: \tROM Descramble Skipped"})
        EXPECT_TRUE(Logged(*emu, line)) << line;
    RunCycles(100000);
    EXPECT_EQ(Board().IRQEntries(), 0);
}

TEST_F(SYS85BoardTest, SwitchRowsShowCoinsAndOptosAndThePortsAct) {
    // 0x20 0xFE is BRA to itself: the program touches no port, so the writes below are the only
    // ones.
    Program({0x20, 0xFE});
    Board().ReelStates()[0].ReelOpto = 1;
    W(0x2A01, 0x45);
    EXPECT_EQ(R(0x2A00), 0xC1);
    Switch(3).State = 1;
    Board().Loop().CoinInputs = 0x02;
    W(0x2A01, 0x40);
    // Coin input 0x02 pulls bit 1 low, giving 0xFD. If switch 3 showed as well, bit 3 would be low
    // too and the read would be 0xF5.
    EXPECT_EQ(R(0x2A00), 0xFD) << "row 0's low nibble shows only the coins";
    W(0x2A01, 0x87);
    W(0x2A00, 0x5A);
    EXPECT_EQ(Board().Mux().Lamps1[7], 0x5A);
    emu->Layout.Lamps[3].LampOnTime = 500;
    // These values lie just outside 0x40-0x4F, 0x80-0x8F and 0xC0-0xCF, or at the ends of the
    // byte. None may strobe a lamp column or move the row, which stays at the 0 selected by 0x40.
    for (int32_t v : {0x00, 0x3F, 0x50, 0x7F, 0x90, 0xBF, 0xD0, 0xFF}) W(0x2A01, v);
    EXPECT_EQ(emu->Layout.Lamps[3].LampOnTime, 500);
    EXPECT_EQ(Board().Loop().MuxRow, 0);
    W(0x2A01, 0xC0);
    EXPECT_EQ(emu->Layout.Lamps[3].LampOnTime, 0);
    W(0x3404, 0x5A);
    // Two reels share one byte: address 0x3404 takes the high nibble, 5, for index 4, and 0x3405
    // takes the low nibble, 0xA, for index 5. Each address must leave the other reel alone.
    EXPECT_EQ(Board().ReelStates()[4].ReelCoilPattern, 5);
    EXPECT_EQ(Board().ReelStates()[5].ReelCoilPattern, 0);
    W(0x3405, 0x5A);
    EXPECT_EQ(Board().ReelStates()[5].ReelCoilPattern, 0xA);
    EXPECT_EQ(R(0x2E00), 3);
    // Neither a write in the ROM range nor the read before it may change the status at 0x2E00.
    W(0x8000, 1);
    EXPECT_EQ(R(0x2E00), 3);
    EXPECT_EQ(R(0x3402), 3);
    EXPECT_EQ(R(0x3403), 6);
    // The second byte's address wraps from 0xFFFF to 0, so the high byte comes from ROM and the
    // low byte from RAM.
    EXPECT_EQ(Board().SYS85Read16(0xFFFF), Mem().ROMSpace[0xFFFF] * 256 + Mem().RAMSpace[0]);
    EXPECT_EQ(Board().SYS85ReadMemLookup(0x2A01), "Mux Control");
    EXPECT_EQ(Board().SYS85ReadMemLookup(0x3404), "");
}

// The serial display: 0x41 (code 1, "A") then 0x2E, a point on the same
// position; bit 5 low resets.
TEST_F(SYS85BoardTest, TheDisplayTakesInvertedBitsOnTheFallingClock) {
    Program({0x20, 0xFE});
    // Sends the highest bit first. Bit 7 of the port is the clock, bit 6 the inverted data and bit
    // 5 the reset, held high throughout. A 0 bit is written as 0xE0 then 0x60, and a 1 bit as 0xA0
    // then 0x20.
    auto send = [&](int32_t byte) {
        for (int32_t bit = 7; bit >= 0; --bit) {
            const int32_t data = (byte >> bit) & 1 ? 0 : 0x40;
            W(0x2400, 0xA0 | data);
            W(0x2400, 0x20 | data);
        }
    };
    render::AlphaRecord& a = emu->Layout.Alphas[0];
    send(0x41);
    EXPECT_EQ(a.AlphaChars[0], 1);
    EXPECT_EQ(a.AlphaCursor, 1);
    send(0x2E);
    EXPECT_EQ(a.AlphaPunct[0], 0x2E);
    EXPECT_EQ(a.AlphaCursor, 1);
    send(0x95);
    EXPECT_EQ(a.AlphaCursor, 5);
    send(0xAF);
    EXPECT_EQ(a.AlphaCursor, 0);
    // 0x80 raises the clock bit but has bit 5 low. The reset wins, so the clock still reads 0.
    W(0x2400, 0x80);
    EXPECT_EQ(a.AlphaCursor, 0);
    EXPECT_EQ(a.AlphaClock, 0);
}

// A pulse counts when its timer passes 10,000: on for 11 ticks. 10 ticks
// neither count nor log; fewer log a test of the meter.
TEST_F(SYS85BoardTest, MeterPulsesAndTheirFirq) {
    Program({0x20, 0xFE});
    struct Row {
        int32_t ticks;
        int32_t counted;
        bool tested;
    };
    machine::MeterRecord& meter = emu->Meters.At(0, 0);
    meter.MeterEnable = 255;
    for (const Row row : {Row{9, 0, true}, Row{10, 0, false}, Row{11, 1, false}}) {
        // Count and log are cleared for each row; otherwise the test line logged by the 9-tick row
        // would still be found in the later ones.
        meter.MeterValue = 0;
        emu->Log.ClearOutPutList();
        W(0x2600, 0x01);
        for (int32_t t = 0; t < row.ticks; ++t) Board().RunSYS85Meters();
        W(0x2600, 0x00);
        EXPECT_EQ(meter.MeterValue, row.counted) << row.ticks;
        EXPECT_EQ(Logged(*emu, "Internal:\tMeter 0 was tested"), row.tested) << row.ticks;
    }
    // The pulses above left a request behind. It is cleared so that the zero write can be seen to
    // ask for nothing.
    Board().Interrupts().FIRQRequest = 0;
    W(0x2600, 0x00);
    EXPECT_EQ(Board().Interrupts().FIRQRequest, 0);
    W(0x2600, 0x01);
    EXPECT_EQ(Board().Interrupts().FIRQRequest, 1);
    // Meters 8-15 are not on the port.
    emu->Meters.At(8, 0).MeterEnable = 255;
    W(0x2600, 0xFF);
    EXPECT_EQ(emu->MeterPulses.MeterPulseActive[8], 0);
    // Each counted pulse clicks at its meter's own pitch.
    emu->Meters.At(6, 0).MeterEnable = 255;
    // The zero write ends the pulses that 0xFF began, so 0x40 starts a new one on meter 6. The
    // port is not dropped again before the check: the count comes while the pulse is still on.
    W(0x2600, 0x00);
    W(0x2600, 0x40);
    for (int32_t t = 0; t < 11; ++t) Board().RunSYS85Meters();
    EXPECT_EQ(emu->Meters.At(6, 0).MeterValue, 1);
    EXPECT_EQ(samples.lastFrequency, 48000 + 640 * 6);
}

TEST_F(SYS85BoardTest, APayoutHeldOverSeveralWritesPaysOneCoinAndTheLastOutputDecides) {
    Program({0x20, 0xFE});
    online.gameRunning = true;
    // Outputs 0 to 2 are all enabled because the lamp times follow the last output handled, as the
    // final write below shows.
    for (int32_t i : {0, 1, 2}) emu->Solenoids.At(i, 0).CoinEnabled = 255;
    emu->Solenoids.At(2, 0).CoinSelect = 4;
    W(0x2800, 0x04);
    // The output is already on, so this write is no new pulse and must not pay a second coin.
    W(0x2800, 0x04);
    EXPECT_EQ(emu->Solenoids.At(2, 0).CoinsPaid, 1);
    EXPECT_EQ(online.coinOut, 50);
    EXPECT_EQ(emu->Layout.Lamps[0].LampFadeTime, 45000);
    EXPECT_EQ(emu->Layout.Lamps[0].LampGlowTime, 2000);
    W(0x2800, 0x01);  // output 0 on, but outputs 1 and 2 after it restore the times
    EXPECT_EQ(emu->Layout.Lamps[0].LampFadeTime, config.FadeTime);
    EXPECT_EQ(Board().Loop().TriacLatch, 0x01);
}

// A FIRQ and an IRQ due in one poll: the FIRQ is taken and, since it sets
// I, the IRQ is dropped; an IRQ that meets a set I flag is lost.
TEST_F(SYS85BoardTest, ThePollOffersEachRequestOnce) {
    Program({0x20, 0xFE});
    cpu6809::M6809Registers& r = Board().CPU().regs;
    SYS85IRQ& q = Board().Interrupts();
    // Entering an interrupt pushes registers, so S needs to point into RAM first.
    r.S = 0x1F00;
    r.F = r.I = 0;
    q.FIRQRequest = 1;
    // One cycle short of the 1000-cycle period: the poll of 1 cycle below makes the IRQ due
    // together with the FIRQ.
    q.IRQTimer = 999;
    Board().CheckInterrupts(1);
    EXPECT_EQ(Board().FIRQEntries(), 1);
    EXPECT_EQ(Board().IRQEntries(), 0);
    EXPECT_EQ(q.IRQRequest, 0) << "dropped, not held";
    EXPECT_EQ(q.IRQStatus, 3);
    // The flag is stored as its bit in the condition codes, not as 1.
    r.I = cpu6809::Flag::I;
    r.SyncWait = 1;
    Board().CheckInterrupts(1000);
    EXPECT_EQ(Board().IRQEntries(), 0);
    EXPECT_EQ(r.SyncWait, 0) << "a masked request ends SYNC";
}

TEST(SYS85AutoSpeed, TheLadderAddsItsRulesAndClamps) {
    struct Row {
        int32_t d;
        int32_t change;
    };
    // 20000 leaves the frame alone, and the correction is uneven around it: 11,000 over takes off
    // 5107 cycles, while 11,000 under adds only 155.
    for (const Row row :
         {Row{20000, 0}, Row{20001, -7}, Row{19999, 5}, Row{31000, -5107}, Row{9000, 155}}) {
        EXPECT_EQ(SYS85AutoSpeedStep(25000, row.d), 25000 + row.change) << row.d;
    }
    // Both starts are so near a limit that the step would cross it, so the clamp gives the result.
    EXPECT_EQ(SYS85AutoSpeedStep(100, 40000), machine::kMinCyclesPerFrame);
    EXPECT_EQ(SYS85AutoSpeedStep(239990, 5000), machine::kMaxCyclesPerFrame);
}

// A halt between frames leaves the hardware window showing the stopped
// processor, not the frame before it: the stop refreshes the debugger.
TEST_F(SYS85BoardTest, AHaltRefreshesTheHardwareViewAtTheStop) {
    // Without this hook the watch's halt would not reach the board's Stop, and the loop below
    // waits for Running() to turn false.
    emu->SetHaltHooks([this](core::TechType) { Board().Stop(); }, [] {});
    Program({
        0x8E, 0x00, 0x40,  // 8000 LDX #$40
        0x30, 0x1F,        // 8003 LEAX -1,X
        0x26, 0xFC,        // 8005 BNE 8003
        0x7C, 0x01, 0x00,  // 8007 INC $0100
        0x20, 0xF4,        // 800A BRA 8000
    });
    debugger::DebuggerState& d = emu->Debug.MainDebugState;
    emu->Debug.DebugDisabled[0] = 0;
    d.WriteWatches[0].Enabled = 1;
    d.WriteWatches[0].Address = 0x0100;
    // The watch halts on the value 3, so the INC at 8007 has to run three times from zero.
    d.WriteWatches[0].Data = 3;
    ASSERT_TRUE(Board().Start());
    for (int slice = 0; slice < 100 && Board().Running(); ++slice) Board().RunSlice();
    ASSERT_FALSE(Board().Running());
    const cpu6809::M6809Registers& r = Board().CPU().regs;
    EXPECT_EQ(Board().HardwareView().RegPC, r.pc);
    EXPECT_EQ(Board().HardwareView().TotalCyclesOut, r.TotalCycles);
    // RamWord puts the byte at the given address in the high half, so the shift leaves $0100
    // alone.
    EXPECT_EQ(RamWord(0x0100) >> 8, 3);
}

TEST_F(SYS85BoardTest, RomSetsAreCheckedAndPlaced) {
    WriteRom("a.bin", std::vector<uint8_t>(0x8000, 0xA5));
    config.AvoidDescramble = 1;
    Load(roms.Path(), {"a.bin", "", "", ""});
    EXPECT_EQ(Mem().ROMSpace[0x8000], 0xA5);
    EXPECT_EQ(Mem().ROMSpace[0x7FFF], 0);
    // 0x8000 + 0x78001 is 0x80001, one byte more than 512 KB.
    WriteRom("big.bin", std::vector<uint8_t>(0x78001, 0x11));
    for (const std::array<std::string, 4>& names :
         {std::array<std::string, 4>{"a.bin", "missing.bin", "", ""},
          std::array<std::string, 4>{"a.bin", "big.bin", "", ""},
          std::array<std::string, 4>{"/etc/passwd", "", "", ""}}) {
        Load(roms.Path(), names);
        // A set that cannot be loaded leaves the earlier image in place. The last set does not
        // name a.bin, so 0xA5 there can only come from the first load.
        EXPECT_EQ(Mem().ROMSpace[0x8000], 0xA5) << names[1];
    }
    EXPECT_TRUE(Logged(*emu, "INIT FAIL!: \tROM File missing.bin NOT Found"));
    EXPECT_TRUE(Logged(*emu, "INIT FAIL!: \tROM file big.bin does not fit the System 85's 512 KB"));
}

// A set of any length is placed: as read and ending at FFFF with the
// descramble skipped, or through the descrambler; the size line stands
// before and after the descramble line, as a decimal KB figure.
TEST_F(SYS85BoardTest, FilesOfAnyLengthArePlaced) {
    struct Row {
        std::vector<size_t> sizes;
        bool avoid;
        std::string kb;
        size_t first;  // where the image starts when read as is
    };
    // An image that fits in 64 KB starts at 0x10000 less its length: 40000 is 0x9C40, which gives
    // 0x63C0. The third set, 0x12000 bytes, is longer and starts at 0. The KB figure is the length
    // / 1024.
    const Row rows[] = {
        {{40000}, true, "39.0625", 0x63C0},
        {{0x2000, 0x3FFF}, true, "23.9990234375", 0xA001},
        {{0x10000, 0x2000}, true, "72", 0},
        {{0x2001}, false, "8.0009765625", 0},
    };
    for (const Row& row : rows) {
        config.AvoidDescramble = row.avoid;
        std::array<std::string, 4> names{};
        size_t total = 0;
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            names[i] = "f" + std::to_string(i) + ".bin";
            WriteRom(names[i], std::vector<uint8_t>(row.sizes[i], 0x11));
            total += row.sizes[i];
        }
        emu->Log.ClearOutPutList();
        Load(roms.Path(), names);
        const std::string size = "CONFIG: \t" + row.kb + "KB ROM Detected";
        std::vector<std::string> tail = {size, "SKIPPED: \tROM Descramble Skipped"};
        if (!row.avoid)
            tail = {size, "SUCCESS: \tROM Descrambled", "DECSCRAMBLED: \tROM Descramble Complete"};
        tail.insert(tail.end(),
                    {size, "SUCCESS: \tROMSpace Loaded", "SUCCESS: \tROMSpace16 Loaded"});
        const auto& lines = emu->Log.OutPutList();
        // Fatal, because with fewer lines the subtraction below would step back past the start of
        // the list.
        ASSERT_GE(lines.size(), tail.size()) << row.kb;
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(tail.size()),
                                           lines.end()),
                  tail)
            << row.kb;
        if (row.avoid) {
            if (row.first > 0) {
                EXPECT_EQ(Mem().ROMSpace[row.first - 1], 0) << row.kb;
            }
            EXPECT_EQ(Mem().ROMSpace[row.first], 0x11) << row.kb;
            EXPECT_EQ(Mem().ROMSpace[row.first + total - 1], 0x11) << row.kb;
        } else {
            // The scrambled position of each byte is not worked out here; a nonzero byte at the
            // top shows only that the image reached it.
            EXPECT_NE(Mem().ROMSpace[0xFFFF], 0) << row.kb;
        }
    }
}

TEST_F(SYS85BoardTest, TheDemoGameTakesACoinAndPlays) {
    emu->Layout.Alphas[0].AlphaReverse = 1;
    Load(std::filesystem::path(ORVEX_BINARY_DIR) / "demo", {"orvex_sys85_demo.bin", "", "", ""});
    Board().ResetSYS85();
    RunCycles(300000);
    EXPECT_EQ(Board().AlphaText(), "ORVEX SYS85 DEMO");
    ASSERT_TRUE(Board().InsertCoin(8));
    RunCycles(600000);
    EXPECT_EQ(Board().AlphaText(), "PRESS START     ");
    EXPECT_GT(emu->Layout.Lamps[1].LampLevel, 0) << "CREDIT";
    // The switch is held closed for the whole run below, long enough for the game to see it, and
    // then released.
    Switch(8).State = 1;
    RunCycles(700000);
    Switch(8).State = 0;
    EXPECT_EQ(Board().AlphaText(), "GOOD LUCK       ");
    RunCycles(2500000);
    const std::string end = Board().AlphaText();
    // The outcome is the game's own, so either text passes. Both are padded to the display's 16
    // characters.
    EXPECT_TRUE(end == "WINNER          " || end == "TRY AGAIN       ") << end;
    EXPECT_EQ(sound.psgQueueTarget, 32000) << "half the M1's";
}

}  // namespace
}  // namespace orvex::sys85::test
