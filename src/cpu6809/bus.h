#pragma once
// What a 6809 instance needs of its board: the four bus operations of
// core/common/cpu_bus.h.

#include <concepts>
#include <cstdint>

#include "core/common/cpu_bus.h"

namespace orvex::cpu6809 {

template <class B>
concept M6809Bus = core::ProcessorBus<B>;

// The MPU4 bus also lets the core peek at the banked ROM image, for the runs
// of repeated opcodes, and names the current bank for the PC break.
template <class B>
concept Mpu4Bus = M6809Bus<B> && requires(const B& bus, uint16_t address) {
    // ROMSpace[BankBase + address], without a bus access.
    { bus.PeekROM(address) }
    noexcept->std::convertible_to<int32_t>;
    { bus.CurrentBank() }
    noexcept->std::convertible_to<int32_t>;
};

}  // namespace orvex::cpu6809
