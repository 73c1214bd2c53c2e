#pragma once
// The register record of one 6800 (MC6800CPU), in the order the saved-state
// code and the debugger walk it. Every field is a 32-bit signed integer; each
// flag holds 0 or its own bit weight, so the condition byte is their sum.

#include <cstdint>

#include "core/common/state_visit.h"
#include "cpu6800/family_basics.h"

namespace orvex::cpu6800 {

struct M6800Registers {
    int32_t Running = 0;      // run flag of the board loop that steps this processor
    int32_t ExtraCycles = 0;  // cleared at each fetch; no instruction adds any
    int32_t InstrCycles = 0;  // cycles of the last step
    int32_t TotalCycles = 0;  // running total, 0 to 999,999,999
    int32_t HFlag = 0;
    int32_t IFlag = 0;
    int32_t NFlag = 0;
    int32_t ZFlag = 0;
    int32_t VFlag = 0;
    int32_t CFlag = 0;
    int32_t X = 0;
    int32_t S = 0;
    int32_t PC = 0;
    int32_t A = 0;
    int32_t B = 0;
    // Words only the saved states carry; 0 unless a restored state set them.
    int32_t Spare1 = 0;
    int32_t Spare2 = 0;
    int32_t Spare3 = 0;
    int32_t WaiWait = 0;  // set while WAI's frame is stacked and an interrupt is awaited

    int32_t ComposeCC() const { return HFlag + IFlag + NFlag + ZFlag + VFlag + CFlag; }
    void DecomposeCC(int32_t cc) { core::SplitFlags(cc, HFlag, IFlag, NFlag, ZFlag, VFlag, CFlag); }
    // The flag cells in condition-byte order, H first.
    static constexpr FlagCells<M6800Registers> Flags() {
        return {&M6800Registers::HFlag, &M6800Registers::IFlag, &M6800Registers::NFlag,
                &M6800Registers::ZFlag, &M6800Registers::VFlag, &M6800Registers::CFlag};
    }

    // The record's cells in order (see core/common/state_visit.h).
    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Running", Running);
        v(1, "ExtraCycles", ExtraCycles);
        v(2, "InstrCycles", InstrCycles);
        v(3, "TotalCycles", TotalCycles);
        v(4, "HFlag", HFlag);
        v(5, "IFlag", IFlag);
        v(6, "NFlag", NFlag);
        v(7, "ZFlag", ZFlag);
        v(8, "VFlag", VFlag);
        v(9, "CFlag", CFlag);
        v(10, "X", X);
        v(11, "S", S);
        v(12, "PC", PC);
        v(13, "A", A);
        v(14, "B", B);
        v(15, "Spare1", Spare1);
        v(16, "Spare2", Spare2);
        v(17, "Spare3", Spare3);
        v(18, "WaiWait", WaiWait);
    }
};

inline constexpr int kM6800RegisterFields = 19;
static_assert(core::CheckedCells<M6800Registers>() == kM6800RegisterFields);

}  // namespace orvex::cpu6800
