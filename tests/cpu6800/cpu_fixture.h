#pragma once
// A 6800 instance (MPU3 traits unless named) on the family's recording bus.

#include "cpu6800/family_fixture.h"
#include "cpu6800/m6800.h"

namespace orvex::cpu6800::test {

template <class Traits = Mpu3Traits>
using Machine = FamilyMachine<M6800<RecordingBus, Traits>, core::TechType::MPU3>;

}  // namespace orvex::cpu6800::test
