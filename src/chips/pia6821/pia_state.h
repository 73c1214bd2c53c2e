#pragma once
// One 6821 PIA as 37 numbered cells. The numbering is part of the saved-state
// format, so PIAState::Visit is the one place that knows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/common/state_visit.h"

namespace orvex::chips {

// The interrupt conditions found by the last control-line pass, for the
// debugger. Fixed storage: the pass runs every instruction and must not
// allocate.
class PIAIrqText {
  public:
    void Clear() { length_ = 0; }
    void Append(std::string_view text) {
        for (char c : text) {
            if (length_ < chars_.size()) chars_[length_++] = c;
        }
    }
    std::string_view View() const { return {chars_.data(), length_}; }

  private:
    std::array<char, 64> chars_{};
    size_t length_ = 0;
};

struct PIAState {
    int32_t CRA = 0;           // 0
    int32_t CRB = 0;           // 1
    int32_t DDRA = 0;          // 2
    int32_t DDRB = 0;          // 3
    int32_t IRA = 0;           // 4
    int32_t IRB = 0;           // 5
    int32_t ORA = 0;           // 6
    int32_t ORB = 0;           // 7
    int32_t CA1 = 0;           // 8
    int32_t CB1 = 0;           // 9
    int32_t CA1Last = 0;       // 10
    int32_t CB1Last = 0;       // 11
    int32_t CA2In = 1;         // 12
    int32_t CB2In = 1;         // 13
    int32_t CA2InLast = 0;     // 14
    int32_t CB2InLast = 0;     // 15
    int32_t CA2Out = 0;        // 16
    int32_t CB2Out = 0;        // 17
    int32_t Spare18 = 0;       // 18
    int32_t Spare19 = 0;       // 19
    int32_t IRQA = 0;          // 20
    int32_t IRQB = 0;          // 21
    PIAIrqText IRQText;        // 22, display only
    int32_t CA2Changed = 0;    // 23
    int32_t CB2Changed = 0;    // 24
    int32_t ORBChanged = 0;    // 25
    int32_t ORAChanged = 0;    // 26
    int32_t ReadStrobeA = 0;   // 27
    int32_t WriteStrobeB = 0;  // 28
    int32_t CA1Edge = 0;       // 29
    int32_t Spare30 = 0;       // 30
    int32_t CB1Edge = 0;       // 31
    int32_t Spare32 = 0;       // 32
    int32_t CA2Set = 0;        // 33
    int32_t CB2Set = 0;        // 34
    int32_t ORAWritten = 0;    // 35
    int32_t ORBWritten = 0;    // 36

    // The record's cells in order (see core/common/state_visit.h); cell 22
    // is the interrupt text, which the debugger shows and the next pass
    // rebuilds.
    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "CRA", CRA);
        v(1, "CRB", CRB);
        v(2, "DDRA", DDRA);
        v(3, "DDRB", DDRB);
        v(4, "IRA", IRA);
        v(5, "IRB", IRB);
        v(6, "ORA", ORA);
        v(7, "ORB", ORB);
        v(8, "CA1", CA1);
        v(9, "CB1", CB1);
        v(10, "CA1Last", CA1Last);
        v(11, "CB1Last", CB1Last);
        v(12, "CA2In", CA2In);
        v(13, "CB2In", CB2In);
        v(14, "CA2InLast", CA2InLast);
        v(15, "CB2InLast", CB2InLast);
        v(16, "CA2Out", CA2Out);
        v(17, "CB2Out", CB2Out);
        v(18, "Spare18", Spare18);
        v(19, "Spare19", Spare19);
        v(20, "IRQA", IRQA);
        v(21, "IRQB", IRQB);
        v(22, "IRQText", IRQText);
        v(23, "CA2Changed", CA2Changed);
        v(24, "CB2Changed", CB2Changed);
        v(25, "ORBChanged", ORBChanged);
        v(26, "ORAChanged", ORAChanged);
        v(27, "ReadStrobeA", ReadStrobeA);
        v(28, "WriteStrobeB", WriteStrobeB);
        v(29, "CA1Edge", CA1Edge);
        v(30, "Spare30", Spare30);
        v(31, "CB1Edge", CB1Edge);
        v(32, "Spare32", Spare32);
        v(33, "CA2Set", CA2Set);
        v(34, "CB2Set", CB2Set);
        v(35, "ORAWritten", ORAWritten);
        v(36, "ORBWritten", ORBWritten);
    }
};

inline constexpr int32_t kPIACellCount = 37;
inline constexpr int32_t kPIATextCell = 22;
static_assert(core::CheckedCells<PIAState>() == kPIACellCount);

}  // namespace orvex::chips
