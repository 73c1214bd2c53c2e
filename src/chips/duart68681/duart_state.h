/*
 * Keeps the chip's whole state in plain 32-bit cells and lets a caller walk them by number. The
 * chip code uses the named fields, while VisitDUARTCells hands out each field with its cell
 * number, from 0 to 285. The numbers beside the fields and the order inside the visitor must
 * agree, so a field that moves has to move in both.
 */
#pragma once
// The 68681 DUART as 286 numbered cells.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::chips {

// Four rings of this size fill cells 41 to 280; another size would collide with the fixed numbers
// from 281 on.
inline constexpr int32_t kDUARTRingSize = 60;
using DUARTRing = std::array<int32_t, kDUARTRingSize>;

struct DUARTState {
    int32_t IVR = 15;            // 0
    int32_t CounterValue = 0;    // 1
    // 0 selects MR1A and 1 selects MR2A at register 0.
    int32_t MRPointerA = 0;      // 2
    int32_t MRPointerB = 0;      // 3
    int32_t CounterStarted = 0;  // 4
    int32_t IMR = 0;             // 5
    int32_t ISR = 0;             // 6
    int32_t ACR = 0;             // 7
    int32_t OPR = 0;             // 8
    int32_t MR1A = 0;            // 9
    int32_t MR2A = 0;            // 10
    int32_t MR1B = 0;            // 11
    int32_t MR2B = 0;            // 12
    int32_t CRA = 0;             // 13
    int32_t CRB = 0;             // 14
    int32_t CSRA = 0;            // 15
    int32_t CSRB = 0;            // 16
    int32_t SRA = 0;             // 17
    int32_t SRB = 0;             // 18
    int32_t IP = 0x20;           // 19
    int32_t LastTicks = 0;       // 20
    // Cycles counted towards the next divided-by-16 count, 0 to 15, carried from tick to tick.
    int32_t Prescale = 0;        // 21
    int32_t OutputPins = 0xFF;   // 22
    int32_t TxTimerA = 0;        // 23
    int32_t TxTimerB = 0;        // 24
    int32_t TxEnabledB = 0;      // 25
    int32_t TxEnabledA = 0;      // 26
    int32_t RxEnabledA = 0;      // 27
    int32_t RxEnabledB = 0;      // 28
    int32_t TxDoneA = 0;         // 29
    int32_t TxDoneB = 0;         // 30
    // The ring entry written last, not the next free one.
    int32_t TxPosA = 0;          // 31
    int32_t TxPosB = 0;          // 32
    int32_t Spare33 = 0;         // 33
    int32_t Spare34 = 0;         // 34
    // Low byte of the counter's preset: CTUR 0x12 and CTLR 0x34 reload it with 0x1234.
    int32_t CTLR = 0;            // 35
    int32_t CTUR = 0;            // 36
    int32_t THRA = 0;            // 37
    int32_t THRB = 0;            // 38
    int32_t RHRA = 0;            // 39
    int32_t RHRB = 0;            // 40
    DUARTRing TxRingA{};         // 41-100
    DUARTRing Spare101{};        // 101-160
    DUARTRing TxRingB{};         // 161-220
    DUARTRing Spare221{};        // 221-280
    int32_t Spare281 = 0;        // 281
    int32_t TxCountB = 0;        // 282
    // OPR bits flipped by the latest register write, 0 if it flipped none.
    int32_t OutputChanged = 0;   // 283
    int32_t IPCR = 0;            // 284
    int32_t OPCR = 0;            // 285
};

inline constexpr int32_t kDUARTCellCount = 286;

// Calls visit(cell, field) for every cell in cell order.
template <class State, class Visitor>
void VisitDUARTCells(State& s, Visitor&& visit) {
    // These 41 pointers must stay in cell order, since their place gives the number. They point to
    // non-const cells, so the state passed in must be modifiable.
    int32_t* const scalars[] = {
        &s.IVR,      &s.CounterValue, &s.MRPointerA, &s.MRPointerB, &s.CounterStarted, &s.IMR,
        &s.ISR,      &s.ACR,          &s.OPR,        &s.MR1A,       &s.MR2A,           &s.MR1B,
        &s.MR2B,     &s.CRA,          &s.CRB,        &s.CSRA,       &s.CSRB,           &s.SRA,
        &s.SRB,      &s.IP,           &s.LastTicks,  &s.Prescale,   &s.OutputPins,     &s.TxTimerA,
        &s.TxTimerB, &s.TxEnabledB,   &s.TxEnabledA, &s.RxEnabledA, &s.RxEnabledB,     &s.TxDoneA,
        &s.TxDoneB,  &s.TxPosA,       &s.TxPosB,     &s.Spare33,    &s.Spare34,        &s.CTLR,
        &s.CTUR,     &s.THRA,         &s.THRB,       &s.RHRA,       &s.RHRB,
    };
    int32_t cell = 0;
    for (int32_t* field : scalars) visit(cell++, *field);
    // Numbering runs on from 41, 60 entries a ring, and the spare rings are visited too so that
    // later numbers hold.
    for (auto* ring : {&s.TxRingA, &s.Spare101, &s.TxRingB, &s.Spare221}) {
        for (auto& entry : *ring) visit(cell++, entry);
    }
    visit(281, s.Spare281);
    visit(282, s.TxCountB);
    visit(283, s.OutputChanged);
    visit(284, s.IPCR);
    visit(285, s.OPCR);
}

}  // namespace orvex::chips
