/*
 * Decodes processor accesses from 0800 to 3FFF into chip operations, with one range table shared
 * by live accesses, Peek and the debugger's address names. ReadDevice and WriteDevice are the way
 * in: they end a quiet run when the access depends on the time, then pass it to ReadIO or WriteIO.
 * Strobe writes take DataLatch as it stands, so the program's store to 0B80 has to come first.
 * Lamp latches are copied into the multiplexer's columns as they change, while output latches 0, 1
 * and 3 run a payout, status or meter rule on the latch's new contents.
 */
#include <array>
#include <optional>
#include <string>

#include "boards/common/payout.h"
#include "boards/mpu3sys83/mpu3sys83_debug.h"
#include "boards/sys83/sys83_board.h"
#include "core/common/helpers.h"

namespace orvex::sys83 {

namespace {

enum class Region : uint8_t { RAM, IO, Selector, OutputLatch, ROM };

// Both bounds are inclusive. The name also serves reads of the output latches; it is empty for the
// I/O range, whose names IONameOf works out block by block.
struct RegionRange {
    int32_t first;
    int32_t last;
    Region region;
    int32_t unit;           // the selector 0-4 or the output latch 0-8
    std::string_view name;  // the write side's name
};

// The address map as one table: 0C00-1BFF the input selectors (their reads),
// 1C00-3FFF the output latches 0-8 (their writes), each 1 KB block one unit.
constexpr std::array<RegionRange, 16> kRegions = {{
    {0x0000, 0x07FF, Region::RAM, 0, "RAM\t"},
    {0x0800, 0x0BFF, Region::IO, 0, ""},
    {0x0C00, 0x0FFF, Region::Selector, 3, "Plug C/B Input"},
    {0x1000, 0x13FF, Region::Selector, 2, "Plug B Input"},
    {0x1400, 0x17FF, Region::Selector, 1, "Plug B/A Input"},
    {0x1800, 0x1BFF, Region::Selector, 0, "Plug A Input"},
    {0x1C00, 0x1FFF, Region::OutputLatch, 0, "Plug P Triacs"},
    {0x2000, 0x23FF, Region::OutputLatch, 1, "Triacs,LEDs,Mux"},
    {0x2400, 0x27FF, Region::OutputLatch, 2, "Plug L SCR"},
    {0x2800, 0x2BFF, Region::OutputLatch, 3, "Plug M Triacs"},
    {0x2C00, 0x2FFF, Region::OutputLatch, 4, "Plug G Lamps"},
    {0x3000, 0x33FF, Region::OutputLatch, 5, "Plug G/F Lamps"},
    {0x3400, 0x37FF, Region::OutputLatch, 6, "Plug F Lamps"},
    {0x3800, 0x3BFF, Region::OutputLatch, 7, "Plug F/E Lamps"},
    {0x3C00, 0x3FFF, Region::OutputLatch, 8, "Plug E Lamps"},
    {0x4000, 0xFFFF, Region::ROM, 0, "ROM!\t"},
}};

// Each range has to start right after the one before it and the last has to end at FFFF. RegionAt
// tests only the upper bounds, so a gap or a wrong order would silently give an address to the
// wrong unit.
constexpr bool RegionsCoverMemory() {
    int32_t next = 0;
    for (const RegionRange& r : kRegions) {
        if (r.first != next || r.last < r.first) return false;
        next = r.last + 1;
    }
    return next == 0x10000;
}
static_assert(RegionsCoverMemory(), "the System 83 map has a gap or an overlap");

// The first range whose end reaches the address wins: 2A10 is past 27FF but not past 2BFF, so it
// is output latch 3. Anything above FFFF falls through to the ROM entry.
constexpr const RegionRange& RegionAt(int32_t address) {
    for (const RegionRange& r : kRegions)
        if (address <= r.last) return r;
    return kRegions.back();
}

// The lamp column each output latch drives; -1 for the triac, status and
// meter latches 0, 1 and 3.
constexpr std::array<int32_t, 17> kLatchColumn = {-1, -1, 13, -1, 0, 1,  2,  3, 4,
                                                  5,  6,  7,  8,  9, 10, 11, 12};

// I/O block functions by address & 0BC0.
constexpr int32_t kPlugK0 = 0x0800;
// The mask leaves 64-byte blocks, so the PTM answers from 0AC0 to 0AFF and its eight registers,
// picked by the low three address bits, repeat through the block.
constexpr int32_t kPTMBlock = 0x0AC0;
constexpr int32_t kPSGBlock = 0x0B00;
constexpr int32_t kACIABlock = 0x0B40;
constexpr int32_t kDataLatchBlock = 0x0B80;
// The fifth selector has no 1 KB range of its own in the table. It sits in the last I/O block,
// which is why reads, Peek and the names each treat it separately.
constexpr int32_t kSelector4Block = 0x0BC0;

// Indexed by selector, then by the low three address bits; the rows follow selectors 0 to 4, not
// the descending order of the address map.
constexpr std::array<std::array<std::string_view, 8>, 5> kInputNames = {{
    {"IC21-0 Plug A8", "IC21-1 Plug A7", "IC21-2 Plug A6", "IC21-3 Plug A5", "IC21-4 Reel0 Op",
     "IC21-5 Reel1 Op", "IC21-6 Reel2 Op", "IC21-7 Mars Mec"},
    {"IC22-0 Plg A13", "IC22-1 Tube Sw", "IC22-2 Tube Sw", "IC22-3 Mars Mec", "IC22-4 Mars Mec",
     "IC22-5 10p Mech", "IC22-6 Token", "IC22-7 Plug B1"},
    {"IC23-0 Low Sw", "IC23-1 Low Sw", "IC23-2 Low Sw", "IC23-3 Cancel", "IC23-4 Low Sw",
     "IC23-5 Grab Sw", "IC23-6 Run For", "IC23-7 Collect"},
    {"IC24-0 Low Sw", "IC24-1 Low Sw", "IC24-2 Low Sw", "IC24-3 Test 2", "IC24-4 Test 1",
     "IC24-5 Door Sw", "IC24-6 Plug C9", "IC24-7 Plug C6"},
    {"IC25-0 Reel3 Op", "IC25-1 Plg C14", "IC25-2 Plg C15", "IC25-3 Alph Rdy", "IC25-4 Low Sw",
     "IC25-5 Plug C5", "IC25-6 Plug C4", "IC25-7 Battery"},
}};

constexpr std::array<std::string_view, 8> kPTMReadNames = {
    " Unknown",    " Status Reg", " Count1 MSB", " Latch1 LSB",
    " Count2 MSB", " Latch2 LSB", " Count3 MSB", " Latch3 LSB"};
// Entry 0 stays empty because register 0 writes reach one of two control registers; IONameOf
// chooses that name from the chip's state.
constexpr std::array<std::string_view, 8> kPTMWriteNames = {"",
                                                            " CReg 2",
                                                            " Latch1 MSB",
                                                            " Latch1 LSB",
                                                            " Latch2 MSB",
                                                            " Latch2 LSB",
                                                            " Latch3 MSB",
                                                            " Latch3 LSB"};

constexpr int32_t kPayoutFadeTime = 45000;
constexpr int32_t kPayoutGlowTime = 2000;
constexpr int32_t kMeterCounts = 10000;
constexpr int32_t kMuxSwitch = 30;

}  // namespace

std::string_view SYS83InputNameLookup(int32_t address, int32_t selector) {
    if (selector < 0 || selector > 4) return {};
    return kInputNames[static_cast<size_t>(selector)][static_cast<size_t>(address & 7)];
}

// What the selectors, the serial chip's fixed answers and the sound chip's
// ports give does not depend on the time: a quiet run goes on through those
// reads. A read of the PTM ends it.
uint8_t SYS83Board::ReadDevice(int32_t address) noexcept {
    // The function is noexcept, so an exception leaving it would end the program. It is logged
    // instead and the processor reads 0.
    try {
        // The region has to be tested as well as the block, because the mask drops address bits
        // 10, 12 and 13: 1AC0 also masks to 0AC0 but belongs to selector 0.
        if (RegionAt(address).region == Region::IO && (address & 0x0BC0) == kPTMBlock)
            EndQuietRunHere();
        return ReadIO(address);
    } catch (...) {
        m_.Errors.LogCurrentException("SYS83Read8");
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "SYS83Read8 Error"), 0);
        return 0;
    }
}

// The data latch and the latches that only hold lamp columns (which the
// multiplex reads at its strobes, never inside a quiet run) take their
// writes whatever the time; any other write ends a quiet run.
void SYS83Board::WriteDevice(int32_t address, int32_t value) noexcept {
    try {
        const RegionRange& range = RegionAt(address);
        const int32_t block = address & 0x0BC0;
        // Covers output latches 2 and 4 to 8, which have a column, and plug K latches 7 to 10 at
        // 09C0-0ABF, which feed output latches 9 to 16.
        const bool lampsOnly =
            (range.region == Region::OutputLatch &&
             kLatchColumn[static_cast<size_t>(range.unit)] >= 0) ||
            (range.region == Region::IO && block >= kPlugK0 + 7 * 0x40 && block < kPTMBlock);
        // The run is ended before the write is carried out, so the time owed so far is handed over
        // under the old device state.
        if (!lampsOnly && !(range.region == Region::IO && block == kDataLatchBlock))
            EndQuietRunHere();
        WriteIO(address, value);
    } catch (...) {
        m_.Errors.LogCurrentException("SYS83Write8");
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "SYS83Write8 Error"), 0);
    }
}

uint8_t SYS83Board::ReadIO(int32_t address) {
    const RegionRange& range = RegionAt(address);
    if (range.region == Region::Selector)
        return static_cast<uint8_t>(selectors_.ReadSelector(range.unit, address & 7));
    // What remains outside the I/O range here is the output latches, which read as 0.
    if (range.region != Region::IO) return 0;
    switch (address & 0x0BC0) {
        case kPTMBlock: return static_cast<uint8_t>(ptm_.ReadPTM(0, address & 7));
        case kPSGBlock: return static_cast<uint8_t>(ay_.Sys83Read(address));
        // The serial chip's place answers with fixed values: its status reads
        // ready, whatever the chip holds.
        case kACIABlock: return (address & 1) ? 6 : 3;
        // The rule runs first because it sets switch 30 from output latch 1, and Peek's table
        // places that switch on input 6 of this selector.
        case kSelector4Block:
            StatusAndMuxRule(false);
            return static_cast<uint8_t>(selectors_.ReadSelector(4, address & 7));
        default: return 0;
    }
}

// The written value matters only to the PTM, the sound chip, the serial data address and the data
// latch. With 05 stored at 0B80, a write of any byte to 2400 gives output latch 2 the code 5.
void SYS83Board::WriteIO(int32_t address, int32_t value) {
    const RegionRange& range = RegionAt(address);
    const int32_t dl = latches_.DataLatch;
    if (range.region == Region::OutputLatch) {
        WriteOutputLatch(range.unit, dl & 0x0F, kLatchColumn[static_cast<size_t>(range.unit)]);
        if (range.unit == 0) PayoutRule();
        if (range.unit == 1) StatusAndMuxRule(true);
        if (range.unit == 3) MeterRule();
        return;
    }
    if (range.region != Region::IO) return;
    const int32_t block = address & 0x0BC0;
    if (block >= kPlugK0 && block < kPTMBlock) {
        // Blocks are 40 hex apart, so 0A40 gives 240 >> 6 = 9.
        const int32_t k = (block - kPlugK0) >> 6;
        latches_.PlugK[static_cast<size_t>(k)] = dl;
        switch (k) {
            case 0:
                SYS83AlphaWrite(dl);
                // The ready switch drops at once and the hold restarts from its full count, even
                // if an earlier display write's hold is still running.
                SetSwitchState(34, 0);
                latches_.Switch34Hold = kAlphaReadyHold;
                break;
            // One byte drives two reels, the high nibble going to the higher number: 93 in the
            // data latch sends 9 to reel 3 and 3 to reel 2.
            case 2:
                reels_.WriteStarpointReel(dl >> 4, 3);
                reels_.WriteStarpointReel(dl & 0x0F, 2);
                break;
            case 3:
                reels_.WriteStarpointReel(dl >> 4, 1);
                reels_.WriteStarpointReel(dl & 0x0F, 0);
                break;
            case 7:
            case 8:
            case 9:
            case 10: {
                // Each nibble is one bit operation on its own latch.
                const int32_t high = 9 + (k - 7);
                // For k = 9 and a data latch of 5A, output latch 11 takes code 5 into column 7 and
                // output latch 15 takes code A into column 11.
                WriteOutputLatch(high, dl >> 4, kLatchColumn[static_cast<size_t>(high)]);
                WriteOutputLatch(high + 4, dl & 0x0F, kLatchColumn[static_cast<size_t>(high + 4)]);
                break;
            }
            // Latches 1 and 4 to 6 drive nothing here; their byte is just kept in PlugK.
            default: break;
        }
        return;
    }
    switch (block) {
        case kPTMBlock: ptm_.WritePTM(0, address & 7, value); break;
        case kPSGBlock: ay_.Sys83Write(address, value); break;
        case kACIABlock:
            // Only the odd address carries data to the decoder; a write to the even one is
            // dropped.
            if (address & 1) decoder_.ReceiveByte(value);
            break;
        case kDataLatchBlock: latches_.DataLatch = value; break;
        default: break;
    }
}

// The column is refreshed from the whole latch after the change, so it cannot drift from it. A
// column of -1 means the latch feeds no lamps.
void SYS83Board::WriteOutputLatch(int32_t latch, int32_t code, int32_t column) {
    latch4099_.WriteLatch(latch, code);
    if (column >= 0) mux_.Lamps1[static_cast<size_t>(column)] = latch4099_.ReadLatch(latch);
}

// The columns are derived data, so they can be rebuilt from the latches alone. kLatchColumn needs
// an entry for each latch counted here.
void SYS83Board::RebuildLampColumns() {
    for (int32_t n = 0; n < chips::I4099Latch::kLatches; ++n) {
        const int32_t column = kLatchColumn[static_cast<size_t>(n)];
        if (column >= 0) mux_.Lamps1[static_cast<size_t>(column)] = latch4099_.ReadLatch(n);
    }
}

// Output latch 1 carries two status lights and the switch multiplexer.
void SYS83Board::StatusAndMuxRule(bool fromWrite) {
    const int32_t l1 = latch4099_.ReadLatch(1);
    if (fromWrite) {
        int32_t& leds = latches_.StatusLEDs;
        // The two lights cross over: latch bit 1 goes to 20 hex and bit 2 to 10 hex. The other
        // light bits are kept, so 0F with latch bit 1 set becomes 2F.
        leds = (leds & ~0x30) | ((l1 & 2) ? 0x20 : 0) | ((l1 & 4) ? 0x10 : 0);
    }
    // Latch bits 3-5 are the select code inverted: a latch of 10 hex gives 7 - 2 = 5, which sets
    // switch 30 to 1. A cleared latch gives 7, the value MuxSelect starts with.
    latches_.MuxSelect = 7 - ((l1 >> 3) & 7);
    SetSwitchState(kMuxSwitch, latches_.MuxSelect & 1);
}

// Output latch 0: the coin-payout solenoids. A solenoid just energised pays
// one coin; while the highest enabled one is held the lamps fade slowly.
void SYS83Board::PayoutRule() {
    const int32_t l0 = latch4099_.ReadLatch(0);
    std::optional<bool> held;  // the last enabled solenoid's, which decides
    for (int32_t i = 0; i < 8; ++i) {
        machine::CoinRecord& coin = m_.Solenoids.At(i, m_.CurrentProfile);
        // The level is the masked bit, not 0 or 1: solenoid 3 energised gives 8, and CoinPrevLevel
        // holds the same form.
        const int32_t level = (1 << i) & l0;
        if (coin.CoinEnabled) {
            coin.CoinActive = level != 0 ? 1 : 0;
            held = level != 0;
            // Latch 0 is strobed for any of its bits, so an already energised solenoid comes
            // through here again. The comparison with the previous level keeps it from paying a
            // second coin.
            if (level != 0 && level != coin.CoinPrevLevel) boards::PayOneCoin(coin, s_);
        }
        // Recorded for disabled solenoids too, so enabling one that is already energised does not
        // count as a new pulse.
        coin.CoinPrevLevel = level;
    }
    // Empty when no solenoid is enabled, and the lamp fades are then left alone. With 2 and 5
    // enabled and only 2 energised, 5 decides and the times from the options apply.
    if (held) {
        boards::SetLampFades(m_.Layout.Lamps, *held ? kPayoutFadeTime : m_.Options.FadeTime,
                             *held ? kPayoutGlowTime : m_.Options.GlowTime);
    }
}

// Output latch 3: meters 0-7. A pulse dropped before it counted was the
// program testing the meter.
void SYS83Board::MeterRule() {
    boards::DriveMeterPulses(latch4099_.ReadLatch(3), kMeterCounts, m_);
}

// What a read would give, without its effects: the PTM's status stays
// unread, no selector copies an opto and the multiplexer switch stays.
uint8_t SYS83Board::Peek(uint16_t address) const {
    if (address < 0x0800) return m_.Memory.RAMSpace[address];
    if (address >= 0x4000) return m_.Memory.ROMSpace[address];
    const RegionRange& range = RegionAt(address);
    if (range.region == Region::Selector || (address & 0x0BC0) == kSelector4Block) {
        const int32_t selector = range.region == Region::Selector ? range.unit : 4;
        // This input has no switch number, so it is answered here before the table's -1 could
        // reach SwitchState.
        if (selector == 4 && (address & 7) == 7) return 0x80;
        static constexpr std::array<std::array<int8_t, 8>, 5> kSwitches = {{
            {7, 6, 5, 4, 3, 2, 1, 0},
            {14, 13, 12, 11, 10, 9, 8, 15},
            {23, 22, 21, 20, 19, 18, 17, 16},
            {27, 28, 29, 26, 25, 24, 33, 32},
            {36, 37, 38, 34, 35, 31, 30, -1},
        }};
        const int32_t sw = kSwitches[static_cast<size_t>(selector)][address & 7u];
        // A selector input is given on bit 7, so a closed switch reads 80 hex.
        return SwitchState(sw) != 0 ? 0x80 : 0;
    }
    if (range.region != Region::IO) return 0;
    switch (address & 0x0BC0) {
        case kPTMBlock: return static_cast<uint8_t>(ptm_.PeekPTM(0, address & 7));
        case kPSGBlock: return static_cast<uint8_t>(ay_.Sys83Read(address));
        case kACIABlock: return (address & 1) ? 6 : 3;
        default: return 0;
    }
}

namespace {

std::string IONameOf(int32_t address, bool write, const chips::PTMm6840& ptm) {
    const int32_t block = address & 0x0BC0;
    // Pins are numbered from 4, so 0880, which is latch 2, is named Plug K Pin6.
    if (block >= kPlugK0 && block < kPTMBlock)
        return "Plug K Pin" + std::to_string(4 + ((block - kPlugK0) >> 6));
    switch (block) {
        case kPTMBlock: {
            const auto reg = static_cast<size_t>(address & 7);
            if (!write) return "PTM1" + std::string(kPTMReadNames[reg]);
            // On the 6840, bit 0 of control register 2, held here as CR[1], decides whether
            // register 0 writes reach control register 1 or 3. The name is right only for the
            // chip's state at the time of the lookup.
            if (reg == 0) return (ptm.PTMs[0].CR[1] & 1) ? "PTM1 CReg 1" : "PTM1 CReg 3";
            return "PTM1" + std::string(kPTMWriteNames[reg]);
        }
        case kPSGBlock: return "AY8912\t";
        case kACIABlock: return "6850 UART";
        case kDataLatchBlock: return "Data Latch";
        // Called with I/O addresses, this is reached only by the selector 4 block, as the cases
        // above take the other fifteen.
        default: return write ? "Plug C Input" : std::string(SYS83InputNameLookup(address, 4));
    }
}

}  // namespace

std::string SYS83Board::SYS83ReadMemLookup(int32_t address) const {
    address &= 0xFFFF;
    const RegionRange& range = RegionAt(address);
    switch (range.region) {
        case Region::RAM: return "RAM\t";
        // The table's ROM name marks a write, so reads need this one of their own.
        case Region::ROM: return "ROM\t";
        case Region::IO: return IONameOf(address, false, ptm_);
        case Region::Selector: return std::string(SYS83InputNameLookup(address, range.unit));
        case Region::OutputLatch: return std::string(range.name);
    }
    return "";
}

std::string SYS83Board::SYS83WriteMemLookup(int32_t address) const {
    address &= 0xFFFF;
    const RegionRange& range = RegionAt(address);
    if (range.region == Region::IO) return IONameOf(address, true, ptm_);
    return std::string(range.name);
}

}  // namespace orvex::sys83
