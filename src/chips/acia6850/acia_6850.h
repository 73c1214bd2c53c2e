#pragma once
// The 6850 ACIA of the System 83 and Scorpion 1 boards. Their maps answer the
// chip's registers themselves; this model keeps the reset state, the two
// transmit countdowns, the interrupt bit and the character-sent hand-shake.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::chips {

struct ACIAState {
    std::array<int32_t, 2> Spare0{};   // 0-1
    int32_t Control = 0;               // 2
    int32_t Status = 2;                // 3
    int32_t DCDState = 0;              // 4
    std::array<int32_t, 4> Spare5{};   // 5-8
    int32_t CharDone = 1;              // 9
    int32_t TxCountdown = 0;           // 10
    int32_t DelayCountdown = 0;        // 11
    std::array<int32_t, 2> Spare12{};  // 12-13
    int32_t Spare14 = 0;               // 14
    int32_t TxData = 0;                // 15
    int32_t RxData = 0;                // 16
    int32_t TxDelay = 30000;           // 17
};

inline constexpr int32_t kACIACellCount = 18;

template <class State, class Visitor>
void VisitACIACells(State& s, Visitor&& visit) {
    visit(0, s.Spare0[0]);
    visit(1, s.Spare0[1]);
    visit(2, s.Control);
    visit(3, s.Status);
    visit(4, s.DCDState);
    for (int32_t i = 0; i < 4; ++i) visit(5 + i, s.Spare5[static_cast<size_t>(i)]);
    visit(9, s.CharDone);
    visit(10, s.TxCountdown);
    visit(11, s.DelayCountdown);
    visit(12, s.Spare12[0]);
    visit(13, s.Spare12[1]);
    visit(14, s.Spare14);
    visit(15, s.TxData);
    visit(16, s.RxData);
    visit(17, s.TxDelay);
}

class ACIA6850 {
  public:
    void InitACIA();
    void ResetACIA();
    void ACIACharReceived();
    void RunACIA(int32_t cycles);
    void ACIACheckIRQ();

    ACIAState State{};

  private:
    void CharacterSent();
};

}  // namespace orvex::chips
