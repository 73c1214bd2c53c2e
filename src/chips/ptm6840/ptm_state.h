/*
 * Holds the registers, counters and flags of one timer chip as plain int32_t cells, with the
 * values they have before anything is written. Visit hands each cell to a visitor under a fixed
 * number and name, and the assertion at the end ties the total to kPTMCellCount. A field's place,
 * its number comment and its Visit line must change together.
 */
#pragma once
// One 6840 PTM as 79 numbered cells. Triples hold timers 1, 2 and 3.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::chips {

using PTMTriple = std::array<int32_t, 3>;

struct PTMState {
    int32_t Spare0 = 0;                         // 0
    PTMTriple LatchLowZero{};                   // 1-3
    // A loaded Latch lasts Latch + 1 counts, so 0xFFFF gives 65536. With CRBit2 set the low and
    // high bytes are used as two separate counts.
    PTMTriple Latch{0xFFFF, 0xFFFF, 0xFFFF};    // 4-6
    int32_t MSBBuffer = 0xFF;                   // 7
    // Goes below 0 only to mark an underflow, upon which the clock code adds the period back.
    PTMTriple Counter{0xFFFF, 0xFFFF, 0xFFFF};  // 8-10
    PTMTriple HighCount{};                      // 11-13
    // The clock code masks CR for its warnings but takes modes from the CRBit cells, so both must
    // be updated together. The defaults agree: 1 in the first timer's CR and CRBit0.
    PTMTriple CR{1, 0, 0};                      // 14-16
    PTMTriple CRLast{};                         // 17-19
    PTMTriple CRBit7{};                         // 20-22
    PTMTriple CRBit6{};                         // 23-25
    PTMTriple CRBit5{};                         // 26-28
    PTMTriple CRBit4{};                         // 29-31
    PTMTriple CRBit3{};                         // 32-34
    PTMTriple CRBit2{};                         // 35-37
    PTMTriple CRBit1{};                         // 38-40
    // The meaning depends on the index: [0] halts all three timers, so they start halted, and [2]
    // puts the third behind the divide-by-8.
    PTMTriple CRBit0{1, 0, 0};                  // 41-43
    PTMTriple Output{};                         // 44-46
    PTMTriple Spare47{};                        // 47-49
    PTMTriple ExtInput{};                       // 50-52
    std::array<int32_t, 6> Spare53{};           // 53-58
    PTMTriple Spare59{};                        // 59-61
    PTMTriple Spare62{};                        // 62-64
    // A time-out of timer index n sets bit n, so index 2 sets the value 4.
    int32_t Status = 0;                         // 65
    int32_t StatusRead = 0;                     // 66
    // Wraps back into 0-7 when it passes below 0.
    int32_t Prescaler = 0;                      // 67
    int32_t Spare68 = 0;                        // 68
    PTMTriple LatchWritten{};                   // 69-71
    PTMTriple OutputEnableChanged{};            // 72-74
    std::array<int32_t, 4> Spare75{};           // 75-78

    // The record's cells in order (see core/common/state_visit.h).
    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Spare0", Spare0);
        // An array takes one number per element from its start: this one covers 1 to 3, so the
        // next starts at 4. The fields are passed as they are, not as const, so a visitor can also
        // write them.
        core::VisitEach(v, 1, "LatchLowZero", LatchLowZero);
        core::VisitEach(v, 4, "Latch", Latch);
        v(7, "MSBBuffer", MSBBuffer);
        core::VisitEach(v, 8, "Counter", Counter);
        core::VisitEach(v, 11, "HighCount", HighCount);
        core::VisitEach(v, 14, "CR", CR);
        core::VisitEach(v, 17, "CRLast", CRLast);
        core::VisitEach(v, 20, "CRBit7", CRBit7);
        core::VisitEach(v, 23, "CRBit6", CRBit6);
        core::VisitEach(v, 26, "CRBit5", CRBit5);
        core::VisitEach(v, 29, "CRBit4", CRBit4);
        core::VisitEach(v, 32, "CRBit3", CRBit3);
        core::VisitEach(v, 35, "CRBit2", CRBit2);
        core::VisitEach(v, 38, "CRBit1", CRBit1);
        core::VisitEach(v, 41, "CRBit0", CRBit0);
        core::VisitEach(v, 44, "Output", Output);
        core::VisitEach(v, 47, "Spare47", Spare47);
        core::VisitEach(v, 50, "ExtInput", ExtInput);
        core::VisitEach(v, 53, "Spare53", Spare53);
        core::VisitEach(v, 59, "Spare59", Spare59);
        core::VisitEach(v, 62, "Spare62", Spare62);
        v(65, "Status", Status);
        v(66, "StatusRead", StatusRead);
        v(67, "Prescaler", Prescaler);
        v(68, "Spare68", Spare68);
        core::VisitEach(v, 69, "LatchWritten", LatchWritten);
        core::VisitEach(v, 72, "OutputEnableChanged", OutputEnableChanged);
        core::VisitEach(v, 75, "Spare75", Spare75);
    }
};

// Numbering starts at 0, so the last cell is 78: Spare75 begins at 75 and has four elements.
inline constexpr int32_t kPTMCellCount = 79;
static_assert(core::CheckedCells<PTMState>() == kPTMCellCount);

}  // namespace orvex::chips
