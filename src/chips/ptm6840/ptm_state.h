#pragma once
// One 6840 PTM as 79 numbered cells. Triples hold timers 1, 2 and 3.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::chips {

using PTMTriple = std::array<int32_t, 3>;

struct PTMState {
    int32_t Spare0 = 0;                         // 0
    PTMTriple LatchLowZero{};                   // 1-3
    PTMTriple Latch{0xFFFF, 0xFFFF, 0xFFFF};    // 4-6
    int32_t MSBBuffer = 0xFF;                   // 7
    PTMTriple Counter{0xFFFF, 0xFFFF, 0xFFFF};  // 8-10
    PTMTriple HighCount{};                      // 11-13
    PTMTriple CR{1, 0, 0};                      // 14-16
    PTMTriple CRLast{};                         // 17-19
    PTMTriple CRBit7{};                         // 20-22
    PTMTriple CRBit6{};                         // 23-25
    PTMTriple CRBit5{};                         // 26-28
    PTMTriple CRBit4{};                         // 29-31
    PTMTriple CRBit3{};                         // 32-34
    PTMTriple CRBit2{};                         // 35-37
    PTMTriple CRBit1{};                         // 38-40
    PTMTriple CRBit0{1, 0, 0};                  // 41-43
    PTMTriple Output{};                         // 44-46
    PTMTriple Spare47{};                        // 47-49
    PTMTriple ExtInput{};                       // 50-52
    std::array<int32_t, 6> Spare53{};           // 53-58
    PTMTriple Spare59{};                        // 59-61
    PTMTriple Spare62{};                        // 62-64
    int32_t Status = 0;                         // 65
    int32_t StatusRead = 0;                     // 66
    int32_t Prescaler = 0;                      // 67
    int32_t Spare68 = 0;                        // 68
    PTMTriple LatchWritten{};                   // 69-71
    PTMTriple OutputEnableChanged{};            // 72-74
    std::array<int32_t, 4> Spare75{};           // 75-78
};

inline constexpr int32_t kPTMCellCount = 79;

// Calls visit(cell, field) for every cell in cell order.
template <class State, class Visitor>
void VisitPTMCells(State& s, Visitor&& visit) {
    int32_t cell = 0;
    auto one = [&](auto& field) { visit(cell++, field); };
    auto many = [&](auto& fields) {
        for (auto& f : fields) visit(cell++, f);
    };
    one(s.Spare0);
    many(s.LatchLowZero);
    many(s.Latch);
    one(s.MSBBuffer);
    many(s.Counter);
    many(s.HighCount);
    many(s.CR);
    many(s.CRLast);
    many(s.CRBit7);
    many(s.CRBit6);
    many(s.CRBit5);
    many(s.CRBit4);
    many(s.CRBit3);
    many(s.CRBit2);
    many(s.CRBit1);
    many(s.CRBit0);
    many(s.Output);
    many(s.Spare47);
    many(s.ExtInput);
    many(s.Spare53);
    many(s.Spare59);
    many(s.Spare62);
    one(s.Status);
    one(s.StatusRead);
    one(s.Prescaler);
    one(s.Spare68);
    many(s.LatchWritten);
    many(s.OutputEnableChanged);
    many(s.Spare75);
}

}  // namespace orvex::chips
