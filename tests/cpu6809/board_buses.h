#pragma once
// Small stand-ins for the boards' memory maps: RAM from address 0, an I/O
// window that reads 0 and ignores writes, and ROM from the shared images.
// The MPU4 map serves ROM from the current bank and peeks for the runs.

#include <cstdint>

#include "core/common/memory_images.h"
#include "cpu6809/reset.h"

namespace orvex::cpu6809::test {

struct BoardMap {
    uint16_t ramEnd;  // RAM is 0 .. ramEnd - 1
    uint16_t ioEnd;   // I/O is ramEnd .. ioEnd - 1, ROM from ioEnd
    bool banked;      // MPU4: ROM of the current bank, words from ROMSpace16
};

inline constexpr BoardMap kMpu4Map{0x0800, 0x1000, true};
inline constexpr BoardMap kScorp2Map{0x2000, 0x4000, false};
inline constexpr BoardMap kScorp1Map{0x2000, 0x4000, false};
inline constexpr BoardMap kM1Map{0x2000, 0x2800, false};
inline constexpr BoardMap kSys85Map{0x2000, 0x4000, false};
inline constexpr BoardMap kDotMatrixMap{0x2000, 0x4000, false};

class BoardBus {
  public:
    BoardBus(core::MemoryImages& images, BoardMap map) : images_(images), map_(map) {}

    MPU4BankState bank;
    int32_t ioReads = 0;

    uint8_t Read8(uint16_t a) noexcept {
        if (a < map_.ramEnd) return images_.RAMSpace[a];
        if (a < map_.ioEnd) {
            ++ioReads;
            return 0;
        }
        return images_.ROMSpace[Base() + a];
    }
    uint16_t Read16(uint16_t a) noexcept {
        if (map_.banked && a >= map_.ioEnd) return images_.ROMSpace16[Base() + a];
        return static_cast<uint16_t>((Read8(a) << 8) | Read8(static_cast<uint16_t>(a + 1)));
    }
    void Write8(uint16_t a, uint8_t v) noexcept {
        if (a < map_.ramEnd) images_.RAMSpace[a] = v;
    }
    void Write16(uint16_t a, uint16_t v) noexcept {
        Write8(a, static_cast<uint8_t>(v >> 8));
        Write8(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v));
    }
    int32_t PeekROM(uint16_t a) const noexcept { return images_.ROMSpace[Base() + a]; }
    int32_t CurrentBank() const noexcept { return bank.Bank; }

  private:
    size_t Base() const { return map_.banked ? static_cast<size_t>(bank.BankBase) : 0; }

    core::MemoryImages& images_;
    BoardMap map_;
};

}  // namespace orvex::cpu6809::test
