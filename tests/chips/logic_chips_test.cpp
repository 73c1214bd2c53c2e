/*
 * Checks three small logic chips: a select decoder with a retriggerable pulse, an addressable
 * latch and an input selector. The first needs ticks to run its pulse down, while the other two
 * respond directly to each call. The selector reads switches and reel optos through an interface,
 * which a fake with plain arrays supplies.
 */
#include "chips/logic/logic_chips.h"

#include <gtest/gtest.h>

#include <array>

namespace orvex::chips {
namespace {

TEST(LS138, PulseRestartsAndRunsOut) {
    LS138WithRetrigger ls;
    ls.SetOutput0(1);
    EXPECT_EQ(ls.State.LS138Select, 1);
    EXPECT_EQ(ls.State.RetriggerPulse, 1);
    ls.Tick();
    ls.Tick();
    ls.SetOutput0(1);  // restart: ends on the fifth tick after this call
    ls.SetOutput0(0);  // a low level does not stop it
    EXPECT_EQ(ls.State.LS138Select, 0);
    for (int i = 0; i < 4; ++i) ls.Tick();
    EXPECT_EQ(ls.State.RetriggerPulse, 1);
    ls.Tick();
    EXPECT_EQ(ls.State.RetriggerPulse, 0);
    ls.SetOutput1(1);
    // Any non-zero level counts as 1, so the 5 sets just bit 2, and 2 + 4 gives 6.
    ls.SetOutput2(5);
    EXPECT_EQ(ls.State.LS138Select, 6);
    ls.SetOutput1(0);
    EXPECT_EQ(ls.State.LS138Select, 4);
    ls.Reset();
    EXPECT_EQ(ls.State.LS138Select, 0);
}

TEST(I4099, WriteLatchCodes) {
    I4099Latch latch;
    // A code is twice the bit number plus the new level: 15 sets bit 7, 14 clears it and 1 sets
    // bit 0. Code 16 is beyond bit 7 and changes nothing.
    latch.WriteLatch(3, 15);
    EXPECT_EQ(latch.ReadLatch(3), 0x80);
    latch.WriteLatch(3, 14);
    EXPECT_EQ(latch.ReadLatch(3), 0);
    latch.WriteLatch(3, 1);
    latch.WriteLatch(3, 16);
    EXPECT_EQ(latch.ReadLatch(3), 1);
    latch.WriteLatch(14, 3);
    // Latch 40 does not exist, so the write is dropped and the read gives 0.
    latch.WriteLatch(40, 3);
    EXPECT_EQ(latch.ReadLatch(40), 0);
    latch.Reset();
    EXPECT_EQ(latch.ReadLatch(3), 0);
    EXPECT_EQ(latch.ReadLatch(14), 2);  // latches 13-16 survive a reset
}

class FakeInputs final : public SelectorInputs {
  public:
    // The fake has no range check, so the selector must ask for switches below 64 and reels below
    // 6.
    int32_t SwitchState(int32_t sw) const override { return switches[static_cast<size_t>(sw)]; }
    void SetSwitchState(int32_t sw, int32_t state) override {
        switches[static_cast<size_t>(sw)] = state;
    }
    int32_t ReelOpto(int32_t reel) const override { return optos[static_cast<size_t>(reel)]; }

    std::array<int32_t, 64> switches{};
    std::array<int32_t, 6> optos{};
};

TEST(I4512, SelectorTableAndOptos) {
    FakeInputs inputs;
    I4512 sel(inputs);
    inputs.switches[27] = 1;
    // Each selector and input pair maps to one switch, and an active switch reads as 128 rather
    // than 1.
    EXPECT_EQ(sel.ReadSelector(3, 0), 128);
    EXPECT_EQ(sel.ReadSelector(3, 8), 128);  // input taken AND 7
    EXPECT_EQ(sel.ReadSelector(3, 1), 0);
    inputs.switches[15] = 1;
    EXPECT_EQ(sel.ReadSelector(1, 7), 128);

    inputs.optos[0] = 5;
    // Reading an opto input also copies it to a switch, as 0 or 1 whatever the opto's value: reel
    // 0 drives switch 3, and reel 3 drives switch 36.
    EXPECT_EQ(sel.ReadSelector(0, 4), 128);
    EXPECT_EQ(inputs.switches[3], 1);
    inputs.optos[0] = 0;
    EXPECT_EQ(sel.ReadSelector(0, 4), 0);
    EXPECT_EQ(inputs.switches[3], 0);
    inputs.optos[3] = 1;
    EXPECT_EQ(sel.ReadSelector(4, 0), 128);
    EXPECT_EQ(inputs.switches[36], 1);

    EXPECT_EQ(sel.ReadSelector(4, 7), 128);
    EXPECT_EQ(sel.ReadSelector(5, 0), 0);
    sel.I4512Inputs[2] = 4;
    sel.Reset();
    EXPECT_EQ(sel.I4512Inputs[2], 0);
}

}  // namespace
}  // namespace orvex::chips
