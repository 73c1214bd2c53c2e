/*
 * Decodes the Scorpion 2 memory accesses that the inline bus does not settle itself. SlowRead8 and
 * SlowWrite8 split the address into RAM, I/O and ROM and hand the I/O part to ReadIO and WriteIO,
 * which reach the reels, lamps, sound chips, display and latches. A word access is two byte
 * accesses, high byte first. A port whose device may be owed cycles by a quiet run goes through
 * TouchDevice first, so the device catches up before it is touched. Peek and the two lookup
 * functions give tracing its values and names without changing the board.
 */
#include "boards/scorpion/scorp2_memory_map.h"

#include <string>

#include "boards/scorpion/scorp2_board.h"
#include "core/common/helpers.h"

namespace orvex::scorpion {

// Accepts 0x10000 as well as the 16-bit range, because SlowRead16 passes its second address on
// unwrapped. The result starts at 0, so an I/O read that throws is logged and gives 0; the
// exception must not leave this noexcept function, which would end the program.
uint8_t Scorp2Board::SlowRead8(int32_t address) noexcept {
    uint8_t value = 0;
    if (address < 0x2000) {
        value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
    } else if (address >= 0x4000) {
        // The window at 6000-7FFF shows one of four 8 KB pages from the start of the image. With
        // Bank 2, address 0x6123 reads element 2 * 0x2000 + 0x0123 = 0x4123.
        const size_t index =
            address >= 0x6000 && address < 0x8000
                ? static_cast<size_t>((latches_.Bank & 3) * 0x2000 + (address & 0x1FFF))
                : static_cast<size_t>(address);
        value = m_.Memory.ROMSpace[index];
    } else {
        try {
            value = ReadIO(address);
        } catch (...) {
            m_.Errors.LogCurrentException("Scorp2Read8");
        }
    }
    // The hooks run after the access, so they report the value the processor really gets.
    if (cpu_.HeldBus().watched) ReadHooks(address, value);
    return value;
}

uint16_t Scorp2Board::SlowRead16(int32_t address) noexcept {
    // The second address is not wrapped: the word at FFFF takes its low byte
    // from image element 0x10000, which the 512 KB image always holds.
    const int32_t high = SlowRead8(address);
    return static_cast<uint16_t>((high << 8) | SlowRead8(address + 1));
}

void Scorp2Board::SlowWrite8(int32_t address, int32_t value) noexcept {
    if (address < 0x2000) {
        // RAM is reached here when the bus is watched, or for a byte of a word that crosses out of
        // RAM.
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    } else if (address >= 0x6000) {
        if (address >= 0x8000) {
            // A write at 8000-FFFF stores nothing. It drops the interrupt line and the pending
            // timer request and reloads the watchdog, whatever the value written.
            irq_.IRQLine = 0;
            irq_.TimerIRQRequest = 0;
            loop_.Watchdog = kScorpWatchdogReload;
        }
        if (m_.Debug.MainDebugState.CoreErrors != 0) WriteToROM(address);
    } else if (address < 0x4000) {
        try {
            WriteIO(address, value & 0xFF);
        } catch (...) {
            m_.Errors.LogCurrentException("Scorp2Write8");
        }
    }
    if (cpu_.HeldBus().watched) WriteHooks(address, value);
}

void Scorp2Board::SlowWrite16(int32_t address, int32_t value) noexcept {
    // Here the second address does wrap: a word written at FFFF puts its low byte at 0000. A word
    // at 1FFF puts its high byte in RAM and its low byte on the first reel port at 2000.
    SlowWrite8(address, (value >> 8) & 0xFF);
    SlowWrite8((address + 1) & 0xFFFF, value & 0xFF);
}

// With the dot-matrix board fitted, bit 0 of its status clear reads 0x40
// and its bit 3 shows as switch 5; without it switch 5 reads closed.
int32_t Scorp2Board::Scorp2GetStatus() {
    if (dotMatrix_ != nullptr && dotMatrix_->Enabled()) {
        // The catch-up comes before the status is taken, so the program sees the dot-matrix board
        // at the present cycle and not at its last turn.
        CatchUpDotMatrix();
        const int32_t status = dotMatrix_->Status();
        columns_.SetSwitchState(5, (status >> 3) & 1);
        return (status & 1) ? 0 : 0x40;
    }
    columns_.SetSwitchState(5, 1);
    return 0;
}

uint8_t Scorp2Board::ReadIO(int32_t address) {
    switch (address) {
        case 0x2000: {
            int32_t value = 0;
            // Bits 0-5 are the optos of reels 0-5, bit 6 comes from the dot-matrix board and bit 7
            // is set while the NEC chip is not busy. Optos 0 and 2 on, no dot-matrix board and an
            // idle NEC chip give 0x01 + 0x04 + 0x80 = 0x85.
            for (size_t r = 0; r < 6; ++r) value |= (reelStates_[r].ReelOpto & 1) << r;
            value |= Scorp2GetStatus();
            if (s_.Sound.NecBusy() == 0) value |= 0x80;
            return static_cast<uint8_t>(value);
        }
        // Called for its effect alone: it sets switch 5, which is bit 5 of column 0, so it must
        // run before the column is read.
        case 0x2300: Scorp2GetStatus(); return columns_.Column(0);
        case 0x2301:
        case 0x2302:
        case 0x2303:
        case 0x2304:
        case 0x2305:
        case 0x2306:
        case 0x2307: return columns_.Column(address - 0x2300);
        case 0x2329: return 0;
        case 0x232E: return 0x81;
        case 0x2400: return 3;
        case 0x2500: return 6;
        // The product is cut to a whole number: a draw of 0.5 gives 127.5, read as 127.
        case 0x3C00: return static_cast<uint8_t>(s_.Random.Rnd() * 255.0f);
        case 0x3FFF: return static_cast<uint8_t>(loop_.CoinInput);
        default: break;
    }
    if ((address & 0xFFF0) == 0x30F0) {
        // Both reads depend on how far the chip has been clocked, so the owed cycles are handed
        // over first.
        TouchDevice(*this);
        return static_cast<uint8_t>((address & 1) ? s_.Sound.YmzReadStatus()
                                                  : s_.Sound.YmzReadMemory());
    }
    return 0;
}

void Scorp2Board::WriteIO(int32_t address, int32_t value) {
    // An exact address wins over its group: 0x2330 is the payout latch, while 0x2334 has no entry
    // of its own and falls to the 2330 group, which does nothing. An address with no entry is
    // ignored.
    const Scorp2WriteRegister* reg = Scorp2WriteRegisterAt(address);
    if (reg == nullptr) return;
    // The flush must come before the write, or the owed cycles would run with the new value
    // although they passed under the old one.
    if (Scorp2PortTimed(reg->port)) TouchDevice(*this);
    switch (reg->port) {
        case Scorp2Port::Reels01:
            // One byte drives two reels: 0x5A gives pattern 5 to reel 1 and pattern 10 to reel 0.
            WriteReel(value >> 4, 1);
            WriteReel(value & 15, 0);
            break;
        case Scorp2Port::Reels23:
            WriteReel(value >> 4, 3);
            WriteReel(value & 15, 2);
            break;
        case Scorp2Port::Reels45:
            WriteReel(value >> 4, 5);
            WriteReel(value & 15, 4);
            break;
        case Scorp2Port::LampsA:
        case Scorp2Port::LampsB: {
            // While bit 0 of the control latch is set, lamp writes are dropped and the column
            // keeps its earlier byte.
            if (latches_.ControlLatch & 1) break;
            auto& column = reg->port == Scorp2Port::LampsA ? mux_.ColumnA : mux_.ColumnB;
            // The low four address bits choose the strobe's column. A byte written while Enable is
            // 0 is stored as 0, so setting Enable later does not bring it back.
            column[static_cast<size_t>(address & 15)] = mux_.Enable != 0 ? value : 0;
            break;
        }
        case Scorp2Port::Control:
            latches_.ControlLatch = value;
            s_.Sound.NecBankBits(value & 2);
            break;
        case Scorp2Port::LampEnable: mux_.Enable = value; break;
        case Scorp2Port::TimerEnable:
            // May let a masked timer request in: a quiet run looks again.
            irq_.TimerIRQEnable = value;
            LookAgainInRun();
            break;
        case Scorp2Port::Inhibit: loop_.CoinInhibit = 0; break;
        case Scorp2Port::Payout:
            // PayoutPass takes no argument, so the latch is stored before the call.
            loop_.PayoutLatch = value;
            PayoutPass();
            break;
        case Scorp2Port::Triacs: latches_.TriacLatch = value; break;
        case Scorp2Port::Meters:
            // A nonzero value raises the request; writing 0 leaves a request that already stands.
            if (value != 0) irq_.FIRQRequest = 1;
            loop_.MeterLatch = value;
            MeterPass();
            break;
        case Scorp2Port::Payscs: latches_.PayscsLatch = value; break;
        case Scorp2Port::DataPort: ReceiveDataPortByte(value); break;
        case Scorp2Port::AlphaData:
            if (dotMatrix_ != nullptr && dotMatrix_->Enabled()) {
                dotMatrix_->SendToDotMatrix(value);
            } else {
                m_.Alpha.DoChar(value);
            }
            break;
        case Scorp2Port::AlphaReset:
            if (m_.Alpha.SetAlphaReset(value & 1)) SetAlphaBrightness();
            // The alpha controller looks at bit 0, the dot-matrix board at the whole byte: writing
            // 2 clears the alpha reset line but does not reset the dot-matrix board.
            if (value == 0 && dotMatrix_ != nullptr) dotMatrix_->ResetDotMatrix();
            break;
        case Scorp2Port::NecData: s_.Sound.NecStartLatched(value); break;
        case Scorp2Port::NecReset:
            if (value == 0) s_.Sound.NecResetLine();
            break;
        case Scorp2Port::YM2413:
            // Address bit 0 picks the chip's data port (odd) or register port (even), so the pair
            // repeats through the group's 16 addresses.
            if (address & 1) {
                s_.Sound.YMWriteData(value);
            } else {
                s_.Sound.YMWriteReg(value);
            }
            break;
        // The new page shows from the next read, as the bus sends the whole paged window out of
        // line and keeps no page pointer that would need renewing.
        case Scorp2Port::Page: latches_.Bank = value; break;
        case Scorp2Port::YMZ280B:
            if (address & 1) {
                s_.Sound.YmzWriteRegister(value);
            } else {
                s_.Sound.YmzSelectRegister(value);
            }
            break;
        case Scorp2Port::NamedOnly: break;
    }
}

// What a read would give without its effects: the YMZ280B's memory address
// and status stay, the random port reads 0 and switch 5 is left alone.
uint8_t Scorp2Board::Peek(uint16_t address) const {
    const core::MemoryImages& mem = m_.Memory;
    switch (Scorp2RegionAt(address)) {
        case Scorp2Region::RAM: return mem.RAMSpace[address];
        case Scorp2Region::ROM: return mem.ROMSpace[address];
        case Scorp2Region::PagedROM:
            return mem
                .ROMSpace[static_cast<size_t>((latches_.Bank & 3) * 0x2000 + (address & 0x1FFF))];
        case Scorp2Region::IO: break;
    }
    switch (address) {
        case 0x2000: {
            int32_t value = 0;
            for (size_t r = 0; r < 6; ++r) value |= (reelStates_[r].ReelOpto & 1) << r;
            // The status is taken as it stands, without the catch-up that Scorp2GetStatus makes,
            // so it may lag behind the processor.
            if (dotMatrix_ != nullptr && dotMatrix_->Enabled() && !(dotMatrix_->Status() & 1))
                value |= 0x40;
            if (s_.Sound.NecBusy() == 0) value |= 0x80;
            return static_cast<uint8_t>(value);
        }
        case 0x232E: return 0x81;
        case 0x2400: return 3;
        case 0x2500: return 6;
        case 0x3FFF: return static_cast<uint8_t>(loop_.CoinInput);
        default: break;
    }
    if (address >= 0x2300 && address <= 0x2307)
        return static_cast<uint8_t>(columns_.Compose(address - 0x2300));
    return 0;
}

std::string Scorp2Board::Scorp2ReadMemLookup(int32_t address) const {
    address &= 0xFFFF;
    // The window must be tested before the general ROM test below, which would also match it.
    if (address >= 0x6000 && address <= 0x7FFF) return "PAGED ROM";
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x4000) return "ROM\t";
    switch (address) {
        case 0x3C00: return "MIC\t";
        case 0x3FFF: return "COINS\t";
        case 0x2400:
        case 0x2500: return "???\t";
        case 0x2000: return "NEC STATUS";
        case 0x2329: return "WATCHDOG";
        case 0x232E: return "MUX STATUS";
        default: break;
    }
    if (address >= 0x2300 && address <= 0x2307)
        return "SWITCH MUX" + std::to_string(address - 0x2300);
    return "UNKNOWN!";
}

std::string Scorp2Board::Scorp2WriteMemLookup(int32_t address) const {
    address &= 0xFFFF;
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x6000 && address <= 0x7FFF) return "PAGED ROM!";
    if (address >= 0x4000) return "ROM!\t";
    const Scorp2WriteRegister* reg = Scorp2WriteRegisterAt(address);
    if (reg == nullptr) return "UNKNOWN! ";
    // The table has one row for this chip, so the two names are told apart here by address bit 0.
    if (reg->port == Scorp2Port::YM2413) return (address & 1) ? "YAM DATA" : "YAM CTRL";
    // The table's name is a view of constant text, so it is copied before a tab can be added.
    std::string name(reg->name);
    if (reg->tab) name += '\t';
    return name;
}

}  // namespace orvex::scorpion
