#pragma once
// The 6800 family's flat 64 KB RAM bus, with no on-chip registers: the bus of
// the single-step runner, the benchmarks and the tests.

#include "core/common/flat_bus.h"

namespace orvex::cpu6303 {

using FlatBus = core::FlatBus;

}  // namespace orvex::cpu6303
