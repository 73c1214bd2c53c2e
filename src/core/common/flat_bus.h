#pragma once
// A flat 64 KB RAM bus with no I/O: the bus of the single-step runners, the
// benchmarks and the tests of the 6800-family and 6809 cores. A word read at
// 0xFFFF takes its low byte from 0x0000.

#include <array>
#include <cstdint>

namespace orvex::core {

struct FlatBus {
    std::array<uint8_t, 0x10000> memory{};

    uint8_t Read8(uint16_t address) noexcept { return memory[address]; }
    uint16_t Read16(uint16_t address) noexcept {
        return static_cast<uint16_t>((memory[address] << 8) |
                                     memory[static_cast<uint16_t>(address + 1)]);
    }
    void Write8(uint16_t address, uint8_t value) noexcept { memory[address] = value; }
    void Write16(uint16_t address, uint16_t value) noexcept {
        memory[address] = static_cast<uint8_t>(value >> 8);
        memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value);
    }
};

}  // namespace orvex::core
