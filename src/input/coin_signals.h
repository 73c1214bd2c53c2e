#pragma once
// What a coin from the panel signals to a board's coin inputs: the Mars
// mechanism pattern or an S10 mechanism on a board wired as the MPU4 is, the
// coin line bits that the other boards' memory maps read. Each board's facts
// row says how its coin inputs are wired.

#include <array>
#include <cstdint>

namespace orvex::input {

enum class CoinSignalKind : int32_t {
    None,          // no input changes
    MarsPattern,   // Value is ORed into the input of port B of the MPU4's PIA IC5
    S10Mechanism,  // Value is the S10 mechanism 0-2 whose first switch pair closes
    CoinLine,      // Value becomes CoinLineValue
};

struct CoinSignal {
    int32_t CoinType = 0;
    CoinSignalKind Kind = CoinSignalKind::None;
    int32_t Value = 0;
    bool SetsDelay = false;  // CoinDelay takes the platform's coin delay
    // The cycles the coin is held for when the platform's coin-delay box
    // gives them; 0 leaves the board's own pulse.
    int32_t Delay = 0;
};

// MarsCoinPattern by coin type 0-5 and MarsType (0 Parallel, 1 B.C.O).
inline constexpr std::array<std::array<uint8_t, 2>, 6> MarsCoinPattern = {{
    {0x80, 0x58},
    {0x40, 0xB0},
    {0x20, 0xD0},
    {0x10, 0x38},
    {0x08, 0xF8},
    {0x04, 0x10},
}};

enum class CoinWiringKind : int32_t {
    None,         // the board takes no panel coins
    MarsPattern,  // coin types 0-5 through the Mars mechanism, 6-8 the S10 mechanisms
    CoinLines,    // coin types 0 to Lines - 1 each close one coin line
};

// How a board's coin inputs take a panel coin. Only a board that takes them
// times its coins, and only such a board ever marks a coin in progress.
struct CoinWiring {
    CoinWiringKind Kind = CoinWiringKind::None;
    int32_t Lines = 0;

    constexpr bool Timed() const { return Kind != CoinWiringKind::None; }
};

// The signal of a coin of `coinType` (a LampCoinType) on a board so wired.
CoinSignal CoinSignalFor(const CoinWiring& wiring, int32_t coinType, int32_t marsType);

}  // namespace orvex::input
