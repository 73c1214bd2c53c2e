#pragma once
// Spaces presented frames at least one period apart: a display period, or a
// running machine's frame at real time. Where vsync holds, the present
// already waits for the display; where it does not (software renderers,
// virtual displays, some compositors) the pacer's wait is all that keeps the
// loop from drawing as fast as it can.

#include <algorithm>
#include <chrono>

#include "platform/clock.h"

namespace orvex::platform {

class FramePacer {
  public:
    explicit FramePacer(Clock::Duration period) : period_(period) {}

    void SetPeriod(Clock::Duration period) { period_ = period; }
    Clock::Duration Period() const { return period_; }

    // Called once a frame is presented, at `now`: how long to wait before the
    // next frame may start. A frame that came late starts the count afresh
    // rather than letting the next ones hurry to catch up.
    Clock::Duration AfterFrame(Clock::TimePoint now) {
        start_ = started_ ? std::max(now, start_ + period_) : now;
        started_ = true;
        return start_ - now;
    }

  private:
    Clock::Duration period_;
    Clock::TimePoint start_{};
    bool started_ = false;
};

// The period of a display refreshing `hertz` times a second; 60 Hz when the
// display does not say.
inline Clock::Duration DisplayPeriod(int hertz) {
    using namespace std::chrono;
    if (hertz < 20 || hertz > 500) hertz = 60;
    return duration_cast<Clock::Duration>(duration<double>(1.0 / hertz));
}

}  // namespace orvex::platform
