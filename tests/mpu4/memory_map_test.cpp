/*
 * Checks the board's address map by calling its read and write functions directly, without running
 * a program. Accesses go to RAM, ROM, the bank latches, the PIAs and the PTMs, and the tests then
 * look at the returned value, the chip state or the log. A PIA port address reaches the data
 * direction register or the port itself depending on control bit 2, so tests that want port data
 * set that bit first, often through DataMode. Changes to watches and traces are followed by
 * RefreshDebugSwitches before the accesses they should affect.
 */
#include <string_view>
#include <utility>

#include "boards/mpu4/mpu4_config.h"
#include "emulator/mpu4_kit.h"
#include "mpu4_fixture.h"

namespace orvex::mpu4::test {
namespace {

using MemoryMap = Mpu4Fixture;

TEST_F(MemoryMap, RamAndRomAndWordEdges) {
    Board().MPU4Write8(0x0123, 0x1AB);
    EXPECT_EQ(Mem().RAMSpace[0x123], 0xAB);  // low 8 bits kept
    EXPECT_EQ(Board().Mpu4Read8(0x0123), 0xAB);

    Mem().RAMSpace[0x7FF] = 0x12;
    Mem().RAMSpace[0x800] = 0x34;
    EXPECT_EQ(Board().Mpu4Read16(0x07FF), 0x1234);  // low byte from element 0800

    Board().MPU4Write16(0xFFFF, 0xBEEF);  // high byte to ROM (dropped), low byte wraps to RAM 0
    EXPECT_EQ(Mem().RAMSpace[0], 0xEF);

    // Bank 2 starts at 2 * 0x10000, and the CPU address is added to that unchanged: 0x20000 +
    // 0x8000 = 0x28000.
    Mem().ROMSpace[0x28000] = 0x5A;
    Board().MPU4Write8(0x0870, 3);
    Board().MPU4Write8(0x0850, 2);
    EXPECT_EQ(Board().Mpu4Read8(0x8000), 0x5A);  // BS1 3, BS0 2: bank 2
    Board().MPU4Write8(0x8000, 0x00);
    EXPECT_EQ(Mem().ROMSpace[0x28000], 0x5A);  // ROM writes are dropped
}

// One row: the two flip options and the ROM size, the values written to the latches at 0850 (bs0)
// and 0870 (bs1), and the bank they must select.
struct BankCase {
    int32_t flipBank, flipBank2, romKB, bs0, bs1, bank;
};

TEST_F(MemoryMap, BankTable) {
    // With no flips, BS1 3 adds nothing and BS1 2 adds 4, so BS0 1 with BS1 2 gives bank 5.
    // FlipBank2 alone turns BS0 1 into 2, giving 2 + 4 = 6. With 128 KB and no flips, BS0 3
    // selects bank 1, not 3.
    const BankCase cases[] = {
        {0, 0, 512, 2, 3, 2}, {0, 0, 512, 1, 2, 5}, {0, 0, 128, 3, 3, 1}, {1, 0, 512, 1, 2, 5},
        {0, 1, 512, 1, 2, 6}, {0, 1, 512, 1, 3, 2}, {0, 1, 128, 1, 2, 4}, {0, 1, 128, 1, 3, 0},
        {1, 1, 512, 1, 2, 1}, {1, 1, 512, 1, 3, 6}, {1, 1, 128, 2, 3, 5},
    };
    for (const BankCase& c : cases) {
        // Each of the two files holds half the image, so a 512 KB row writes two files of 256 KB.
        std::vector<uint8_t> rom(static_cast<size_t>(c.romKB) * 1024 / 2, 0);
        WriteRom("a.bin", rom);
        WriteRom("b.bin", rom);
        ASSERT_TRUE(LoadRoms({"a.bin", "b.bin", "", ""}));
        MPU4KitOf(*emu).Options.FlipBank = c.flipBank;
        MPU4KitOf(*emu).Options.FlipBank2 = c.flipBank2;
        // ROMSizeKB is the last file's size: make it the whole image size for 128 KB.
        if (c.romKB == 128) {
            WriteRom("c.bin", std::vector<uint8_t>(128 * 1024, 0));
            ASSERT_TRUE(LoadRoms({"c.bin", "", "", ""}));
        }
        // The latches are written after the ROM and the options are in place, because the write
        // picks the bank and the check follows with no control-line pass between.
        Board().MPU4Write8(0x0850, c.bs0);
        Board().MPU4Write8(0x0870, c.bs1);
        EXPECT_EQ(Board().Bank().Bank, c.bank)
            << c.flipBank << c.flipBank2 << " " << c.romKB << " " << c.bs0 << c.bs1;
        EXPECT_EQ(Board().Bank().BankBase, c.bank * 0x10000);
    }
}

TEST_F(MemoryMap, BankLatchRulesAndAltBank) {
    // Only the low two bits are latched: 6 & 3 = 2.
    Board().MPU4Write8(0x0850, 0x06);
    EXPECT_EQ(Board().Bank().BS0, 2);
    EXPECT_EQ(Board().Mpu4Read8(0x0850), 2);
    EXPECT_EQ(Board().Mpu4Read8(0x0851), 0);  // only 0850 reads back

    const int32_t bank = Board().Bank().Bank;
    // BS1 accepts 2 and 3 in these tests. A 1 is logged and leaves the selected bank as it was.
    Board().MPU4Write8(0x0870, 1);
    EXPECT_EQ(Board().Bank().Bank, bank);
    EXPECT_TRUE(Logged("An unexpected bankswitch value was written BS1"));

    MPU4KitOf(*emu).Options.AltBank = 1;
    Board().Reset();
    Board().PIA().UpdateControlLines(1, 6);
    EXPECT_EQ(Board().Bank().Bank, 1);  // held on bank 1 after the reset
    // The values read back below are not the ones written: 0 and 2 go in, 1 and 3 come out.
    Board().MPU4Write8(0x0850, 0);
    Board().MPU4Write8(0x0870, 2);
    EXPECT_EQ(Board().Mpu4Read8(0x0850), 1);
    EXPECT_EQ(Board().Mpu4Read8(0x0878), 3);
    Board().MPU4Write8(0x0883, 0x38);  // sound PIA CRB: the hold ends, CB2 high
    Board().PIA().UpdateControlLines(0, 6);
    EXPECT_EQ(Board().Bank().Bank, Pia(0).CB2Out);
}

TEST_F(MemoryMap, AltBankBoxTakesEffectWithoutAReset) {
    MPU4ConfigModel& config = MPU4KitOf(*emu).Config();
    Board().MPU4Write8(0x0850, 2);
    Board().MPU4Write8(0x0870, 3);
    ASSERT_EQ(Board().Bank().Bank, 2);
    // Ticked while the machine runs: no reset holds bank 1, so the next
    // pass follows the sound PIA's CB2 (0 here) and the latches are ignored.
    config.AltBankSw.Set(1);
    Board().PIA().UpdateControlLines(1, 6);
    EXPECT_EQ(Board().Bank().Bank, 0);
    // While the box is ticked a latch write cannot move the bank: 3 is written, yet the bank stays
    // 0.
    Board().MPU4Write8(0x0850, 3);
    Board().PIA().UpdateControlLines(1, 6);
    EXPECT_EQ(Board().Bank().Bank, 0);
    // Unticked: the pass leaves the bank alone and the latches select again.
    config.AltBankSw.Set(0);
    // CB2 is raised so that a pass still following it would select bank 1. The bank staying 0
    // shows that the pass no longer touches it.
    Pia(0).CB2Out = 1;
    Board().PIA().UpdateControlLines(0, 6);
    EXPECT_EQ(Board().Bank().Bank, 0);
    // Unticking alone does not select a bank again; that takes a new latch write.
    Board().MPU4Write8(0x0850, 3);
    EXPECT_EQ(Board().Bank().Bank, 3);
}

TEST_F(MemoryMap, UnexpectedAccessesAreLoggedOnlyWhenAsked) {
    EXPECT_EQ(Board().Mpu4Read8(0x0860), 0);
    EXPECT_TRUE(emu->Log.OutPutList().empty());
    Board().DebugState().GeneralErrors = 1;
    EXPECT_EQ(Board().Mpu4Read8(0x0851), 0);
    EXPECT_TRUE(Logged("WARNING!: \tUnexpected hardware read. 0851 Data:00"));
    Board().DebugState().CoreErrors = 1;
    // The machine has to be running first, or the halt caused by the ROM write could not be seen.
    MPU4KitOf(*emu).Running.Start();
    Board().MPU4Write8(0x9000, 1);
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());  // a write into ROM halts
}

TEST_F(MemoryMap, PiaRegisterRules) {
    chips::PIAState& p = Pia(1);
    p.DDRA = 0x77;
    p.CRA = 0x80;
    EXPECT_EQ(Board().Mpu4Read8(0x0A00), 0x77);  // DDR while control bit 2 is clear
    EXPECT_EQ(p.CRA, 0x80);                      // and no flag cleared

    Board().MPU4Write8(0x0A01, 0xFF);
    // Bits 7 and 6 belong to the chip and keep their old values, so 0x80 with 0x3F written into
    // the low bits gives 0xBF. Bit 6 stays 0 although 0xFF was written.
    EXPECT_EQ(p.CRA, 0xBF);  // flags kept, low six bits written

    chips::PIAState& q = Pia(5);
    q.CRB = 0x24;  // CB2 handshake output, data selected
    q.CB2Out = 1;
    Board().Mpu4Read8(0x0E02);
    EXPECT_EQ(q.CB2Out, 1);  // port-B reads leave CB2 alone
    Board().MPU4Write8(0x0E02, 0);
    EXPECT_EQ(q.CB2Out, 0);  // port-B writes in handshake mode lower it
}

TEST_F(MemoryMap, SwitchColumnAndAuxiliaryInputs) {
    DataMode(6);
    emu->Strobe.CurrentStrobe = 3;
    Switch(24).State = 1;
    Switch(31).State = 1;
    Pia(6).ORA = 0x02;
    // Strobe 3 selects switches 24 to 31, eight to a column, with the first in bit 0. Switches 24
    // and 31 give 0x81, and the 0x02 in the output register is merged in, making 0x83.
    EXPECT_EQ(Board().Mpu4Read8(0x0F00), 0x83);

    DataMode(3);
    Pia(3).IRA = 0x05;
    MPU4KitOf(*emu).Options.AuxInv1 = 1;
    // The inversion applies to the returned byte only: 0x05 ^ 0xFF = 0xFA, while the stored input
    // stays 0x05.
    EXPECT_EQ(Board().Mpu4Read8(0x0C00), 0xFA);
    EXPECT_EQ(Pia(3).IRA, 0x05);

    MPU4KitOf(*emu).Options.AuxInv1 = 0;
    MPU4KitOf(*emu).Sound.SoundAlternate = 1;
    sound.necReady = 0;
    // With the alternate sound setting the stored 0x05 no longer shows. Bit 3 reports the NEC chip
    // and is active low: set while it is not ready, clear once it is.
    EXPECT_EQ(Board().Mpu4Read8(0x0C00), 0x08);
    sound.necReady = 1;
    EXPECT_EQ(Board().Mpu4Read8(0x0C00), 0x00);
}

TEST_F(MemoryMap, MeterSenseReadsEnabledDrivenMeters) {
    DataMode(5);
    // Level 8 is bit 3, the drive bit of meter 3. The sense result appears in bit 7 of PIA5 port
    // B.
    Meter(3).MeterLevel = 8;
    EXPECT_EQ(Board().Mpu4Read8(0x0E02) & 0x80, 0);  // not enabled: not sensed
    Meter(3).MeterEnable = 255;
    EXPECT_EQ(Board().Mpu4Read8(0x0E02) & 0x80, 0x80);
}

TEST_F(MemoryMap, PtmAccess) {
    // On this timer chip, bit 0 of CR2 decides whether a write to register 0 reaches CR1 or CR3,
    // so CR2 must be written first.
    Board().MPU4Write8(0x0901, 0x01);  // CR2 selects CR1
    Board().MPU4Write8(0x0900, 0x42);
    EXPECT_EQ(Board().PTM().PTMs[0].CR[0], 0x42);
    // The timer at 08C0 is PTMs[1], and the one at 0900 is PTMs[0]. The address names run the
    // other way round: PTM0 for 08C1 and PTM1 for 0903.
    Board().MPU4Write8(0x08C1, 0x01);
    Board().MPU4Write8(0x08C0, 0x43);
    EXPECT_EQ(Board().PTM().PTMs[1].CR[0], 0x43);
}

TEST_F(MemoryMap, WatchesAndTraces) {
    debugger::DebuggerState& d = Board().DebugState();
    const debugger::TraceRing<debugger::TraceEntry>& reads = Board().Traces().Reads;
    d.ReadWatches[0] = {1, 0x0200, 0, 0, debugger::kAnyValue, debugger::kAnyValue, 1};
    d.ReadWatches[1] = {1, 0x0300, 0, 0, debugger::kAnyValue, 0x11, 0};
    Board().RefreshDebugSwitches();
    Mem().RAMSpace[0x200] = 0x99;
    Board().Mpu4Read8(0x0200);
    EXPECT_EQ(emu->Log.OutputBox(), "");  // 9999 with Not never reports

    Mem().RAMSpace[0x300] = 0x11;
    Mem().RAMSpace[0x301] = 0x11;
    MPU4KitOf(*emu).Running.Start();
    // Both bytes are 0x11, but the word read reports once, for the watched address 0300, and also
    // stops the machine.
    Board().Mpu4Read16(0x0300);
    EXPECT_EQ(emu->Log.OutputBox(), "11 Was read from address:0300 Page: 0");
    EXPECT_FALSE(MPU4KitOf(*emu).Running.Running());

    d.RTrace = 1;
    d.RTraceLen = 2;
    Board().RefreshDebugSwitches();
    Board().Mpu4Read8(0x0200);
    Board().Mpu4Read16(0x0300);
    // Index 0 is the newest entry. The word read takes one entry holding 0x1111, so the byte read
    // before it is at index 1.
    EXPECT_EQ(reads.At(0).Kind, 1);
    EXPECT_EQ(reads.At(0).Value, 0x1111);
    EXPECT_EQ(reads.At(1).Address, 0x0200);

    emu->Debug.DebugDisabled[0] = 1;
    Board().RefreshDebugSwitches();
    Board().Mpu4Read8(0x0300);
    // Had the byte read been recorded, the newest value would be 0x11.
    EXPECT_EQ(reads.At(0).Value, 0x1111);  // nothing recorded
}

TEST_F(MemoryMap, AddressNames) {
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0000), "\tRAM");
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x1000), "\tROM");
    EXPECT_EQ(Board().MPU4WriteMemLookup(0x1000), "\tROM!");
    // The same address has two names: with control bit 2 clear it is the direction register, and
    // once CRB is 0x04 it is the port.
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0A02), "PIA1 DDR B");
    Pia(1).CRB = 0x04;
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0A02), "PIA1 PER B");
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0883), "PIA0 CTR B");
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0903), "PTM1 Latch1 LSB");
    EXPECT_EQ(Board().MPU4WriteMemLookup(0x0903), "PTM1 Latch1 LSB");
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0900), "PTM1 Unknown");
    EXPECT_EQ(Board().MPU4ReadMemLookup(0x0860), "Unknown! ");
    EXPECT_EQ(Board().MPU4QPIAReadLookup(4, 1), "");
    // Names are compared exactly, including leading tabs and the space that ends "Unknown! ". Read
    // names need not match write addresses: 0870 takes the BS1 value on writes but is unknown on
    // reads, where 0878 has the switch name.
    const std::pair<int32_t, std::string_view> names[] = {
        {0x0850, "Bankswitch SW1"}, {0x0854, "Unknown! "},      {0x0858, "Bankswitch SW2"},
        {0x0870, "Unknown! "},      {0x0878, "Bankswitch SW3"}, {0x08C1, "PTM0 Status Reg"},
        {0x08E7, "\tHopper"},       {0x0F03, "PIA6 CTR B"},     {0x0F04, "Unknown! "},
        {0x0908, "Unknown! "},
    };
    for (const auto& [address, name] : names) EXPECT_EQ(Board().MPU4ReadMemLookup(address), name);
}

}  // namespace
}  // namespace orvex::mpu4::test
