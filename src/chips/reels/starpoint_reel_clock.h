#pragma once
// The Starpoint reels' cycles, owed while no reel can reach a deadline (a
// stop, a bounce's start or move), with each reel's account kept apart: a
// write settles and looks again only at the reels it drives, where one
// clock for all six would tick every reel and find every deadline again at
// each write. Clocking every reel by every pass's cycles
// (ReelDrivers::RunStarpointReel) is the reference this keeps to.
//
// The cycles owed are counted from the last point at which every reel had
// taken all it was owed. A reel settled since has taken part of them; its
// deadline is counted on the same scale, so the nearest of the six is one
// minimum, and the owed cycles may grow up to it. A reel that is quiet takes
// any split of its cycles as it takes their sum, and a reel that may draw a
// random number (a bounce's start) is never quiet: the reels reach their
// deadlines only in a pass clocked in full, in reel order, as the reference
// reaches them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "chips/reels/reel_drivers.h"

namespace orvex::chips {

template <DrivenReel Reel>
class StarpointReelClock {
  public:
    static constexpr int32_t kReels = ReelDrivers<Reel>::kReels;

    explicit StarpointReelClock(ReelDrivers<Reel>& drivers) : drivers_(drivers) {}

    // Every reel clocked by every pass, nothing owed: the reference, for the
    // boards' eager runs.
    void SetEager(bool eager) {
        eager_ = eager;
        Settle();
    }

    // A pass's cycles, or a run of passes' in one go: owed while they reach
    // no reel's deadline, else every reel takes what it owes and then these.
    void Clock(int32_t cycles) {
        if (owed_ + cycles < nearest_) {
            owed_ += cycles;
            return;
        }
        PayAll();
        drivers_.RunStarpointReel(cycles);
        Open();
    }
    // Before anything reads the reels' live state as a whole or changes
    // their settings: every reel takes what it owes, and nothing is owed
    // again until the next Clock finds their deadlines anew.
    void Settle() {
        PayAll();
        nearest_ = 0;
    }
    // Before a write drives `reel`: that reel alone takes what it owes.
    void SettleReel(int32_t reel) {
        const auto i = static_cast<size_t>(reel);
        Pay(reel, owed_ - taken_[i]);
        taken_[i] = owed_;
    }
    // After writes drove reels `first` and `second` (the same for one): their
    // deadlines from here. While nothing is owed every reel has taken its
    // cycles, and all six are looked at afresh.
    void Rearm(int32_t first, int32_t second) {
        if (owed_ == 0) {
            Open();
            return;
        }
        due_[static_cast<size_t>(first)] = owed_ + drivers_.StarpointReelQuietCycles(first);
        due_[static_cast<size_t>(second)] = owed_ + drivers_.StarpointReelQuietCycles(second);
        nearest_ = *std::min_element(due_.begin(), due_.end());
    }
    // The cycles that can still be owed before a reel's deadline; with no
    // deadlines found, the reels' own answer (StarpointQuietCycles).
    template <class QuietNow>
    int64_t NextDue(QuietNow&& quietNow) const {
        return nearest_ > 0 ? nearest_ - owed_ : quietNow();
    }
    // Drops what is owed: the reels' state was set anew (a reset, a load).
    void Clear() {
        owed_ = nearest_ = 0;
        taken_.fill(0);
    }

  private:
    // A reel whose cycles overrun the int32_t range is stopped for good and
    // not bouncing (the deadlines stay within it), for which any count does.
    void Pay(int32_t reel, int64_t cycles) {
        if (cycles > 0)
            drivers_.TickStarpointReel(reel, static_cast<int32_t>(std::min<int64_t>(
                                                 cycles, std::numeric_limits<int32_t>::max())));
    }
    void PayAll() {
        if (owed_ == 0) return;
        for (int32_t reel = 0; reel < kReels; ++reel)
            Pay(reel, owed_ - taken_[static_cast<size_t>(reel)]);
        owed_ = 0;
        taken_.fill(0);
    }
    // Every reel has taken its cycles: each reel's deadline, and the nearest.
    void Open() {
        if (eager_) return;
        for (int32_t reel = 0; reel < kReels; ++reel)
            due_[static_cast<size_t>(reel)] = drivers_.StarpointReelQuietCycles(reel);
        nearest_ = *std::min_element(due_.begin(), due_.end());
    }

    ReelDrivers<Reel>& drivers_;
    int64_t owed_ = 0;
    // The owed cycles each reel has taken, settled before a write.
    std::array<int64_t, kReels> taken_{};
    // Each reel's deadline on the owed cycles' scale, and the nearest: no
    // cycles may be owed while it is 0.
    std::array<int64_t, kReels> due_{};
    int64_t nearest_ = 0;
    bool eager_ = false;
};

}  // namespace orvex::chips
