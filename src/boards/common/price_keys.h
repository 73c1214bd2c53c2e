#pragma once
// The key plugs chosen per profile: list indexes of the Stake, Jackpot and
// % Key lists. The layout carries them whatever its board: every board's
// configuration window sets the profile's % key, and every board's saved
// state keeps all three.

#include <array>
#include <cstdint>

#include "machine/io_records.h"

namespace orvex::boards {

struct PriceKeyChoices {
    std::array<int32_t, machine::kProfileCount> DecalStake{};
    std::array<int32_t, machine::kProfileCount> DecalPrize{};
    std::array<int32_t, machine::kProfileCount> DecalPercent{};
};

}  // namespace orvex::boards
