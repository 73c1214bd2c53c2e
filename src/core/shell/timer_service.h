#pragma once
// Window timers driven by the top-level loop. Each turn of the loop calls
// Tick once; a due timer runs its event once, however far behind it is, so a
// timer shorter than a frame ticks at most once per frame, as the coarse
// window timers did, and fades keep their length in ticks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace orvex::shell {

class TimerService;

class Timer {
  public:
    void SetInterval(int32_t milliseconds);
    int32_t Interval() const { return interval_; }
    // Enabling a stopped timer starts its interval afresh.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetEvent(std::function<void()> event) { event_ = std::move(event); }

  private:
    friend class TimerService;
    explicit Timer(TimerService& service) : service_(service) {}

    TimerService& service_;
    int32_t interval_ = 0;
    bool enabled_ = false;
    platform::Clock::TimePoint due_{};
    std::function<void()> event_;
};

class TimerService {
  public:
    explicit TimerService(const platform::Clock& clock) : clock_(clock) {}
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Timers live as long as the service.
    Timer& Create(int32_t intervalMs, std::function<void()> event);

    // Runs every enabled timer whose interval has passed, in creation order.
    void Tick();

    platform::Clock::TimePoint Now() const { return clock_.Now(); }

    // When the next enabled timer is due; TimePoint::max() with none, so an
    // idle loop knows how long it may sleep.
    platform::Clock::TimePoint NextDue() const;

  private:
    const platform::Clock& clock_;
    std::vector<std::unique_ptr<Timer>> timers_;
};

}  // namespace orvex::shell
