#pragma once
// The M1 and System 85 machine settings. On the M1 the door and refill
// fields name the switch inputs that act as those switches.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "boards/common/board_options.h"
#include "machine/record_fields.h"

namespace orvex::m1sys85 {

// The M1's BackDoor and Refill are switch numbers 0-63 too, 0 none.
struct M1Config : boards::SharedOptions {
    int32_t Spare = 0;     // not in the layout file
    int32_t CashDoor = 0;  // switch number 0-63 of the cash door, 0 none
};
struct SYS85Config : boards::SharedOptions {
    std::array<int32_t, 16> DIPs{};  // stored only; the board reads switch inputs 48-63
    int32_t AvoidDescramble = 0;     // not in the layout file
};

// The fields the layout writer writes, in its order.
std::span<const std::string_view> M1OptionWriteOrder();
std::span<const std::string_view> SYS85OptionWriteOrder();

}  // namespace orvex::m1sys85

namespace orvex::machine {

template <>
struct RecordTraits<m1sys85::M1Config>
    : boards::OptionTable<m1sys85::M1Config, "M1Config", "M1Option"> {
    using R = m1sys85::M1Config;
    static constexpr int32_t kCellCount = 29;
    static constexpr auto kFields = boards::JoinArrays(Hopper(0),
                                                       std::array{
                                                           Keyed<"CoinDelay", &R::CoinDelay>(2),
                                                           Field<&R::Spare>(3, "Spare"),
                                                           Keyed<"CashDoor", &R::CashDoor>(4),
                                                       },
                                                       Doors(5), CoinMechs(7), Tail(23));
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<m1sys85::SYS85Config>
    : boards::OptionTable<m1sys85::SYS85Config, "SYS85Config", "SYS85Option"> {
    using R = m1sys85::SYS85Config;
    static constexpr int32_t kCellCount = 44;
    static constexpr auto kFields = boards::JoinArrays(
        Hopper(0), std::array{Keyed<"DIPs", &R::DIPs>(2), Keyed<"CoinDelay", &R::CoinDelay>(18)},
        Doors(19), CoinMechs(21), Timing(37),
        std::array{Field<&R::AvoidDescramble>(41, "AvoidDescramble")}, Dimming(42));
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
