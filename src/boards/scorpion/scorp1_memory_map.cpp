/*
 * Decodes the processor's reads and writes for the Scorpion 1 board, and names addresses for the
 * access trace. The slow accessors split the map into RAM, I/O, a paged window and ROM, pass I/O
 * on to ReadIO and WriteIO, and then run the debugger hooks if the bus is watched. Written latches
 * steer later accesses: Bank picks the ROM page, and the multiplexer latches pick the input column
 * and lamp cell. PortValue is const, so ReadIO and Peek can share it while the side effects stay
 * in ReadIO.
 */
#include "boards/scorpion/scorp1_memory_map.h"

#include <string>

#include "boards/scorpion/scorp1_board.h"
#include "core/common/helpers.h"

namespace orvex::scorpion {

uint8_t Scorp1Board::SlowRead8(int32_t address) noexcept {
    uint8_t value = 0;
    if (address < 0x2000) {
        value = m_.Memory.RAMSpace[static_cast<size_t>(address)];
    } else if (address >= 0x4000) {
        // The window at 6000-7FFF shows the 8 KB page chosen by Bank: with Bank 2, address 6123
        // reads image element 0x4000 + 0x0123 = 0x4123.
        const size_t index = address >= 0x6000 && address < 0x8000
                                 ? static_cast<size_t>(latches_.Bank * 0x2000 + (address & 0x1FFF))
                                 : static_cast<size_t>(address);
        value = m_.Memory.ROMSpace[index];
    } else {
        // The accessor is noexcept, so an exception leaving it would end the program. A failed
        // port read is logged and returns the initial 0.
        try {
            value = ReadIO(address);
        } catch (...) {
            m_.Errors.LogCurrentException("Scorp1Read8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "Scorp1Read8 Error"), 0);
        }
    }
    if (cpu_.HeldBus().watched) ReadHooks(address, value);
    return value;
}

uint16_t Scorp1Board::SlowRead16(int32_t address) noexcept {
    // The second address is not wrapped: the word at FFFF takes its low byte
    // from image element 0x10000, which the 512 KB image always holds.
    const int32_t high = SlowRead8(address);
    // The high byte has its own statement because the operands of | have no fixed order, and a
    // port read can have effects.
    return static_cast<uint16_t>((high << 8) | SlowRead8(address + 1));
}

void Scorp1Board::SlowWrite8(int32_t address, int32_t value) noexcept {
    // Writes at 4000-5FFF match no branch and change nothing here, though the hooks still see
    // them.
    if (address < 0x2000) {
        m_.Memory.RAMSpace[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    } else if (address >= 0x6000) {
        if (m_.Debug.MainDebugState.CoreErrors != 0) WriteToROM(address);
        if (address >= 0x8000) {
            // A write at 8000-FFFF, whatever its value, drops the IRQ line and the timer request
            // together and reloads the watchdog. Writes in the paged window do none of this.
            irq_.IRQLine = 0;
            irq_.TimerIRQRequest = 0;
            loop_.Watchdog = kScorpWatchdogReload;
        }
    } else if (address < 0x4000) {
        try {
            // The mask matters to WriteIO, which takes the upper reel nibble with a plain shift.
            WriteIO(address, value & 0xFF);
        } catch (...) {
            m_.Errors.LogCurrentException("Scorp1Write8");
            m_.Log.OutMSG(core::StatusLine(core::LogLevel::Error, "Scorp1Write8 Error"), 0);
        }
    }
    if (cpu_.HeldBus().watched) WriteHooks(address, value);
}

void Scorp1Board::SlowWrite16(int32_t address, int32_t value) noexcept {
    SlowWrite8(address, (value >> 8) & 0xFF);
    // The wrap sends the low byte of a word written at FFFF to RAM at 0000.
    SlowWrite8((address + 1) & 0xFFFF, value & 0xFF);
}

// The random port is the one read with an effect; the sample chip's busy
// line is the one the passes clock.
uint8_t Scorp1Board::ReadIO(int32_t address) {
    if (address >= 0x3A98 && address <= 0x3A9B)
        return static_cast<uint8_t>(s_.Random.Rnd() * 255.0f);
    // Must precede PortValue, so that the busy line is read after the owed passes have clocked the
    // chip.
    if (address == 0x3801) TouchDevice(*this);
    return PortValue(address);
}

uint8_t Scorp1Board::PortValue(int32_t address) const {
    switch (address) {
        case 0x2A00: {
            const int32_t column = latches_.MuxLatch1 & 7;
            if (column != 0) return static_cast<uint8_t>(Scorp1GetMatrix(column));
            // Column 0 is shared: coin inputs fill bits 0-4 and the matrix bits 5-7. CoinInput
            // 0x03 with matrix 0xE1 reads 0xE3.
            return static_cast<uint8_t>((loop_.CoinInput & 0x1F) | (Scorp1GetMatrix(0) & 0xE0));
        }
        case 0x2E00:
        case 0x3406: return 3;
        case 0x3407: return 6;
        case 0x3408: {
            int32_t value = 0;
            // Reel r answers inverted on bit r: if just reel 2 has its opto bit clear, the port
            // reads 0x04.
            for (size_t r = 0; r < 6; ++r) value |= (1 - (reelStates_[r].ReelOpto & 1)) << r;
            return static_cast<uint8_t>(value);
        }
        case 0x3801: {
            const int32_t type = s_.Sound.SoundSystemType();
            if (type == 1) return static_cast<uint8_t>(s_.Sound.OkiBusy() * 3);
            if (type == 2) return static_cast<uint8_t>(s_.Sound.NecBusy() | 2);
            return 0;
        }
        default: return 0;
    }
}

void Scorp1Board::WriteIO(int32_t address, int32_t value) {
    // Addresses match exactly, without mirrors; a write to an unlisted one is dropped.
    const Scorp1Register* reg = Scorp1RegisterAt(address);
    if (reg == nullptr) return;
    if (Scorp1PortTimed(reg->port)) TouchDevice(*this);
    // A reference, so clearing a bit unlocks the port for later writes. The unlocking byte is
    // itself swallowed: 0x42 for reels 2 and 3, 0x46 for reels 0 and 1, any value for the meters.
    int32_t& guard = latches_.WriteGuard;
    const bool oki = s_.Sound.SoundSystemType() == 1;
    // Latch 1 indexes column A and latch 2 column B, while bit 3 of latch 1 enables the even cells
    // and bit 3 of latch 2 the odd ones. With latches 0x0B and 0x0D, the four lamp ports reach
    // A[6], B[10], A[7] and B[11].
    auto mux1Cell = [&] { return static_cast<size_t>(2 * (latches_.MuxLatch1 & 7)); };
    auto mux2Cell = [&] { return static_cast<size_t>(2 * (latches_.MuxLatch2 & 7)); };
    switch (reg->port) {
        case Scorp1Port::Reels23:
            if (guard & 2) {
                if (value == 0x42) guard &= ~2;
                break;
            }
            WriteReel(value >> 4, 2);
            WriteReel(value & 15, 3);
            break;
        case Scorp1Port::Reels01:
            if (guard & 1) {
                if (value == 0x46) guard &= ~1;
                break;
            }
            WriteReel(value >> 4, 0);
            WriteReel(value & 15, 1);
            break;
        case Scorp1Port::Alpha:
            if (m_.Alpha.Scorp1RunAlpha(value)) SetAlphaBrightness();
            break;
        case Scorp1Port::Meters:
            if (guard & 4) {
                guard &= ~4;
                break;
            }
            // Writing 0 raises no FIRQ but still updates the latch and runs MeterPass.
            if (value != 0) irq_.FIRQRequest = 1;
            loop_.MeterLatch = value;
            MeterPass();
            break;
        case Scorp1Port::Payout:
            loop_.PayoutLatch = value;
            PayoutPass();
            break;
        case Scorp1Port::Mux1: latches_.MuxLatch1 = value; break;
        case Scorp1Port::LampsA:
            if (latches_.MuxLatch1 & 8) mux_.ColumnA[mux1Cell()] = value;
            break;
        case Scorp1Port::LampsB:
            if (latches_.MuxLatch1 & 8) mux_.ColumnB[mux2Cell()] = value;
            break;
        case Scorp1Port::AYData: s_.Sound.AYWrite(value, 0); break;
        case Scorp1Port::AYAddress: s_.Sound.AYWrite(value & 0xF, 1); break;
        case Scorp1Port::Acia: break;
        case Scorp1Port::DataPort: ReceiveDataPortByte(value); break;
        case Scorp1Port::Mux2: latches_.MuxLatch2 = value; break;
        case Scorp1Port::LampsAOdd:
            if (latches_.MuxLatch2 & 8) mux_.ColumnA[mux1Cell() + 1] = value;
            break;
        case Scorp1Port::LampsBOdd:
            if (latches_.MuxLatch2 & 8) mux_.ColumnB[mux2Cell() + 1] = value;
            break;
        // Two bits keep the paged index below 0x8000.
        case Scorp1Port::Page: latches_.Bank = value & 3; break;
        case Scorp1Port::OkiLatchOrReels45:
            // Without sound type 1 this address drives reels 4 and 5, just as 3900 does.
            if (oki) {
                s_.Sound.OkiLatchSample(value);
                break;
            }
            [[fallthrough]];
        case Scorp1Port::Reels45:
            WriteReel(value >> 4, 4);
            WriteReel(value & 15, 5);
            break;
        case Scorp1Port::OkiStartOrNec:
            if (oki) {
                s_.Sound.OkiWriteStart(value);
            } else {
                NecCommand(value);
            }
            break;
    }
}

// Only bytes 10xxxxxx act: 0xBF stops the sample and resets the AY, the
// others start sample (value AND 0x3F) of bank 0 when the chip is idle.
void Scorp1Board::NecCommand(int32_t value) {
    if ((value & 0xC0) != 0x80) return;
    if ((value & 0x3F) == 0x3F) {
        s_.Sound.AYReset();
        s_.Sound.NecStop();
        return;
    }
    // NecBusy gives 1 when idle. A start sent while a sample plays is dropped, not queued.
    if (s_.Sound.NecBusy() == 1) s_.Sound.NecStartSample(value & 0x3F);
}

// What a read would give without its effects: the random port reads 0.
uint8_t Scorp1Board::Peek(uint16_t address) const {
    const core::MemoryImages& mem = m_.Memory;
    if (address < 0x2000) return mem.RAMSpace[address];
    // Tested before the general ROM case, which would otherwise return the unpaged image here.
    if (address >= 0x6000 && address < 0x8000)
        return mem.ROMSpace[static_cast<size_t>(latches_.Bank * 0x2000 + (address & 0x1FFF))];
    if (address >= 0x4000) return mem.ROMSpace[address];
    return PortValue(address);
}

std::string Scorp1Board::Scorp1WriteMemLookup(int32_t address) const {
    address &= 0xFFFF;
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x6000 && address <= 0x7FFF) return "PAGED ROM!";
    if (address >= 0x4000) return "ROM!\t";
    const Scorp1Register* reg = Scorp1RegisterAt(address);
    // A listed register without a name is reported like an unlisted address.
    if (reg == nullptr || reg->writeName.empty()) return "UNKNOWN!";
    std::string name(reg->writeName);
    if (reg->tab) name += '\t';
    return name;
}

std::string Scorp1Board::Scorp1ReadMemLookup(int32_t address) const {
    address &= 0xFFFF;
    if (address < 0x2000) return "RAM\t";
    if (address >= 0x6000 && address <= 0x7FFF) return "PAGED ROM";
    if (address >= 0x4000) return "ROM\t";
    // Reads need their own names because a port can differ by direction: 3408 writes MUX2 but
    // reads the reel optos.
    switch (address) {
        case 0x2600: return "METER STATE";
        case 0x3406: return "UART1\t";
        case 0x3407: return "UART2\t";
        case 0x2A00:
            // The name follows the column selected at the time of the call, as PortValue's result
            // does.
            switch (latches_.MuxLatch1 & 7) {
                case 0: return "COINS\t";
                case 5: return "PERCENET KEY";
                case 6: return "DIPS1\t";
                case 7: return "DIPS2\t";
                default: return "SWITCH MUX";
            }
        case 0x3408: return "REEL OPTOS";
        case 0x2E00: return "WDOG\t";
        case 0x3801: return "NEC\t";
        default: return "UNKNOWN!";
    }
}

}  // namespace orvex::scorpion
