#pragma once
// The Scorpion 2 and Scorpion 1 machine settings. Both boards keep their
// fields in the same order; each has its own key prefix, and the Scorpion 1
// has no key for UseDisplayPort. The coin-mechanism entries are stored and
// saved only.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "boards/common/board_options.h"
#include "machine/record_fields.h"

namespace orvex::scorpion {

// One field list for both boards; the board number keeps the two records
// apart, since each has its own descriptor table and keys.
template <int Board>
struct ScorpConfig : boards::SharedOptions {
    int32_t Spare = 0;  // not in the layout file
    int32_t CashDoor = 0;
    int32_t MDM = 0;  // Scorpion 2: "Scramble" "Disable"; Scorpion 1: "MDM" "Enable"
    int32_t UseDisplayPort =
        0;  // Scorpion 2: 0 "Manual", 1 "Display Port"; unused on the Scorpion 1
};

using Scorp2Config = ScorpConfig<2>;
// The Scorpion 1 keeps the same fields; UseDisplayPort is unused.
using Scorp1Config = ScorpConfig<1>;

// The fields the layout writer writes, in its order.
std::span<const std::string_view> Scorp2OptionWriteOrder();
std::span<const std::string_view> Scorp1OptionWriteOrder();

// Both boards' tables: the same cells under each board's own prefix; the
// Scorpion 1 does not carry UseDisplayPort in its layout file.
template <int Board, boards::FixedText Name, boards::FixedText Prefix>
struct ScorpConfigTable : boards::OptionTable<ScorpConfig<Board>, Name, Prefix> {
    using R = ScorpConfig<Board>;
    using T = boards::OptionTable<R, Name, Prefix>;
    static constexpr int32_t kCellCount = 31;
    static constexpr auto kFields = boards::JoinArrays(
        T::Hopper(0),
        std::array{
            T::template Keyed<"CoinDelay", &R::CoinDelay>(2),
            machine::Field<&R::Spare>(3, "Spare"),
            T::template Keyed<"CashDoor", &R::CashDoor>(4),
        },
        T::Doors(5),
        std::array{
            T::template Keyed<"MDM", &R::MDM>(7),
            Board == 2 ? T::template Keyed<"UseDisplayPort", &R::UseDisplayPort>(8)
                       : machine::Field<&R::UseDisplayPort>(8, "UseDisplayPort"),
        },
        T::CoinMechs(9), T::Tail(25));
    static_assert(machine::ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::scorpion

namespace orvex::machine {

template <>
struct RecordTraits<scorpion::Scorp2Config>
    : scorpion::ScorpConfigTable<2, "Scorp2Config", "Scorp2Option"> {};
template <>
struct RecordTraits<scorpion::Scorp1Config>
    : scorpion::ScorpConfigTable<1, "Scorp1Config", "Scorp1Option"> {};

}  // namespace orvex::machine
