#pragma once
// The key plugs chosen per profile: list indexes of the configuration
// windows' Stake, Jackpot and % Key lists, carried with the layout. Every
// board's window that has a key list writes here.

#include <array>
#include <cstdint>

#include "machine/io_records.h"

namespace orvex::boards {

struct KeyChoices {
    std::array<int32_t, machine::kProfileCount> DecalStake{};
    std::array<int32_t, machine::kProfileCount> DecalPrize{};
    std::array<int32_t, machine::kProfileCount> DecalPercent{};
};

}  // namespace orvex::boards
