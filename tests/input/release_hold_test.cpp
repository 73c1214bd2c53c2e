/*
 * Drives a ReleaseHold from a fake clock and checks when each key release comes out. Press,
 * Release and After let the hold put callbacks into run, and Run then executes them at once, so
 * log shows presses and releases in the order they took effect. No real time passes: only After
 * moves the clock.
 */
#include "input/release_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::input {
namespace {

using std::chrono::milliseconds;

struct HoldFixture : ::testing::Test {
    platform::FakeClock clock;
    ReleaseHold hold{milliseconds(200)};
    std::vector<ReleaseHold::Action> run;
    std::string log;

    void Press(int id) {
        hold.Press(id, clock.Now(), run);
        // Runs before the D is logged, because pressing a key whose release is still held lets
        // that release out first. That gives D1 U1 D1 and not D1 D1 U1.
        Run();
        log += "D" + std::to_string(id) + " ";
    }
    void Release(int id) {
        hold.Release(id, clock.Now(), [this, id] { log += "U" + std::to_string(id) + " "; }, run);
        Run();
    }
    void After(int ms) {
        clock.Advance(milliseconds(ms));
        hold.Due(clock.Now(), run);
        Run();
    }
    void Run() {
        for (auto& action : run) action();
        // Emptied so that no action runs again at the next step.
        run.clear();
    }
};

// Each row: a script of presses (D), releases (U) and waits (w<ms>), and
// what reached the machine, in order.
TEST_F(HoldFixture, ShortTapsAreHeldLongHoldsAreNot) {
    struct Row {
        std::vector<std::string> script;
        std::string seen;
        std::string why;
    };
    const Row rows[] = {
        {{"D1", "U1"}, "D1 ", "a tap shorter than a frame is still held"},
        {{"D1", "U1", "w199"}, "D1 ", "one millisecond short of the hold"},
        {{"D1", "U1", "w200"}, "D1 U1 ", "released once held the minimum"},
        {{"D1", "w300", "U1"}, "D1 U1 ", "a long hold is released at once"},
        {{"U7"}, "U7 ", "a release without a press seen goes at once"},
        {{"D1", "U1", "D1", "U1", "w200"}, "D1 U1 D1 U1 ", "a second tap keeps both presses"},
        {{"D1", "D2", "U2", "U1", "w100", "w100"}, "D1 D2 U2 U1 ", "two keys, released in order"},
    };
    for (const Row& r : rows) {
        log.clear();
        // Some rows end with a release still held, which must not reach the next row.
        hold = ReleaseHold(milliseconds(200));
        for (const std::string& step : r.script) {
            if (step[0] == 'D') Press(std::stoi(step.substr(1)));
            if (step[0] == 'U') Release(std::stoi(step.substr(1)));
            if (step[0] == 'w') After(std::stoi(step.substr(1)));
        }
        EXPECT_EQ(log, r.seen) << r.why;
    }
}

TEST_F(HoldFixture, TheLoopKnowsWhenTheNextReleaseIsDue) {
    EXPECT_FALSE(hold.Pending());
    Press(3);
    After(50);
    Release(3);
    ASSERT_TRUE(hold.Pending());
    // Pressed at 0 and released at 50 with a 200 ms hold, so 150 ms remain.
    EXPECT_EQ(hold.NextRelease() - clock.Now(), milliseconds(150));
    After(150);
    EXPECT_FALSE(hold.Pending());
    EXPECT_EQ(log, "D3 U3 ");
}

}  // namespace
}  // namespace orvex::input
