// The Castle map: the on-chip register file's read and write rules, RAM, ROM
// and the empty ranges, the 16-bit wrap, the debugger's names of addresses,
// and the watches and traces that see every byte.

#include <vector>

#include "castle/castle_fixture.h"

namespace orvex::castle::test {
namespace {

class CastleMap : public CastleFixture {};

TEST_F(CastleMap, RegisterCellsFollowTheirReadAndWriteRules) {
    struct Row {
        int address;
        bool readable, writable;
    };
    const Row rows[] = {
        {0x00, false, true}, {0x01, false, true}, {0x02, true, true},  {0x04, false, true},
        {0x05, false, true}, {0x08, true, true},  {0x0D, true, false}, {0x0E, true, false},
        {0x12, true, false}, {0x13, false, true}, {0x16, false, true}, {0x1C, false, true},
        {0x1F, true, true},  {0x20, false, true}, {0x21, true, true},
    };
    // The cell is preset to 11 behind the map's back, so a dropped write leaves 11 and a stored
    // one 5A. Cell 0D keeps and returns 11; cell 00 takes 5A but reads back as 0.
    for (const Row& row : rows) {
        auto& cell = Regs().Cells[static_cast<size_t>(row.address)];
        cell = 0x11;
        board->Castle1Write8(row.address, 0x5A);
        EXPECT_EQ(cell, row.writable ? 0x5A : 0x11) << std::hex << row.address;
        EXPECT_EQ(board->Castle1Read8(row.address), row.readable ? cell : 0)
            << std::hex << row.address;
    }
}

TEST_F(CastleMap, RamRomAndEmptyRanges) {
    // The first and last address of both RAM ranges, 0040 to 013F and 4000 to 47FF; the bytes are
    // kept in RAMSpace under their own address.
    for (int a : {0x0040, 0x013F, 0x4000, 0x47FF}) {
        board->Castle1Write8(a, 0x77);
        EXPECT_EQ(board->Castle1Read8(a), 0x77) << std::hex << a;
        EXPECT_EQ(memory->RAMSpace[static_cast<size_t>(a)], 0x77);
    }
    // Addresses at the edges of the gaps between registers, RAM and ROM: writes vanish and reads
    // give 0.
    for (int a : {0x0022, 0x0027, 0x0028, 0x003F, 0x0140, 0x3FFF, 0x4800, 0x7FFF}) {
        board->Castle1Write8(a, 0x77);
        EXPECT_EQ(board->Castle1Read8(a), 0) << std::hex << a;
    }
    memory->ROMSpace[0x8000] = 0x12;
    board->Castle1Write8(0x8000, 0x99);
    EXPECT_EQ(board->Castle1Read8(0x8000), 0x12);
    // None of the accesses above, the write to ROM included, logs anything.
    EXPECT_TRUE(log.OutPutList().empty());

    memory->RAMSpace[0x40] = 0xAB;
    memory->RAMSpace[0x41] = 0xCD;
    EXPECT_EQ(board->Castle1Read16(0x0040), 0xABCD);
    // A word at FFFF takes its high byte from there and its low byte from 0000. That cell is
    // write-only and reads as 0, hence 5600.
    memory->ROMSpace[0xFFFF] = 0x56;
    EXPECT_EQ(board->Castle1Read16(0xFFFF), 0x5600);
    // The same wrap on a write: 12 goes to ROM and is dropped, 34 reaches register cell 0.
    board->Castle1Write16(0xFFFF, 0x1234);
    EXPECT_EQ(memory->ROMSpace[0xFFFF], 0x56);
    EXPECT_EQ(Regs().Cells[0], 0x34);
    EXPECT_EQ(board->Peek(0x0040), 0xAB);
}

TEST_F(CastleMap, LookupsNameEveryRange) {
    struct Row {
        int address;
        const char* read;
        const char* write;
    };
    // The read and write names differ in two cases: empty ranges are blank for reads but Unknown
    // for writes, and a write to ROM is marked with exclamation marks.
    const Row rows[] = {
        {0x0000, "Port1 DDR", "Port1 DDR"},
        {0x0002, "Port1\t", "Port1\t"},
        {0x0024, "??? Reserved", "??? Reserved"},
        {0x0025, "???", "???"},
        {0x0030, "", "Unknown\t"},
        {0x0040, "iRAM\t", "iRAM\t"},
        {0x0200, "", "Unknown\t"},
        {0x4000, "eRAM\t", "eRAM\t"},
        {0x5000, "", "Unknown\t"},
        {0x8000, "ROM\t", "ROM!!!\t"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CastleBoard::Castle1ReadMemLookup(row.address), row.read)
            << std::hex << row.address;
        EXPECT_EQ(CastleBoard::Castle1WriteMemLookup(row.address), row.write)
            << std::hex << row.address;
    }
}

TEST_F(CastleMap, ReadWatchHaltsOnTheFirstFetchAndRespectsNotAndPage) {
    Program({0x01, 0x01});
    auto& w = debug.MainDebugState.ReadWatches[0];
    w.Enabled = 1;
    w.Address = 0x8000;
    w.Not = 1;  // every byte matches "any": Not never hits
    board->SingleStep();
    board->RunSlice();
    // The output box still shows the start line, which a watch hit would have replaced.
    EXPECT_EQ(log.OutputBox(), "Castle1 STARTED");
    w.Not = 0;
    w.Bank = 1;  // a page other than "*" or 0 never hits
    // The step above moved PC on, so it is put back for the watched address to be fetched again.
    Regs().PC = 0x8000;
    board->SingleStep();
    board->RunSlice();
    EXPECT_EQ(log.OutputBox(), "Castle1 STARTED");
    w.Bank = debugger::kAnyValue;
    Regs().PC = 0x8000;
    ASSERT_TRUE(board->Start());
    EXPECT_EQ(board->RunSlice(), boards::SliceEnd::Stopped);
    EXPECT_EQ(log.OutputBox(), "01 Was read from address:8000 Page: 0");
    // The hit comes on the opcode fetch at 8000, yet PC stands at 8001 when the slice ends.
    EXPECT_EQ(Regs().PC, 0x8001);
}

TEST_F(CastleMap, TracesSeeEachByteOfAWordLowerAddressFirst) {
    debug.MainDebugState.RTrace = 1;
    debug.MainDebugState.WTrace = 1;
    // No slice runs in this test, so the switches are refreshed by hand after the trace flags
    // change.
    board->RefreshDebugSwitches();
    Regs().PC = 0x1234;
    Regs().TotalCycles = 50;
    board->Castle1Read16(0x4000);
    board->Castle1Write8(0x8000, 0x42);
    const auto& reads = debug.MainTraces.Reads;
    // Entry 0 is the newest. The word read touches 4000 and then 4001, so the lower address is in
    // entry 1, with the PC and cycle count set above.
    EXPECT_EQ(reads.At(0).Address, 0x4001);
    EXPECT_EQ(reads.At(1).Address, 0x4000);
    EXPECT_EQ(reads.At(1).PC, 0x1234);
    EXPECT_EQ(reads.At(1).TotalCycles, 50);
    // The write to ROM is traced although it changes no memory.
    EXPECT_EQ(debug.MainTraces.Writes.At(0).Address, 0x8000);
    EXPECT_EQ(debug.MainTraces.Writes.At(0).Value, 0x42);
}

}  // namespace
}  // namespace orvex::castle::test
