#pragma once
// What the HD6303Y needs of its board: the 6800 family's four bus operations
// (cpu6800/bus.h).

#include "cpu6800/bus.h"

namespace orvex::cpu6303 {

template <class B>
concept HD6303YBus = cpu6800::M6800Bus<B>;

}  // namespace orvex::cpu6303
