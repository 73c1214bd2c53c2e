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

// A bus that is only a reference to its board may say so with
// `static constexpr bool kHeldByValue = true`: the processor then keeps a
// copy of it, and every access reaches the board through one pointer instead
// of two. A bus with state of its own is held by reference, as before.
template <class B>
concept HeldByValue = requires {
    requires B::kHeldByValue;
};

}  // namespace orvex::cpu6809
