#pragma once
// The flat 64 KB RAM bus of the single-step runner, the benchmarks and the
// tests (core/common/flat_bus.h).

#include "core/common/flat_bus.h"

namespace orvex::cpu6809 {

using FlatBus = core::FlatBus;

}  // namespace orvex::cpu6809
