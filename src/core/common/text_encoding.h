#pragma once
// Text files of the program (Layout.gam and the other stored texts) are
// Windows-1252 with CR LF line ends; inside the program text is UTF-8 with
// LF. Conversion happens once, where a file is read or written.

#include <string>
#include <string_view>
#include <vector>

namespace orvex::core {

// Every byte maps to one code point. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points of the
// same value, so any byte string survives the round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters that Windows-1252 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// File bytes to lines of UTF-8 text. A line ends at CR LF, or at a lone LF or
// CR; a final line without an ending is kept, an empty file has no lines.
std::vector<std::string> DecodeFileLines(std::string_view bytes);

// Lines of UTF-8 text to file bytes, each line ended by CR LF.
std::string EncodeFileLines(const std::vector<std::string>& lines);

}  // namespace orvex::core
