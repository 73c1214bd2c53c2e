// The System 85's I/O area 2000-3FFF, its meter and payout ports, and the
// debugger's view of every access.

#include <string>

#include "boards/common/access_watches.h"
#include "boards/m1sys85/frame_update.h"
#include "boards/m1sys85/outputs.h"
#include "boards/sys85/sys85_board.h"
#include "core/common/helpers.h"

namespace orvex::sys85 {

namespace {

constexpr int32_t kMeterCountsAfter = 10000;

}  // namespace

// The whole access: the ports, a ROM-area write's clear of the status
// latch, and the debugger's watches and traces.
uint8_t SYS85Board::SYS85Read8Decoded(int32_t address) noexcept {
    uint8_t value;
    if (address < 0x2000) {
        value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
    } else if (address >= 0x4000) {
        value = m_.Memory.ROMSpace[static_cast<size_t>(address)];
    } else {
        try {
            value = ReadIO(address);
        } catch (...) {
            m_.Errors.LogCurrentException("SYS85Read8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "SYS85Read8 Error"), 0);
            value = 0;
        }
    }
    if (watchAccesses_) ReadWatchesAndTrace(address, value);
    return value;
}

void SYS85Board::SYS85Write8Decoded(int32_t address, int32_t value) noexcept {
    if (address < 0x2000) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    } else if (address >= 0x4000) {
        irq_.IRQStatus = 0;
    } else {
        try {
            WriteIO(address, value & 0xFF);
        } catch (...) {
            m_.Errors.LogCurrentException("SYS85Write8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "SYS85Write8 Error"), 0);
        }
    }
    if (watchAccesses_) WriteWatchesAndTrace(address, value & 0xFF);
}

// The selected switch row, inverted: a closed switch reads 0. Row 0 shows
// the coin inputs in its low nibble, row 5 the six reel optos.
int32_t SYS85Board::MuxData() const {
    const int32_t row = loop_.MuxRow & 7;
    const int32_t inverted = ~rows_.Column(row) & 0xFF;
    if (row == 0) return (inverted & 0xF0) | (~loop_.CoinInputs & 0x0F);
    if (row == 5) {
        int32_t optos = 0;
        for (size_t r = 0; r < 6; ++r)
            if (reelStates_[r].ReelOpto != 0) optos |= 1 << r;
        return (inverted & 0xC0) | optos;
    }
    return inverted;
}

// A reel's opto changes only with a step, which only a write makes: the
// read of row 5 settles the reels outside a quiet run, and inside one need
// not hand them what the run owes.
uint8_t SYS85Board::ReadIO(int32_t address) {
    switch (address) {
        case 0x2A00:
            if ((loop_.MuxRow & 7) == 5 && !inQuietRun_) SettleReels();
            return static_cast<uint8_t>(MuxData());
        case 0x2E00: return static_cast<uint8_t>(irq_.IRQStatus | 3);
        case 0x3000: return static_cast<uint8_t>(ay_.ReadData());
        case 0x3200: return static_cast<uint8_t>(ay_.ReadAddress());
        case 0x3402: return 3;  // receive full, transmit empty
        case 0x3403: return 6;
        default: return 0;
    }
}

void SYS85Board::WriteIO(int32_t address, int32_t value) {
    if (address < 0x2400) {
        // Two reels a byte: the low nibble drives the odd one.
        const int32_t low = address < 0x2200 ? 3 : 1;
        DriveReels(low, low - 1, [&] {
            reels_.WriteStarpointReel(value & 0x0F, low);
            reels_.WriteStarpointReel(value >> 4, low - 1);
        });
        return;
    }
    if (address == 0x3404) {
        DriveReels(4, 4, [&] { reels_.WriteStarpointReel(value >> 4, 4); });
        return;
    }
    if (address == 0x3405) {
        DriveReels(5, 5, [&] { reels_.WriteStarpointReel(value & 0x0F, 5); });
        return;
    }
    if (address < 0x2600) {
        SYS85AlphaSerialInput(value);
        return;
    }
    if (address < 0x2800) {
        WriteMeters(value);
        return;
    }
    if (address < 0x2900) {
        WriteTriacs(value);
        return;
    }
    switch (address) {
        case 0x2A00: mux_.Lamps1[static_cast<size_t>(mux_.Strobe & 15)] = value; return;
        case 0x2A01:
            switch (value >> 4) {
                case 0x4: loop_.MuxRow = value & 7; return;
                case 0x8: mux_.Strobe = value & 0x0F; return;
                case 0xC:
                    m1sys85::ClearLamps(m_.Layout);
                    lampTimes_.LoadFrom(m_.Layout.Lamps);
                    return;
                default: return;
            }
        case 0x3000: ay_.WriteData(value); return;
        case 0x3200: ay_.LatchAddress(value); return;
        case 0x3403: decoder_.ReceiveByte(value); return;
        case 0x3600: mux_.LampEnable = value; return;
        default: return;
    }
}

// Any nonzero write raises a FIRQ, whether or not an output changes; a quiet
// run looks at it after the instruction.
void SYS85Board::WriteMeters(int32_t value) {
    if (value != 0) {
        irq_.FIRQRequest = 1;
        checkAt_ = 0;
    }
    loop_.MeterLatch = value;
    m1sys85::DriveMeters(value, kMeterCountsAfter, m_.CurrentProfile, m_.Meters, m_.MeterPulses,
                         m_.Log);
}

void SYS85Board::WriteTriacs(int32_t value) {
    loop_.TriacLatch = value;
    m1sys85::DriveSolenoids(value, m_.CurrentProfile, m_.Config.FadeTime, m_.Config.GlowTime,
                            m_.Solenoids, m_.Layout.Lamps,
                            {s_.Online, s_.Samples, s_.Statistics, s_.Random});
}

void SYS85Board::RunSYS85Meters() {
    m1sys85::CountMeterPulses(kMeterCountsAfter, m_.CurrentProfile, m_.Meters, m_.MeterPulses,
                              {s_.Online, s_.Samples, s_.Statistics, s_.Random});
}

void SYS85Board::ReadWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchRead(m_.Debug, m_.Log, {cpu_.regs.pc, cpu_.regs.TotalCycles, address, value});
}

void SYS85Board::WriteWatchesAndTrace(int32_t address, int32_t value) {
    boards::WatchWrite(m_.Debug, m_.Log, {cpu_.regs.pc, cpu_.regs.TotalCycles, address, value});
}

uint8_t SYS85Board::Peek(uint16_t address) const {
    if (address < 0x2000) return m_.Memory.RAMSpace[address];
    if (address >= 0x4000) return m_.Memory.ROMSpace[address];
    if (address == 0x2E00) return static_cast<uint8_t>(irq_.IRQStatus | 3);
    return 0;
}

std::string SYS85Board::SYS85ReadMemLookup(int32_t address) const {
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x4000) return "ROM\t";
    if (address < 0x2200) return "Reels 3/4";
    if (address < 0x2400) return "Reels 1/2";
    if (address < 0x2600) return "VFD / Inhibits";
    if (address < 0x2800) return "Meters";
    if (address < 0x2900) return "Triacs";
    switch (address) {
        case 0x2A00: return "Mux Data";
        case 0x2A01: return "Mux Control";
        case 0x2E00: return "IRQ Status";
        case 0x3000: return "AY8912 Data";
        case 0x3200: return "AY88912 Reg Sel";
        case 0x3402: return "MC6850 Ctrl";
        case 0x3403: return "MC6850 Data";
        case 0x3600: return "Mux Enable";
        default: return "";
    }
}

}  // namespace orvex::sys85
