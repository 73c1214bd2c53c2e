#pragma once
// The interface every board offers the application and the debugger. The
// application's top-level loop owns control: it starts a board and then runs
// slices of it between event pumps; the board never pumps events itself.
// Requests that the board's own loop once served from inside (Go, Step,
// Reset, a statistics clear, leaving a game) are calls made between slices.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/tech_type.h"
#include "input/coin_signals.h"

namespace orvex::boards {

// Why a slice returned.
enum class SliceEnd {
    EventPump,  // the point where the board hands control to the event pump
    Stopped,    // the run flags were cleared; the stop pass has run
    Stepped,    // a single step completed
};

// The speed meter's figures as the board's loop last measured them.
struct SpeedReading {
    float ShownSpeed = 0.0f;  // MHz
    int32_t FramesPerEmuSecond = 0;
};

// One named figure of a board: a register, or a counter a tool reports.
struct NamedValue {
    std::string_view Name;
    int64_t Value = 0;
};

// The processor's running cycle total and the count at which it wraps back
// to 0, so that a tool can add up the cycles of a long run.
struct CycleCount {
    int64_t Total = 0;
    int64_t Wrap = 1;
};

class Board {
  public:
    virtual ~Board() = default;

    virtual core::TechType Tech() const = 0;

    // Builds the program image from the current profile's ROM files. False
    // when the load failed; the board keeps the image it had and still runs
    // over it.
    virtual bool LoadROMs() = 0;
    // The power-on state; the board is stopped afterwards.
    virtual void Reset() = 0;

    // Sets the board running (the loop's entry).
    virtual bool Start() = 0;
    // Runs until the board's event-pump point, its stop, or a completed step.
    virtual SliceEnd RunSlice() = 0;
    // Arms a single step; the next slice runs one instruction.
    virtual void SingleStep() = 0;
    // Clears the run flags; the next slice runs the stop pass.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;

    // The board's saved state is its platform's saved-state stream, which
    // reads and writes the board's records itself: before it writes, the
    // board settles what it owes them; after it read, the board marks what
    // it derives from them stale.
    virtual void PreSave() {}
    virtual void PostLoad() {}
    // What the board calls at the frame boundary after a save was asked
    // for (toFile: the State menu's save, else the end of an online game).
    virtual void SetSaveStateHandler(std::function<void(bool toFile)> handler) { (void)handler; }
    // Asks for the State menu's save at the next frame boundary.
    virtual void RequestSaveState() {}

    // The byte the processor would read at `address`, read without any of
    // the read's effects (a PIA's interrupt flags stay set, a timer's status
    // stays unread): the debugger's and the windows' view of memory.
    virtual uint8_t Peek(uint16_t address) const = 0;

    // Switches > Test or Test2 closed the board's switch `switchNumber`:
    // its loop opens it again after this many slow ticks. A board without
    // a test switch ignores it.
    virtual void HoldTestSwitch(int32_t switchNumber, int32_t ticks) {
        (void)switchNumber;
        (void)ticks;
    }
    virtual SpeedReading Speed() const = 0;

    // The processor's registers by their debug names, and the board's own
    // counters (interrupts taken and the like), for tools and test scripts.
    virtual std::vector<NamedValue> Registers() const = 0;
    virtual std::vector<NamedValue> Counters() const { return {}; }
    virtual CycleCount Cycles() const = 0;
    // The RAM the program works in, as its RAM file holds it.
    virtual std::span<const uint8_t> WorkRAM() const = 0;
    // The text the board's character display shows; empty without one.
    virtual std::string DisplayText() const { return {}; }
    // A coin the player dropped, as the layout's coin signal gives it; a
    // board without a coin input ignores it.
    virtual void DropCoin(const input::CoinSignal& signal) { (void)signal; }
    // True while a coin the player dropped is still passing the mechanism.
    virtual bool CoinBusy() const { return false; }
    // True while the board's own coin-reject flag refuses coins; the boards
    // that keep none leave it to the flag a saved state carries.
    virtual bool CoinRejected() const { return false; }
    // Whether the board's loop serves State > Save; a board that does not
    // keeps the item greyed.
    virtual bool SavesState() const { return true; }
};

}  // namespace orvex::boards
