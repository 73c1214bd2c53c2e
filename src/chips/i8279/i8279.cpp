/*
 * Decodes command and data writes to the display controllers and fetches sensor rows through the
 * board's hooks. A command sets the address and mode that later data accesses use, so it has to
 * come first. Display data is taken only while the latest command was a display write.
 */
#include "chips/i8279/i8279.h"

namespace orvex::chips {

void I8279::Reset(int32_t chip) {
    if (chip < 0 || chip >= kChips) return;
    I8279State& s = I8279s[static_cast<size_t>(chip)];
    s.Spare0 = 0;
    s.SensorAutoInc = 0;
    s.DisplayAutoInc = 0;
    s.SensorRow = 0;
    s.DisplayAddress = 0;
}

void I8279::Write(int32_t chip, int32_t a0, int32_t value) {
    if (chip < 0 || chip >= kChips) return;
    I8279State& s = I8279s[static_cast<size_t>(chip)];
    value &= 0xFF;
    if (a0 != 0) {
        // Each command ends display writing, and only command 4 turns it on again. For example
        // 0x93 selects address 3 with auto-increment.
        s.WriteDisplay = 0;
        switch (value >> 5) {
            case 0: s.ModeBits = value & 0x1F; break;
            case 1: s.ClockPrescale = value & 0x1F; break;
            case 2:
                s.ReadSensor = 1;
                s.SensorRow = value & 7;
                s.SensorAutoInc = value & 0x10;
                break;
            case 3:
                s.DisplayAddress = value & 0x0F;
                s.DisplayAutoInc = value & 0x10;
                s.ReadSensor = 0;
                break;
            case 4:
                s.WriteDisplay = 1;
                s.DisplayAddress = value & 0x0F;
                s.DisplayAutoInc = value & 0x10;
                break;
            default: break;
        }
        return;
    }
    if (!s.WriteDisplay) return;
    const int32_t address = s.DisplayAddress & 0x0F;
    int32_t& entry = s.DisplayRAM[static_cast<size_t>(address)];
    // Describes this write alone, so a caller must look at it before the next one.
    s.DisplayChanged = 0;
    if (value != entry) {
        s.DisplayChanged = 1;
        s.ChangedIndex = address;
    }
    entry = value;
    if (s.DisplayAutoInc) s.DisplayAddress = Next(address, 16);
}

// An uninstalled hook reads as 0, because calling an empty std::function would throw.
int32_t I8279::HookedRowValue(int32_t row) const {
    if (row == 7) return hooks_.coinInputs ? hooks_.coinInputs() : 0;
    const int32_t column = kRowColumn[static_cast<size_t>(row)];
    return hooks_.matrixColumn ? hooks_.matrixColumn(column) : 0;
}

}  // namespace orvex::chips
