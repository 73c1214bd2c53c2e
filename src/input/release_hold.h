#pragma once
// Keeps a pressed key or button down long enough for the machine to see it.
// The loop hands events over only between slices, so a tap shorter than a
// frame would press and release the machine's switch in the same pause, and
// the board, which reads its switches as its program scans them, would never
// see it. A release that comes sooner than the minimum hold after its press
// waits until then.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/clock.h"

namespace orvex::input {

class ReleaseHold {
  public:
    using Action = std::function<void()>;
    using TimePoint = platform::Clock::TimePoint;

    explicit ReleaseHold(platform::Clock::Duration minimum) : minimum_(minimum) {}

    // A press of `id` (a key or button of the caller's numbering). A release
    // of the same id still waiting is added to `run` first, so every press
    // keeps its release before the next press.
    void Press(int32_t id, TimePoint now, std::vector<Action>& run) {
        TakeWaiting(id, run);
        pressedAt_[id] = now;
    }

    // The release of `id`: added to `run` when the press was held long
    // enough (or never seen), else kept until it has been.
    void Release(int32_t id, TimePoint now, Action release, std::vector<Action>& run) {
        TakeWaiting(id, run);
        const auto pressed = pressedAt_.find(id);
        if (pressed == pressedAt_.end() || now >= pressed->second + minimum_) {
            if (pressed != pressedAt_.end()) pressedAt_.erase(pressed);
            run.push_back(std::move(release));
            return;
        }
        waiting_.push_back({id, pressed->second + minimum_, std::move(release)});
        pressedAt_.erase(pressed);
    }

    // The waiting releases whose time has come, in the order they were made.
    void Due(TimePoint now, std::vector<Action>& run) {
        auto it = waiting_.begin();
        while (it != waiting_.end()) {
            if (it->due <= now) {
                run.push_back(std::move(it->release));
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Pending() const { return !waiting_.empty(); }
    TimePoint NextRelease() const {
        TimePoint next = TimePoint::max();
        for (const Waiting& w : waiting_) next = std::min(next, w.due);
        return next;
    }

  private:
    struct Waiting {
        int32_t id;
        TimePoint due;
        Action release;
    };

    void TakeWaiting(int32_t id, std::vector<Action>& run) {
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [id](const Waiting& w) { return w.id == id; });
        if (it == waiting_.end()) return;
        run.push_back(std::move(it->release));
        waiting_.erase(it);
    }

    platform::Clock::Duration minimum_;
    std::map<int32_t, TimePoint> pressedAt_;
    std::vector<Waiting> waiting_;
};

}  // namespace orvex::input
