#pragma once
// What a 6800-family or 6809 core needs of its board: the four bus
// operations. Every access goes through them, opcode and operand fetches
// included, so the board's I/O side effects, watches and traces see them all.
// They trap their own faults, hence noexcept; addresses arrive cut to 16 bits.

#include <concepts>
#include <cstdint>

namespace orvex::core {

template <class B>
concept ProcessorBus = requires(B& bus, uint16_t address, uint8_t value, uint16_t word) {
    // The byte at the address, 0 to 255.
    { bus.Read8(address) }
    noexcept->std::convertible_to<uint8_t>;
    // The big-endian word: high byte at the address. What a word read at
    // 0xFFFF yields is the board map's rule.
    { bus.Read16(address) }
    noexcept->std::convertible_to<uint16_t>;
    { bus.Write8(address, value) }
    noexcept;
    // Bits 15-8 at the address first, then bits 7-0 at (address + 1) AND 0xFFFF.
    { bus.Write16(address, word) }
    noexcept;
};

}  // namespace orvex::core
