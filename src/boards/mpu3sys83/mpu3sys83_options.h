#pragma once
// The MPU3 and System 83 machine settings. The System 83 keeps its DIP
// switches here rather than in the switch matrix; its sound chip presents
// them on two I/O port images, which follow every change of a DIP entry.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "boards/common/board_options.h"
#include "machine/record_fields.h"

namespace orvex::mpu3sys83 {

struct MPU3Options : boards::SharedOptions {
    int32_t Display = 0;  // 0 "Displays", 1 "Meters", 2 "BWB"
    int32_t MeterSense = 0;
    int32_t MeterMask = 0;  // typed in hexadecimal in the window
    int32_t TriacSense = 0;
    int32_t TriacMask = 0;
    int32_t CashDoor = 0;
};
// BackDoor is the door state the Switches menu toggles.
struct SYS83Options : boards::SharedOptions {
    std::array<int32_t, 16> DIPs{};  // DIP switch i: 0 off, any other value on
};

inline constexpr int32_t kSYS83DipCount = 16;

// The System 83 DIP banks as the sound chip's port A (DIPs 0-7) and port B
// (DIPs 8-15) input images.
struct SYS83DipPorts {
    int32_t PortAIn = 0;
    int32_t PortBIn = 0;
};

// Sets or clears the port bit of DIP switch `dip` (0-15): set when value is
// not 0. Does nothing for a dip outside 0-15.
void SetSYS83DipBit(SYS83DipPorts& ports, int32_t dip, int32_t value);

// The fields the layout writer writes, in its order.
std::span<const std::string_view> MPU3OptionWriteOrder();
std::span<const std::string_view> SYS83OptionWriteOrder();

}  // namespace orvex::mpu3sys83

namespace orvex::machine {

template <>
struct RecordTraits<mpu3sys83::MPU3Options>
    : boards::OptionTable<mpu3sys83::MPU3Options, "MPU3Options", "MPU3Option"> {
    using R = mpu3sys83::MPU3Options;
    static constexpr int32_t kCellCount = 33;
    static constexpr auto kFields = boards::JoinArrays(
        std::array{
            Keyed<"Display", &R::Display>(0),
            Keyed<"MeterSense", &R::MeterSense>(1),
            Keyed<"MeterMask", &R::MeterMask>(2),
            Keyed<"TriacSense", &R::TriacSense>(3),
            Keyed<"TriacMask", &R::TriacMask>(4),
        },
        Hopper(5),
        std::array{Keyed<"CoinDelay", &R::CoinDelay>(7), Keyed<"CashDoor", &R::CashDoor>(8)},
        Doors(9), CoinMechs(11), Tail(27));
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<mpu3sys83::SYS83Options>
    : boards::OptionTable<mpu3sys83::SYS83Options, "SYS83Options", "SYS83Option"> {
    using R = mpu3sys83::SYS83Options;
    static constexpr int32_t kCellCount = 43;
    static constexpr auto kFields = boards::JoinArrays(
        Hopper(0), std::array{Keyed<"DIPs", &R::DIPs>(2), Keyed<"CoinDelay", &R::CoinDelay>(18)},
        Doors(19), CoinMechs(21), Tail(37));
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
