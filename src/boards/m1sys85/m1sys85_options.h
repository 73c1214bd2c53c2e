#pragma once
// The M1 and System 85 machine settings. On the M1 the door and refill
// fields name the switch inputs that act as those switches.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::m1sys85 {

struct M1Config {
    int32_t HopperEnable = 0;  // the "Hopper 1" box
    int32_t HopperType = 0;
    int32_t CoinDelay = 0;  // stored only; the window's own box times the coins
    int32_t Spare = 0;      // not in the layout file
    int32_t CashDoor = 0;   // switch number 0-63 of the cash door, 0 none
    int32_t BackDoor = 0;   // switch number 0-63 of the main door, 0 none
    int32_t Refill = 0;     // switch number 0-63 of the refill key, 0 none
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
struct SYS85Config {
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;
    std::array<int32_t, 16> DIPs{};  // stored only; the board reads switch inputs 48-63
    int32_t CoinDelay = 0;           // stored only; the window's own box times the coins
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
    int32_t AvoidDescramble = 0;  // not in the layout file
    int32_t FPSDefault = 0;
    int32_t MinDimLevel = 0;
};

// The fields the layout writer writes, in its order.
std::span<const std::string_view> M1OptionWriteOrder();
std::span<const std::string_view> SYS85OptionWriteOrder();

}  // namespace orvex::m1sys85

namespace orvex::machine {

template <>
struct RecordTraits<m1sys85::M1Config> {
    using R = m1sys85::M1Config;
    static constexpr std::string_view kName = "M1Config";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 29;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::HopperEnable>(0, "HopperEnable", "M1OptionHopperEnable", S),
        KeyedField<&R::HopperType>(1, "HopperType", "M1OptionHopperType", S),
        KeyedField<&R::CoinDelay>(2, "CoinDelay", "M1OptionCoinDelay", S),
        Field<&R::Spare>(3, "Spare"),
        KeyedField<&R::CashDoor>(4, "CashDoor", "M1OptionCashDoor", S),
        KeyedField<&R::BackDoor>(5, "BackDoor", "M1OptionBackDoor", S),
        KeyedField<&R::Refill>(6, "Refill", "M1OptionRefill", S),
        KeyedField<&R::CashToken>(7, "CashToken", "M1OptionCashToken", S),
        KeyedField<&R::Token1>(8, "Token1", "M1OptionToken1", S),
        KeyedField<&R::Token2>(9, "Token2", "M1OptionToken2", S),
        KeyedField<&R::Level100>(10, "Level100", "M1OptionLevel100", S),
        KeyedField<&R::Level20>(11, "Level20", "M1OptionLevel20", S),
        KeyedField<&R::Level1002>(12, "Level1002", "M1OptionLevel1002", S),
        KeyedField<&R::Level10>(13, "Level10", "M1OptionLevel10", S),
        KeyedField<&R::Tuppence>(14, "Tuppence", "M1OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(15, "CashTokenVal", "M1OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(16, "Token1Val", "M1OptionToken1Val", S),
        KeyedField<&R::Token2Val>(17, "Token2Val", "M1OptionToken2Val", S),
        KeyedField<&R::Level100Val>(18, "Level100Val", "M1OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(19, "Level20Val", "M1OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(20, "Level1002Val", "M1OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(21, "Level10Val", "M1OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(22, "TuppenceVal", "M1OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(23, "AutoSpeed", "M1OptionAutoSpeed", S),
        KeyedField<&R::RS232>(24, "RS232", "M1OptionRS232", S),
        KeyedField<&R::FadeTime>(25, "FadeTime", "M1OptionFadeTime", S),
        KeyedField<&R::GlowTime>(26, "GlowTime", "M1OptionGlowTime", S),
        KeyedField<&R::FPSDefault>(27, "FPSDefault", "M1OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(28, "MinDimLevel", "M1OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<m1sys85::SYS85Config> {
    using R = m1sys85::SYS85Config;
    static constexpr std::string_view kName = "SYS85Config";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 44;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::HopperEnable>(0, "HopperEnable", "SYS85OptionHopperEnable", S),
        KeyedField<&R::HopperType>(1, "HopperType", "SYS85OptionHopperType", S),
        KeyedField<&R::DIPs>(2, "DIPs", "SYS85OptionDIPs", S),
        KeyedField<&R::CoinDelay>(18, "CoinDelay", "SYS85OptionCoinDelay", S),
        KeyedField<&R::BackDoor>(19, "BackDoor", "SYS85OptionBackDoor", S),
        KeyedField<&R::Refill>(20, "Refill", "SYS85OptionRefill", S),
        KeyedField<&R::CashToken>(21, "CashToken", "SYS85OptionCashToken", S),
        KeyedField<&R::Token1>(22, "Token1", "SYS85OptionToken1", S),
        KeyedField<&R::Token2>(23, "Token2", "SYS85OptionToken2", S),
        KeyedField<&R::Level100>(24, "Level100", "SYS85OptionLevel100", S),
        KeyedField<&R::Level20>(25, "Level20", "SYS85OptionLevel20", S),
        KeyedField<&R::Level1002>(26, "Level1002", "SYS85OptionLevel1002", S),
        KeyedField<&R::Level10>(27, "Level10", "SYS85OptionLevel10", S),
        KeyedField<&R::Tuppence>(28, "Tuppence", "SYS85OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(29, "CashTokenVal", "SYS85OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(30, "Token1Val", "SYS85OptionToken1Val", S),
        KeyedField<&R::Token2Val>(31, "Token2Val", "SYS85OptionToken2Val", S),
        KeyedField<&R::Level100Val>(32, "Level100Val", "SYS85OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(33, "Level20Val", "SYS85OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(34, "Level1002Val", "SYS85OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(35, "Level10Val", "SYS85OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(36, "TuppenceVal", "SYS85OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(37, "AutoSpeed", "SYS85OptionAutoSpeed", S),
        KeyedField<&R::RS232>(38, "RS232", "SYS85OptionRS232", S),
        KeyedField<&R::FadeTime>(39, "FadeTime", "SYS85OptionFadeTime", S),
        KeyedField<&R::GlowTime>(40, "GlowTime", "SYS85OptionGlowTime", S),
        Field<&R::AvoidDescramble>(41, "AvoidDescramble"),
        KeyedField<&R::FPSDefault>(42, "FPSDefault", "SYS85OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(43, "MinDimLevel", "SYS85OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
