#include "cpu6809/reset.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvex::cpu6809 {

void Build6809ROMSpace16(core::MemoryImages& images) {
    // Most of the 512 KB is zero on a board with a small program: a zero
    // run's words are zero, set at memset speed rather than one by one.
    constexpr size_t kRun = 4096;
    static constexpr std::array<uint8_t, kRun + 1> kZeros{};
    const uint8_t* bytes = images.ROMSpace.data();
    uint16_t* words = images.ROMSpace16.data();
    for (size_t run = 0; run < core::kROMSpaceSize; run += kRun) {
        // The run's last word takes the next run's first byte.
        const size_t end = std::min(run + kRun, core::kROMSpaceSize - 1);
        if (std::memcmp(bytes + run, kZeros.data(), end + 1 - run) == 0) {
            std::memset(words + run, 0, (end - run) * sizeof(uint16_t));
            continue;
        }
        for (size_t a = run; a < end; ++a)
            words[a] = static_cast<uint16_t>(bytes[a] << 8 | bytes[a + 1]);
    }
    for (size_t bank = 0; bank < core::kROMBanks; ++bank) {
        const size_t last = bank * core::kROMBankSize + 0xFFFF;
        images.ROMSpace16[last] =
            static_cast<uint16_t>((images.ROMSpace[last] << 8) | images.RAMSpace[0]);
    }
}

}  // namespace orvex::cpu6809
