#pragma once
// The 16-character alphanumeric display controller of the Scorpion 1 and
// Scorpion 2 boards: a byte interpreter (commands for the cursor, mode,
// window, blanking and flashing; characters shown at the cursor), the
// 6-bit character table, user-defined characters, the flash timer, the
// Scorpion 2 reset line and the Scorpion 1 serial receiver that assembles
// the bytes bit by bit. Both boards feed the one controller; nothing the
// program sends moves a store outside the 16 positions.

#include <array>
#include <cstdint>

#include "core/common/state_visit.h"

namespace orvex::chips {

inline constexpr int32_t kScorpAlphaPositions = 16;

struct ScorpAlphaState {
    int32_t Character = 0;    // last byte handed to DoChar
    int32_t BufferPoint = 0;  // the cursor
    int32_t DispMode = 0;     // 0-3
    int32_t FlashRate = 0;    // 0-15; 0 no flashing
    int32_t FlashTimer = 0;   // cycles left in the flash phase
    int32_t WindowStart = 0;
    int32_t WindowEnd = 15;
    int32_t Special = 0;  // bytes still expected for a user-defined character
    int32_t Intensity = 0;
    int32_t FlashOn = 0;
    std::array<int32_t, 2> CustomChar{};
    int32_t UserDef = 0;
    int32_t DotAdded = 0;
    int32_t FlashAdded = 0;
    int32_t LastPos = 0;
    int32_t ResetLine = 0;
    std::array<int32_t, kScorpAlphaPositions> DisplayChar{};
    std::array<int32_t, kScorpAlphaPositions> FlashChar{};
    std::array<int32_t, kScorpAlphaPositions> BlankChar{};
    std::array<int32_t, kScorpAlphaPositions> DotChar{};

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Character", Character);
        v(1, "BufferPoint", BufferPoint);
        v(2, "DispMode", DispMode);
        v(3, "FlashRate", FlashRate);
        v(4, "FlashTimer", FlashTimer);
        v(5, "WindowStart", WindowStart);
        v(6, "WindowEnd", WindowEnd);
        v(7, "Special", Special);
        v(8, "Intensity", Intensity);
        v(9, "FlashOn", FlashOn);
        core::VisitEach(v, 10, "CustomChar", CustomChar);
        v(12, "UserDef", UserDef);
        v(13, "DotAdded", DotAdded);
        v(14, "FlashAdded", FlashAdded);
        v(15, "LastPos", LastPos);
        v(16, "ResetLine", ResetLine);
        core::VisitEach(v, 17, "DisplayChar", DisplayChar);
        core::VisitEach(v, 33, "FlashChar", FlashChar);
        core::VisitEach(v, 49, "BlankChar", BlankChar);
        core::VisitEach(v, 65, "DotChar", DotChar);
    }
};
static_assert(core::CheckedCells<ScorpAlphaState>() == 81);

// The Scorpion 1 serial receiver.
struct Scorp1AlphaReceiver {
    int32_t Data = 0;
    int32_t LastClock = 0;
    int32_t Clock = 0;
    std::array<int32_t, 8> Bits{};  // element 0 first received, most significant
    int32_t BitCount = 0;

    template <class Visitor>
    constexpr void Visit(Visitor&& v) {
        v(0, "Data", Data);
        v(1, "LastClock", LastClock);
        v(2, "Clock", Clock);
        core::VisitEach(v, 3, "Bits", Bits);
        v(11, "BitCount", BitCount);
    }
};
static_assert(core::CheckedCells<Scorp1AlphaReceiver>() == 12);

// The 14-segment pattern of a 6-bit code; 0 outside 0-63.
int32_t AlphaCharToSegments(int32_t code);
// The one-character text of a 6-bit code (UTF-8); "" outside 0-63.
const char* AlphaText(int32_t code);

class ScorpAlphaController {
  public:
    // A byte of the display's stream.
    void DoChar(int32_t value);
    // Bit 0 of a byte written to the Scorpion 2 reset port. Returns true
    // when the controller was reset (the board then resets the display's
    // brightness).
    bool SetAlphaReset(int32_t level);
    void ResetAlphaController();
    // Once per instruction step with that step's cycles.
    void RunAlphaFlash(int32_t cycles) {
        if (State.FlashRate == 0) {
            State.FlashTimer = 0;
            State.FlashOn = 1;
            return;
        }
        State.FlashTimer -= cycles;
        if (State.FlashTimer <= 0) {
            State.FlashTimer = (15 - State.FlashRate) * 20000;
            State.FlashOn ^= 1;
        }
    }

    // Scorpion 1: a byte written to the serial port (bit 5 enable, bit 6
    // data, inverted, bit 7 clock; a bit is taken on the clock's fall).
    // Returns true when the byte reset the receiver (the board then resets
    // the display's brightness).
    bool Scorp1RunAlpha(int32_t value);
    // Scorpion 1: the receiver and the shown characters cleared.
    void Scorp1InitAlphaCHR();

    // The pattern of the user-defined character in CustomChar; it also sets
    // the point and flash attributes of the cursor's position.
    int32_t GetCustomCharAlpha();

    ScorpAlphaState State;
    Scorp1AlphaReceiver Receiver;

  private:
    // Stores a pattern at the cursor by the mode's rule and returns the
    // position stored, or -1 when the cursor stood outside the display
    // (left there by a non-wrapping mode): the cursor still steps, but
    // nothing is stored.
    int32_t Store(int32_t pattern);
    void SetAttributes(int32_t pos, int32_t dot, int32_t flash);
};

}  // namespace orvex::chips
