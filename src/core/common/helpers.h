#pragma once
// Number and text conversions shared by the processor cores, the debugger
// views, the log lines and the configuration forms.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::core {

// 2^0 .. 2^31, used as bit masks throughout.
inline constexpr std::array<double, 32> PowerOfTwo = [] {
    std::array<double, 32> t{};
    double v = 1.0;
    for (double& e : t) {
        e = v;
        v *= 2.0;
    }
    return t;
}();

// Sign extension for the cores: bits above 7 (15) are ignored.
constexpr int32_t UByteToSByte(int32_t a) { return (a & 127) - (a & 128); }
constexpr int32_t UWordToSWord(int32_t a) { return (a & 32767) - (a & 32768); }

// Upper-case hex, two digits per byte, most significant first.
std::string DoDecHex8(int32_t a);
std::string DoDecHex16(int32_t a);
std::string DoDecHex24(int32_t a);
std::string DoDecHex32(int32_t a);
// Narrowest of 8/16/24/32 bits that holds the value (signed for negatives).
std::string DecToHex(int32_t a);

// Hex text to value: other characters and missing positions count as 0;
// 32-bit results wrap.
int32_t DoHexDec8(std::string_view text);
int32_t DoHexDec16(std::string_view text);
int32_t DoHexDec24(std::string_view text);
int32_t DoHexDec32(std::string_view text);
int32_t HexToDec(std::string_view text);

// " " for non-printables and the double quote, empty text outside 0..255.
std::string DecAsciiConv(int32_t a);
// Inverse of DecAsciiConv; shows its error box for texts sorting after "255".
int32_t AsciiDecConv(std::string_view text, platform::MessageBoxes& boxes);

std::string MakeBin8(int32_t a);
std::string MakeBin4(int32_t a);

// Eight-character zero-padded meter text. A value too wide for eight
// characters gives empty text and one "Meter Value Too High!" box; the box is
// shown again only after a value has fitted, so a meter display refreshed
// every frame does not stack boxes.
class MeterFormatter {
public:
    explicit MeterFormatter(platform::MessageBoxes& boxes) : boxes_(boxes) {}
    std::string FormatMeters(int32_t value);

private:
    platform::MessageBoxes& boxes_;
    bool warned_ = false;
};

}  // namespace orvex::core
