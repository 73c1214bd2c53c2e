/*
 * Handles the program's side of the 6840 records: reset, register writes and reads, counter
 * reloads and the interrupt summary. A latch is written high byte first into a buffer the chip's
 * three timers share, and the low byte then commits both. Status bits 0 to 2 are the timers'
 * timeout flags and bit 7 says whether an enabled one is set, so code that clears a flag calls
 * UpdatePTMIRQ afterwards. A program clears a flag by reading the status and then the counter's
 * high byte, or by loading the counter again.
 */
#include "chips/ptm6840/ptm_6840.h"

#include <exception>
#include <string>

#include "core/common/status_log.h"

namespace orvex::chips {

namespace {
// The mask drops bit 7 along with the timer's flag: n of 1 gives 125, or 0x7D. UpdatePTMIRQ raises
// bit 7 again if another enabled flag remains.
constexpr int32_t ClearMask(int32_t n) {
    return 127 - (1 << n);
}
}  // namespace

void PTMm6840::ResetPTMs() {
    try {
        for (int32_t chip = 0; chip < kRecords; ++chip) {
            PTMState& p = PTMs[static_cast<size_t>(chip)];
            p.Latch = {0xFFFF, 0xFFFF, 0xFFFF};
            p.Counter = {0xFFFF, 0xFFFF, 0xFFFF};
            p.MSBBuffer = 0xFF;
            p.CR = {1, 0, 0};
            p.CRLast = {};
            p.CRBit7 = p.CRBit6 = p.CRBit5 = p.CRBit4 = {};
            p.CRBit3 = p.CRBit2 = p.CRBit1 = {};
            p.CRBit0 = {1, 0, 0};
            p.Output = {};
            p.Spare47 = p.ExtInput = p.Spare59 = p.Spare62 = {};
            p.Spare53 = {};
            p.Status = p.StatusRead = p.Prescaler = 0;
            for (int32_t counter = 1; counter <= 3; ++counter) {
                log_.OutMSG("Timer " + std::to_string(chip) + " Counter " +
                                std::to_string(counter) + " Mode Init: Continuous + Write Latch",
                            0);
            }
        }
        warned_ = {};
        log_.OutMSG(core::StatusLine(core::LogLevel::Initialise, "m6840 PTMs Reset Ok"), 0);
    } catch (const std::exception&) {
        log_.OutMSG(core::StatusLine(core::LogLevel::WarningBang, "m6840 PTMs Reset Fail"), 0);
    }
}

void PTMm6840::WritePTM(int32_t chip, int32_t reg, int32_t value) {
    if (!ValidChip(chip)) return;
    PTMState& p = PTMs[static_cast<size_t>(chip)];
    value &= 0xFF;
    switch (reg) {
        // Register 0 serves two timers, selected by bit 0 of the second timer's control value: set
        // reaches index 0, clear reaches index 2. After a reset it is clear, so index 2 comes
        // first.
        case 0: WriteControl(p, chip, p.CRBit0[1] ? 0 : 2, value); break;
        case 1: WriteControl(p, chip, 1, value); break;
        case 2:
        case 4:
        case 6: p.MSBBuffer = value; break;
        case 3:
        case 5:
        // Registers 3, 5 and 7 map to timers 0, 1 and 2.
        case 7: WriteLatch(p, chip, reg / 2 - 1, value); break;
        default: break;
    }
}

void PTMm6840::WriteControl(PTMState& p, int32_t chip, int32_t n, int32_t value) {
    const auto i = static_cast<size_t>(n);
    // Only differing bits matter: going from 0x00 to 0x40 changes the interrupt enable alone and
    // reloads nothing.
    const int32_t changed = value ^ p.CRLast[i];
    // The reload follows the mode that was in force before this write.
    if (changed & 0x3C) ReloadCounter(chip, n);
    if (changed & 0x80) p.OutputEnableChanged[i] = 1;
    // These fields keep the bit in its place, so CRBit7 is 0 or 0x80; test them for non-zero, not
    // for 1.
    p.CRBit7[i] = value & 0x80;
    p.CRBit6[i] = value & 0x40;
    p.CRBit5[i] = value & 0x20;
    p.CRBit4[i] = value & 0x10;
    p.CRBit3[i] = value & 0x08;
    p.CRBit2[i] = value & 0x04;
    p.CRBit1[i] = value & 0x02;
    p.CRBit0[i] = value & 0x01;
    p.CR[i] = p.CRLast[i] = value;
}

void PTMm6840::WriteLatch(PTMState& p, int32_t chip, int32_t n, int32_t value) {
    const auto i = static_cast<size_t>(n);
    if (mpu3_) p.LatchWritten[i] = 1;
    p.Spare62[i] = 0;
    // The buffer is a byte on the chip; a restored word may be wider, and
    // a latch beyond 16 bits would overflow or never end the reload.
    const int32_t high = p.MSBBuffer & 0xFF;
    // A buffered 0x12 followed by 0x34 gives 0x1234.
    p.Latch[i] = high * 256 + value;
    p.LatchLowZero[i] = value == 0 ? 1 : 0;
    // With bit 3 or 4 set, the new latch waits for a later reload; the running count and its flag
    // stay as they are.
    if (p.CRBit3[i] || p.CRBit4[i]) return;
    // Bit 2 selects dual 8-bit counting, where the halves are kept apart: latch 0x1234 puts 0x34
    // in Counter and 0x12 in HighCount.
    if (p.CRBit2[i]) {
        p.HighCount[i] = high;
        p.Counter[i] = value;
    } else {
        p.Counter[i] = p.Latch[i];
    }
    p.Status &= ClearMask(n);
    UpdatePTMIRQ(chip);
}

// Restarts a timer from its latch, clearing its timeout flag and output as well. The mode comes
// from CRBit2, so WriteControl must call this before storing the new bits.
void PTMm6840::ReloadCounter(int32_t chip, int32_t n) {
    if (!ValidChip(chip) || n < 0 || n > 2) return;
    PTMState& p = PTMs[static_cast<size_t>(chip)];
    const auto i = static_cast<size_t>(n);
    if (p.CRBit2[i]) {
        p.Counter[i] = p.Latch[i] & 0xFF;
        p.HighCount[i] = (p.Latch[i] >> 8) & 0xFF;
    } else {
        p.Counter[i] = p.Latch[i];
    }
    p.Status &= ClearMask(n);
    UpdatePTMIRQ(chip);
    p.Output[i] = 0;
    p.Spare59[i] = 0;
    p.Spare62[i] = 0;
    // Only the third timer has the divide-by-8, so its prescaler restarts with it.
    if (n == 2) p.Prescaler = 7;
}

void PTMm6840::UpdatePTMIRQ(int32_t chip) {
    if (!ValidChip(chip)) return;
    PTMState& p = PTMs[static_cast<size_t>(chip)];
    // Bit 7 is worked out afresh: status 0x02 becomes 0x82 if the second timer's interrupt is
    // enabled, and stays 0x02 if not.
    p.Status &= ~0x80;
    for (size_t n = 0; n < 3; ++n) {
        if (p.CRBit6[n] && (p.Status & (1 << n))) {
            p.Status |= 0x80;
            return;
        }
    }
}

int32_t PTMm6840::ReadPTM(int32_t chip, int32_t reg) {
    if (!ValidChip(chip)) return 0;
    PTMState& p = PTMs[static_cast<size_t>(chip)];
    switch (reg) {
        case 1:
            // WriteControl can change an interrupt enable without recomputing bit 7, so it is
            // brought up to date before the program sees it.
            UpdatePTMIRQ(chip);
            p.StatusRead = p.Status;
            return p.Status;
        case 2:
        case 4:
        case 6: {
            const int32_t n = reg / 2 - 1;
            const int32_t high = (p.Counter[static_cast<size_t>(n)] >> 8) & 0xFF;
            // The flag is cleared only if the last status read showed it, so one that was still
            // down at that read survives.
            if (p.StatusRead & (1 << n)) {
                p.Status &= ClearMask(n);
                UpdatePTMIRQ(chip);
            }
            return high;
        }
        case 3:
        case 5:
        case 7: return p.Counter[static_cast<size_t>(reg / 2 - 1)] & 0xFF;
        default: return 0;
    }
}

// Reads without side effects: bit 7 is returned as last computed, and StatusRead is untouched, so
// a later counter read clears the same flags as before.
int32_t PTMm6840::PeekPTM(int32_t chip, int32_t reg) const {
    if (!ValidChip(chip)) return 0;
    const PTMState& p = PTMs[static_cast<size_t>(chip)];
    switch (reg) {
        case 1: return p.Status;
        case 2:
        case 4:
        case 6: return (p.Counter[static_cast<size_t>(reg / 2 - 1)] >> 8) & 0xFF;
        case 3:
        case 5:
        case 7: return p.Counter[static_cast<size_t>(reg / 2 - 1)] & 0xFF;
        default: return 0;
    }
}

}  // namespace orvex::chips
