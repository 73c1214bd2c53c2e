/*
 * Models a select latch with a timed pulse, a bank of addressable bit latches and a set of input
 * selectors. The pulse is started by a select write and ended by Tick, while the latches change
 * only on writes and reset. The selectors hold no routing state: a fixed table maps each input to
 * a switch, and some reads first refresh that switch from a reel opto.
 */
#include "chips/logic/logic_chips.h"

namespace orvex::chips {

namespace {

constexpr int32_t kRetriggerTicks = 5;

// Switch per selector input, and the reel whose opto the switch carries
// (-1: none). Selector 4 input 7 is tied high.
struct SelectorSource {
    int8_t sw;
    int8_t optoReel;
};
constexpr int8_t kTiedHigh = -1;

constexpr std::array<std::array<SelectorSource, 8>, 5> kSelectors = {{
    {{{7, -1}, {6, -1}, {5, -1}, {4, -1}, {3, 0}, {2, 1}, {1, 2}, {0, -1}}},
    {{{14, -1}, {13, -1}, {12, -1}, {11, -1}, {10, -1}, {9, -1}, {8, -1}, {15, -1}}},
    {{{23, -1}, {22, -1}, {21, -1}, {20, -1}, {19, -1}, {18, -1}, {17, -1}, {16, -1}}},
    {{{27, -1}, {28, -1}, {29, -1}, {26, -1}, {25, -1}, {24, -1}, {33, -1}, {32, -1}}},
    {{{36, 3}, {37, -1}, {38, -1}, {34, -1}, {35, -1}, {31, -1}, {30, -1}, {kTiedHigh, -1}}},
}};

}  // namespace

void LS138WithRetrigger::SetOutput0(int32_t level) {
    SetSelect(0, level);
    // Every high level restarts the pulse; a low one lets it run out.
    if (level != 0) {
        State.RetriggerPulse = 1;
        State.RetriggerCount = kRetriggerTicks;
    }
}

void LS138WithRetrigger::SetSelect(int32_t bit, int32_t level) {
    if (level != 0) {
        State.LS138Select |= 1 << bit;
    } else {
        State.LS138Select &= ~(1 << bit);
    }
}

// A count of 0 means no pulse is running. The pulse ends on the fifth call after the last high
// level.
void LS138WithRetrigger::Tick() {
    if (State.RetriggerCount == 0) return;
    if (--State.RetriggerCount == 0) State.RetriggerPulse = 0;
}

void I4099Latch::Reset() {
    for (int32_t i = 0; i < kResetLatches; ++i) I4099Latches[static_cast<size_t>(i)] = 0;
}

int32_t I4099Latch::ReadLatch(int32_t n) const {
    return n >= 0 && n < kLatches ? I4099Latches[static_cast<size_t>(n)] : 0;
}

// Bits 1 to 3 of the code pick the latch bit and bit 0 is its new value: 7 sets bit 3 and 6 clears
// it.
void I4099Latch::WriteLatch(int32_t n, int32_t code) {
    if (n < 0 || n >= kLatches || code < 0 || code > 15) return;
    const int32_t mask = 1 << (code >> 1);
    int32_t& latch = I4099Latches[static_cast<size_t>(n)];
    latch = (code & 1) ? (latch | mask) : (latch & ~mask);
}

int32_t I4512::ReadSelector(int32_t chip, int32_t input) {
    if (chip < 0 || chip >= kChips) return 0;
    const SelectorSource source =
        kSelectors[static_cast<size_t>(chip)][static_cast<size_t>(input & 7)];
    // This has to come before the lookups, since -1 is no switch number.
    if (source.sw == kTiedHigh) return 128;
    // The opto is stored into the switch, so other readers of the switch see it too. Chip 0 input
    // 4 copies reel 0 into switch 3.
    if (source.optoReel >= 0) {
        inputs_.SetSwitchState(source.sw, inputs_.ReelOpto(source.optoReel) != 0 ? 1 : 0);
    }
    return inputs_.SwitchState(source.sw) != 0 ? 128 : 0;
}

}  // namespace orvex::chips
