#include "boards/sys85/sys85_board.h"

namespace orvex::sys85 {

// Bit 5 low resets the display; bit 7 is the clock and bit 6 the data,
// inverted.
void SYS85Board::SYS85AlphaSerialInput(int32_t value) {
    render::AlphaSerialInput(m_.Layout.Alphas[0], (value & 0x20) != 0, (value & 0x80) != 0,
                             (value & 0x40) == 0, render::SerialAlphaCommand::LowCommandsSetCursor);
}

}  // namespace orvex::sys85
