/*
 * Carries the CPU's accesses to the timer and the four PIAs, and answers the debugger's questions
 * about any address. ReadDevice and WriteDevice settle the board and then hand over to ReadIO and
 * WriteIO. A read loads the live inputs into the chip model first. A write goes into the chip
 * model first, and the resulting port and CA2 states then drive the select lines, lamps, digits,
 * meters, reels and payout. Peek and the two name lookups are const and take the device from the
 * shared address table.
 */
#include "boards/mpu3/mpu3_memory_map.h"

#include <array>
#include <optional>
#include <string>

#include "boards/common/payout.h"
#include "boards/mpu3/mpu3_board.h"

namespace orvex::mpu3 {

namespace {

constexpr int32_t kPayoutFadeTime = 35000;
constexpr int32_t kMeterTestedBelow = 25000;

// Indexed by PTMRegister: address 0x8808 gives (0x08) >> 2 = 2, " Count1 MSB".
constexpr std::array<std::string_view, 8> kPTMReadNames = {
    " Unknown",    " Status Reg", " Count1 MSB", " Latch1 LSB",
    " Count2 MSB", " Latch2 LSB", " Count3 MSB", " Latch3 LSB"};
// Entry 0 stays empty because register 0 reaches either of two control registers;
// MPU3WriteMemLookup picks its name at lookup time.
constexpr std::array<std::string_view, 8> kPTMWriteNames = {"",
                                                            " CReg 2",
                                                            " Latch1 MSB",
                                                            " Latch1 LSB",
                                                            " Latch2 MSB",
                                                            " Latch2 LSB",
                                                            " Latch3 MSB",
                                                            " Latch3 LSB"};

}  // namespace

// Gathers one strobe's switches, eight to a strobe, into a byte. Strobe 3 covers switches 26 to
// 31, so a closed switch 28 gives k = 4 and sets 0x10. Bits 0 and 1 stay clear for the oscillator
// level that SwitchInputA adds.
int32_t MPU3Board::ReadSwitchColumn(int32_t strobe) const {
    int32_t column = 0;
    for (int32_t k = 2; k < 8; ++k) {
        if (m_.Switches.At(strobe * 8 + k, m_.CurrentProfile).State) column |= 1 << k;
    }
    return column;
}

// Only the low byte reaches the bus: the oscillator's level is cut to it
// before the sum, so a restored level of any size cannot overflow it.
int32_t MPU3Board::SwitchInputA() const {
    // Stepping the oscillator toggles only bit 1 of its level, a bit the column leaves clear, so
    // for such a level the sum carries nothing into the switch bits.
    return ReadSwitchColumn(m_.Strobe.CurrentStrobe) + (tone_.Oscillators.Osc1Level & 0xFF);
}

// Being noexcept, it has to catch everything here: an exception that got out would end the
// program. A failed read gives 0.
uint8_t MPU3Board::ReadDevice(int32_t address) noexcept {
    try {
        SettleFor<false>(address);
        return ReadIO(address);
    } catch (...) {
        m_.Errors.LogCurrentException("MPU3Read8");
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "MPU3Read8 Error"), 0);
        return 0;
    }
}

// A throw part way leaves the steps already done in place: the PIA may hold the new value while
// the outputs behind it have not followed.
void MPU3Board::WriteDevice(int32_t address, int32_t value) noexcept {
    try {
        SettleFor<true>(address);
        WriteIO(address, value);
    } catch (...) {
        m_.Errors.LogCurrentException("MPU3Write8");
        m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "MPU3Write8 Error"), 0);
    }
}

uint8_t MPU3Board::ReadIO(int32_t address) {
    // The mask keeps the 2 KB block, so 0x9802 falls under 0x9800. RAM and ROM addresses match no
    // case and read 0 here.
    switch (address & 0xF800) {
        case 0x8800: return static_cast<uint8_t>(ptm_.ReadPTM(0, PTMRegister(address)));
        case 0x9000:
            // Every register of PIA 1 refreshes the switch column first.
            pia_.PIAs[1].IRA = SwitchInputA();
            return static_cast<uint8_t>(pia_.ReadPIA(1, PIARegister(address)));
        case 0x9800: {
            pia_.PIAs[2].IRA = ls138_.State.RetriggerPulse << 7;
            const int32_t value = pia_.ReadPIA(2, PIARegister(address));
            // The chip is read even when its value is dropped, so that the read's effects still
            // happen. Only 0x9802 itself answers 1; a mirror such as 0x9806 gives the chip's
            // value.
            return address == 0x9802 ? 1 : static_cast<uint8_t>(value);
        }
        case 0xA000: return static_cast<uint8_t>(pia_.ReadPIA(3, PIARegister(address)));
        case 0xA800: return static_cast<uint8_t>(pia_.ReadPIA(4, PIARegister(address)));
        default: return 0;
    }
}

void MPU3Board::WriteIO(int32_t address, int32_t value) {
    switch (address & 0xF800) {
        case 0x8800:
            ptm_.WritePTM(0, PTMRegister(address), value);
            // The tone generator keeps its own copy of the timer's registers, so it must see each
            // write the timer sees.
            tone_.WriteMPU3Snd(PTMRegister(address), value);
            break;
        case 0x9000: {
            pia_.WritePIA(1, PIARegister(address), value);
            const chips::PIAState& p = pia_.PIAs[1];
            if (p.CA2Changed) ls138_.SetOutput0(p.CA2Out);
            loop_.TriacByte = p.ORB;
            PayoutRule();
            break;
        }
        case 0x9800: {
            pia_.WritePIA(2, PIARegister(address), value);
            const chips::PIAState& p = pia_.PIAs[2];
            loop_.MeterLEDByte = p.ORA;
            if (p.ORAChanged) {
                // The display option decides what port A drives: digits in one of two wiring
                // orders, or meters.
                switch (m_.Options.Display) {
                    case 0: Seg7Lamping(0, value); break;
                    case 1: MeterRule(value); break;
                    case 2: Seg7LampingBWB(0, value); break;
                    default: break;
                }
            }
            if (p.CA2Changed) ls138_.SetOutput1(p.CA2Out);
            // Called for every register, changed or not. Lamping credits the elapsed cycles to the
            // column strobed now; a skipped call would leave them to whichever column is strobed
            // at the next one.
            Lamping();
            break;
        }
        case 0xA000: {
            pia_.WritePIA(3, PIARegister(address), value);
            const chips::PIAState& p = pia_.PIAs[3];
            if (p.CA2Changed) ls138_.SetOutput2(p.CA2Out);
            if (p.ORAChanged) reels_.WriteMPU3Reel(value);
            break;
        }
        case 0xA800:
            pia_.WritePIA(4, PIARegister(address), value);
            if (pia_.PIAs[4].ORAChanged) MPU3AlphaInput();
            break;
        default: break;
    }
}

// Every PIA 1 write: the coin-payout solenoids on port B. A solenoid just
// energised pays one coin; while any is held the lamps fade slowly.
void MPU3Board::PayoutRule() {
    const int32_t orb = pia_.PIAs[1].ORB;
    // Nothing the rule does moves the profile: the records are looked up
    // once, not again after every store or payout.
    const int32_t profile = m_.CurrentProfile;
    machine::SolenoidTable& solenoids = m_.Solenoids;
    std::optional<int32_t> fade;
    for (int32_t i = 0; i < 8; ++i) {
        machine::CoinRecord& coin = solenoids.At(i, profile);
        // The level is the bit's own weight, not 0 or 1, and CoinPrevLevel keeps the same scale.
        // For solenoid 4, going from 0 to 16 pays a coin, and a further write with 16 still there
        // pays none.
        const int32_t level = (1 << i) & orb;
        if (coin.CoinEnabled) {
            coin.CoinActive = level != 0 ? 1 : 0;
            fade = level != 0 ? kPayoutFadeTime : m_.Options.FadeTime;
            if (level != 0 && level != coin.CoinPrevLevel) boards::PayOneCoin(coin, s_);
        }
        // Kept for disabled solenoids too, so one that is enabled while its bit is already high
        // pays nothing until the bit drops and rises again.
        coin.CoinPrevLevel = level;
    }
    // The last enabled solenoid decides. The port is written thousands of
    // times a second: the lamps are written when that outcome or the option
    // behind it changes, not at every write.
    if (!fade) return;
    const LampFade now{*fade, m_.Options.FadeTime};
    // LoadLampTimes empties lampFade_, and an empty value equals no outcome, so the first write
    // after a load sets the fades again.
    if (lampFade_ == now) return;
    boards::SetLampFades(m_.Layout.Lamps, *fade);
    lampFade_ = now;
}

// PIA 2 port A drives meters 0-7 in the "Meters" display mode; the meter
// sense switch reads low while any of bits 0-5 is driven.
void MPU3Board::MeterRule(int32_t value) {
    boards::DriveMeterPulses(pia_.PIAs[2].ORA, kMeterTestedBelow, m_);
    // Without a record for the sense switch nothing is stored. Otherwise the state is 0 only when
    // bits 0-5 are all set: 0x3F gives 0, 0x3E gives 1, and bits 6 and 7 do not count.
    if (machine::SwitchRecord* sense = m_.Switches.Find(m_.Options.MeterSense, m_.CurrentProfile))
        sense->State = (value & 0x3F) != 0x3F ? 1 : 0;
}

// What a read would give, without any of its effects: a PIA's flags stay
// set and the PTM's status unread.
uint8_t MPU3Board::Peek(uint16_t address) const {
    const MPU3DeviceRange& range = MPU3DeviceAt(address);
    switch (range.device) {
        case MPU3Device::RAM: return m_.Memory.RAMSpace[address & 0x07FFu];
        // Folds both ROM ranges into the upper half: 0x0800 gives 0x8800, and 0xC000 stays 0xC000.
        case MPU3Device::ROM: return m_.Memory.ROMSpace[(address & 0x7FFFu) + 0x8000u];
        case MPU3Device::PTM: return static_cast<uint8_t>(ptm_.PeekPTM(0, PTMRegister(address)));
        case MPU3Device::PIA: {
            if (address == 0x9802) return 1;
            const chips::PIAState& p = pia_.PIAs[static_cast<size_t>(range.unit)];
            // The stored inputs of PIAs 1 and 2 date from their last read, so they are worked out
            // afresh as ReadIO would, without storing them.
            int32_t ira = p.IRA;
            if (range.unit == 1) ira = SwitchInputA();
            if (range.unit == 2) ira = ls138_.State.RetriggerPulse << 7;
            switch (PIARegister(address)) {
                // Control bit 2 chooses between the port and its direction register. With ORA
                // 0x55, DDRA 0x0F and inputs 0x80, the port reads 0x05 | 0x80 = 0x85.
                case 0: return static_cast<uint8_t>((p.CRA & 4) ? (p.ORA & p.DDRA) | ira : p.DDRA);
                case 1: return static_cast<uint8_t>(p.CRA);
                case 2:
                    return static_cast<uint8_t>((p.CRB & 4) ? (p.ORB & p.DDRB) | p.IRB : p.DDRB);
                default: return static_cast<uint8_t>(p.CRB);
            }
        }
        case MPU3Device::Unused: return 0;
    }
    return 0;
}

namespace {

// The name follows the PIA's present control bits, so one address can be named differently from
// one lookup to the next.
std::string PIARegisterName(const chips::PIAState& p, int32_t reg) {
    switch (reg) {
        case 0: return (p.CRA & 4) ? " PER A" : " DDR A";
        case 1: return " CTR A";
        case 2: return (p.CRB & 4) ? " PER B" : " DDR B";
        default: return " CTR B";
    }
}

}  // namespace

std::string MPU3Board::MPU3ReadMemLookup(int32_t address) const {
    // The mask matters: the table search compares upper bounds only, and an address past FFFF
    // would be taken for ROM.
    const MPU3DeviceRange& range = MPU3DeviceAt(address & 0xFFFF);
    switch (range.device) {
        case MPU3Device::RAM: return "RAM\t";
        case MPU3Device::ROM: return "ROM\t";
        case MPU3Device::PTM:
            return std::string(range.name) +
                   std::string(kPTMReadNames[static_cast<size_t>(PTMRegister(address))]);
        case MPU3Device::PIA:
            return std::string(range.name) +
                   PIARegisterName(pia_.PIAs[static_cast<size_t>(range.unit)],
                                   PIARegister(address));
        case MPU3Device::Unused: return "";
    }
    return "";
}

std::string MPU3Board::MPU3WriteMemLookup(int32_t address) const {
    const MPU3DeviceRange& range = MPU3DeviceAt(address & 0xFFFF);
    switch (range.device) {
        case MPU3Device::RAM: return "RAM\t";
        case MPU3Device::ROM: return "ROM!\t";
        case MPU3Device::PTM: {
            const int32_t reg = PTMRegister(address);
            std::string name(kPTMWriteNames[static_cast<size_t>(reg)]);
            // Bit 0 of control register 2 steers writes to register 0, to control register 1 when
            // set and to 3 when clear.
            if (reg == 0) name = (ptm_.PTMs[0].CR[1] & 1) ? " CReg 1" : " CReg 3";
            return std::string(range.name) + name;
        }
        case MPU3Device::PIA:
            return std::string(range.name) +
                   PIARegisterName(pia_.PIAs[static_cast<size_t>(range.unit)],
                                   PIARegister(address));
        case MPU3Device::Unused: return "";
    }
    return "";
}

}  // namespace orvex::mpu3
