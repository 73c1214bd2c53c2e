// The M1 address decoder, the latch, the PIA, the meters, the display's
// serial input and the interrupt service, driven through the bus.

#include <gtest/gtest.h>

#include "m1/m1_fixture.h"

namespace orvex::m1::test {
namespace {

class M1Map : public M1Fixture {
  protected:
    void SetUp() override { Program({0x20, 0xFE}); }
    void W(int32_t a, int32_t v) { Board().M1Write8(a, v); }
    int32_t R(int32_t a) { return Board().M1Read8(a); }
};

TEST_F(M1Map, BanksUndecodedAddressesAndTheRomAreAsMapped) {
    Mem().ROMSpace[0x12800] = 0x21;
    Mem().ROMSpace[0x02800] = 0x20;
    Mem().ROMSpace[0x0E000] = 0xE0;
    Mem().ROMSpace[0x1E000] = 0xE1;
    W(0x20C6, 1);
    EXPECT_EQ(R(0x2800), 0x21);
    EXPECT_EQ(R(0xE000), 0xE0) << "E000-FFFF is always bank 0";
    W(0x20CE, 0);  // 20C8-20CF repeat the latch
    EXPECT_EQ(R(0x2800), 0x20);
    for (int32_t a : {0x2050, 0x2060, 0x2080, 0x20C0, 0x2430, 0x27FF}) EXPECT_EQ(R(a), 0) << a;
    const std::vector<uint8_t> before(Mem().RAMSpace.begin(), Mem().RAMSpace.begin() + 0x2000);
    for (int32_t a : {0x2050, 0x2060, 0x2080, 0x20B0, 0x20C3, 0x2800, 0xFFFF}) W(a, 0xFF);
    EXPECT_EQ(Mem().ROMSpace[0x2800], 0x20);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Mem().RAMSpace.begin()));
    // A word read at FFFF takes its low byte from 0000.
    Mem().RAMSpace[0] = 0x34;
    Mem().ROMSpace[0xFFFF] = 0x12;
    EXPECT_EQ(Board().M1Read16(0xFFFF), 0x1234);
}

// Inside a slice the test program switches banks between its two reads of
// the marker at 8000; unwatched, RAM and ROM are read through their pages,
// which the bank bit maps again; with the traces on, every read and write
// (RAM's too) takes the decoded path and is traced.
TEST_F(M1Map, ASliceReadsTheBankItSelectsWatchedOrNot) {
    for (const bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "traced" : "unwatched");
        emu->Debug.MainDebugState.RTrace = emu->Debug.MainDebugState.WTrace = traced ? 1 : 0;
        emu->Debug.MainTraces.Reads.Clear();
        emu->Debug.MainTraces.Writes.Clear();
        Mem().RAMSpace[0x110] = Mem().RAMSpace[0x111] = 0;
        TestProgram();
        config.FPSDefault = 1600;  // slices of 1,250 cycles: the trace keeps the start
        RunFrames(1);
        EXPECT_EQ(Mem().RAMSpace[0x110], 0xB0);
        EXPECT_EQ(Mem().RAMSpace[0x111], 0xB1);
        int32_t markers = 0;
        for (int32_t i = 0; i < debugger::kMaxTraceLen; ++i) {
            const debugger::TraceEntry& e = emu->Debug.MainTraces.Reads.At(i);
            if (e.Address == 0x8000) markers = markers * 0x100 + e.Value;
        }
        EXPECT_EQ(markers, traced ? 0xB1B0 : 0) << "newest first";
        int32_t ramWrites = 0;
        for (int32_t i = 0; i < debugger::kMaxTraceLen; ++i) {
            const debugger::TraceEntry& e = emu->Debug.MainTraces.Writes.At(i);
            if (e.Address >= 0x100 && e.Address < 0x2000) ++ramWrites;
        }
        EXPECT_EQ(ramWrites > 0, traced) << ramWrites;
    }
}

TEST_F(M1Map, TheEnableBitRequestsAnNmiOnlyOnARiseDuringTheShortPhase) {
    struct Row {
        int32_t oldEnable, phase, write, request;
    };
    for (const Row row : {Row{0, 1, 1, 1}, Row{1, 1, 1, 0}, Row{0, 0, 1, 0}, Row{0, 1, 0, 0}}) {
        Board().Latch().Enable = row.oldEnable;
        Board().Latch().FlipPhase = row.phase;
        Board().Interrupts().NMIRequest = 0;
        W(0x20C2, row.write);
        EXPECT_EQ(Board().Interrupts().NMIRequest, row.request)
            << row.oldEnable << row.phase << row.write;
    }
    Board().Latch().WatchdogCount = 7;
    W(0x20C5, 0);
    EXPECT_EQ(Board().Latch().WatchdogCount, kWatchdogStart) << "any write restarts the count";
}

// Display-RAM data writes become lamp column bytes, nibbles swapped, while
// the PSU relay is on; with it off a changed entry clears its column.
TEST_F(M1Map, EightTwoSevenNineWritesBecomeLampColumns) {
    W(0x20C4, 1);
    W(0x2031, 0x83);  // write display RAM at entry 3
    W(0x2030, 0x5A);
    EXPECT_EQ(Board().Mux().Lamps1[3], 0xA5);
    W(0x2041, 0x80);
    W(0x2040, 0x12);
    EXPECT_EQ(Board().Mux().Lamps2[0], 0x21);
    // A command repeats the last change; a data write of the value the
    // entry holds changes nothing.
    W(0x2031, 0x83);
    EXPECT_EQ(Board().Mux().Lamps1[3], 0xA5);
    Board().Mux().Lamps1[3] = 0x77;
    W(0x2030, 0x5A);  // the value the entry already holds
    EXPECT_EQ(Board().Mux().Lamps1[3], 0x77);
    W(0x20C4, 0);
    W(0x2031, 0x83);
    W(0x2030, 0x5B);
    EXPECT_EQ(Board().Mux().Lamps1[3], 0);
}

TEST_F(M1Map, ThePiaFeedsTheDisplayOnlyFromItsDataRegister) {
    W(0x20A1, 0x00);
    W(0x20A0, 0x00);  // DDR A: no display reset
    render::AlphaRecord& a = emu->Layout.Alphas[0];
    a.AlphaCursor = 5;
    EXPECT_EQ(a.AlphaCursor, 5);
    W(0x20A1, 0x04);
    // 0xAF (cursor to (15 + 1) mod 16) sent a bit at a time.
    for (int32_t bit = 7; bit >= 0; --bit) {
        const int32_t data = (0xAF >> bit) & 1 ? 0x10 : 0;
        W(0x20A0, 0x60 | data);
        W(0x20A0, 0x40 | data);
    }
    EXPECT_EQ(a.AlphaCursor, 0);
    EXPECT_EQ(R(0x20A1), 0x04);
    EXPECT_EQ(Board().M1ReadAddressName(0x20A0), "PIA1 PER A");
    EXPECT_EQ(Board().M1WriteAddressName(0x20C5), "Watchdog");
    EXPECT_EQ(Board().M1ReadAddressName(0x0100), "RAM\t");
}

// A pulse counts once its timer passes 17,200 (18 ticks); a shorter one that
// lasted at least one tick was a test of the meter. A count clicks.
TEST_F(M1Map, MeterPulsesCountAfterEighteenTicks) {
    struct Row {
        int32_t ticks;
        int32_t counted;
        bool tested;
    };
    emu->Meters.At(0, 0).MeterEnable = 255;
    emu->Meters.At(0, 0).MeterSelect = 2;
    W(0x2091, 7);
    W(0x2090, 0x40);
    for (const Row row : {Row{0, 0, false}, Row{1, 0, true}, Row{17, 0, true}, Row{18, 1, false}}) {
        emu->Meters.At(0, 0).MeterValue = 0;
        emu->Log.ClearOutPutList();
        W(0x2091, 14);
        W(0x2090, 0x01);
        for (int32_t t = 0; t < row.ticks; ++t) Board().RunM1Meters();
        W(0x2090, 0x00);
        EXPECT_EQ(emu->Meters.At(0, 0).MeterValue, row.counted) << row.ticks;
        EXPECT_EQ(Logged(*emu, "Internal:\tMeter 0 was tested"), row.tested) << row.ticks;
    }
    EXPECT_EQ(R(0x20B0), 0xFF) << "port A output inverted";

    // Each counted pulse clicks at its meter's own pitch.
    emu->Meters.At(5, 0).MeterEnable = 255;
    W(0x2090, 0x20);
    for (int32_t t = 0; t < 18; ++t) Board().RunM1Meters();
    EXPECT_EQ(emu->Meters.At(5, 0).MeterValue, 1);
    EXPECT_EQ(samples.lastFrequency, 48000 + 640 * 5);
    EXPECT_GE(samples.lastSample, 34);
    EXPECT_LE(samples.lastSample, 42);
}

// Interrupt service: at most one entry per call, NMI first; a masked FIRQ
// lets an unmasked IRQ through; any line ends SYNC.
TEST_F(M1Map, ServiceTakesOneInterruptByPriorityAndMask) {
    cpu6809::M6809Registers& r = Board().CPU().regs;
    M1IRQ& irq = Board().Interrupts();
    r.S = 0x1F00;
    r.F = cpu6809::Flag::F;
    r.I = 0;
    irq.FIRQLine = irq.IRQLine = 1;
    Board().ServiceInterrupts();
    EXPECT_EQ(Board().IRQEntries(), 1);
    EXPECT_EQ(Board().FIRQEntries(), 0);
    r.F = r.I = 0;
    r.SyncWait = 1;
    irq.NMILine = 1;
    Board().ServiceInterrupts();
    EXPECT_EQ(Board().NMIEntries(), 1);
    EXPECT_EQ(irq.NMILine, 0);
    EXPECT_EQ(r.SyncWait, 0);
    EXPECT_EQ(Board().FIRQEntries(), 0) << "one entry per call";
    r.SyncWait = 1;
    irq.IRQLine = 0;
    Board().ServiceInterrupts();  // FIRQ line, but F is set by the NMI
    EXPECT_EQ(r.SyncWait, 0) << "a masked line still ends SYNC";
    EXPECT_EQ(Board().FIRQEntries(), 0);
}

}  // namespace
}  // namespace orvex::m1::test
