#pragma once
// The two 8279 keyboard/display controllers of the M1 board, with the
// commands the board needs: mode set, clock prescaler, read sensor RAM, read
// and write display RAM. The keyboard FIFO, interrupts, blanking and the
// clear commands are not modelled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvex::chips {

struct I8279State {
    int32_t Spare0 = 0;                    // 0
    std::array<int32_t, 16> DisplayRAM{};  // 1-16
    std::array<int32_t, 16> Spare17{};     // 17-32
    int32_t DisplayChanged = 0;            // 33
    int32_t ChangedIndex = 0;              // 34
    int32_t SensorAutoInc = 0;             // 35
    int32_t DisplayAutoInc = 0;            // 36
    int32_t Spare37 = 0;                   // 37
    int32_t Spare38 = 0;                   // 38
    int32_t ModeBits = 0;                  // 39
    int32_t ClockPrescale = 0;             // 40
    int32_t SensorRow = 0;                 // 41
    int32_t DisplayAddress = 0;            // 42
    int32_t ReadSensor = 0;                // 43
    int32_t WriteDisplay = 0;              // 44
};

inline constexpr int32_t kI8279CellCount = 45;

template <class State, class Visitor>
void VisitI8279Cells(State& s, Visitor&& visit) {
    int32_t cell = 0;
    visit(cell++, s.Spare0);
    for (auto& e : s.DisplayRAM) visit(cell++, e);
    for (auto& e : s.Spare17) visit(cell++, e);
    int32_t* const rest[] = {&s.DisplayChanged, &s.ChangedIndex,  &s.SensorAutoInc,
                             &s.DisplayAutoInc, &s.Spare37,       &s.Spare38,
                             &s.ModeBits,       &s.ClockPrescale, &s.SensorRow,
                             &s.DisplayAddress, &s.ReadSensor,    &s.WriteDisplay};
    for (int32_t* field : rest) visit(cell++, *field);
}

class I8279 {
  public:
    static constexpr int32_t kChips = 2;

    // What the board installs: the switch-matrix column packed into a byte
    // (one bit per switch) and the coin input byte.
    struct Hooks {
        std::function<int32_t(int32_t column)> matrixColumn;
        std::function<int32_t()> coinInputs;
    };

    Hooks& BoardHooks() { return hooks_; }

    void Write(int32_t chip, int32_t a0, int32_t value);
    int32_t Read(int32_t chip, int32_t a0, int32_t sensorAllowed);
    void Reset(int32_t chip);

    std::array<I8279State, kChips> I8279s{};

  private:
    int32_t SensorRowValue(int32_t row) const;

    Hooks hooks_;
};

}  // namespace orvex::chips
