#pragma once
// An HD6303Y on the 6800 family's recording bus.

#include "cpu6303/hd6303y.h"
#include "cpu6800/family_fixture.h"

namespace orvex::cpu6303::test {

using cpu6800::test::Access;
using cpu6800::test::RecordingBus;
using Machine = cpu6800::test::FamilyMachine<HD6303Y<RecordingBus>, core::TechType::CastleRev1E>;

}  // namespace orvex::cpu6303::test
