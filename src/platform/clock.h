#pragma once
// Wall time for the boards' speed control and the timers, behind an interface
// so that tests drive time by hand.

#include <chrono>

namespace orvex::platform {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

// Stands still until a test advances it.
class FakeClock final : public Clock {
public:
    TimePoint Now() const override { return now_; }
    void Advance(Duration step) { now_ += step; }

private:
    TimePoint now_{};
};

}  // namespace orvex::platform
