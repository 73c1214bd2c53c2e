#pragma once
// The MPU3 and System 83 machine settings. The System 83 keeps its DIP
// switches here rather than in the switch matrix; its sound chip presents
// them on two I/O port images, which follow every change of a DIP entry.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::mpu3sys83 {

struct MPU3Options {
    int32_t Display = 0;  // 0 "Displays", 1 "Meters", 2 "BWB"
    int32_t MeterSense = 0;
    int32_t MeterMask = 0;  // typed in hexadecimal in the window
    int32_t TriacSense = 0;
    int32_t TriacMask = 0;
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;
    int32_t CoinDelay = 0;  // stored only; the window's own box times the coins
    int32_t CashDoor = 0;
    int32_t BackDoor = 0;
    int32_t Refill = 0;
    int32_t CashToken = 0;
    int32_t Token1 = 0;
    int32_t Token2 = 0;
    int32_t Level100 = 0;
    int32_t Level20 = 0;
    int32_t Level1002 = 0;
    int32_t Level10 = 0;
    int32_t Tuppence = 0;
    int32_t CashTokenVal = 0;
    int32_t Token1Val = 0;
    int32_t Token2Val = 0;
    int32_t Level100Val = 0;
    int32_t Level20Val = 0;
    int32_t Level1002Val = 0;
    int32_t Level10Val = 0;
    int32_t TuppenceVal = 0;
    int32_t AutoSpeed = 0;
    int32_t RS232 = 0;
    int32_t FadeTime = 0;
    int32_t GlowTime = 0;
    int32_t FPSDefault = 0;
    int32_t MinDimLevel = 0;
};
struct SYS83Options {
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;
    std::array<int32_t, 16> DIPs{};  // DIP switch i: 0 off, any other value on
    int32_t CoinDelay = 0;           // stored only; the window's own box times the coins
    int32_t BackDoor = 0;            // the door state the Switches menu toggles
    int32_t Refill = 0;
    int32_t CashToken = 0;
    int32_t Token1 = 0;
    int32_t Token2 = 0;
    int32_t Level100 = 0;
    int32_t Level20 = 0;
    int32_t Level1002 = 0;
    int32_t Level10 = 0;
    int32_t Tuppence = 0;
    int32_t CashTokenVal = 0;
    int32_t Token1Val = 0;
    int32_t Token2Val = 0;
    int32_t Level100Val = 0;
    int32_t Level20Val = 0;
    int32_t Level1002Val = 0;
    int32_t Level10Val = 0;
    int32_t TuppenceVal = 0;
    int32_t AutoSpeed = 0;
    int32_t RS232 = 0;
    int32_t FadeTime = 0;
    int32_t GlowTime = 0;
    int32_t FPSDefault = 0;
    int32_t MinDimLevel = 0;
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
struct RecordTraits<mpu3sys83::MPU3Options> {
    using R = mpu3sys83::MPU3Options;
    static constexpr std::string_view kName = "MPU3Options";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 33;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::Display>(0, "Display", "MPU3OptionDisplay", S),
        KeyedField<&R::MeterSense>(1, "MeterSense", "MPU3OptionMeterSense", S),
        KeyedField<&R::MeterMask>(2, "MeterMask", "MPU3OptionMeterMask", S),
        KeyedField<&R::TriacSense>(3, "TriacSense", "MPU3OptionTriacSense", S),
        KeyedField<&R::TriacMask>(4, "TriacMask", "MPU3OptionTriacMask", S),
        KeyedField<&R::HopperEnable>(5, "HopperEnable", "MPU3OptionHopperEnable", S),
        KeyedField<&R::HopperType>(6, "HopperType", "MPU3OptionHopperType", S),
        KeyedField<&R::CoinDelay>(7, "CoinDelay", "MPU3OptionCoinDelay", S),
        KeyedField<&R::CashDoor>(8, "CashDoor", "MPU3OptionCashDoor", S),
        KeyedField<&R::BackDoor>(9, "BackDoor", "MPU3OptionBackDoor", S),
        KeyedField<&R::Refill>(10, "Refill", "MPU3OptionRefill", S),
        KeyedField<&R::CashToken>(11, "CashToken", "MPU3OptionCashToken", S),
        KeyedField<&R::Token1>(12, "Token1", "MPU3OptionToken1", S),
        KeyedField<&R::Token2>(13, "Token2", "MPU3OptionToken2", S),
        KeyedField<&R::Level100>(14, "Level100", "MPU3OptionLevel100", S),
        KeyedField<&R::Level20>(15, "Level20", "MPU3OptionLevel20", S),
        KeyedField<&R::Level1002>(16, "Level1002", "MPU3OptionLevel1002", S),
        KeyedField<&R::Level10>(17, "Level10", "MPU3OptionLevel10", S),
        KeyedField<&R::Tuppence>(18, "Tuppence", "MPU3OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(19, "CashTokenVal", "MPU3OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(20, "Token1Val", "MPU3OptionToken1Val", S),
        KeyedField<&R::Token2Val>(21, "Token2Val", "MPU3OptionToken2Val", S),
        KeyedField<&R::Level100Val>(22, "Level100Val", "MPU3OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(23, "Level20Val", "MPU3OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(24, "Level1002Val", "MPU3OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(25, "Level10Val", "MPU3OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(26, "TuppenceVal", "MPU3OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(27, "AutoSpeed", "MPU3OptionAutoSpeed", S),
        KeyedField<&R::RS232>(28, "RS232", "MPU3OptionRS232", S),
        KeyedField<&R::FadeTime>(29, "FadeTime", "MPU3OptionFadeTime", S),
        KeyedField<&R::GlowTime>(30, "GlowTime", "MPU3OptionGlowTime", S),
        KeyedField<&R::FPSDefault>(31, "FPSDefault", "MPU3OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(32, "MinDimLevel", "MPU3OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<mpu3sys83::SYS83Options> {
    using R = mpu3sys83::SYS83Options;
    static constexpr std::string_view kName = "SYS83Options";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 43;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::HopperEnable>(0, "HopperEnable", "SYS83OptionHopperEnable", S),
        KeyedField<&R::HopperType>(1, "HopperType", "SYS83OptionHopperType", S),
        KeyedField<&R::DIPs>(2, "DIPs", "SYS83OptionDIPs", S),
        KeyedField<&R::CoinDelay>(18, "CoinDelay", "SYS83OptionCoinDelay", S),
        KeyedField<&R::BackDoor>(19, "BackDoor", "SYS83OptionBackDoor", S),
        KeyedField<&R::Refill>(20, "Refill", "SYS83OptionRefill", S),
        KeyedField<&R::CashToken>(21, "CashToken", "SYS83OptionCashToken", S),
        KeyedField<&R::Token1>(22, "Token1", "SYS83OptionToken1", S),
        KeyedField<&R::Token2>(23, "Token2", "SYS83OptionToken2", S),
        KeyedField<&R::Level100>(24, "Level100", "SYS83OptionLevel100", S),
        KeyedField<&R::Level20>(25, "Level20", "SYS83OptionLevel20", S),
        KeyedField<&R::Level1002>(26, "Level1002", "SYS83OptionLevel1002", S),
        KeyedField<&R::Level10>(27, "Level10", "SYS83OptionLevel10", S),
        KeyedField<&R::Tuppence>(28, "Tuppence", "SYS83OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(29, "CashTokenVal", "SYS83OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(30, "Token1Val", "SYS83OptionToken1Val", S),
        KeyedField<&R::Token2Val>(31, "Token2Val", "SYS83OptionToken2Val", S),
        KeyedField<&R::Level100Val>(32, "Level100Val", "SYS83OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(33, "Level20Val", "SYS83OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(34, "Level1002Val", "SYS83OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(35, "Level10Val", "SYS83OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(36, "TuppenceVal", "SYS83OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(37, "AutoSpeed", "SYS83OptionAutoSpeed", S),
        KeyedField<&R::RS232>(38, "RS232", "SYS83OptionRS232", S),
        KeyedField<&R::FadeTime>(39, "FadeTime", "SYS83OptionFadeTime", S),
        KeyedField<&R::GlowTime>(40, "GlowTime", "SYS83OptionGlowTime", S),
        KeyedField<&R::FPSDefault>(41, "FPSDefault", "SYS83OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(42, "MinDimLevel", "SYS83OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
