// The M1's I/O page 2000-27FF, decoded by address AND 0xFFF0, and the
// debugger's view of every access.

#include <array>
#include <string>

#include "boards/common/access_watches.h"
#include "boards/m1/m1_board.h"
#include "boards/m1sys85/outputs.h"
#include "core/common/helpers.h"

namespace orvex::m1 {

namespace {

// The I/O devices by address AND 0xFFF0.
enum class Device : uint8_t {
    None,
    Reels12,
    Reels34,
    Reels56,
    Keys0,
    Keys1,
    DUART,
    PSG,
    PIA,
    Meters,
    Latch,
    Sound,
};

constexpr Device SlotDevice(int32_t address) {
    if (address >= 0x2400 && address < 0x2430) return Device::Sound;
    switch (address & 0xFFF0) {
        case 0x2000: return Device::Reels12;
        case 0x2010: return Device::Reels34;
        case 0x2020: return Device::Reels56;
        case 0x2030: return Device::Keys0;
        case 0x2040: return Device::Keys1;
        case 0x2070: return Device::DUART;
        case 0x2090: return Device::PSG;
        case 0x20A0: return Device::PIA;
        case 0x20B0: return Device::Meters;
        case 0x20C0: return Device::Latch;
        default: return Device::None;
    }
}

// The device of every 16-byte slot of the I/O page 2000-27FF, looked up
// on every access.
constexpr std::array<Device, 128> kDeviceSlots = [] {
    std::array<Device, 128> slots{};
    for (int32_t slot = 0; slot < 128; ++slot)
        slots[static_cast<size_t>(slot)] = SlotDevice(0x2000 + 16 * slot);
    return slots;
}();

// `address` lies in the I/O page.
constexpr Device DeviceAt(int32_t address) {
    return kDeviceSlots[static_cast<size_t>(address >> 4) & 0x7F];
}

// Accesses that neither read nor move anything a quiet run owes go ahead
// inside it (see QuietRun): the 8279s' switch rows and lamp columns (the
// multiplex reads a column only at its strobe, which a run never reaches),
// the meters' readback, the latch bits that only store a value, and the
// sample chip's FIRQ source, which the run checks after every instruction.
// The reels take what the run owes them when written (DriveReels).
constexpr bool QuietAccess(Device device, int32_t address, bool write) {
    switch (device) {
        case Device::None:
        case Device::Reels12:
        case Device::Reels34:
        case Device::Reels56:
        case Device::Keys0:
        case Device::Keys1: return true;
        case Device::PSG:
        case Device::Meters: return !write;
        case Device::Latch: return !write || (address & 7) != 2;
        case Device::Sound: return !write && (address == 0x2410 || address == 0x2412);
        default: return false;
    }
}

}  // namespace

void M1Board::MapReadPages() {
    if (watchAccesses_) {
        UnmapReadPages();
        return;
    }
    const uint8_t* const ram = m_.Memory.RAMSpace.data();
    const uint8_t* const rom = m_.Memory.ROMSpace.data();
    const size_t bank = latch_.M1Bank != 0 ? 0x10000 : 0;
    std::array<const uint8_t*, 256>& pages = bus_.readPages;
    for (size_t page = 0; page < pages.size(); ++page) {
        const size_t at = page << 8;
        if (at < 0x2000)
            pages[page] = ram + at;
        else if (at < 0x2800)
            pages[page] = nullptr;
        else
            pages[page] = rom + at + (at < 0xE000 ? bank : 0);
    }
}

// The first 8279 carries the switch scan, whose hopper line is taken at
// every read.
inline uint8_t M1Board::ReadKeys(int32_t chip, int32_t address) {
    if (chip != 0) return static_cast<uint8_t>(i8279_.Read(1, address & 1, 0));
    if (const int32_t line = m_.Config.HopperEnable != 0 && hoppers_.ReadM1Hopper() == 0 ? 1 : 0;
        line != hopperLine_) [[unlikely]] {
        columns_.SetSwitchState(31, line);
        if (inSlice_) hopperLine_ = line;
    }
    return static_cast<uint8_t>(i8279_.Read(0, address & 1, 1));
}

// The other devices, out of line: they are read seldom, and some of them
// call into parts that may throw.
uint8_t M1Board::ReadDevice(int32_t address) noexcept {
    try {
        const Device device = DeviceAt(address);
        if (!QuietAccess(device, address, false)) TouchDevice();
        switch (device) {
            case Device::DUART: {
                // An opto moves only with a step, which only a write makes:
                // the reels need not take what they owe.
                int32_t optos = 0;
                for (size_t r = 0; r < 6; ++r)
                    if (reelStates_[r].ReelOpto != 0) optos |= 1 << r;
                duart_.State.IP = optos ^ 0x3F;
                return static_cast<uint8_t>(duart_.ReadRegister(address & 0x0F));
            }
            case Device::PSG:
            case Device::Meters: return static_cast<uint8_t>(ay_.State.PortAOut ^ 0xFF);
            case Device::PIA: piaLive_ = true; return static_cast<uint8_t>(ReadPIA(address & 3));
            case Device::Sound: return static_cast<uint8_t>(ReadSound(address));
            default: return 0;
        }
    } catch (...) {
        m_.Errors.LogCurrentException("M1Read8");
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "M1Read8 Error"), 0);
        return 0;
    }
}

// The switch scan's reads of the first 8279, the I/O page's commonest, go
// straight to the chip while nothing watches them; they neither throw nor
// need the run's time. So do the sample chip's FIRQ lines, which a sample
// program polls.
uint8_t M1Board::M1Read8Decoded(int32_t address) noexcept {
    if (!watchAccesses_) {
        if ((address & 0xFFF0) == 0x2030) return ReadKeys(0, address);
        if ((address | 2) == 0x2412) return ReadFIRQLines(address);
    }
    return M1Read8Other(address);
}

// 2410 clears the FIRQ source, 2412 asks for it while the OKI's NAR stands
// (as ReadSound does).
uint8_t M1Board::ReadFIRQLines(int32_t address) noexcept {
    if (address == 0x2410) {
        irq_.FIRQSource = 0;
    } else {
        try {
            if (s_.Sound.OkiNAR() != 0) RaiseFIRQSource();
        } catch (...) {
            m_.Errors.LogCurrentException("M1Read8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "M1Read8 Error"), 0);
        }
    }
    return 0;
}

// The whole access: the I/O page, and the debugger's watches and traces.
uint8_t M1Board::M1Read8Other(int32_t address) noexcept {
    uint8_t value;
    if (address < 0x2000) {
        value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
    } else if (address >= 0x2800) {
        const size_t bank = (latch_.M1Bank != 0 && address < 0xE000) ? 0x10000 : 0;
        value = m_.Memory.ROMSpace[static_cast<size_t>(address) + bank];
    } else if (const Device device = DeviceAt(address);
               device == Device::Keys0 || device == Device::Keys1) {
        value = ReadKeys(device == Device::Keys0 ? 0 : 1, address);
    } else {
        value = ReadDevice(address);
    }
    if (watchAccesses_) [[unlikely]]
        ReadWatchesAndTrace(address, value);
    return value;
}

void M1Board::M1Write8Decoded(int32_t address, int32_t value) noexcept {
    // The lamp columns and commands of the 8279s and the latch bits that
    // only store a value, the I/O page's commonest writes, go straight to
    // their device while nothing watches them: none needs the run's time.
    if (!watchAccesses_) {
        if (const auto chip = static_cast<uint32_t>(address - 0x2030) >> 4; chip < 2) {
            i8279_.Write(static_cast<int32_t>(chip), address & 1, value & 0xFF);
            LampColumnFromDisplay(static_cast<int32_t>(chip));
            return;
        }
        if ((address & 0xFFF0) == 0x20C0 && (address & 7) != 2) {
            WriteLatch(address & 7, value & 1);
            return;
        }
    }
    M1Write8Other(address, value);
}

// The whole access: the I/O page, and the debugger's watches and traces.
void M1Board::M1Write8Other(int32_t address, int32_t value) noexcept {
    if (address < 0x2000) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    } else if (address < 0x2800) {
        try {
            if (!QuietAccess(DeviceAt(address), address, true)) TouchDevice();
            WriteIO(address, value & 0xFF);
        } catch (...) {
            m_.Errors.LogCurrentException("M1Write8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "M1Write8 Error"), 0);
        }
    }
    if (watchAccesses_) WriteWatchesAndTrace(address, value & 0xFF);
}

void M1Board::WriteIO(int32_t address, int32_t value) {
    const Device device = DeviceAt(address);
    switch (device) {
        case Device::Reels12:
        case Device::Reels34:
        case Device::Reels56: {
            const int32_t low = 2 * ((address >> 4) & 3);
            DriveReels(low, low + 1, [&] {
                reels_.WriteStarpointReel(value >> 4, low + 1);
                reels_.WriteStarpointReel(value & 0x0F, low);
            });
            return;
        }
        case Device::Keys0:
            i8279_.Write(0, address & 1, value);
            LampColumnFromDisplay(0);
            return;
        case Device::Keys1:
            i8279_.Write(1, address & 1, value);
            LampColumnFromDisplay(1);
            return;
        case Device::DUART:
            duart_.WriteRegister(address & 0x0F, value);
            if (m_.Config.HopperEnable != 0 && (duart_.State.OutputChanged & 0x30) != 0)
                hoppers_.WriteM1Hopper(duart_.State.OutputPins);
            return;
        case Device::PSG:
            ay_.WriteAddressOrData(value, address & 1);
            if (ay_.State.PortAChange != 0) MeterOutputs();
            return;
        case Device::PIA:
            piaLive_ = true;
            WritePIA(address & 3, value);
            return;
        case Device::Latch: WriteLatch(address & 7, value & 1); return;
        case Device::Sound: WriteSound(address, value); return;
        default: return;
    }
}

// A display-RAM entry the chip reports changed becomes its lamp column byte,
// nibbles swapped, while the PSU relay is on; the report stays until the
// chip's next data write, so any write to the chip repeats this.
void M1Board::LampColumnFromDisplay(int32_t chip) {
    const chips::I8279State& k = i8279_.I8279s[static_cast<size_t>(chip)];
    if (k.DisplayChanged == 0) return;
    const auto n = static_cast<size_t>(k.ChangedIndex & 15);
    const int32_t v = k.DisplayRAM[n];
    const int32_t swapped = ((v >> 4) | ((v & 0x0F) << 4)) & 0xFF;
    auto& column = chip == 0 ? mux_.Lamps1 : mux_.Lamps2;
    column[n] = mux_.LampEnable != 0 ? swapped : 0;
}

// Data reads return input OR output without the DDR's mask.
int32_t M1Board::ReadPIA(int32_t reg) {
    chips::PIAState& p = pia_.PIAs[1];
    switch (reg) {
        case 0:
            if (!(p.CRA & 4)) return p.DDRA;
            if ((p.CRA & 0x30) == 0x20) p.CA2Out = 0;
            p.CRA &= 0x3F;
            return p.IRA | p.ORA;
        case 1: return p.CRA;
        case 2:
            if (!(p.CRB & 4)) return p.DDRB;
            p.CRB &= 0x3F;
            return p.IRB | p.ORB;
        default: return p.CRB;
    }
}

void M1Board::WritePIA(int32_t reg, int32_t value) {
    chips::PIAState& p = pia_.PIAs[1];
    switch (reg) {
        case 0:
            if (!(p.CRA & 4)) {
                p.DDRA = value;
                return;
            }
            p.ORA = value;
            M1AlphaSerialInput(value);
            return;
        case 1: p.CRA = (p.CRA & 0xC0) + (value & 0x3F); return;
        case 2:
            if (!(p.CRB & 4)) {
                p.DDRB = value;
                return;
            }
            if ((p.CRB & 0x30) == 0x20) p.CB2Out = 0;
            p.ORB = value;
            CoinSolenoids();
            return;
        default: p.CRB = (p.CRB & 0xC0) + (value & 0x3F); return;
    }
}

void M1Board::WriteLatch(int32_t bit, int32_t value) {
    switch (bit) {
        case 0: latch_.RAMEnable = value; return;
        case 1: latch_.AlarmEnable = value; return;
        case 2:
            if (latch_.Enable == 0 && value == 1 && latch_.FlipPhase == 1) irq_.NMIRequest = 1;
            latch_.Enable = value;
            return;
        case 4:
            latch_.PSURelay = value;
            mux_.LampEnable = value;
            return;
        case 5: latch_.WatchdogCount = kWatchdogStart; return;
        case 6:
            latch_.M1Bank = value;
            if (bus_.readPages[0] != nullptr) MapReadPages();
            return;
        default: return;
    }
}

// The meters follow the PSG's port A output.
void M1Board::MeterOutputs() {
    m1sys85::DriveMeters(ay_.State.PortAOut, 17200, m_.CurrentProfile, m_.Meters, m_.MeterPulses,
                         m_.Log);
}

void M1Board::CoinSolenoids() {
    m1sys85::DriveSolenoids(pia_.PIAs[1].ORB, m_.CurrentProfile, m_.Config.FadeTime,
                            m_.Config.GlowTime, m_.Solenoids, m_.Layout.Lamps,
                            {s_.Online, s_.Samples, s_.Statistics, s_.Random});
}

// The sample chip's interface. The OKI's control-line reads act whatever
// the sound type; the NEC's entries only with a NEC sound ROM.
int32_t M1Board::ReadSound(int32_t address) {
    m1sys85::M1SoundChips& snd = s_.Sound;
    const bool nec = soundType_ == 2;
    switch (address) {
        case 0x2404: snd.OkiWriteControl(snd.OkiST(), 0, 0, 0); break;
        case 0x2406: snd.OkiWriteControl(snd.OkiST(), 1, 0, 0); break;
        case 0x2408:
            if (nec) snd.NecResetLine();
            break;
        case 0x240C:
            if (nec) irq_.FIRQSource = 0;
            break;
        case 0x240E:
            if (nec && snd.NecReady() != 0) RaiseFIRQSource();
            break;
        case 0x2410: irq_.FIRQSource = 0; break;
        case 0x2412:
            if (snd.OkiNAR() != 0) RaiseFIRQSource();
            break;
        default: break;
    }
    return 0;
}

void M1Board::WriteSound(int32_t address, int32_t value) {
    m1sys85::M1SoundChips& snd = s_.Sound;
    switch (address) {
        case 0x2400: snd.YMWriteReg(value); return;
        case 0x2401: snd.YMWriteData(value); return;
        case 0x2404:
        case 0x2406:
            // The NEC's sample number is a byte; the sample table's lookup
            // bounds it before it indexes a row.
            if (soundType_ == 2) snd.NecStartSample(value & 0xFF, address == 0x2406);
            return;
        case 0x2420:
            snd.OkiLatchSample(value & 0x7F);
            snd.OkiWriteControl((value >> 7) & 1, snd.OkiCH2(), 0, 0);
            return;
        default: return;
    }
}

void M1Board::ReadWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchRead(m_.Debug, m_.Log, {cpu_.regs.pc, cpu_.regs.TotalCycles, address, value});
}

void M1Board::WriteWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchWrite(m_.Debug, m_.Log, {cpu_.regs.pc, cpu_.regs.TotalCycles, address, value});
}

// Memory as the processor would read it, without a read's effects; the I/O
// page shows 0.
uint8_t M1Board::Peek(uint16_t address) const {
    if (address < 0x2000) return m_.Memory.RAMSpace[address];
    if (address < 0x2800) return 0;
    const size_t bank = (latch_.M1Bank != 0 && address < 0xE000) ? 0x10000 : 0;
    return m_.Memory.ROMSpace[address + bank];
}

std::string M1Board::M1PIAReadName(int32_t reg, int32_t pia) const {
    const chips::PIAState& p = pia_.PIAs[1];
    std::string name = "PIA" + std::to_string(pia);
    switch (reg & 3) {
        case 0: return name + ((p.CRA & 4) ? " PER A" : " DDR A");
        case 1: return name + " CTR A";
        case 2: return name + ((p.CRB & 4) ? " PER B" : " DDR B");
        default: return name + " CTR B";
    }
}

namespace {

std::string CommonName(int32_t address) {
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x2800) return "ROM\t";
    if (address >= 0x20D0 && address <= 0x20FF) return "???\t";
    switch (address) {
        case 0x2400: return "YM Reg\t";
        case 0x2401: return "YM Data";
        case 0x2406: return "NEC\t";
        case 0x2420: return "OKI\t";
        default: break;
    }
    switch (address & 0xFFF0) {
        case 0x2000: return "REELS 1/2";
        case 0x2010: return "REELS 3/4";
        case 0x2020: return "REELS 5/6";
        case 0x2030: return "LAMPS1\t";
        case 0x2040: return "LAMPS2\t";
        case 0x2050: return "SCAN\t";
        case 0x2060: return "RTS\t";
        case 0x2070: return "68681\t";
        case 0x2080: return "68681 Ak";
        case 0x2090: return "PSG\t";
        case 0x20B0: return "METERS";
        default: return "";
    }
}

}  // namespace

std::string M1Board::M1ReadAddressName(int32_t address) const {
    if ((address & 0xFFF0) == 0x20A0) return M1PIAReadName(address & 3, 1);
    if ((address & 0xFFF0) == 0x20C0) return "Latch";
    return CommonName(address);
}

std::string M1Board::M1WriteAddressName(int32_t address) const {
    if ((address & 0xFFF0) == 0x20A0) return M1PIAWriteName(address & 3, 1);
    if ((address & 0xFFF0) == 0x20C0) {
        static constexpr const char* kBits[] = {"RAM Enable", "ALARM Enable", "Enable\t", "RTS\t",
                                                "PSU Relay",  "Watchdog",     "SRSEL",    ""};
        return kBits[address & 7];
    }
    return CommonName(address);
}

}  // namespace orvex::m1
