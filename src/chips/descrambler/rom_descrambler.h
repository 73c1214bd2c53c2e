#pragma once
// The Scorpion 1, Scorpion 2 and System 85 boards wire their program ROMs
// with some address and data lines exchanged; this undoes that wiring on a
// whole image as it is loaded.

#include <cstdint>
#include <span>

namespace orvex::core {
class MessageLog;
}

namespace orvex::chips {

// Weight of the processor-side line that the chip's line i drives.
inline constexpr uint32_t AddressLineMap[16] = {0x0800, 0x1000, 0x0001, 0x0004, 0x0008, 0x0020,
                                                0x0080, 0x0200, 0x0100, 0x0040, 0x0002, 0x0010,
                                                0x0400, 0x2000, 0x4000, 0x8000};
inline constexpr uint8_t DataLineMap[8] = {0x02, 0x08, 0x20, 0x40, 0x10, 0x04, 0x01, 0x80};

// Bits 16 and above pass through, so each 64 KB bank is descrambled within
// itself.
constexpr uint32_t PermuteAddress(uint32_t address) {
    uint32_t result = address & ~0xFFFFu;
    for (int i = 0; i < 16; ++i) {
        if (address & (1u << i)) result |= AddressLineMap[i];
    }
    return result;
}

constexpr uint8_t PermuteData(uint8_t value) {
    uint8_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if (value & (1u << i)) result = static_cast<uint8_t>(result | DataLineMap[i]);
    }
    return result;
}

// The raw image occupies romSpace[0 .. lastIndex]; on return romSpace holds
// the descrambled image, an image under 64 KB ending at 0xFFFF where the
// vectors are. A raw position that the exchange maps past the image (images
// under 8 KB or not a power of two long) is dropped. Returns false, changing
// nothing, when lastIndex does not fit romSpace.
bool DescrambleROM(std::span<uint8_t> romSpace, int64_t lastIndex, core::MessageLog& log);

}  // namespace orvex::chips
