#pragma once
// What the listings read: a copy of the memory a processor sees, taken just
// before each listing, and the listing values both debugger windows share.
// Addresses the snapshot does not cover keep what an earlier listing left.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/memory_images.h"
#include "debugger/state/listing_map.h"

namespace orvex::debugger {

class DisassemblyMemory {
  public:
    static constexpr int32_t kSize = 0x20000;

    DisassemblyMemory() : bytes_(static_cast<size_t>(kSize)) {}

    // The byte at an address; past the end reads 0, so a listing that runs
    // off the array reads nothing outside it.
    int32_t At(int32_t address) const {
        return address >= 0 && address < kSize ? bytes_[static_cast<size_t>(address)] : 0;
    }
    void Set(int32_t address, int32_t value) {
        if (address >= 0 && address < kSize)
            bytes_[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
    }

    // A 6809 board's view by its listing map: `page` is the bank the
    // paged and banked ranges show, `pageOffset` the MPU4 page the ROM
    // ranges are taken from (0 on the other boards).
    void Snapshot6809(const core::MemoryImages& images, const ListingMap& map, int32_t page,
                      int32_t pageOffset);
    // The 6800 boards' view: RAM at 0000-07FF, ROM from 1000-FFFF.
    void Snapshot6800(const core::MemoryImages& images);

  private:
    std::vector<uint8_t> bytes_;
};

// The disassembly pane's values, shared by both debugger windows and the
// boards' refreshes.
struct DisassemblyPane {
    int32_t DisAddress = 0;
    int32_t DisLength = 22;
    int32_t DisPageBase = 0;
    DisassemblyMemory Memory;
};

}  // namespace orvex::debugger
