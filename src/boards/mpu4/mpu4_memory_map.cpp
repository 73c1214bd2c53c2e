/*
 * Carries out the processor's memory accesses: RAM below 0x0800, banked ROM from 0x1000 and
 * devices in between. A byte access first settles whether the current quiet run, during which PIA
 * passes are put off, may survive it, then does the work, then checks what the access changed.
 * Main-board PIA ports are handled address by address and the rest go through the device table;
 * writes travel on to the lamps, reels, meters, hoppers, sound chips and bank latches. Touched PIA
 * records are marked in piaDirty_. The debugger uses a separate reading path and the address names
 * at the end.
 */
#include "boards/mpu4/mpu4_memory_map.h"

#include "boards/mpu4/mpu4_board.h"
#include "chips/pia6821/pia_mpu4_rules.h"
#include "core/common/helpers.h"

namespace orvex::mpu4 {

namespace {

using chips::PIAState;
using core::DecToHex;
using core::DoDecHex16;
using Rules = chips::MPU4PIARules;

}  // namespace

// ROM words come ready-made from a table with an entry for each byte address, so odd addresses
// need no special case: with bank 2 selected, 0x1234 reads entry 0x21234. RAM words are built high
// byte first, the 6809's order. Device words go through the byte path so that both registers get
// their read effects.
uint16_t MPU4Board::ReadDevice16(int32_t address) noexcept {
    uint16_t value;
    if (address >= 0x1000) {
        value = m_.Memory.ROMSpace16[static_cast<size_t>(bank_.BankBase + address)];
    } else if (address < 0x0800) {
        value = static_cast<uint16_t>(m_.Memory.RAMSpace[static_cast<size_t>(address)] << 8 |
                                      m_.Memory.RAMSpace[static_cast<size_t>(address) + 1]);
    } else {
        value = static_cast<uint16_t>(Mpu4Read8(address) << 8 | Mpu4Read8((address + 1) & 0xFFFF));
    }
    if (accessChecks_) ReadWatchesAndTrace(address, value, 1);
    return value;
}

// The high byte goes first, to the lower address, and the second address wraps from 0xFFFF to 0.
// Device registers see two separate writes in that order.
void MPU4Board::MPU4Write16(int32_t address, int32_t value) noexcept {
    MPU4Write8(address, (value >> 8) & 0xFF);
    MPU4Write8((address + 1) & 0xFFFF, value & 0xFF);
}

// Before a device access inside a quiet run. Returns the main-board PIA
// record the access may go through without ending the run, or -1 when the
// run has ended.
int32_t MPU4Board::KeepQuietRun(int32_t address, bool write) noexcept {
    // Odd addresses are the control registers, so a write to 0x0C01 can keep the run while one to
    // 0x0D02, a reel port, ends it. Of the PIA reads only 0x0C00 is ruled out, because its value
    // is gathered from the sound chip and the hopper optos.
    const bool pia = IsMainPiaAddress(address);
    // The ports whose accesses touch nothing a deferred pass relies on: not
    // the opto, auxiliary, sound, reel, meter or triac ports.
    const bool quietPort = write ? (address & 1) != 0 || address == 0x0A00 || address == 0x0A02 ||
                                       address == 0x0B00 || address == 0x0F00
                                 : address != 0x0C00;
    // A quietEnd_ of 0 means no run is open. The caller takes the -1 as a sign to skip the check
    // after the access; the access itself still takes place.
    if (quietEnd_ == 0 || !pia || !quietPort) {
        EndQuietRun();
        return -1;
    }
    // Only the lamp writers read what the deferred passes count (the lamp
    // time); the flush reads nothing the other accesses change.
    if (QuietPassesDeferred() && write && (address == 0x0A00 || address == 0x0A02)) {
        // This method is noexcept, so an exception let out of the flush would end the program. It
        // is logged here and the run is closed instead.
        try {
            FlushRunSoFar();
        } catch (...) {
            m_.Errors.LogCurrentException("MPU4 Main Loop");
            quietEnd_ = 0;
            return -1;
        }
    }
    // These copies are the state before the access, which CheckQuietAccess compares with the state
    // after it. They are valid for this one access and this one record.
    const int32_t record = MainPia(address);
    const chips::PIAState& p = pia_.PIAs[static_cast<size_t>(record)];
    quietCA2Out_ = p.CA2Out;
    quietCB2Out_ = p.CB2Out;
    quietCRA_ = p.CRA;
    quietCRB_ = p.CRB;
    // The access will set the record's dirty bit itself, so the earlier mask is the one way to
    // tell a change that was already waiting from one made now.
    quietDirty_ = piaDirty_;
    return record;
}

// After such an access the run goes on if the record's pass would change
// nothing, which makes skipping that pass exact, or if only the lamp strobe
// lines move (records 2, 5 and 6), which the loop takes at the end of the
// instruction as that pass would. Anything else ends the run.
void MPU4Board::CheckQuietAccess(int32_t record) noexcept {
    // The access may itself have closed the run, which leaves nothing to decide.
    if (quietEnd_ == 0) return;
    const chips::PIAState& p = pia_.PIAs[static_cast<size_t>(record)];
    const uint32_t bit = 1u << record;
    const bool moved = p.CA2Out != quietCA2Out_ || p.CB2Out != quietCB2Out_;
    // Of what the control-line pass reads, a register access can change only
    // the control registers and the C2 outputs: with those as they were, a
    // record passed before the access stays passed. The board's pass hooks
    // are left to PassWouldKeep.
    const chips::PIAm6821::Hooks& hooks = pia_.BoardHooks();
    const bool settled =
        p.CRA == quietCRA_ && p.CRB == quietCRB_ && !hooks.passBank && !hooks.buildIrqText;
    // Clearing the bit takes back the mark that ReadIO or WriteIO has just set. A record that was
    // dirty before the access must keep its mark, since its earlier change still needs a pass; it
    // falls to the second test, where the run survives only for the strobe records.
    if (!moved && !(quietDirty_ & bit) && (settled || pia_.PassWouldKeep(record))) {
        piaDirty_ &= ~bit;
    } else if (!(record == 2 || record == 5 || record == 6) || !pia_.PassMovesOnlyOutputs(record)) {
        quietEnd_ = 0;
    }
}

// An exception on the way is logged and the processor reads 0, as value is assigned only once a
// source has returned. The quiet-run check comes after the access because it compares the changed
// record with the copies taken by KeepQuietRun.
uint8_t MPU4Board::ReadDevice(int32_t address) noexcept {
    const int32_t quietRecord = KeepQuietRun(address, false);
    int32_t value = 0;
    try {
        if (address >= 0x1000)
            value = BankedROM(address);
        else if (address < 0x0800)
            value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
        else
            value = ReadIO(address);
    } catch (...) {
        m_.Errors.LogCurrentException("Mpu4Read8");
    }
    if (quietRecord >= 0) CheckQuietAccess(quietRecord);
    if (accessChecks_) ReadWatchesAndTrace(address, value, 0);
    return static_cast<uint8_t>(value);
}

void MPU4Board::WriteDevice(int32_t address, int32_t value) noexcept {
    const int32_t quietRecord = KeepQuietRun(address, true);
    // The mask comes before any use, so the port handlers can take the high nibble with a plain
    // shift and the watches compare a true byte.
    value &= 0xFF;
    try {
        if (address < 0x0800) {
            m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
        } else if (address >= 0x1000) {
            // A write to ROM changes nothing. It is reported only while the debugger's CoreErrors
            // setting is on.
            if (m_.Debug.MainDebugState.CoreErrors != 0) {
                m_.Log.OutMSG(core::StatusLine(core::LogLevel::WarningBang,
                                               "Write To ROM. ADDR:" + DoDecHex16(address) +
                                                   "  MPU4CPU.pc:" + DoDecHex16(cpu_.regs.pc)),
                              1);
            }
        } else {
            WriteIO(address, value);
        }
    } catch (...) {
        m_.Errors.LogCurrentException("MPU4Write8");
    }
    if (quietRecord >= 0) CheckQuietAccess(quietRecord);
    if (accessChecks_) WriteWatchesAndTrace(address, value);
}

// The opening words of the text choose its ending: a message starting "Unexpected hardware read"
// gets the data, any other gets the program counter. Rewording the callers' strings therefore
// changes what is logged.
void MPU4Board::Unexpected(std::string_view what, int32_t address, int32_t value) {
    if (m_.Debug.MainDebugState.GeneralErrors == 0) return;
    std::string text = std::string(what) + DoDecHex16(address);
    if (what.starts_with("Unexpected hardware read"))
        text += " Data:" + DecToHex(value);
    else
        text += "  MPU4CPU.pc:" + DoDecHex16(cpu_.regs.pc);
    m_.Log.OutMSG(core::StatusLine(core::LogLevel::WarningBang, text), 0);
}

uint8_t MPU4Board::ReadIO(int32_t address) {
    auto& pias = pia_.PIAs;
    if (IsMainPiaAddress(address)) {
        PIAState& p = pias[static_cast<size_t>(MainPia(address))];
        const int32_t reg = address & 3;
        // Even a read marks the record, because reading a port can clear its interrupt flags and
        // drop CA2, and the control-line pass depends on both. Control register reads are marked
        // too, but they leave the flags as they are.
        piaDirty_ |= 1u << MainPia(address);
        if (reg == 1) return static_cast<uint8_t>(p.CRA);
        if (reg == 3) return static_cast<uint8_t>(p.CRB);
        switch (address) {
            case 0x0A00: {
                // Bit 2 of a control register chooses what the port address reaches. While it is
                // clear the direction register is returned and neither the interrupt flags nor CA2
                // change.
                if (!(p.CRA & 0x04)) return static_cast<uint8_t>(p.DDRA);
                // Bits 5 and 4 equal to 10 put CA2 in its strobed output mode, in which a read of
                // port A pulls the line low.
                if ((p.CRA & 0x30) == 0x20) p.CA2Out = 0;
                MPU4AlphaInput();
                // The two top bits are the interrupt flags, and reading the data port is what
                // acknowledges them: 0xA4 becomes 0x24.
                p.CRA &= 0x3F;
                return static_cast<uint8_t>(p.IRA | p.ORA);
            }
            case 0x0C00: {
                if (!(p.CRA & 0x04)) return static_cast<uint8_t>(p.DDRA);
                if ((p.CRA & 0x30) == 0x20) p.CA2Out = 0;
                p.CRA &= 0x3F;
                // Bit 3 is set while the chip is not ready: NecReady 1 gives 0 and NecReady 0
                // gives 8. The assignment replaces the whole input byte, so it has to come before
                // the hopper bits are merged in.
                if (m_.Sound.SoundAlternate) p.IRA = 8 - 8 * s_.SoundChips.NecReady();
                if (m_.Options.HopperType == 2) p.IRA |= hoppers_.ReadHopperOpto(0, 8);
                if (m_.Options.HopperType == 4) p.IRA |= hoppers_.ReadHopperOpto(0, 4);
                return static_cast<uint8_t>(m_.Options.AuxInv1 ? p.IRA ^ 0xFF : p.IRA);
            }
            case 0x0C02:
                if (!(p.CRB & 0x04)) return static_cast<uint8_t>(p.DDRB);
                // Port B reads clear the flags but leave CB2 alone; on a 6821 that line's strobe
                // belongs to port B writes.
                p.CRB &= 0x3F;
                return static_cast<uint8_t>(m_.Options.AuxInv2 ? p.IRB ^ 0xFF : p.IRB);
            case 0x0D02: {
                // The AY's read cycle puts its register number or the value
                // of that register on the bus in place of the port.
                const PIAState& lines3 = pias[3];
                const PIAState& lines4 = pias[4];
                // The AY answers only when the port register is selected, the synth type is 1, and
                // both CB2 of record 3 and CA2 of record 4 are high. CB2 of record 4 then picks
                // the register number when high or that register's contents when low. This path
                // bypasses Rules::Read, so it clears the interrupt flags itself.
                if ((p.CRB & 0x04) && m_.Sound.SoundSynthType == 1 && lines3.CB2Out &&
                    lines4.CA2Out) {
                    p.CRB &= 0x3F;
                    if (lines4.CB2Out) return static_cast<uint8_t>(ayRegister_);
                    return static_cast<uint8_t>(s_.SoundChips.AYReadRegister(ayRegister_));
                }
                return static_cast<uint8_t>(Rules::Read(p, reg));
            }
            case 0x0E02: {
                if (!(p.CRB & 0x04)) return static_cast<uint8_t>(p.DDRB);
                p.CRB &= 0x3F;
                // Bit 7 is the meter sense line and is worked out afresh on each read: it is set
                // if at least one enabled meter of the current profile has a level. The return
                // value takes only the lower seven bits from the output latch, so a written 0x80
                // cannot pass for a meter.
                p.IRB &= 0x7F;
                for (int32_t meter = 0; meter < machine::kMeterCount; ++meter) {
                    const machine::MeterRecord& rec = m_.Meters.At(meter, m_.CurrentProfile);
                    if (rec.MeterEnable && rec.MeterLevel) p.IRB |= 0x80;
                }
                return static_cast<uint8_t>(p.IRB | (p.ORB & 0x7F));
            }
            case 0x0F00: {
                if (!(p.CRA & 0x04)) return static_cast<uint8_t>(p.DDRA);
                if ((p.CRA & 0x30) == 0x20) p.CA2Out = 0;
                p.CRA &= 0x3F;
                int32_t column = 0;
                // The strobe selects one column of eight switches. Strobe 3 gives switches 24 to
                // 31, and with 24 and 26 closed the column is 1 + 4 = 5. The mask keeps the index
                // within 64 switches whatever the strobe holds.
                const int32_t first = (m_.Strobe.CurrentStrobe & 7) * 8;
                for (int32_t k = 0; k < 8; ++k) {
                    if (m_.Switches.At(first + k, m_.CurrentProfile).State) column |= 1 << k;
                }
                p.IRA = column;
                return static_cast<uint8_t>(p.IRA | p.ORA);
            }
            default: return static_cast<uint8_t>(Rules::Read(p, reg));
        }
    }
    const MPU4DeviceRange* device = FindMPU4Device(address);
    // Addresses that no table entry covers and devices that cannot be read are treated alike:
    // reported if enabled, and read as 0.
    if (device == nullptr || !device->readable) {
        Unexpected("Unexpected hardware read. ", address, 0);
        return 0;
    }
    switch (device->device) {
        case MPU4Device::BankLatch:
            return static_cast<uint8_t>(device->unit == 0 ? bank_.BS0 : bank_.BS1);
        case MPU4Device::SoundPIA: {
            const int32_t reg = address & 3;
            piaDirty_ |= 1u;
            // With sound system 2 this address range does not act as a PIA. Registers 0 and 1 give
            // the chip's ready state in bit 3 and the others give 0. In the alternate arrangement
            // everything here reads 0, and the ready state is read at 0x0C00 instead.
            if (s_.SoundChips.SoundSystemType() == 2) {
                if (m_.Sound.SoundAlternate || reg >= 2) return 0;
                return static_cast<uint8_t>(s_.SoundChips.NecReady() * 8);
            }
            PIAState& p = pias[0];
            switch (reg) {
                case 0: return static_cast<uint8_t>(Rules::ReadPortA(p));
                case 1: return static_cast<uint8_t>(p.CRA);
                case 2:
                    if (!(p.CRB & 0x04)) return static_cast<uint8_t>(p.DDRB);
                    p.CRB &= 0x3F;
                    // The input byte is assembled from the chip's lines: NAR in bit 7, busy in bit
                    // 6, bit 4 constantly high, CH2 in bit 1 and ST in bit 0. With NAR and ST at 1
                    // and the others at 0 it is 128 + 16 + 1 = 0x91.
                    p.IRB = s_.SoundChips.OkiNAR() * 128 + s_.SoundChips.OkiBusy() * 64 + 16 +
                            s_.SoundChips.OkiCH2() * 2 + s_.SoundChips.OkiST();
                    return static_cast<uint8_t>(p.IRB);
                default: return static_cast<uint8_t>(p.CRB);
            }
        }
        case MPU4Device::PTM:
            // Reads and writes of the timers both call SettlePTM before touching a register; keep
            // that order when adding an access.
            SettlePTM();
            return static_cast<uint8_t>(ptm_.ReadPTM(device->unit, address & 7));
        case MPU4Device::Hopper: return HopperPortRead(address);
        case MPU4Device::MainPIA: break;
    }
    return 0;
}

// Hopper types 1, 3 and 5 answer at these addresses; the others read 0 here. Being const and
// without side effects, it serves both the processor's read and Peek.
uint8_t MPU4Board::HopperPortRead(int32_t address) const {
    const int32_t type = m_.Options.HopperType;
    if (type != 1 && type != 3 && type != 5) return 0;
    if (address == 0x08E1 || address == 0x08E9) return 0xFF;
    if (address == 0x08ED) return static_cast<uint8_t>(hoppers_.ReadMPU4HopperStatus());
    return 0;
}

// Gives the debugger a byte without disturbing the machine: no interrupt flag is cleared, CA2 does
// not move, no record is marked dirty and the quiet run continues. The price is that switches,
// meter sense and hopper optos are not sampled, so those ports show what their record last held.
uint8_t MPU4Board::Peek(uint16_t address) const {
    if (address >= 0x1000) return BankedROM(address);
    if (address < 0x0800) return m_.Memory.RAMSpace[address];
    const MPU4DeviceRange* device = FindMPU4Device(address);
    if (device == nullptr || !device->readable) return 0;
    const int32_t reg = address & 3;
    switch (device->device) {
        case MPU4Device::BankLatch:
            return static_cast<uint8_t>(device->unit == 0 ? bank_.BS0 : bank_.BS1);
        case MPU4Device::SoundPIA: return static_cast<uint8_t>(Rules::Peek(pia_.PIAs[0], reg));
        case MPU4Device::PTM: return static_cast<uint8_t>(ptm_.PeekPTM(device->unit, address & 7));
        case MPU4Device::Hopper: return HopperPortRead(address);
        case MPU4Device::MainPIA: {
            const PIAState& p = pia_.PIAs[static_cast<size_t>(device->unit)];
            int32_t value = Rules::Peek(p, reg);
            // The auxiliary ports read their inputs alone, inverted where set.
            if (address == 0x0C00 && (p.CRA & 0x04))
                value = m_.Options.AuxInv1 ? p.IRA ^ 0xFF : p.IRA;
            if (address == 0x0C02 && (p.CRB & 0x04))
                value = m_.Options.AuxInv2 ? p.IRB ^ 0xFF : p.IRB;
            // Repeats the masking of the real read, in which bit 7 comes from the meter sense and
            // never from the output latch.
            if (address == 0x0E02 && (p.CRB & 0x04)) value = p.IRB | (p.ORB & 0x7F);
            return static_cast<uint8_t>(value);
        }
    }
    return 0;
}

void MPU4Board::WriteIO(int32_t address, int32_t value) {
    if (!IsMainPiaAddress(address)) return WriteOtherIO(address, value);
    PIAState& p = pia_.PIAs[static_cast<size_t>(MainPia(address))];
    // The mark is set before the switch, as several cases return early and the control-line pass
    // must still see the record.
    piaDirty_ |= 1u << MainPia(address);
    switch (address) {
        case 0x0A00:
            if (Rules::WritePortA(p, value)) Lamping1();
            return;
        case 0x0A02:
            if (Rules::WritePortB(p, value)) Lamping2();
            return;
        case 0x0A01:
        case 0x0B01:
        case 0x0C01:
            // A control register write can move the C2 outputs, so MPU4AlphaInput is called at
            // once and not left to a later pass.
            Rules::WriteControl(p.CRA, value);
            MPU4AlphaInput();
            return;
        case 0x0F03:
            Rules::WriteControl(p.CRB, value);
            MPU4AlphaInput();
            return;
        case 0x0B00:
            if (Rules::WritePortA(p, value) && m_.Options.Seg7Extender == 0) Seg7Lamping(0, value);
            return;
        case 0x0B02: Rules::WritePortB(p, value); return;
        case 0x0C00:
            if (!(p.CRA & 0x04)) {
                p.DDRA = value;
                return;
            }
            return AuxPort1Write(value);
        case 0x0C02:
            if (!(p.CRB & 0x04)) {
                p.DDRB = value;
                return;
            }
            return AuxPort2Write(value);
        case 0x0D00:
            // CA2 and CB2 tell the AY what the byte is: both high makes it a register number, cut
            // to 0 to 15, while CA2 low with CB2 high makes it data. The number kept here is the
            // one a later read of 0x0D02 uses.
            if (Rules::WritePortA(p, value) && m_.Sound.SoundSynthType == 1) {
                if (p.CA2Out == 1 && p.CB2Out == 1)
                    ayRegister_ = value & 0x0F;
                else if (p.CA2Out == 0 && p.CB2Out == 1)
                    ayLatch_ = value;
            }
            return;
        case 0x0D02:
            // SettleReels runs before the new pattern is written, as it does in the other reel
            // ports. Each byte drives two reels: 0x5A sends 10 to reel 0 and 5 to reel 1.
            SettleReels();
            if (Rules::WritePortB(p, value)) {
                reels_.WriteMPU4Reel(value & 0x0F, 0);
                reels_.WriteMPU4Reel(value >> 4, 1);
            }
            return;
        case 0x0E00:
            SettleReels();
            if (Rules::WritePortA(p, value)) {
                reels_.WriteMPU4Reel(value & 0x0F, 2);
                reels_.WriteMPU4Reel(value >> 4, 3);
            }
            return;
        case 0x0E02:
            if (Rules::WritePortB(p, value)) MeterPortWrite(value);
            return;
        case 0x0F00: Rules::WritePortA(p, value); return;
        case 0x0F02:
            if (Rules::WritePortB(p, value)) {
                // The written byte is copied to the input side as well, so the record's IRB
                // follows the triac outputs.
                p.IRB = value;
                TriacPortWrite(value);
            }
            return;
        default:
            // 0x0D01, 0x0E01, 0x0F01 and the B control registers below 0x0F03.
            Rules::WriteControl((address & 3) == 1 ? p.CRA : p.CRB, value);
            return;
    }
}

void MPU4Board::WriteOtherIO(int32_t address, int32_t value) {
    const MPU4DeviceRange* device = FindMPU4Device(address);
    if (device == nullptr) return Unexpected("Unexpected hardware write. ", address, value);
    switch (device->device) {
        case MPU4Device::BankLatch: return WriteBankLatch(device->unit, value);
        // The record is marked whichever sound system is fitted, even though SoundBoardWrite may
        // never touch the PIA.
        case MPU4Device::SoundPIA: piaDirty_ |= 1u; return SoundBoardWrite(address & 3, value);
        case MPU4Device::PTM: SettlePTM(); return ptm_.WritePTM(device->unit, address & 7, value);
        case MPU4Device::Hopper:
            if (m_.Options.HopperType == 1) hoppers_.WriteMPU4HopperPort(address, value);
            return;
        case MPU4Device::MainPIA: return;
    }
}

// Expects the port register to be selected; WriteIO has already dealt with the direction register.
// The port serves one purpose at a time, tried in a fixed order, and the first configured one
// takes the byte. Inversion affects only ORA: the reel, segment and serial calls are given the
// byte as written.
void MPU4Board::AuxPort1Write(int32_t value) {
    SettleReels();
    PIAState& p = pia_.PIAs[3];
    const MPU4Options& o = m_.Options;
    p.ORA = o.AuxInv1 ? value ^ 0xFF : value;
    if (o.LampExtender == 1) return Lamping3();
    if (o.LampExtender == 2) return Lamping4();
    if (o.LampExtender != 0) return;
    // With position 7 the shift is 2, so a byte of 0xB4 becomes 0x2D and its low four bits send 13
    // to reel 4.
    const int32_t position = o.ReelExtender[1];
    if (o.ReelExtender[0] == 1) {
        // Bits n-5 to n-2 of the byte; from n = 13 on none of them is in the
        // byte, which leaves the reel a pattern of 0.
        if (position >= 5 && position - 5 < 8)
            reels_.WriteMPU4Reel((value >> (position - 5)) & 15, 4);
        return;
    }
    if (o.Seg7Extender == 2) {
        return Seg7LampingExtender(value & 0x1F, pia_.PIAs[2].ORA, m_.Strobe.CurrentStrobe);
    }
    if (m_.Sound.SoundAlternate) return s_.SoundChips.NecSerialClock(value);
    if (o.Seg7Extender != 1) return Seg7Lamping(1, value);
    if (o.HopperType == 2) hoppers_.SetHopperInvert(0, p.ORA & 0x10);
}

void MPU4Board::AuxPort2Write(int32_t value) {
    PIAState& p = pia_.PIAs[3];
    // In the strobed output mode a write to port B pulls CB2 low, the counterpart of what a read
    // does to CA2 on port A.
    if ((p.CRB & 0x30) == 0x20) p.CB2Out = 0;
    p.ORB = value;
    // When bit 7 is an output its level is fed back to CB1. This must stay ahead of the inversion:
    // a write of 0x80 raises CB1 even though the inverted latch then holds 0x7F.
    if (p.DDRB & 0x80) p.CB1 = (p.ORB & 0x80) ? 1 : 0;
    if (m_.Options.AuxInv2) p.ORB = value ^ 0xFF;
    if (m_.Options.Seg7Extender == 1)
        Seg7LampingExtender(value & 7, pia_.PIAs[2].ORA, m_.Strobe.CurrentStrobe);
    if (m_.Options.HopperType == 4) {
        // The motor and direction bits are taken from ORB, so unlike the segment call above they
        // follow the inversion.
        hoppers_.SetHopperMotor(0, p.ORB & 1);
        hoppers_.SetHopperInvert(0, p.ORB & 8);
    }
}

void MPU4Board::WriteBankLatch(int32_t latch, int32_t value) {
    if (m_.Options.AltBank) return;
    (latch == 0 ? bank_.BS0 : bank_.BS1) = value & 3;
    // BS1 chooses the half and BS0 the bank within it, so a write to either latch works out the
    // bank again. For a ROM size other than 128 with BS0 at 1, BS1 values 2 and 3 give banks 5 and
    // 1 without FlipBank2, 6 and 2 with FlipBank2 alone, and 1 and 6 with both flips.
    if (bank_.BS1 == 2 || bank_.BS1 == 3) {
        const bool small = romSizeKB_ == 128;
        const int32_t k = small ? bank_.BS0 & 1 : bank_.BS0;
        const int32_t top = small ? 5 : 7;  // the highest bank of each half's table
        const bool two = bank_.BS1 == 2;
        if (!m_.Options.FlipBank2)
            bank_.Bank = two ? 4 + k : k;
        else if (!m_.Options.FlipBank)
            bank_.Bank = two ? top - k : (small ? 1 : 3) - k;
        else
            bank_.Bank = two ? k : top - k;
    } else {
        // The latch keeps the odd value but the previously selected bank stays in force.
        m_.Log.OutMSG("An unexpected bankswitch value was written BS1", 0);
    }
    // ROM reads add this base to the full 16-bit address, which is why banks are 0x10000 apart
    // even though the lowest 0x1000 of each is never reached that way. Bank and BankBase must
    // change together.
    bank_.BankBase = bank_.Bank * 0x10000;
}

// Three arrangements share these four registers. Sound system 2 and synth type 2 take the byte
// directly and return, leaving PIA record 0 untouched; otherwise the byte goes through the PIA,
// and the chip is driven only when the port write reports true.
void MPU4Board::SoundBoardWrite(int32_t reg, int32_t value) {
    const int32_t soundSystem = s_.SoundChips.SoundSystemType();
    if (soundSystem == 2) {
        if (m_.Sound.SoundAlternate) return;
        if (reg == 0) s_.SoundChips.NecWritePort(value);
        if (reg == 1) s_.SoundChips.NecWriteControl((value >> 3) & 1, value & 1);
        return;
    }
    if (m_.Sound.SoundSynthType == 2) {
        if (reg == 0) s_.SoundChips.YMWriteReg(value);
        if (reg == 1) s_.SoundChips.YMWriteData(value);
        return;
    }
    PIAState& p = pia_.PIAs[0];
    switch (reg) {
        case 0:
            if (Rules::WritePortA(p, value)) s_.SoundChips.OkiWriteData(value);
            return;
        case 1: Rules::WriteControl(p.CRA, value); return;
        case 2:
            if (Rules::WritePortB(p, value)) {
                // Bits 0, 1, 5 and 4 are passed in that order, so 0x21 arrives as 1, 0, 1, 0. Mind
                // the last two, which are not in rising order.
                s_.SoundChips.OkiWriteControl(value & 1, (value >> 1) & 1, (value >> 5) & 1,
                                              (value >> 4) & 1);
            }
            return;
        default:
            Rules::WriteControl(p.CRB, value);
            bank_.AltBankHold = 0;
            return;
    }
}

// Read watches compare their page with the latch BS0, write watches with the
// bank; both reports name the bank.
void MPU4Board::ReadWatchesAndTrace(int32_t address, int32_t value, int32_t kind) {
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    auto report = [&](int32_t byte) {
        for (const debugger::MemoryWatch& w : state.ReadWatches) {
            if (!debugger::WatchHits(w, address, bank_.BS0, byte)) continue;
            m_.Log.OutBoxMSG(DecToHex(byte) + " Was read from address:" + DecToHex(address) +
                                 " Page: " + std::to_string(bank_.Bank),
                             1);
        }
    };
    // A word is tested against the watches one byte at a time, high byte first, so one read can
    // produce two reports. The trace below gets a single entry with the full 16-bit value, told
    // apart by its kind of 1.
    if (kind == 1) {
        report((value >> 8) & 0xFF);
        report(value & 0xFF);
    } else {
        report(value);
    }
    if (state.RTrace != 0)
        m_.Debug.MainTraces.Reads.Push({cpu_.regs.pc, value, address, cpu_.regs.TotalCycles, kind});
}

void MPU4Board::WriteWatchesAndTrace(int32_t address, int32_t value) {
    const debugger::DebuggerState& state = m_.Debug.MainDebugState;
    for (const debugger::MemoryWatch& w : state.WriteWatches) {
        if (!debugger::WatchHits(w, address, bank_.Bank, value)) continue;
        m_.Log.OutBoxMSG(DecToHex(value) + " Was Written addrw:" + DecToHex(address) +
                             " Page: " + std::to_string(bank_.Bank),
                         1);
    }
    if (state.WTrace != 0)
        m_.Debug.MainTraces.Writes.Push({cpu_.regs.pc, value, address, cpu_.regs.TotalCycles, 0});
}

// The debugger's names of addresses.

std::string MPU4Board::MPU4QPIAReadLookup(int32_t reg, int32_t pia) const {
    // A number out of range gives an empty name. For registers 0 and 2 the name follows bit 2 of
    // the control register at the moment of the call, so the same address can change from DDR to
    // PER as the program sets up the port.
    if (reg < 0 || reg > 3 || pia < 0 || pia >= chips::PIAm6821::kRecords) return {};
    const PIAState& p = pia_.PIAs[static_cast<size_t>(pia)];
    std::string_view suffix;
    switch (reg) {
        case 0: suffix = (p.CRA & 4) ? " PER A" : " DDR A"; break;
        case 1: suffix = " CTR A"; break;
        case 2: suffix = (p.CRB & 4) ? " PER B" : " DDR B"; break;
        default: suffix = " CTR B"; break;
    }
    return "PIA" + std::to_string(pia) + std::string(suffix);
}

// The read names serve for writes too, since a 6821 selects its registers the same way in both
// directions.
std::string MPU4Board::MPU4QPIAWriteLookup(int32_t reg, int32_t pia) const {
    return MPU4QPIAReadLookup(reg, pia);
}

std::string MPU4Board::MPU4QPTMReadLookup(int32_t reg, int32_t ptm) const {
    static constexpr std::string_view kNames[] = {" Unknown",    " Status Reg", " Count1 MSB",
                                                  " Latch1 LSB", " Count2 MSB", " Latch2 LSB",
                                                  " Count3 MSB", " Latch3 LSB"};
    if (reg < 0 || reg > 7) return {};
    return "PTM" + std::to_string(ptm) + std::string(kNames[reg]);
}

std::string MPU4Board::MPU4QPTMWriteLookup(int32_t reg, int32_t ptm) const {
    static constexpr std::string_view kNames[] = {"",
                                                  " CReg 2",
                                                  " Latch1 MSB",
                                                  " Latch1 LSB",
                                                  " Latch2 MSB",
                                                  " Latch2 LSB",
                                                  " Latch3 MSB",
                                                  " Latch3 LSB"};
    if (reg < 0 || reg > 7) return {};
    std::string suffix(kNames[reg]);
    // Offset 0 reaches control register 1 or 3 depending on bit 0 of control register 2, held here
    // as CR[1]. An unknown timer number counts as the bit being clear and is named CReg 3.
    if (reg == 0) {
        const bool cr1 = ptm >= 0 && ptm < chips::PTMm6840::kRecords &&
                         (ptm_.PTMs[static_cast<size_t>(ptm)].CR[1] & 1);
        suffix = cr1 ? " CReg 1" : " CReg 3";
    }
    return "PTM" + std::to_string(ptm) + suffix;
}

namespace {

// Names an address without reading it. RAM and ROM are settled by range, then a fixed name in the
// device table wins, and only unnamed entries reach the PTM or PIA lookup. Those two are passed in
// so that reads and writes can name the same register differently.
template <class PiaName, class PtmName>
std::string AddressName(int32_t address, bool write, PiaName pia, PtmName ptm) {
    if (address >= 0 && address <= 0x07FF) return "\tRAM";
    if (address >= 0x1000 && address <= 0xFFFF) return write ? "\tROM!" : "\tROM";
    const MPU4DeviceRange* device = FindMPU4Device(address);
    if (device == nullptr) return std::string(kUnknownDevice);
    if (!device->name.empty()) return std::string(device->name);
    if (device->device == MPU4Device::PTM) return ptm(address & 7, device->nameUnit);
    return pia(address & 3, device->nameUnit);
}

}  // namespace

std::string MPU4Board::MPU4ReadMemLookup(int32_t address) const {
    return AddressName(
        address, false, [this](int32_t r, int32_t n) { return MPU4QPIAReadLookup(r, n); },
        [this](int32_t r, int32_t n) { return MPU4QPTMReadLookup(r, n); });
}

std::string MPU4Board::MPU4WriteMemLookup(int32_t address) const {
    return AddressName(
        address, true, [this](int32_t r, int32_t n) { return MPU4QPIAWriteLookup(r, n); },
        [this](int32_t r, int32_t n) { return MPU4QPTMWriteLookup(r, n); });
}

}  // namespace orvex::mpu4
