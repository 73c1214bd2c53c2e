#pragma once
// What a 6800 instance needs of its board: the four bus operations of
// core/common/cpu_bus.h.

#include "core/common/cpu_bus.h"

namespace orvex::cpu6800 {

template <class B>
concept M6800Bus = core::ProcessorBus<B>;

}  // namespace orvex::cpu6800
