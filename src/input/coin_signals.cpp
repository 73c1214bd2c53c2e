/*
 * Turns a panel coin into the input change its board's wiring calls for: a Mars pattern, the index
 * of an S10 mechanism or a coin line bit. It keeps no state, and a coin type outside the wiring's
 * range leaves Kind at None.
 */
#include "input/coin_signals.h"

#include <algorithm>

namespace orvex::input {
namespace {

constexpr std::array<int32_t, 6> kCoinLineValues = {8, 4, 2, 1, 16, 32};

}  // namespace

CoinSignal CoinSignalFor(const CoinWiring& wiring, int32_t coinType, int32_t marsType) {
    CoinSignal signal;
    signal.CoinType = coinType;
    switch (wiring.Kind) {
        case CoinWiringKind::MarsPattern:
            if (coinType >= 0 && coinType <= 5) {
                signal.Kind = CoinSignalKind::MarsPattern;
                signal.SetsDelay = true;
                // An unknown wiring ORs nothing, but the coin is still timed.
                if (marsType == 0 || marsType == 1)
                    signal.Value = MarsCoinPattern[static_cast<size_t>(coinType)]
                                                  [static_cast<size_t>(marsType)];
            } else if (coinType >= 6 && coinType <= 8) {
                signal.Kind = CoinSignalKind::S10Mechanism;
                signal.Value = coinType - 6;
            }
            break;
        case CoinWiringKind::CoinLines: {
            // Set before the range test, so a coin without a line still sets the delay: with Lines
            // at 4, type 3 gives the value 1, while type 4 leaves Kind at None.
            signal.SetsDelay = true;
            const int32_t lines =
                std::min(wiring.Lines, static_cast<int32_t>(kCoinLineValues.size()));
            if (coinType >= 0 && coinType < lines) {
                signal.Kind = CoinSignalKind::CoinLine;
                signal.Value = kCoinLineValues[static_cast<size_t>(coinType)];
            }
            break;
        }
        case CoinWiringKind::None: break;
    }
    return signal;
}

}  // namespace orvex::input
