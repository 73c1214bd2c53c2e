#include "cpu6809/reset.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvex::cpu6809 {

void Build6809ROMSpace16(core::MemoryImages& images, size_t banks) {
    // Most of the 512 KB is zero on a board with a small program: a zero
    // run's words are zero, set at memset speed rather than one by one.
    constexpr size_t kRun = 4096;
    static constexpr std::array<uint8_t, kRun + 1> kZeros{};
    const uint8_t* bytes = images.ROMSpace.data();
    uint16_t* words = images.ROMSpace16.data();
    const size_t size = std::min(banks, core::kROMBanks) * core::kROMBankSize;
    for (size_t run = 0; run < size; run += kRun) {
        // The run's last word takes the next run's first byte.
        const size_t end = std::min(run + kRun, size - 1);
        if (std::memcmp(bytes + run, kZeros.data(), end + 1 - run) == 0) {
            std::memset(words + run, 0, (end - run) * sizeof(uint16_t));
            continue;
        }
        // Eight words a step: the step's own test is then paid once for
        // eight, which is most of the cost where every branch is counted
        // (the fuzz builds).
        size_t a = run;
        for (; a + 8 <= end; a += 8) {
            const uint8_t* b = bytes + a;
            uint16_t* w = words + a;
            w[0] = static_cast<uint16_t>(b[0] << 8 | b[1]);
            w[1] = static_cast<uint16_t>(b[1] << 8 | b[2]);
            w[2] = static_cast<uint16_t>(b[2] << 8 | b[3]);
            w[3] = static_cast<uint16_t>(b[3] << 8 | b[4]);
            w[4] = static_cast<uint16_t>(b[4] << 8 | b[5]);
            w[5] = static_cast<uint16_t>(b[5] << 8 | b[6]);
            w[6] = static_cast<uint16_t>(b[6] << 8 | b[7]);
            w[7] = static_cast<uint16_t>(b[7] << 8 | b[8]);
        }
        for (; a < end; ++a) words[a] = static_cast<uint16_t>(bytes[a] << 8 | bytes[a + 1]);
    }
    for (size_t bank = 0; bank < size / core::kROMBankSize; ++bank) {
        const size_t last = bank * core::kROMBankSize + 0xFFFF;
        images.ROMSpace16[last] =
            static_cast<uint16_t>((images.ROMSpace[last] << 8) | images.RAMSpace[0]);
    }
}

}  // namespace orvex::cpu6809
