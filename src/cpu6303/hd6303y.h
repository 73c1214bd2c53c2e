#pragma once
// The HD6303Y interpreter: the 6800 family's body (cpu6800/family_core.h)
// over the board's bus type and a traits type. The 6801 family's set: the
// 6800 instructions plus D (A:B), LSRD, ASLD, XGDX, MUL, ABX, PSHX, PULX, the
// bit instructions AIM, OIM, EIM and TIM, BRN and SLP.
//
// Contents:
//   bus.h                    the four bus operations a board provides
//   traits.h                 what the family body needs to know of this core
//   registers.h              the register record and the on-chip cells
//   opcode_tables.h          cycles, lengths, kinds, mnemonics
//   flat_bus.h               a flat 64 KB bus for tools, tests and benchmarks

#include <cstddef>
#include <cstdint>

#include "cpu6303/bus.h"
#include "cpu6303/opcode_tables.h"
#include "cpu6303/registers.h"
#include "cpu6303/traits.h"
#include "cpu6800/family_core.h"

namespace orvex::cpu6303 {

using cpu6800::CoreServices;
using cpu6800::kTotalCyclesLimit;
namespace Vector = cpu6800::Vector;

template <HD6303YBus Bus, class Traits = CastleTraits>
class HD6303Y : public cpu6800::FamilyCore<Bus, Traits> {
  public:
    using cpu6800::FamilyCore<Bus, Traits>::FamilyCore;

    // Executes the instruction at PC. An undefined opcode runs nothing and
    // leaves InstrCycles 0 and TotalCycles as it was: the board loop reports
    // it. WAI runs as a no-op for its 9 cycles.
    void ExecuteCastle16303Y() { this->Execute(); }

    // The register part of the processor reset: I set, the other flags and
    // registers 0, PC from the reset vector through the bus, both cycle
    // counts 0 and the on-chip cells at their reset values (the kept ones
    // untouched). Running is not touched.
    void ResetRegisters() {
        this->ResetCore(this->Read16(Vector::Reset));
        for (size_t i = 0; i < kRegisterCells; ++i) {
            if (kRegisterCellTable[i].resetValue != kKept)
                this->regs.Cells[i] = kRegisterCellTable[i].resetValue;
        }
    }

    // The operand-address routines; each moves PC past the operand.
    int32_t Castle1Direct() { return this->DirectAddress(); }
    int32_t Castle1Extended() { return this->ExtendedAddress(); }
    int32_t Castle1Indexed() { return this->IndexedAddress(); }
    int32_t Castle1Immediate8() { return this->ImmAddr8(); }
    int32_t Castle1Immediate16() { return this->ImmAddr16(); }
};

}  // namespace orvex::cpu6303
