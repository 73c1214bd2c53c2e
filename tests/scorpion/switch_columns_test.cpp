// The switch-column store the Scorpion boards read: columns taken once a
// slice, the board's own changes kept in them, the records read outside a
// slice.

#include <gtest/gtest.h>

#include "boards/common/switch_columns.h"

namespace orvex::boards {
namespace {

// Packs a column's eight switches into a byte, row n landing in bit n. A state above 1 spills into
// higher bits, and the mask drops whatever passes bit 7.
int32_t Shifted(const machine::SwitchMatrix& switches, int32_t profile, int32_t column) {
    int32_t value = 0;
    for (int32_t n = 0; n < 8; ++n) value |= switches.At(column * 8 + n, profile).State << n;
    return value & 0xFF;
}

TEST(SwitchColumns, ASliceReadsTheColumnsItTookAndTheBoardsOwnChanges) {
    machine::SwitchMatrix switches;
    int32_t profile = 1;
    SwitchColumns columns(switches, profile, Shifted);
    switches.At(9, 1).State = 1;
    switches.At(9, 0).State = 1;
    EXPECT_EQ(columns.Column(1), 0x02) << "outside a slice the current profile's records";
    {
        // The columns are taken here, with only switch 9 set, and hold until the closing brace
        // ends the slice.
        const SwitchColumns::Slice slice(columns);
        switches.At(10, 1).State = 1;
        EXPECT_EQ(columns.Column(1), 0x02) << "a change from outside waits for the next slice";
        EXPECT_EQ(columns.Compose(1), 0x06);
        // Switch 15 is column 1, row 7. Recomposing the whole column also picks up the waiting
        // switch 10: 0x80 + 0x04 + 0x02 = 0x86.
        columns.SetSwitchState(15, 1);
        EXPECT_EQ(switches.At(15, 1).State, 1);
        EXPECT_EQ(columns.Column(1), 0x86) << "the board's own change recomposes its column";
        // Row 7 of column 7: 2 << 7 is 0x100, which the mask cuts to 0.
        columns.SetSwitchState(63, 2);
        EXPECT_EQ(columns.Column(7), 0x00) << "the compose decides what a state of 2 makes";
        EXPECT_EQ(columns.Column(0), 0x00);
    }
    switches.At(0, 1).State = 1;
    EXPECT_EQ(columns.Column(0), 0x01) << "the slice over, the records again";
    // Taken while switch 0 is still set, so clearing its record afterwards leaves column 0 at
    // 0x01.
    const SwitchColumns::Slice next(columns);
    switches.At(0, 1).State = 0;
    EXPECT_EQ(columns.Column(0), 0x01);
}

}  // namespace
}  // namespace orvex::boards
