#pragma once
// The MPU4 machine settings and the MPU4-only values of the shared I/O
// records: meter kinds, payout coins, interrupt sources and the run flags.

#include <array>
#include <cstdint>
#include <string_view>

#include "boards/common/run_flags.h"
#include "machine/record_fields.h"

namespace orvex::mpu4 {

// `MeterRecord.MeterSelect` on the MPU4.
enum class MPU4MeterKind : int32_t {
    None = 0,
    CashIn = 1,
    CashOut = 2,
    TokenIn = 3,
    TokenOut = 4,
    Refill = 5,
    VTP = 6,
};

// `CoinRecord.CoinSelect` on the MPU4.
enum class MPU4SolenoidCoin : int32_t {
    None = 0,
    Coin2p = 1,
    Coin10p = 2,
    Coin20p = 3,
    Coin50p = 4,
    CoinPound = 5,
    Token10p = 6,
    Token20p = 7,
    Token20p2 = 8,
};

// `RunControl.IrqSource` on the MPU4.
enum class MPU4IrqSource : int32_t {
    None = 0,
    MainBoardPIA = 1,
    SoundBoardPIA = 2,
    PTM1 = 3,
    PTM2 = 4,
};

using MPU4RunFlags = boards::RunFlags;

// The MPU4 machine settings, one record of 32-bit fields in record order.
// Every field but PrizeEnable travels in the layout file under "Option" and
// its name.
struct MPU4Options {
    int32_t HopperEnable = 0;
    int32_t HopperType = 0;  // hopper model: list index + 1, 0 when hoppers are off
    int32_t LampExtender = 0;
    int32_t Seg7Extender = 0;
    // [0]: 0, 1, 2 for 4, 5 or 6 reels; [1]: the extra reels' drive.
    std::array<int32_t, 2> ReelExtender{};
    int32_t PrizeEnable = 0;  // never stored in the layout: 0 after start
    int32_t Link7 = 0;        // 1 when the "LK7A/B" box is unticked
    int32_t CoinDelay = 0;    // coin-input pulse length in cycles
    int32_t CashDoor = 0;
    int32_t BackDoor = 0;
    int32_t Refill = 0;
    int32_t MarsType = 0;  // 0 "Parallel", 1 "B.C.O"
    int32_t AutoSpeed = 0;
    int32_t RS232 = 0;
    int32_t AltBank = 0;
    int32_t FlipBank = 0;
    int32_t FlipBank2 = 0;
    int32_t AuxInv1 = 0;
    int32_t AuxInv2 = 0;
    int32_t FadeTime = 0;
    int32_t GlowTime = 0;
    int32_t MuxDrive = 0;
    int32_t FPSDefault = 0;  // emulated frames per second; 0 counts as 60
    int32_t LinkGameEnable = 0;
    int32_t LinkGameIdent = 0;
    int32_t MinDimLevel = 0;
    // Four switch numbers per S10 coin mechanism: two "In", then two "Out".
    std::array<int32_t, 12> S10Switches{};
    std::array<int32_t, 3> S10Delay{};  // cycles, one per mechanism
};

// The MPU4 processor clock the frame length is derived from.
inline constexpr int32_t kMPU4CyclesPerSecond = 1720000;

// CyclesPerFrame for a frames-per-second setting: 1,720,000 / fps, the
// division truncating; 0 counts as 60 frames per second.
int32_t MPU4CyclesPerFrame(int32_t fpsDefault);

}  // namespace orvex::mpu4

namespace orvex::machine {

template <>
struct RecordTraits<mpu4::MPU4Options> {
    using O = mpu4::MPU4Options;
    static constexpr std::string_view kName = "MPU4Options";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 42;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&O::HopperEnable>(0, "HopperEnable", "OptionHopperEnable", S),
        KeyedField<&O::HopperType>(1, "HopperType", "OptionHopperType", S),
        KeyedField<&O::LampExtender>(2, "LampExtender", "OptionLampExtender", S),
        KeyedField<&O::Seg7Extender>(3, "Seg7Extender", "OptionSeg7Extender", S),
        KeyedField<&O::ReelExtender>(4, "ReelExtender", "OptionReelExtender", S),
        Field<&O::PrizeEnable>(6, "PrizeEnable"),
        KeyedField<&O::Link7>(7, "Link7", "OptionLink7", S),
        KeyedField<&O::CoinDelay>(8, "CoinDelay", "OptionCoinDelay", S),
        KeyedField<&O::CashDoor>(9, "CashDoor", "OptionCashDoor", S),
        KeyedField<&O::BackDoor>(10, "BackDoor", "OptionBackDoor", S),
        KeyedField<&O::Refill>(11, "Refill", "OptionRefill", S),
        KeyedField<&O::MarsType>(12, "MarsType", "OptionMarsType", S),
        KeyedField<&O::AutoSpeed>(13, "AutoSpeed", "OptionAutoSpeed", S),
        KeyedField<&O::RS232>(14, "RS232", "OptionRS232", S),
        KeyedField<&O::AltBank>(15, "AltBank", "OptionAltBank", S),
        KeyedField<&O::FlipBank>(16, "FlipBank", "OptionFlipBank", S),
        KeyedField<&O::FlipBank2>(17, "FlipBank2", "OptionFlipBank2", S),
        KeyedField<&O::AuxInv1>(18, "AuxInv1", "OptionAuxInv1", S),
        KeyedField<&O::AuxInv2>(19, "AuxInv2", "OptionAuxInv2", S),
        KeyedField<&O::FadeTime>(20, "FadeTime", "OptionFadeTime", S),
        KeyedField<&O::GlowTime>(21, "GlowTime", "OptionGlowTime", S),
        KeyedField<&O::MuxDrive>(22, "MuxDrive", "OptionMuxDrive", S),
        KeyedField<&O::FPSDefault>(23, "FPSDefault", "OptionFPSDefault", S),
        KeyedField<&O::LinkGameEnable>(24, "LinkGameEnable", "OptionLinkGameEnable", S),
        KeyedField<&O::LinkGameIdent>(25, "LinkGameIdent", "OptionLinkGameIdent", S),
        KeyedField<&O::MinDimLevel>(26, "MinDimLevel", "OptionMinDimLevel", S),
        KeyedField<&O::S10Switches>(27, "S10Switches", "OptionS10Switches", S),
        KeyedField<&O::S10Delay>(39, "S10Delay", "OptionS10Delay", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
