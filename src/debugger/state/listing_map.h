#pragma once
// Where the 6809 listing takes each part of a processor's address space
// from when it copies the memory before listing: the board's RAM, the ROM
// image at the same address (the MPU4's shifted to the listed page), the
// Scorpions' paged window, or the M1's second bank below E000. A part no
// range names keeps what an earlier listing left there.

#include <array>
#include <cstdint>

namespace orvex::debugger {

enum class ListingSource : uint8_t { None, RAM, ROM, PagedROM, BankedROM };

struct ListingRange {
    int32_t From = 0;
    int32_t To = -1;  // inclusive; may run past FFFF (the M1's second bank)
    ListingSource Source = ListingSource::None;
};

using ListingMap = std::array<ListingRange, 4>;

}  // namespace orvex::debugger
