#pragma once
// One 6821 PIA as 37 numbered cells. The numbering is part of the saved-state
// format, so VisitPIACells is the one place that knows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
};

inline constexpr int32_t kPIACellCount = 37;
inline constexpr int32_t kPIATextCell = 22;

// Calls visit(cell, field) for every integer cell in cell order; cell 22 (the
// text) is not an integer cell and is skipped.
template <class State, class Visitor>
void VisitPIACells(State& s, Visitor&& visit) {
    visit(0, s.CRA);
    visit(1, s.CRB);
    visit(2, s.DDRA);
    visit(3, s.DDRB);
    visit(4, s.IRA);
    visit(5, s.IRB);
    visit(6, s.ORA);
    visit(7, s.ORB);
    visit(8, s.CA1);
    visit(9, s.CB1);
    visit(10, s.CA1Last);
    visit(11, s.CB1Last);
    visit(12, s.CA2In);
    visit(13, s.CB2In);
    visit(14, s.CA2InLast);
    visit(15, s.CB2InLast);
    visit(16, s.CA2Out);
    visit(17, s.CB2Out);
    visit(18, s.Spare18);
    visit(19, s.Spare19);
    visit(20, s.IRQA);
    visit(21, s.IRQB);
    visit(23, s.CA2Changed);
    visit(24, s.CB2Changed);
    visit(25, s.ORBChanged);
    visit(26, s.ORAChanged);
    visit(27, s.ReadStrobeA);
    visit(28, s.WriteStrobeB);
    visit(29, s.CA1Edge);
    visit(30, s.Spare30);
    visit(31, s.CB1Edge);
    visit(32, s.Spare32);
    visit(33, s.CA2Set);
    visit(34, s.CB2Set);
    visit(35, s.ORAWritten);
    visit(36, s.ORBWritten);
}

}  // namespace orvex::chips
