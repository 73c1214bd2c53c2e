#pragma once
// The two 6840 PTM records of the MPU4, MPU3 and System 83 boards.
//
//   ptm_state.h    PTMState and its cells
//   ptm_6840.cpp   reset, register write and read, reload, IRQ update
//   ptm_clock.cpp  the three board clocks
//
// Only the internal-clock modes count: continuous 16-bit and dual 8-bit,
// with timer 3's divide-by-8. External clocks, the measurement modes and the
// dual 8-bit special case stand still and are reported once each time a
// timer enters them with its interrupt or output enabled.

#include <array>
#include <cstdint>

#include "chips/ptm6840/ptm_state.h"

namespace orvex::core {
class MessageLog;
}

namespace orvex::chips {

class PTMm6840 {
  public:
    static constexpr int32_t kRecords = 2;

    explicit PTMm6840(core::MessageLog& log) : log_(log) {}

    // Latch writes flag `LatchWritten` only on the MPU3.
    void SetMPU3Wiring(bool mpu3) { mpu3_ = mpu3; }

    void ResetPTMs();
    void WritePTM(int32_t chip, int32_t reg, int32_t value);
    int32_t ReadPTM(int32_t chip, int32_t reg);
    // What ReadPTM gives, with the status left unread and no flag cleared.
    int32_t PeekPTM(int32_t chip, int32_t reg) const;
    void ReloadCounter(int32_t chip, int32_t n);
    void UpdatePTMIRQ(int32_t chip);

    // Record 0, stepped by the cycles of the instruction just executed.
    void ClockMPU4PTM(int32_t cycles) { ClockWhole(cycles); }
    void ClockSYS83PTM(int32_t cycles) { ClockWhole(cycles); }
    void ClockMPU3PTM(int32_t cycles);
    // The same one E cycle at a time: the reference the whole-count step is
    // held to.
    void ClockMPU3PTMByCycle(int32_t cycles);

    // How many cycles record 0 can be clocked in one ClockMPU4PTM call with
    // the same result as clocking them instruction by instruction: any total
    // below this times out no timer and reloads no counter. 0 when a timer
    // is already due.
    int32_t QuietCycles() const;

    std::array<PTMState, kRecords> PTMs{};

  private:
    enum class Unmodelled : uint8_t { None, ExternalClock, Measurement, DualSpecial };

    static bool ValidChip(int32_t chip) { return chip >= 0 && chip < kRecords; }
    void WriteControl(PTMState& p, int32_t chip, int32_t n, int32_t value);
    void WriteLatch(PTMState& p, int32_t chip, int32_t n, int32_t value);
    void ClockWhole(int32_t cycles);
    void ClockOneCycle(PTMState& p);
    static Unmodelled ModeOf(const PTMState& p, int32_t n);
    // The mode timer n is in when it cannot count, warning on entry.
    bool Stands(PTMState& p, int32_t n);
    void TimeOut(PTMState& p, int32_t n);

    core::MessageLog& log_;
    bool mpu3_ = false;
    std::array<Unmodelled, 3> warned_{};
};

}  // namespace orvex::chips
