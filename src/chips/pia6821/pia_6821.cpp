/*
 * Carries out the register rules and control-line logic of the 6821 records. Each control register
 * keeps its interrupt flags in bits 7 and 6: CA1/CB1 edges raise bit 7, CA2/CB2 input edges bit 6,
 * and reading the matching port register clears both. Register writes and the CA1/CB1 setters
 * change a record at once, while UpdateControlLines compares each line with its last seen level
 * and moves the CA2/CB2 outputs. A caller that changes inputs directly must run that pass before
 * the flags and outputs follow. PassKeeps mirrors the pass's conditions without changing anything,
 * so the two must be altered together.
 */
#include "chips/pia6821/pia_6821.h"

#include <bit>
#include <exception>
#include <string_view>

#include "core/common/status_log.h"

namespace orvex::chips {

namespace {

constexpr int32_t kIrq1 = 0x80;
constexpr int32_t kIrq2 = 0x40;
constexpr int32_t kFlagBits = kIrq1 | kIrq2;

// CA2/CB2 control field, bits 5-3 of a control register.
constexpr int32_t Ca2Mode(int32_t cr) {
    return (cr >> 3) & 7;
}
constexpr int32_t kHandshakeOutput = 4;  // 100
constexpr int32_t kPulseOutput = 5;      // 101

// Levels count only as zero or non-zero, so going from 1 to 2 is no edge.
constexpr bool ActiveEdge(int32_t level, int32_t lastLevel, bool rising) {
    return rising ? (level != 0 && lastLevel == 0) : (level == 0 && lastLevel != 0);
}

// CA1/CB1 edge into the IRQ1 flag; a handshake output is released by it.
void PassC1(int32_t& cr, int32_t c1, int32_t& c1Last, int32_t& c2Out) {
    // Control bit 1 selects the edge: set for rising, clear for falling.
    if (ActiveEdge(c1, c1Last, (cr & 0x02) != 0)) {
        if (Ca2Mode(cr) == kHandshakeOutput) c2Out = 1;
        cr |= kIrq1;
    }
    // Stored even without an active edge. With rising selected, a fall that went unrecorded would
    // hide the next rise.
    c1Last = c1;
}

// Bit 5 makes the line an output, which can hold no input flag, so bit 6 is dropped. With bit 4
// also set the output copies bit 3: 0x38 gives 1, 0x30 gives 0. Mode 100 is left alone here
// because PassC1 releases it. As an input, bit 3 enables the flag and bit 4 selects the edge.
void PassC2(int32_t& cr, int32_t c2In, int32_t& c2InLast, int32_t& c2Out) {
    if (cr & 0x20) {
        cr &= ~kIrq2;
        if (cr & 0x10) {
            c2Out = (cr >> 3) & 1;
        } else if (cr & 0x08) {
            c2Out = 1;  // a strobe pulse lasts until the next pass
        }
    } else if ((cr & 0x08) && ActiveEdge(c2In, c2InLast, (cr & 0x10) != 0)) {
        cr |= kIrq2;
    }
    // Recorded in output mode too, so a change made then is not taken for an edge after a switch
    // to input.
    c2InLast = c2In;
}

// A control register write: the flag bits survive, then CA2/CB2 follow the
// new mode.
void WriteControl(int32_t& cr, int32_t value, int32_t c2In, int32_t& c2Out, int32_t& c2Set,
                  int32_t& c2Changed) {
    // The program cannot write bits 7 and 6: with cr at 0x85, writing 0xFF gives 0xBF.
    cr = (cr & kFlagBits) | (value & 0x3F);
    if (cr & 0x20) {
        if (cr & 0x10) {
            // Set on a write that selects a fixed level, even the level already there; c2Changed
            // tells whether it moved. Modes 100 and 101 leave the output as it was.
            c2Set = 1;
            const int32_t level = (cr >> 3) & 1;
            if (level != c2Out) c2Changed = 1;
            c2Out = level;
        }
    } else {
        // As an input, the output field mirrors the incoming level.
        if (c2In != c2Out) {
            c2Changed = 1;
            c2Set = 1;
        }
        c2Out = c2In;
    }
}

// What PassC2 would find to do, as a yes or no, leaving out the output
// level where it may move.
bool C2Settled(int32_t cr, int32_t c2In, int32_t c2InLast, int32_t c2Out, bool outputMayMove) {
    // An unrecorded input level needs a pass even when it makes no active edge, since the pass
    // stores it.
    if (c2In != c2InLast) return false;
    if (!(cr & 0x20)) return true;
    if (cr & kIrq2) return false;
    if (outputMayMove) return true;
    if (cr & 0x10) return c2Out == ((cr >> 3) & 1);
    // Mode 100 has nothing to do in PassC2; mode 101 is settled once the output is back at 1.
    return !(cr & 0x08) || c2Out == 1;
}

// Writes a single digit, enough for records 0 to 6.
void AppendIrq(PIAIrqText& text, std::string_view label, int32_t chip) {
    text.Append(label);
    const char digit = static_cast<char>('0' + chip);
    text.Append(std::string_view(&digit, 1));
    text.Append(", ");
}

}  // namespace

void PIAm6821::ResetPIAs() {
    try {
        for (PIAState& p : PIAs) {
            p.CRA = p.CRB = p.DDRA = p.DDRB = p.IRA = p.IRB = p.ORA = p.ORB = 0;
            p.CA1 = p.CB1 = p.CA1Last = p.CB1Last = 0;
            // The inputs start at 1 with last levels of 0. A pass over the cleared control
            // registers only records this, since bit 3 is clear and no flag can rise.
            p.CA2In = p.CB2In = 1;
            p.CA2InLast = p.CB2InLast = p.CA2Out = p.CB2Out = 0;
            p.IRQA = p.IRQB = 0;
            p.CA2Changed = p.CB2Changed = p.ORBChanged = p.ORAChanged = 0;
            p.ReadStrobeA = p.WriteStrobeB = 0;
            p.CA1Edge = p.Spare30 = p.CB1Edge = p.Spare32 = 0;
        }
        if (hooks_.resetBank) hooks_.resetBank();
        log_.OutMSG(core::StatusLine(core::LogLevel::Initialise, "m6821 PIAs reset ok"), 0);
    } catch (const std::exception&) {
        log_.OutMSG(core::StatusLine(core::LogLevel::WarningBang, "m6821 PIAs reset fail"), 0);
    }
}

int32_t PIAm6821::ReadPIA(int32_t chip, int32_t reg) {
    if (!ValidChip(chip)) return 0;
    PIAState& p = PIAs[static_cast<size_t>(chip)];
    switch (reg) {
        case 0:
            // Control bit 2 selects the port; while it is clear the same address gives the
            // direction register and leaves the flags alone.
            if (!(p.CRA & 0x04)) return p.DDRA;
            p.CRA &= ~kFlagBits;
            if (Ca2Mode(p.CRA) == kPulseOutput) p.ReadStrobeA = 1;
            // Output bits count only where DDRA is set, but inputs are OR-ed in unmasked: ORA
            // 0xF0, DDRA 0x3C and IRA 0x01 give 0x31.
            return (p.ORA & p.DDRA) | p.IRA;
        case 1: return p.CRA;
        case 2:
            if (!(p.CRB & 0x04)) return p.DDRB;
            p.CRB &= ~kFlagBits;
            return (p.ORB & p.DDRB) | p.IRB;
        case 3: return p.CRB;
        default: return 0;
    }
}

void PIAm6821::WritePIA(int32_t chip, int32_t reg, int32_t value) {
    if (!ValidChip(chip)) return;
    PIAState& p = PIAs[static_cast<size_t>(chip)];
    value &= 0xFF;
    // Cleared before the register is decoded, so these fields describe the latest write only.
    p.CA2Changed = p.CB2Changed = p.ORAChanged = p.ORBChanged = 0;
    p.WriteStrobeB = p.CA2Set = p.CB2Set = p.ORAWritten = p.ORBWritten = 0;
    switch (reg) {
        case 0:
            if (p.CRA & 0x04) {
                // A mask of the bits that differ, taken before ORA is overwritten: 0x0F to 0x3C
                // gives 0x33.
                p.ORAChanged = p.ORA ^ value;
                p.ORAWritten = 1;
                p.ORA = value;
            } else {
                p.DDRA = value;
            }
            break;
        case 1: WriteControl(p.CRA, value, p.CA2In, p.CA2Out, p.CA2Set, p.CA2Changed); break;
        case 2:
            if (p.CRB & 0x04) {
                p.ORBChanged = p.ORB ^ value;
                p.ORBWritten = 1;
                p.ORB = value;
                if (Ca2Mode(p.CRB) == kPulseOutput) p.WriteStrobeB = 1;
            } else {
                p.DDRB = value;
            }
            break;
        case 3: WriteControl(p.CRB, value, p.CB2In, p.CB2Out, p.CB2Set, p.CB2Changed); break;
        default: break;
    }
}

void PIAm6821::SetCA1(int32_t chip, int32_t level) {
    if (!ValidChip(chip)) return;
    PIAState& p = PIAs[static_cast<size_t>(chip)];
    // Repeating a level does nothing, so a flag already cleared by a port read is not raised
    // again.
    if (level == p.CA1) return;
    p.CA1 = level;
    const bool rising = (p.CRA & 0x02) != 0;
    // CA1Last stays behind on purpose of the pass, which still sees this edge and can release a
    // handshake output.
    if ((level != 0) == rising) p.CRA |= kIrq1;
}

void PIAm6821::SetCB1(int32_t chip, int32_t level) {
    if (!ValidChip(chip)) return;
    PIAState& p = PIAs[static_cast<size_t>(chip)];
    if (level == p.CB1) return;
    p.CB1 = level;
    const bool rising = (p.CRB & 0x02) != 0;
    if ((level != 0) == rising) p.CRB |= kIrq1;
}

void PIAm6821::UpdateControlLines(int32_t first, int32_t last) {
    UpdateControlLines(first, last, ~0u);
}

void PIAm6821::UpdateControlLines(int32_t first, int32_t last, uint32_t records) {
    // Clamping keeps the shifts within the seven records, and a range that ends up empty selects
    // none. For first 1 and last 3 the mask is 0x0F without 0x01, so 0x0E.
    if (first < 0) first = 0;
    if (last >= kRecords) last = kRecords - 1;
    // Only the marked records in first..last, lowest first.
    records &= first > last ? 0u : ((2u << last) - 1u) & ~((1u << first) - 1u);
    // Clearing the lowest set bit moves on to the next marked record: 0x0E becomes 0x0C.
    for (uint32_t left = records; left != 0; left &= left - 1) {
        const int32_t i = std::countr_zero(left);
        PIAState& p = PIAs[static_cast<size_t>(i)];
        PassC1(p.CRA, p.CA1, p.CA1Last, p.CA2Out);
        PassC1(p.CRB, p.CB1, p.CB1Last, p.CB2Out);
        PassC2(p.CRA, p.CA2In, p.CA2InLast, p.CA2Out);
        PassC2(p.CRB, p.CB2In, p.CB2InLast, p.CB2Out);
    }
    // Called once per pass, even when record 0 was not among those marked.
    if (hooks_.passBank) hooks_.passBank(PIAs[0].CB2Out);
    if (!hooks_.computeIrqOutputs) return;
    for (uint32_t left = records; left != 0; left &= left - 1) {
        const int32_t i = std::countr_zero(left);
        PIAState& p = PIAs[static_cast<size_t>(i)];
        // An interrupt needs its flag and its enable together: bit 7 with bit 0, or bit 6 with bit
        // 3. In output mode bit 3 has another use, but PassC2 has already cleared bit 6.
        const bool a1 = (p.CRA & 0x81) == 0x81;
        const bool a2 = (p.CRA & 0x48) == 0x48;
        const bool b1 = (p.CRB & 0x81) == 0x81;
        const bool b2 = (p.CRB & 0x48) == 0x48;
        p.IRQA = (a1 || a2) ? 1 : 0;
        p.IRQB = (b1 || b2) ? 1 : 0;
        // Cleared before the debugging test, so old text does not remain once text building is
        // off.
        p.IRQText.Clear();
        if (!hooks_.buildIrqText) continue;
        if (a1) AppendIrq(p.IRQText, "IRQA1 PIA", i);
        if (a2) AppendIrq(p.IRQText, "IRQA2 PIA", i);
        if (b1) AppendIrq(p.IRQText, "IRQB1 PIA", i);
        if (b2) AppendIrq(p.IRQText, "IRQB2 PIA", i);
    }
}

bool PIAm6821::PassWouldKeep(int32_t record) const {
    return PassKeeps(record, false);
}

bool PIAm6821::PassMovesOnlyOutputs(int32_t record) const {
    return PassKeeps(record, true);
}

bool PIAm6821::PassKeeps(int32_t record, bool outputsMayMove) const {
    // With a bank hook installed the pass has an effect beyond the record, so it can never be
    // skipped.
    if (!ValidChip(record) || hooks_.passBank) return false;
    const PIAState& p = PIAs[static_cast<size_t>(record)];
    if (p.CA1 != p.CA1Last || p.CB1 != p.CB1Last) return false;
    if (!C2Settled(p.CRA, p.CA2In, p.CA2InLast, p.CA2Out, outputsMayMove) ||
        !C2Settled(p.CRB, p.CB2In, p.CB2InLast, p.CB2Out, outputsMayMove))
        return false;
    if (!hooks_.computeIrqOutputs) return true;
    const bool a = (p.CRA & 0x81) == 0x81 || (p.CRA & 0x48) == 0x48;
    const bool b = (p.CRB & 0x81) == 0x81 || (p.CRB & 0x48) == 0x48;
    if (p.IRQA != (a ? 1 : 0) || p.IRQB != (b ? 1 : 0)) return false;
    // An active interrupt would have its text rebuilt, which is treated as a change without
    // comparing the text.
    if (hooks_.buildIrqText && (a || b)) return false;
    return p.IRQText.View().empty();
}

}  // namespace orvex::chips
