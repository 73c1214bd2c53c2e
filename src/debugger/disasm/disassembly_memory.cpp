/*
 * Fills the flat byte array that the listings read from the emulator's RAM and ROM images. The
 * 6809 boards follow a map of address ranges, while the 6800 boards have a fixed layout.
 */
#include "debugger/disasm/disassembly_memory.h"

namespace orvex::debugger {

void DisassemblyMemory::Snapshot6809(const core::MemoryImages& images, const ListingMap& map,
                                     int32_t page, int32_t pageOffset) {
    // An address outside an image lists as zero rather than reading past it.
    const auto rom = [&images](int64_t at) -> int32_t {
        // The position is 64-bit, so adding a page offset cannot overflow before this test.
        return at >= 0 && at < static_cast<int64_t>(images.ROMSpace.size())
                   ? images.ROMSpace[static_cast<size_t>(at)]
                   : 0;
    };
    // Ranges are copied in map order, so a later one overwrites an earlier one where they overlap.
    for (const ListingRange& range : map) {
        for (int32_t a = range.From; a <= range.To && a < kSize; ++a) {
            switch (range.Source) {
                case ListingSource::None: break;
                case ListingSource::RAM:
                    Set(a, static_cast<size_t>(a) < images.RAMSpace.size()
                               ? images.RAMSpace[static_cast<size_t>(a)]
                               : 0);
                    break;
                case ListingSource::ROM: Set(a, rom(int64_t{pageOffset} + a)); break;
                case ListingSource::PagedROM:
                    // Four 8K pages: page 3 at address 4123 reads ROM 6000 + 0123.
                    Set(a, rom(int64_t{page & 3} * 0x2000 + (a & 0x1FFF)));
                    break;
                case ListingSource::BankedROM:
                    // Addresses from E000 up stay the same in every bank.
                    Set(a, rom(a + (page != 0 && a < 0xE000 ? 0x10000 : 0)));
                    break;
            }
        }
    }
}

void DisassemblyMemory::Snapshot6800(const core::MemoryImages& images) {
    for (int32_t a = 0; a < 0x0800; ++a) Set(a, images.RAMSpace[static_cast<size_t>(a)]);
    for (int32_t a = 0x1000; a < 0x10000; ++a) Set(a, images.ROMSpace[static_cast<size_t>(a)]);
}

}  // namespace orvex::debugger
