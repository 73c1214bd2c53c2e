/*
 * Converts text between single-byte file form and UTF-8, with a Unicode code point as the step
 * between them. One table serves both directions: indexed by byte when reading, searched by value
 * when writing. The line functions split or join around these conversions.
 */
#include "core/common/text_encoding.h"

#include <array>
#include <cstdint>

namespace orvex::core {
namespace {

// Code points of bytes 0x80-0x9F.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

// Three bytes are enough here, because the largest code point the byte mapping yields is 0x2122.
// For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points 0x80-0x9F are not copied straight through but looked up: 0x81 is in the table and
// returns byte 0x81, while 0x80 is not and becomes '?'.
char ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 sequence at `pos`; a malformed one yields U+FFFD and
// consumes one byte so that decoding resynchronises on the next.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Lead bytes C0, C1 and F5-FF can only start overlong or out-of-range forms.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    // The smallest code point that needs this length. E0 80 80 decodes to 0, below 0x800, and is
    // rejected as overlong.
    char32_t minimum = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
    if (lead < 0xC2 || lead > 0xF4) {
        ++pos;
        return 0xFFFD;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead. A text ending
    // in E2 82 gives two replacement characters, one per byte.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Surrogate halves are not characters of their own, so they are refused like overlong and too
    // large values.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each decoding step moves pos forward by at least one byte, even on malformed input, so the
    // loop ends.
    size_t pos = 0;
    while (pos < text.size()) out += ByteOf(NextCodePoint(text, pos));
    return out;
}

std::vector<std::string> DecodeFileLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t pos = 0;
    // Splitting the raw bytes before conversion works because each character is one byte, so a CR
    // or LF byte is never part of another character.
    while (pos < bytes.size()) {
        char c = bytes[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        lines.push_back(Cp1252ToUtf8(bytes.substr(start, pos - start)));
        // CR LF counts as one ending; taken separately it would add an empty line after each line.
        pos += (c == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ? 2 : 1;
        start = pos;
    }
    // Text that ends with a line ending adds no empty last line: "a", CR LF gives one line.
    if (start < bytes.size()) lines.push_back(Cp1252ToUtf8(bytes.substr(start)));
    return lines;
}

std::string EncodeFileLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out.append(Utf8ToCp1252(line)).append("\r\n");
    return out;
}

}  // namespace orvex::core
