#pragma once
// Cycles a part owes but has not been clocked by yet. A part whose next
// deadline (a timeout, a reel step, a bounce) is known can take many
// instructions' cycles in one go with the same result as taking them one by
// one, as long as none of them reaches the deadline. The board defers the
// cycles while that holds, clocks the part by the sum when it no longer
// does, and settles it before anything reads it. The board's quiet-run
// planner asks each part for NextDue and runs no further than the nearest.

#include <cstdint>

namespace orvex::chips {

class DeferredClock {
  public:
    // Owes the cycles instead of clocking them, when the owed total stays
    // short of the span the part was last found quiet for. False: the
    // caller clocks the part now, by Take() and the cycles.
    bool Defer(int32_t cycles) {
        if (owed_ + cycles >= quiet_) return false;
        owed_ += cycles;
        return true;
    }
    // The owed cycles, no longer owed.
    int32_t Take() {
        const int32_t owed = owed_;
        owed_ = 0;
        return owed;
    }
    // After the part was clocked: the cycles it can take in one go without a
    // deadline inside them (0: none may be deferred).
    void Reopen(int32_t quietCycles) { quiet_ = quietCycles; }
    // Clocks what is owed and defers nothing more until reopened: before
    // anything reads or drives the part.
    template <class ClockPart>
    void Settle(ClockPart&& clock) {
        if (owed_ != 0) clock(owed_);
        owed_ = 0;
        quiet_ = 0;
    }
    // The cycles until the part's next deadline: what is left of the quiet
    // span, or the part's own answer when no span is open.
    template <class QuietNow>
    int64_t NextDue(QuietNow&& quietNow) const {
        return quiet_ > 0 ? quiet_ - owed_ : quietNow();
    }
    // Drops what is owed (a reset does that to the part anyway).
    void Clear() { owed_ = quiet_ = 0; }
    int32_t Owed() const { return owed_; }

  private:
    int32_t owed_ = 0;
    int32_t quiet_ = 0;
};

}  // namespace orvex::chips
