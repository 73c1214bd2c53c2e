#include "input/coin_signals.h"

namespace orvex::input {
namespace {

constexpr std::array<int32_t, 6> kCoinLineValues = {8, 4, 2, 1, 16, 32};

}  // namespace

bool HasCoinTiming(core::TechType tech) {
    switch (tech) {
        case core::TechType::MPU4:
        case core::TechType::MPU3:
        case core::TechType::System83:
        case core::TechType::Scorpion2:
        case core::TechType::M1:
        case core::TechType::Scorpion1:
        case core::TechType::System85: return true;
        default: return false;
    }
}

CoinSignal CoinSignalFor(core::TechType tech, int32_t coinType, int32_t marsType) {
    CoinSignal signal;
    signal.CoinType = coinType;
    switch (tech) {
        case core::TechType::MPU4:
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
        case core::TechType::MPU3:
        case core::TechType::System83:
        case core::TechType::Scorpion2:
        case core::TechType::M1:
        case core::TechType::Scorpion1:
        case core::TechType::System85: {
            signal.SetsDelay = true;
            const int32_t lines = tech == core::TechType::System85 ? 4 : 6;
            if (coinType >= 0 && coinType < lines) {
                signal.Kind = CoinSignalKind::CoinLine;
                signal.Value = kCoinLineValues[static_cast<size_t>(coinType)];
            }
            break;
        }
        default: break;
    }
    return signal;
}

}  // namespace orvex::input
