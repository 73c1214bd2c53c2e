/*
 * Converts numbers to hex, binary and meter text and reads hex text back. Wider hex is built a
 * byte at a time from DoDecHex8, and the 16, 24 and 32-bit readers share one loop over a fixed
 * count of digits. DecToHex and HexToDec choose a width, then hand over to the fixed-width
 * functions. The conversions keep no state, except that the meter formatter remembers whether its
 * warning has been shown.
 */
#include "core/common/helpers.h"

#include "platform/message_box.h"

namespace orvex::core {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEF";

int32_t HexDigit(std::string_view text, size_t index) {
    if (index >= text.size()) return 0;
    char c = text[index];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Digits fill from the left, so a short text acts as if zeros followed it: "12" with a count of 4
// gives 0x1200. The shifting is done unsigned, and eight digits with the top bit set come out
// negative: "FFFFFFFF" gives -1.
int32_t HexDigits(std::string_view text, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 4) | static_cast<uint32_t>(HexDigit(text, i));
    return static_cast<int32_t>(value);
}

std::string HexBytes(int32_t a, int bytes) {
    std::string out;
    out.reserve(static_cast<size_t>(bytes) * 2);
    // Negative values print as two's complement, since DoDecHex8 masks out just the low byte of
    // each shifted value.
    for (int k = bytes - 1; k >= 0; --k) out += DoDecHex8(a >> (8 * k));
    return out;
}

}  // namespace

std::string DoDecHex8(int32_t a) {
    return {kDigits[static_cast<size_t>((a & 240) >> 4)], kDigits[static_cast<size_t>(a & 15)]};
}
std::string DoDecHex16(int32_t a) { return HexBytes(a, 2); }
std::string DoDecHex24(int32_t a) { return HexBytes(a, 3); }
std::string DoDecHex32(int32_t a) { return HexBytes(a, 4); }

std::string DecToHex(int32_t a) {
    if (a >= 0) {
        if (a <= 255) return DoDecHex8(a);
        if (a <= 65535) return DoDecHex16(a);
        if (a <= 16777215) return DoDecHex24(a);
        return DoDecHex32(a);
    }
    // -129 needs 16 bits and gives "FF7F". -1 gives "FF", the same text as 255, so the sign cannot
    // be read back.
    if (a >= -128) return DoDecHex8(a);
    if (a >= -32768) return DoDecHex16(a);
    if (a >= -8388608) return DoDecHex24(a);
    return DoDecHex32(a);
}

int32_t DoHexDec8(std::string_view text) {
    if (text.empty()) return 0;
    // Uses the first and last characters. A lone "7" would count twice and give 0x77, which is why
    // HexToDec pads it to "07".
    return HexDigit(text, 0) * 16 + HexDigit(text, text.size() - 1);
}
int32_t DoHexDec16(std::string_view text) { return HexDigits(text, 4); }
int32_t DoHexDec24(std::string_view text) { return HexDigits(text, 6); }
int32_t DoHexDec32(std::string_view text) { return HexDigits(text, 8); }

int32_t HexToDec(std::string_view text) {
    // An odd number of digits reads as if a leading "0" were there.
    auto padded = [text] { return std::string(1, '0').append(text); };
    switch (text.size()) {
        case 0: return 0;
        case 1: return DoHexDec8(padded());
        case 2: return DoHexDec8(text);
        case 3: return DoHexDec16(padded());
        case 4: return DoHexDec16(text);
        case 5: return DoHexDec24(padded());
        case 6: return DoHexDec24(text);
        case 7: return DoHexDec32(padded());
        default: return DoHexDec32(text);
    }
}

std::string DecAsciiConv(int32_t a) {
    if (a < 0 || a > 255) return {};
    if (a == 33 || (a >= 35 && a <= 126)) return std::string(1, static_cast<char>(a));
    return " ";
}

int32_t AsciiDecConv(std::string_view text, platform::MessageBoxes& boxes) {
    if (text == " ") return 32;
    if (text.size() == 1) {
        unsigned char c = static_cast<unsigned char>(text[0]);
        if (c == 33 || (c >= 35 && c <= 126)) return c;
    }
    // The comparison is by text, not by number: "100" sorts before "255" and ends as 32, while
    // "30" sorts after it and raises the box.
    if (text > std::string_view("255")) {
        boxes.Show("An error occured in DecAscii Conversion", platform::MsgBoxButtons::OK,
                   "Memory Viewer");
        return 0;
    }
    return 32;
}

std::string MakeBin8(int32_t a) {
    std::string s(8, '0');
    for (int k = 7; k >= 0; --k)
        if (a & (1 << k)) s[static_cast<size_t>(7 - k)] = '1';
    return s;
}

std::string MakeBin4(int32_t a) {
    std::string s(4, '0');
    for (int k = 3; k >= 0; --k)
        if (a & (1 << k)) s[static_cast<size_t>(3 - k)] = '1';
    return s;
}

std::string MeterFormatter::FormatMeters(int32_t value) {
    std::string text = std::to_string(value);
    if (text.size() > 8) {
        if (!warned_) {
            // Set before the box opens, so a call made while it is still showing adds no second
            // one.
            warned_ = true;
            boxes_.Show("Meter Value Too High!", platform::MsgBoxButtons::OK, "Orvex");
        }
        return {};
    }
    warned_ = false;
    text.insert(0, 8 - text.size(), '0');
    return text;
}

}  // namespace orvex::core
