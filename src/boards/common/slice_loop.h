#pragma once
// What the boards' slice loops have in common: the run flags, how a pass
// ends, the loop that runs passes until one ends the slice, the 20 ms speed
// window and its automatic-speed ladder, the requests a frame boundary
// serves and the start and stop reports. Each board keeps only its pass
// (what it clocks per instruction) and what its own Parts add.
//
// Everything here is a template or inline: the loop and the pass it calls
// compile into one function per board, as the hand-written loops did.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "boards/board.h"
#include "boards/common/run_flags.h"
#include "core/common/status_log.h"
#include "machine/io_records.h"
#include "platform/clock.h"

namespace orvex::boards {

// How one pass of a board's loop ends.
enum class PassEnd { Continue, EventPump, Stepped, Watchdog };

// The hooks a loop without a second processor or a watchdog leaves out.
struct NoHook {
    void operator()() const noexcept {}
};

// Runs passes until one ends the slice: at a frame's event pump, after a
// single step, or when the board is found stopped (`stopped` then leaves
// the loop: outputs refreshed, the stop reported). A pass that throws is
// the board's to report (`failed`), which stops the board; the next turn
// finds it stopped. `turn` runs after every pass, thrown or not (the
// Scorpion 2 hands the dot-matrix board its turn there). A watchdog reset
// ends the slice: `restart` resets and starts the board between slices, so
// restarts never nest.
template <class Running, class Pass, class Stopped, class Failed, class Turn = NoHook,
          class Restart = NoHook>
[[gnu::always_inline]] inline SliceEnd RunPasses(Running running, Pass pass, Stopped stopped,
                                                 Failed failed, Turn turn = {},
                                                 Restart restart = {}) {
    for (;;) {
        if (!running()) {
            stopped();
            return SliceEnd::Stopped;
        }
        PassEnd end = PassEnd::Continue;
        try {
            end = pass();
        } catch (...) {
            failed();
        }
        turn();
        switch (end) {
            case PassEnd::Continue: break;
            case PassEnd::EventPump: return SliceEnd::EventPump;
            case PassEnd::Stepped: return SliceEnd::Stepped;
            case PassEnd::Watchdog: restart(); return SliceEnd::EventPump;
        }
    }
}

// The frames of the last emulated second, for the speed display. The pass
// that finds the second complete takes the count and adds no cycles.
inline void CountSecond(int32_t& secondCycles, int32_t& frames, int32_t& framesPerSecond,
                        int32_t cyclesPerSecond, int32_t instrCycles) {
    if (secondCycles >= cyclesPerSecond) {
        framesPerSecond = frames;
        frames = 0;
        secondCycles -= cyclesPerSecond;
    } else {
        secondCycles += instrCycles;
    }
}

// The automatic-speed ladder: the next CyclesPerFrame after a 20 ms window
// in which d cycles ran, for a board whose real speed is `target` cycles a
// window. The rules add up; the steps are small near the target and large
// only far above it.
constexpr int32_t AutoSpeedStep(int32_t cyclesPerFrame, int32_t d, int32_t target) {
    int32_t cpf = cyclesPerFrame;
    if (d > target + 10000) cpf -= 5000;
    if (d > target + 8000) cpf -= 35;
    if (d > target + 6000) cpf -= 30;
    if (d > target + 4000) cpf -= 25;
    if (d > target + 2000) cpf -= 10;
    if (d > target) cpf -= 7;
    if (d < target) cpf += 5;
    if (d < target - 2000) cpf += 10;
    if (d < target - 4000) cpf += 20;
    if (d < target - 6000) cpf += 30;
    if (d < target - 8000) cpf += 40;
    if (d < target - 10000) cpf += 50;
    return std::clamp(cpf, machine::kMinCyclesPerFrame, machine::kMaxCyclesPerFrame);
}

// The 20 ms wall-time window the automatic speed measures. The wall clock
// costs as much as a few instructions to read: it is read every
// kClockPasses passes, so a window closes at most that many passes late.
struct SpeedWindow {
    static constexpr int32_t kClockPasses = 32;
    static constexpr int32_t kWindowCycles = 20000;  // the shown speed's unit

    platform::Clock::TimePoint start{};
    int32_t countdown = 0;  // passes until the clock is read

    // Every pass: whether the clock is to be read now.
    bool Due() { return --countdown <= 0; }
    // The window starts now; the clock is read at the next pass.
    void Restart(const platform::Clock& clock) {
        start = clock.Now();
        countdown = 0;
    }
    // Reads the clock: true when the window has run its 20 ms, and the
    // next one then starts.
    bool Close(const platform::Clock& clock) {
        countdown = kClockPasses;
        const auto now = clock.Now();
        if (Runs(now)) return false;
        start = now;
        return true;
    }
    // Whether the window has not yet run its 20 ms at `now`.
    bool Runs(platform::Clock::TimePoint now) const {
        return now - start < std::chrono::milliseconds(20);
    }
};

// The frame length of a fixed frame rate: the board's cycles a second over
// the rate (0 counts as 60), so one frame a second runs a second's cycles.
// A frame is never shorter than the automatic speed's shortest: a negative
// rate would give a length no loop counts down to, and one above a
// hundredth of the clock would serve a frame at nearly every instruction.
constexpr int32_t FixedFrameLength(int32_t cyclesPerSecond, int32_t fps) {
    return std::max(cyclesPerSecond / (fps != 0 ? fps : 60), machine::kMinCyclesPerFrame);
}

// The frame length a closed window sets: under automatic speed the ladder's
// step from d, else the default frame rate's (60 where none is set).
template <class Ladder>
void SetFrameLength(machine::RunControl& run, int32_t& fpsDefault, int32_t cyclesPerSecond,
                    int32_t d, Ladder ladder) {
    if (run.AutoSpeed) {
        run.CyclesPerFrame = ladder(run.CyclesPerFrame, d);
        return;
    }
    if (fpsDefault == 0) fpsDefault = 60;
    run.CyclesPerFrame = FixedFrameLength(cyclesPerSecond, fpsDefault);
}

// The two requests a frame boundary serves: the State menu's save, and the
// end of an online game (saved, then the board stops). True when the game
// end asks the board to stop.
inline bool ServeFrameRequests(int32_t& saveRequest, int32_t& gameEndRequest,
                               const std::function<void(bool toFile)>& saveState) {
    if (saveRequest) {
        saveRequest = 0;
        if (saveState) saveState(true);
    }
    if (!gameEndRequest) return false;
    gameEndRequest = 0;
    if (saveState) saveState(false);
    return true;
}

// The start's reports: the processor's status line (not for a single step)
// and the board's box message.
inline void ReportStart(core::MessageLog& log, const machine::RunControl& run,
                        std::string_view processor, std::string_view board) {
    if (!run.SingleStep)
        log.OutMSG(core::StatusLine(core::LogLevel::Running, std::string(processor) + " STARTED"),
                   0);
    log.OutBoxMSG(std::string(board) + " STARTED", 0);
}

// Leaving the loop: the frame's count restarts, the outputs are refreshed
// (`refresh`) and, for a stop, the stop is reported. Nothing happens when
// the loop was not entered.
template <class Refresh>
void LeaveLoop(bool& inLoop, int32_t& frameCycles, Refresh refresh, core::MessageLog& log,
               std::string_view processor) {
    if (!inLoop) return;
    inLoop = false;
    frameCycles = 0;
    refresh();
    log.OutMSG(core::StatusLine(core::LogLevel::Stopped, std::string(processor) + " STOPPED"), 0);
}

// A reset's steps: each runs on its own, and one that throws is logged
// under the reset's name without keeping the later ones from running.
struct ResetSteps {
    core::ErrorList& errors;
    std::string_view name;

    template <class Body>
    void operator()(Body&& body) const {
        try {
            body();
        } catch (...) {
            errors.LogCurrentException(name);
        }
    }
};

// The end of a single step: the board stops after its one pass and leaves
// the loop with its outputs refreshed.
template <class Stop, class Refresh>
PassEnd EndStep(Stop stop, machine::RunControl& run, bool& inLoop, int32_t& frameCycles,
                Refresh refresh) {
    stop();
    run.SingleStep = 0;
    frameCycles = 0;
    inLoop = false;
    refresh();
    return PassEnd::Stepped;
}

}  // namespace orvex::boards
