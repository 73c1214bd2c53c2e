#pragma once
// The Scorpion 2 and Scorpion 1 machine settings. Both boards keep their
// fields in the same order; each has its own key prefix, and the Scorpion 1
// has no key for UseDisplayPort. The coin-mechanism entries are stored and
// saved only.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::scorpion {

// One field list for both boards; the board number keeps the two records
// apart, since each has its own descriptor table and keys.
template <int Board>
struct ScorpConfig {
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;
    int32_t CoinDelay = 0;  // stored only; the window's own box times the coins
    int32_t Spare = 0;      // not in the layout file
    int32_t CashDoor = 0;
    int32_t BackDoor = 0;
    int32_t Refill = 0;
    int32_t MDM = 0;  // Scorpion 2: "Scramble" "Disable"; Scorpion 1: "MDM" "Enable"
    int32_t UseDisplayPort =
        0;  // Scorpion 2: 0 "Manual", 1 "Display Port"; unused on the Scorpion 1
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

using Scorp2Config = ScorpConfig<2>;
// The Scorpion 1 keeps the same fields; UseDisplayPort is unused.
using Scorp1Config = ScorpConfig<1>;

// The fields the layout writer writes, in its order.
std::span<const std::string_view> Scorp2OptionWriteOrder();
std::span<const std::string_view> Scorp1OptionWriteOrder();

}  // namespace orvex::scorpion

namespace orvex::machine {

template <>
struct RecordTraits<scorpion::Scorp2Config> {
    using R = scorpion::Scorp2Config;
    static constexpr std::string_view kName = "Scorp2Config";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 31;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::HopperEnable>(0, "HopperEnable", "Scorp2OptionHopperEnable", S),
        KeyedField<&R::HopperType>(1, "HopperType", "Scorp2OptionHopperType", S),
        KeyedField<&R::CoinDelay>(2, "CoinDelay", "Scorp2OptionCoinDelay", S),
        Field<&R::Spare>(3, "Spare"),
        KeyedField<&R::CashDoor>(4, "CashDoor", "Scorp2OptionCashDoor", S),
        KeyedField<&R::BackDoor>(5, "BackDoor", "Scorp2OptionBackDoor", S),
        KeyedField<&R::Refill>(6, "Refill", "Scorp2OptionRefill", S),
        KeyedField<&R::MDM>(7, "MDM", "Scorp2OptionMDM", S),
        KeyedField<&R::UseDisplayPort>(8, "UseDisplayPort", "Scorp2OptionUseDisplayPort", S),
        KeyedField<&R::CashToken>(9, "CashToken", "Scorp2OptionCashToken", S),
        KeyedField<&R::Token1>(10, "Token1", "Scorp2OptionToken1", S),
        KeyedField<&R::Token2>(11, "Token2", "Scorp2OptionToken2", S),
        KeyedField<&R::Level100>(12, "Level100", "Scorp2OptionLevel100", S),
        KeyedField<&R::Level20>(13, "Level20", "Scorp2OptionLevel20", S),
        KeyedField<&R::Level1002>(14, "Level1002", "Scorp2OptionLevel1002", S),
        KeyedField<&R::Level10>(15, "Level10", "Scorp2OptionLevel10", S),
        KeyedField<&R::Tuppence>(16, "Tuppence", "Scorp2OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(17, "CashTokenVal", "Scorp2OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(18, "Token1Val", "Scorp2OptionToken1Val", S),
        KeyedField<&R::Token2Val>(19, "Token2Val", "Scorp2OptionToken2Val", S),
        KeyedField<&R::Level100Val>(20, "Level100Val", "Scorp2OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(21, "Level20Val", "Scorp2OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(22, "Level1002Val", "Scorp2OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(23, "Level10Val", "Scorp2OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(24, "TuppenceVal", "Scorp2OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(25, "AutoSpeed", "Scorp2OptionAutoSpeed", S),
        KeyedField<&R::RS232>(26, "RS232", "Scorp2OptionRS232", S),
        KeyedField<&R::FadeTime>(27, "FadeTime", "Scorp2OptionFadeTime", S),
        KeyedField<&R::GlowTime>(28, "GlowTime", "Scorp2OptionGlowTime", S),
        KeyedField<&R::FPSDefault>(29, "FPSDefault", "Scorp2OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(30, "MinDimLevel", "Scorp2OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<scorpion::Scorp1Config> {
    using R = scorpion::Scorp1Config;
    static constexpr std::string_view kName = "Scorp1Config";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 31;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::HopperEnable>(0, "HopperEnable", "Scorp1OptionHopperEnable", S),
        KeyedField<&R::HopperType>(1, "HopperType", "Scorp1OptionHopperType", S),
        KeyedField<&R::CoinDelay>(2, "CoinDelay", "Scorp1OptionCoinDelay", S),
        Field<&R::Spare>(3, "Spare"),
        KeyedField<&R::CashDoor>(4, "CashDoor", "Scorp1OptionCashDoor", S),
        KeyedField<&R::BackDoor>(5, "BackDoor", "Scorp1OptionBackDoor", S),
        KeyedField<&R::Refill>(6, "Refill", "Scorp1OptionRefill", S),
        KeyedField<&R::MDM>(7, "MDM", "Scorp1OptionMDM", S),
        Field<&R::UseDisplayPort>(8, "UseDisplayPort"),
        KeyedField<&R::CashToken>(9, "CashToken", "Scorp1OptionCashToken", S),
        KeyedField<&R::Token1>(10, "Token1", "Scorp1OptionToken1", S),
        KeyedField<&R::Token2>(11, "Token2", "Scorp1OptionToken2", S),
        KeyedField<&R::Level100>(12, "Level100", "Scorp1OptionLevel100", S),
        KeyedField<&R::Level20>(13, "Level20", "Scorp1OptionLevel20", S),
        KeyedField<&R::Level1002>(14, "Level1002", "Scorp1OptionLevel1002", S),
        KeyedField<&R::Level10>(15, "Level10", "Scorp1OptionLevel10", S),
        KeyedField<&R::Tuppence>(16, "Tuppence", "Scorp1OptionTuppence", S),
        KeyedField<&R::CashTokenVal>(17, "CashTokenVal", "Scorp1OptionCashTokenVal", S),
        KeyedField<&R::Token1Val>(18, "Token1Val", "Scorp1OptionToken1Val", S),
        KeyedField<&R::Token2Val>(19, "Token2Val", "Scorp1OptionToken2Val", S),
        KeyedField<&R::Level100Val>(20, "Level100Val", "Scorp1OptionLevel100Val", S),
        KeyedField<&R::Level20Val>(21, "Level20Val", "Scorp1OptionLevel20Val", S),
        KeyedField<&R::Level1002Val>(22, "Level1002Val", "Scorp1OptionLevel1002Val", S),
        KeyedField<&R::Level10Val>(23, "Level10Val", "Scorp1OptionLevel10Val", S),
        KeyedField<&R::TuppenceVal>(24, "TuppenceVal", "Scorp1OptionTuppenceVal", S),
        KeyedField<&R::AutoSpeed>(25, "AutoSpeed", "Scorp1OptionAutoSpeed", S),
        KeyedField<&R::RS232>(26, "RS232", "Scorp1OptionRS232", S),
        KeyedField<&R::FadeTime>(27, "FadeTime", "Scorp1OptionFadeTime", S),
        KeyedField<&R::GlowTime>(28, "GlowTime", "Scorp1OptionGlowTime", S),
        KeyedField<&R::FPSDefault>(29, "FPSDefault", "Scorp1OptionFPSDefault", S),
        KeyedField<&R::MinDimLevel>(30, "MinDimLevel", "Scorp1OptionMinDimLevel", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
