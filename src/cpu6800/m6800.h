#pragma once
// The MC6800 interpreter: the 6800 family's body (family_core.h) over the
// board's bus type and a traits type for the differences between the MPU3
// and System 83 instances.
//
// Contents:
//   bus.h                the four bus operations a board provides
//   traits.h             the per-board differences
//   registers.h          the register record (state blocks walk it)
//   opcode_tables.h      base cycles, lengths, kinds, mnemonics
//   flat_bus.h           a flat 64 KB bus for tools, tests and benchmarks

#include <cstddef>
#include <cstdint>

#include "cpu6800/bus.h"
#include "cpu6800/family_core.h"
#include "cpu6800/opcode_tables.h"
#include "cpu6800/registers.h"
#include "cpu6800/traits.h"

namespace orvex::cpu6800 {

template <M6800Bus Bus, class Traits = Mpu3Traits>
class M6800 : public FamilyCore<Bus, Traits> {
  public:
    using FamilyCore<Bus, Traits>::FamilyCore;

    // Executes the instruction at PC. An undefined opcode (but 21) leaves
    // InstrCycles 0 and TotalCycles as it was: the board loop reports it.
    void Execute6800() { this->Execute(); }
    // The same for the opcode just fetched from PC, inlined into a board's
    // quiet run, which plans no run while a break is set: the breaks are
    // not tested.
    ORVEX_QUIET_DECODE_INLINE void ExecuteQuiet(int32_t opcode) {
        this->template Decode<false>(opcode);
    }
    // ExecuteQuiet inside a run that cleared ExtraCycles at its start and
    // ends short of the total's wrap: nothing in it sets the one or reaches
    // the other.
    ORVEX_QUIET_DECODE_INLINE void ExecuteInRun(int32_t opcode) {
        this->template Decode<false, true>(opcode);
    }

    // The register step of the processor reset: I set, everything else 0,
    // both cycle counts 0, PC from the given reset vector. WaiWait is the
    // board's to settle.
    void ResetRegisters(int32_t resetVector) { this->ResetCore(resetVector); }
};

}  // namespace orvex::cpu6800
