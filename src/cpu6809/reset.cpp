#include "cpu6809/reset.h"

namespace orvex::cpu6809 {

void Build6809ROMSpace16(core::MemoryImages& images) {
    for (size_t a = 0; a + 1 < core::kROMSpaceSize; ++a) {
        images.ROMSpace16[a] =
            static_cast<uint16_t>((images.ROMSpace[a] << 8) | images.ROMSpace[a + 1]);
    }
    for (size_t bank = 0; bank < core::kROMBanks; ++bank) {
        const size_t last = bank * core::kROMBankSize + 0xFFFF;
        images.ROMSpace16[last] =
            static_cast<uint16_t>((images.ROMSpace[last] << 8) | images.RAMSpace[0]);
    }
}

}  // namespace orvex::cpu6809
