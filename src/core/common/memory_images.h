#pragma once
// The program's memory images: the board ROM image in 64 KB banks, its
// precomputed big-endian word view, and the main processor's RAM.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::core {

inline constexpr size_t kROMBankSize = 0x10000;
inline constexpr size_t kROMBanks = 8;
inline constexpr size_t kROMSpaceSize = kROMBankSize * kROMBanks;  // 524,288
// The largest board RAM window (0x0000-0x47FF) is the size of the image; the
// MPU4, MPU3 and System 83 use the first 2 KB, the other 6809 boards 8 KB.
inline constexpr size_t kRAMSpaceSize = 0x4800;

struct MemoryImages {
    std::array<uint8_t, kROMSpaceSize> ROMSpace{};
    // Big-endian word at every ROM address, built by the board's ROM loader.
    std::array<uint16_t, kROMSpaceSize> ROMSpace16{};
    std::array<uint8_t, kRAMSpaceSize> RAMSpace{};
};

}  // namespace orvex::core
