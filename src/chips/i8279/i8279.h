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
    // While the board holds its switch columns as bytes (column c at
    // columns[c]), the sensor rows are read from them; nullptr goes back to
    // the hook.
    void ReadColumnsFrom(const uint8_t* columns) { columns_ = columns; }

    void Write(int32_t chip, int32_t a0, int32_t value);
    // Inline: the board's switch scan reads a sensor row every few
    // instructions.
    int32_t Read(int32_t chip, int32_t a0, int32_t sensorAllowed) {
        if (chip < 0 || chip >= kChips || a0 != 0) return 0;
        I8279State& s = I8279s[static_cast<size_t>(chip)];
        if (sensorAllowed && s.ReadSensor) {
            const int32_t row = s.SensorRow & 7;
            const int32_t value = (SensorRowValue(row) ^ 0xFF) & 0xFF;
            if (s.SensorAutoInc) s.SensorRow = Next(row, 8);
            return value;
        }
        const int32_t address = s.DisplayAddress & 0x0F;
        const int32_t value = s.DisplayRAM[static_cast<size_t>(address)];
        if (s.DisplayAutoInc) s.DisplayAddress = Next(address, 16);
        return value;
    }
    void Reset(int32_t chip);

    std::array<I8279State, kChips> I8279s{};

  private:
    static int32_t Next(int32_t value, int32_t wrapAt) {
        return value >= wrapAt - 1 || value < 0 ? 0 : value + 1;
    }
    // Sensor RAM row to switch-matrix column, as the M1 wires its matrix;
    // row 7 carries the coin inputs.
    static constexpr std::array<uint8_t, 7> kRowColumn = {7, 3, 5, 1, 6, 2, 4};
    int32_t SensorRowValue(int32_t row) const {
        if (row != 7 && columns_ != nullptr) return columns_[kRowColumn[static_cast<size_t>(row)]];
        return HookedRowValue(row);
    }
    int32_t HookedRowValue(int32_t row) const;

    Hooks hooks_;
    const uint8_t* columns_ = nullptr;
};

}  // namespace orvex::chips
