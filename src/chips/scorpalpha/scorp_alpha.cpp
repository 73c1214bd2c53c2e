/*
 * Turns a board's byte stream into what 16 display positions show. DoChar takes a byte as data for
 * a user-defined character if one is pending, as a command if bit 7 is set, and otherwise as a
 * 6-bit character code. A character's pattern goes through Store, which writes it at the cursor
 * and moves the cursor by the current mode; SetAttributes then works on the position Store
 * returned. Scorp1RunAlpha builds such bytes from single bits and hands them to DoChar.
 */
#include "chips/scorpalpha/scorp_alpha.h"

#include <algorithm>
#include <cstdint>

namespace orvex::chips {

namespace {

// Indexed by code like kTexts, so a change of order must be made in both. The five special codes
// hold 0 here, and DoChar handles them before it looks up a pattern.
constexpr std::array<int32_t, 64> kSegments = {
    0x209F, 0x2237, 0x0A8F, 0x0039, 0x088F, 0x2039, 0x2031, 0x023D,  // @ A-G
    0x2236, 0x0889, 0x001E, 0x2530, 0x0038, 0x0176, 0x0476, 0x003F,  // H-O
    0x2233, 0x043F, 0x2633, 0x222D, 0x0881, 0x003E, 0x1130, 0x1436,  // P-W
    0x1540, 0x0940, 0x1109, 0x0039, 0x0440, 0x0006, 0x1400, 0x0008,  // X-Z [ \ | ^ _
    0x0000, 0x3308, 0x00A0, 0x2A8E, 0x2AAD, 0x0000, 0x0000, 0x0100,  // space £ ' # $ % & '
    0x0500, 0x1040, 0x3FC0, 0x2A80, 0x0000, 0x2200, 0x0000, 0x1100,  // < > * + , - . /
    0x113F, 0x0880, 0x221B, 0x220F, 0x2226, 0x222D, 0x223D, 0x0007,  // 0-7
    0x223F, 0x222F, 0x0000, 0x0000, 0x1108, 0x2208, 0x0448, 0x0A03,  // 8 9 - ; { = } ?
};

constexpr std::array<const char*, 64> kTexts = {
    "@", "A",        "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P", "Q",        "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "|", "^", "_",
    " ", "\xC2\xA3", "'", "#", "$", " ", " ", "'", "<", ">", "*", "+", ",",  "-", ".", "/",
    "0", "1",        "2", "3", "4", "5", "6", "7", "8", "9", "-", ";", "{",  "=", "}", "?",
};

// The special codes of a character byte's low six bits.
enum SpecialCode : int32_t {
    kFlashMarker = 0x25,
    kComma = 0x2C,
    kPoint = 0x2E,
    kUserDefined = 0x3A,
    kSkip = 0x3B,
};

bool OnDisplay(int32_t pos) {
    return pos >= 0 && pos < kScorpAlphaPositions;
}

// Each byte bit of a user-defined character and the pattern bit it lights;
// -1 marks the attribute bits of the second byte.
constexpr std::array<int32_t, 8> kFirstByteBits = {5, 1, 0, 7, 12, 2, 6, 8};
// Between them the two tables reach pattern bits 0 to 13 once each, so two bytes can light any mix
// of the 14 segments.
constexpr std::array<int32_t, 8> kSecondByteBits = {-1, 3, 11, 10, -1, 4, 9, 13};

}  // namespace

int32_t AlphaCharToSegments(int32_t code) {
    return code >= 0 && code < 64 ? kSegments[static_cast<size_t>(code)] : 0;
}

const char* AlphaText(int32_t code) {
    return code >= 0 && code < 64 ? kTexts[static_cast<size_t>(code)] : "";
}

int32_t ScorpAlphaController::GetCustomCharAlpha() {
    const int32_t first = State.CustomChar[0] & 0xFF;
    const int32_t second = State.CustomChar[1] & 0xFF;
    int32_t pattern = 0;
    for (size_t bit = 0; bit < 8; ++bit) {
        if (first & (1 << bit)) pattern |= 1 << kFirstByteBits[bit];
        if (kSecondByteBits[bit] >= 0 && (second & (1 << bit)))
            pattern |= 1 << kSecondByteBits[bit];
    }
    // Must run before Store moves the cursor, since the point and flash are written at the
    // position the character is about to take.
    const int32_t pos = State.BufferPoint;
    if (OnDisplay(pos)) {
        State.DotChar[static_cast<size_t>(pos)] = (second & 0x10) ? 1 : 0;
        State.FlashChar[static_cast<size_t>(pos)] = (second & 0x01) ? 1 : 0;
    }
    return pattern;
}

int32_t ScorpAlphaController::Store(int32_t pattern) {
    ScorpAlphaState& s = State;
    int32_t& cursor = s.BufferPoint;
    const int32_t pos = cursor;
    // A cursor that a non-wrapping mode walked off the display keeps
    // stepping, but nothing is stored there.
    auto put = [&] {
        if (OnDisplay(pos)) s.DisplayChar[static_cast<size_t>(pos)] = pattern;
    };
    auto up = [&] {
        if (cursor < INT32_MAX) ++cursor;
    };
    auto down = [&] {
        if (cursor > INT32_MIN) --cursor;
    };
    switch (s.DispMode & 3) {
        case 0:
            put();
            up();
            if (cursor == 16) cursor = 0;
            break;
        case 1:
            put();
            down();
            if (cursor == -1) cursor = 15;
            break;
        case 2:
            // A one-position window leaves nothing to scroll, so the mode itself drops to 0 and
            // later characters follow that rule too.
            if (s.WindowStart == s.WindowEnd) {
                put();
                up();
                if (cursor == 16) cursor = 0;
                s.DispMode = 0;
            } else if (cursor == s.WindowEnd) {
                // At the right edge the text scrolls left and the cursor stays. With window 4 to
                // 7, positions 5 to 7 move to 4 to 6 and the new pattern goes into 7.
                for (int32_t i = s.WindowStart; i < s.WindowEnd; ++i)
                    s.DisplayChar[static_cast<size_t>(i)] =
                        s.DisplayChar[static_cast<size_t>(i + 1)];
                put();
            } else {
                put();
                up();
            }
            break;
        default:
            if (s.WindowStart == s.WindowEnd) {
                put();
                down();
                if (cursor == -1) cursor = 15;
                s.DispMode = 1;
            } else if (cursor == s.WindowStart) {
                // Runs downwards so that each pattern is read before it is overwritten; upwards,
                // the one at WindowStart would fill the window.
                for (int32_t i = s.WindowEnd; i > s.WindowStart; --i)
                    s.DisplayChar[static_cast<size_t>(i)] =
                        s.DisplayChar[static_cast<size_t>(i - 1)];
                put();
            } else {
                put();
                down();
            }
            break;
    }
    return OnDisplay(pos) ? pos : -1;
}

// A negative dot or flash leaves that attribute alone, while the position is unblanked either way.
// The -1 that Store returns for a cursor off the display is ignored.
void ScorpAlphaController::SetAttributes(int32_t pos, int32_t dot, int32_t flash) {
    if (!OnDisplay(pos)) return;
    const auto p = static_cast<size_t>(pos);
    State.BlankChar[p] = 0;
    if (dot >= 0) State.DotChar[p] = dot;
    if (flash >= 0) State.FlashChar[p] = flash;
}

void ScorpAlphaController::DoChar(int32_t value) {
    ScorpAlphaState& s = State;
    value &= 0xFF;
    s.Character = value;
    // Tested before bit 7, because the two bytes after kUserDefined are raw pattern data: 0x80
    // here is no command. Special counts down 2, 1, 0 as they arrive.
    if (s.Special >= 1) {
        if (s.Special == 2) {
            s.CustomChar[0] = value;
        } else {
            s.CustomChar[1] = value;
            s.UserDef = GetCustomCharAlpha();
            // The point and flash decoded from the second byte stay.
            SetAttributes(Store(s.UserDef), -1, -1);
        }
        --s.Special;
        return;
    }
    // Both ends count as inside; with WindowStart above WindowEnd no position does.
    const auto inside = [&](int32_t i) { return s.WindowStart <= i && i <= s.WindowEnd; };
    // Bits 4 to 6 choose the command and the low four bits are its operand: 0x9A is command 1 with
    // operand 10 and puts the cursor at position 10.
    if (value & 0x80) {
        const int32_t low = value & 0x0F;
        switch ((value >> 4) & 7) {
            case 0:  // blanking
                for (int32_t i = 0; i < kScorpAlphaPositions; ++i) {
                    int32_t blank = 0;
                    switch (low & 3) {
                        case 0: blank = 1; break;
                        case 1: blank = inside(i) ? 0 : 1; break;
                        case 2: blank = inside(i) ? 1 : 0; break;
                        default: blank = 0; break;
                    }
                    s.BlankChar[static_cast<size_t>(i)] = blank;
                }
                break;
            case 1: s.BufferPoint = low; break;
            case 2: s.DispMode = low & 3; break;
            case 3:  // clear
                if (low < 1 || low > 3) break;
                for (int32_t i = 0; i < kScorpAlphaPositions; ++i) {
                    const bool in = inside(i);
                    if (low == 3 || (low == 1 && in) || (low == 2 && !in)) {
                        const auto p = static_cast<size_t>(i);
                        s.DisplayChar[p] = s.BlankChar[p] = s.DotChar[p] = s.FlashChar[p] = 0;
                    }
                }
                break;
            case 4: s.FlashRate = low; break;
            case 5:  // flashing
                for (int32_t i = 0; i < kScorpAlphaPositions; ++i) {
                    int32_t flash = 0;
                    switch (low & 3) {
                        case 0: flash = 0; break;
                        case 1: flash = inside(i) ? 1 : 0; break;
                        case 2: flash = inside(i) ? 0 : 1; break;
                        default: flash = 1; break;
                    }
                    s.FlashChar[static_cast<size_t>(i)] = flash;
                }
                break;
            case 6: s.WindowStart = low; break;
            default: s.WindowEnd = low; break;
        }
        return;
    }
    // Bit 6 is dropped, so 0x41 and 0x01 both show A.
    const int32_t code = value & 0x3F;
    const int32_t cursor = s.BufferPoint;
    int32_t target = 0;
    switch (s.DispMode & 3) {
        // In mode 0 a mark belongs to the character just stored, one left of the cursor. After a
        // character went into 15 the cursor is 0, so the target wraps back to 15.
        case 0: target = cursor - 1 == -1 ? 15 : cursor - 1; break;
        case 1: target = cursor > 0 ? cursor - 1 : 0; break;
        case 2: target = cursor + 1 == 16 ? 0 : cursor + 1; break;
        default: target = cursor < 15 ? cursor + 1 : 15; break;
    }
    const bool onDisplay = OnDisplay(target);
    const auto t = static_cast<size_t>(onDisplay ? target : 0);
    switch (code) {
        case kFlashMarker:
            if (onDisplay) s.FlashChar[t] = 1;
            s.FlashAdded = 1;
            return;
        case kComma:
        case kPoint:
            if (onDisplay) s.DotChar[t] = code == kComma ? 1 : 2;
            s.DotAdded = 1;
            return;
        case kUserDefined: s.Special = 2; return;
        case kSkip:
            // A cursor left off the display by modes 2 and 3 moves too,
            // but stops short of the integer's ends.
            if (cursor == INT32_MAX || cursor == INT32_MIN) return;
            switch (s.DispMode & 3) {
                case 0: s.BufferPoint = cursor + 1 == 16 ? 0 : cursor + 1; break;
                case 1:
                    if (cursor != 15) s.BufferPoint = cursor + 1;
                    break;
                case 2: s.BufferPoint = cursor - 1 == -1 ? 15 : cursor - 1; break;
                default:
                    if (cursor != 0) s.BufferPoint = cursor - 1;
                    break;
            }
            return;
        // An ordinary character clears the position's point and flash, so a mark has to follow its
        // character, not precede it.
        default: SetAttributes(Store(AlphaCharToSegments(code)), 0, 0); return;
    }
}

// Acts on the level, not on a change: each call with 0 resets again, and a non-zero level is only
// recorded.
bool ScorpAlphaController::SetAlphaReset(int32_t level) {
    if (level != 0) {
        State.ResetLine = 1;
        return false;
    }
    State.ResetLine = 0;
    ResetAlphaController();
    return true;
}

void ScorpAlphaController::ResetAlphaController() {
    // Kept aside because the line is an input from the board, and a direct call must not lose its
    // level to the defaults assigned below. Receiver is not touched.
    const int32_t line = State.ResetLine;
    State = ScorpAlphaState{};
    State.ResetLine = line;
}

bool ScorpAlphaController::Scorp1RunAlpha(int32_t value) {
    Scorp1AlphaReceiver& r = Receiver;
    if (!(value & 0x20)) {
        Scorp1InitAlphaCHR();
        return true;
    }
    r.Clock = (value >> 7) & 1;
    // LastClock is 0 after an init, so the clock must be seen high once before a first bit can be
    // taken.
    if (r.LastClock == 1 && r.Clock == 0) {
        r.Bits[static_cast<size_t>(r.BitCount & 7)] = (value & 0x40) ? 0 : 1;
        if (++r.BitCount > 7) {
            r.BitCount = 0;
            int32_t data = 0;
            // After the inversion, bits received as 0 1 0 0 0 0 0 1 give 0x41.
            for (int32_t bit : r.Bits) data = data * 2 + (bit & 1);
            r.Data = data;
            r.Bits.fill(0);
            DoChar(data);
        }
    }
    r.LastClock = r.Clock;
    return false;
}

void ScorpAlphaController::Scorp1InitAlphaCHR() {
    Receiver.Bits.fill(0);
    Receiver.Clock = Receiver.LastClock = Receiver.BitCount = 0;
    // Only the patterns go; the cursor, mode, window and attributes in State carry on.
    State.DisplayChar.fill(0);
}

}  // namespace orvex::chips
