#pragma once
// The NEC uPD7759's ports, busy line and serial receiver. The visit walks
// the chip's own 21 fields in the order the NEC saved-state block stores
// them: the first 14 (up to NECSpare2) form the block's head, where the block
// also carries the board's serial option and the output limits after
// NECSpare3; the last 7 (the serial receiver) close the block after the
// sample tables.

#include <cstdint>
#include <string_view>

#include "core/common/state_visit.h"

namespace orvex::chips {

// Cycles from a reset or a sample's end until BUSY shows the chip ready.
inline constexpr int32_t kNECBusyDelay = 15;

struct NECSound {
    int32_t BusyTimer = 0;
    int32_t SampleNumber = 0;
    int32_t Tune = 0;
    int32_t PortByte = 0;
    int32_t Bank = 0;
    int32_t Busy = 0;
    int32_t ST = 0, PrevST = 0;
    int32_t Reset = 0, PrevReset = 0;
    int32_t NECSpare1 = 0, NECSpare2 = 0, NECSpare3 = 0, NECSpare4 = 0;
    int32_t SerialResetBit = 0, SerialClk = 0, PrevSerialClk = 0, SerialData = 0;
    int32_t SerialShift = 0, SerialCount = 0, SerialByte = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Bank", Bank);
        v(1, "Busy", Busy);
        v(2, "BusyTimer", BusyTimer);
        v(3, "PortByte", PortByte);
        v(4, "NECSpare4", NECSpare4);
        v(5, "NECSpare1", NECSpare1);
        v(6, "SampleNumber", SampleNumber);
        v(7, "PrevReset", PrevReset);
        v(8, "PrevST", PrevST);
        v(9, "Reset", Reset);
        v(10, "NECSpare3", NECSpare3);
        v(11, "ST", ST);
        v(12, "Tune", Tune);
        v(13, "NECSpare2", NECSpare2);
        v(14, "SerialResetBit", SerialResetBit);
        v(15, "SerialClk", SerialClk);
        v(16, "PrevSerialClk", PrevSerialClk);
        v(17, "SerialData", SerialData);
        v(18, "SerialShift", SerialShift);
        v(19, "SerialCount", SerialCount);
        v(20, "SerialByte", SerialByte);
    }
};

inline constexpr int32_t kNECCellCount = 21;
// Cells 0-10 come before the block's three board values, 11-13 after them.
inline constexpr int32_t kNECCellsBeforeBoardValues = 11;
inline constexpr int32_t kNECHeadCells = 14;
static_assert(core::CheckedCells<NECSound>() == kNECCellCount);

// The 17 fields that open the NEC saved-state block: the chip's head cells
// with the board's serial option and the output limits after NECSpare3.
template <class Visitor>
constexpr void VisitNECBlockHead(NECSound& s, int32_t& soundAlternate, int32_t& upperLimit,
                                 int32_t& lowerLimit, Visitor&& v) {
    s.Visit([&](int32_t cell, std::string_view name, auto& field) {
        if (cell >= kNECHeadCells) return;
        v(cell < kNECCellsBeforeBoardValues ? cell : cell + 3, name, field);
        if (cell == kNECCellsBeforeBoardValues - 1) {
            v(11, "SoundAlternate", soundAlternate);
            v(12, "UpperLimit", upperLimit);
            v(13, "LowerLimit", lowerLimit);
        }
    });
}

// The 7 fields that close the NEC saved-state block.
template <class Visitor>
constexpr void VisitNECSerial(NECSound& s, Visitor&& v) {
    s.Visit([&](int32_t cell, std::string_view name, auto& field) {
        if (cell >= kNECHeadCells) v(cell - kNECHeadCells, name, field);
    });
}

}  // namespace orvex::chips
