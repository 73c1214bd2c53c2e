/*
 * Owns the timers and fires the due ones from Tick, in the caller's thread. Each timer carries its
 * own due time, and a stopped one or one with a zero interval is passed over.
 */
#include "core/shell/timer_service.h"

#include <memory>

namespace orvex::shell {

void Timer::SetInterval(int32_t milliseconds) {
    interval_ = milliseconds;
    due_ = service_.Now() + std::chrono::milliseconds(interval_);
}

void Timer::SetEnabled(bool enabled) {
    // Enabling a running timer does not postpone it.
    if (enabled && !enabled_) due_ = service_.Now() + std::chrono::milliseconds(interval_);
    enabled_ = enabled;
}

Timer& TimerService::Create(int32_t intervalMs, std::function<void()> event) {
    timers_.push_back(std::unique_ptr<Timer>(new Timer(*this)));
    Timer& timer = *timers_.back();
    timer.SetInterval(intervalMs);
    timer.SetEvent(std::move(event));
    return timer;
}

platform::Clock::TimePoint TimerService::NextDue() const {
    auto next = platform::Clock::TimePoint::max();
    for (const auto& timer : timers_)
        if (timer->enabled_ && timer->interval_ > 0 && timer->due_ < next) next = timer->due_;
    return next;
}

void TimerService::Tick() {
    // Indexing survives an event that creates timers, which may reallocate the vector.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& timer = *timers_[i];
        if (!timer.enabled_ || timer.interval_ <= 0) continue;
        auto now = clock_.Now();
        if (now < timer.due_) continue;
        // Due again one interval from now: missed ticks are not made up.
        timer.due_ = now + std::chrono::milliseconds(timer.interval_);
        // Runs after the due time is set, so an interval the event sets itself stands.
        if (timer.event_) timer.event_();
    }
}

}  // namespace orvex::shell
