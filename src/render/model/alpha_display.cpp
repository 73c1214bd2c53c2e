/*
 * Decodes a clocked serial line into the contents of an alphanumeric display. Line levels come in
 * one call at a time, bits gather into a byte, and each full byte is applied as a character, a
 * punctuation mark or a command. All state between calls lives in the record, so the calls for one
 * display must arrive in line order.
 */
#include "render/model/alpha_record.h"

namespace orvex::render {
namespace {

// The cursor and bit count only ever hold their ranges through this code;
// a restored state could hold anything, so they are brought into range
// before they index the record.
int32_t PositionInRange(int32_t value) {
    return value >= 0 && value < kAlphaPositions ? value : 0;
}

}  // namespace

void ResetAlphaDisplay(AlphaRecord& display) {
    display.AlphaBits.fill(0);
    display.AlphaCursor = 0;
    display.AlphaClock = 0;
    display.AlphaClockPrev = 0;
    display.AlphaBitCount = 0;
    display.AlphaBrightness = 31;
    display.AlphaChars.fill(32);
    display.AlphaPunct.fill(0);
}

void AlphaSerialInput(AlphaRecord& display, bool resetHigh, bool clockHigh, bool dataHigh,
                      SerialAlphaCommand commands) {
    if (!resetHigh) {
        ResetAlphaDisplay(display);
        return;
    }
    display.AlphaClock = clockHigh ? 1 : 0;
    // Reset leaves the previous level at 0, so the clock must be seen high before a bit can count.
    if (display.AlphaClockPrev == 1 && display.AlphaClock == 0) {
        int32_t count = display.AlphaBitCount;
        if (count < 0 || count > 7) count = 0;
        display.AlphaBits[static_cast<size_t>(count)] = dataHigh ? 1 : 0;
        display.AlphaBitCount = count + 1;
        if (display.AlphaBitCount > 7) {
            display.AlphaBitCount = 0;
            int32_t byte = 0;
            // The first bit received ends up as bit 7: 0,1,0,0,0,0,0,1 gives 0x41.
            for (int32_t bit : display.AlphaBits) byte = (byte << 1) | (bit != 0 ? 1 : 0);
            display.AlphaBits.fill(0);
            display.AlphaByte = byte;
            AlphaHandleByte(display, static_cast<uint8_t>(byte), commands);
        }
    }
    display.AlphaClockPrev = display.AlphaClock;
}

void AlphaHandleByte(AlphaRecord& display, uint8_t byte, SerialAlphaCommand commands) {
    const int32_t cursor = PositionInRange(display.AlphaCursor);
    const int32_t n = byte & 0x0F;
    if ((byte & 0x80) == 0) {
        const int32_t c = byte & 0x3F;
        if (c == kAlphaComma || c == kAlphaPoint) {
            // A mark belongs to the character before the cursor.
            const int32_t previous = cursor == 0 ? kAlphaPositions - 1 : cursor - 1;
            display.AlphaPunct[static_cast<size_t>(previous)] = c;
            return;
        }
        // A new character drops the old mark in its cell; its own mark can only follow it.
        display.AlphaPunct[static_cast<size_t>(cursor)] = kAlphaNoMark;
        display.AlphaChars[static_cast<size_t>(cursor)] = c;
        display.AlphaCursor = cursor + 1 > kAlphaPositions - 1 ? 0 : cursor + 1;
        return;
    }
    switch ((byte >> 5) & 0x03) {
        // 0xA0 selects position 1, and 0xAF wraps to 0.
        case 1: display.AlphaCursor = (n + 1) % kAlphaPositions; break;
        case 2: display.AlphaDigitCount = n == 0 ? kAlphaPositions : n; break;
        case 3: display.AlphaBrightness = byte & 0x1F; break;
        default:
            // Bit 4 is ignored: 0x95 sets position 5.
            if (commands == SerialAlphaCommand::LowCommandsSetCursor) display.AlphaCursor = n;
            break;
    }
}

}  // namespace orvex::render
