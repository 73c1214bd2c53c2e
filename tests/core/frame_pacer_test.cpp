#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace orvex::platform {
namespace {

using std::chrono::milliseconds;

// Each row: how long the frame took to draw and present; the wait the pacer
// asks for after it. A 20 ms period keeps the numbers round.
TEST(FramePacer, FramesStartOnePeriodApartWhateverTheirCost) {
    FakeClock clock;
    FramePacer pacer(milliseconds(20));
    EXPECT_EQ(pacer.AfterFrame(clock.Now()), milliseconds(0)) << "the first frame waits for none";
    struct Row {
        int drawMs;
        int waitMs;
    };
    const Row rows[] = {
        {0, 20},   // a present that returns at once (no vsync): a whole period
        {5, 15},   // drawing took 5 ms
        {19, 1},
        {20, 0},   // vsync held: the present itself waited the period
        {21, 0},   // a late frame waits for nothing...
        {5, 15},   // ...and the next is not hurried to make up for it
        {60, 0},   // a long stall
        {0, 20},
    };
    for (const Row& r : rows) {
        clock.Advance(milliseconds(r.drawMs));
        const auto wait = pacer.AfterFrame(clock.Now());
        EXPECT_EQ(wait, milliseconds(r.waitMs)) << "after a frame of " << r.drawMs << " ms";
        clock.Advance(wait);
    }
}

TEST(FramePacer, DisplayPeriodFallsBackTo60HzForRatesADisplayDoesNotHave) {
    using std::chrono::microseconds;
    using std::chrono::duration_cast;
    EXPECT_EQ(duration_cast<microseconds>(DisplayPeriod(50)).count(), 20000);
    EXPECT_EQ(duration_cast<microseconds>(DisplayPeriod(144)).count(), 6944);
    for (int hertz : {0, -1, 1, 100000})
        EXPECT_EQ(duration_cast<microseconds>(DisplayPeriod(hertz)).count(), 16666) << hertz;
}

}  // namespace
}  // namespace orvex::platform
