#include "debugger/disasm/disassembly_memory.h"

namespace orvex::debugger {

void DisassemblyMemory::SnapshotMPU4(const core::MemoryImages& images, int32_t pageOffset) {
    for (int32_t a = 0; a < 0x0800; ++a) Set(a, images.RAMSpace[static_cast<size_t>(a)]);
    // A page outside the image lists as zeros rather than reading past it.
    const int64_t base = pageOffset;
    for (int32_t a = 0x1000; a < 0x10000; ++a) {
        const int64_t at = base + a;
        Set(a, at >= 0 && at < static_cast<int64_t>(core::kROMSpaceSize)
                   ? images.ROMSpace[static_cast<size_t>(at)]
                   : 0);
    }
}

void DisassemblyMemory::Snapshot6800(const core::MemoryImages& images) {
    for (int32_t a = 0; a < 0x0800; ++a) Set(a, images.RAMSpace[static_cast<size_t>(a)]);
    for (int32_t a = 0x1000; a < 0x10000; ++a) Set(a, images.ROMSpace[static_cast<size_t>(a)]);
}

}  // namespace orvex::debugger
