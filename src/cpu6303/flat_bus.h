#pragma once
// A flat 64 KB RAM bus with no on-chip registers: the bus of the single-step
// runner, the benchmarks and the tests.

#include <array>
#include <cstdint>

namespace orvex::cpu6303 {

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

}  // namespace orvex::cpu6303
