#pragma once
// Small logic chips wired between the PIAs and the lamps, latches and inputs
// of the 6800 boards and the Castle board.
//
//   LS138WithRetrigger  a 74LS138's select inputs plus the retriggerable
//                       pulse started by select input 0 (MPU3, Castle)
//   I4099Latch          the System 83's 4099 addressable latches
//   I4512               the System 83's 4512 eight-to-one selectors

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::chips {

struct LS138State {
    int32_t LS138Select = 0;
    int32_t RetriggerCount = 0;
    int32_t RetriggerPulse = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "LS138Select", LS138Select);
        v(1, "RetriggerCount", RetriggerCount);
        v(2, "RetriggerPulse", RetriggerPulse);
    }
};

class LS138WithRetrigger {
  public:
    void Reset() { State = {}; }
    void SetOutput0(int32_t level);
    void SetOutput1(int32_t level) { SetSelect(1, level); }
    void SetOutput2(int32_t level) { SetSelect(2, level); }
    void Tick();

    LS138State State{};

  private:
    void SetSelect(int32_t bit, int32_t level);
};

class I4099Latch {
  public:
    static constexpr int32_t kLatches = 17;
    // Latches 13-16 keep their values over a reset.
    static constexpr int32_t kResetLatches = 13;

    void Reset();
    int32_t ReadLatch(int32_t n) const;
    void WriteLatch(int32_t n, int32_t code);

    std::array<int32_t, kLatches> I4099Latches{};
};

// What the System 83 board supplies to the selectors: switches of the
// current profile and the reel optos.
class SelectorInputs {
  public:
    virtual ~SelectorInputs() = default;
    virtual int32_t SwitchState(int32_t sw) const = 0;
    virtual void SetSwitchState(int32_t sw, int32_t state) = 0;
    virtual int32_t ReelOpto(int32_t reel) const = 0;
};

class I4512 {
  public:
    static constexpr int32_t kChips = 5;

    explicit I4512(SelectorInputs& inputs) : inputs_(inputs) {}

    void Reset() { I4512Inputs = {}; }
    int32_t ReadSelector(int32_t chip, int32_t input);

    std::array<int32_t, kChips> I4512Inputs{};

  private:
    SelectorInputs& inputs_;
};

}  // namespace orvex::chips
