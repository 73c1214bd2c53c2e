#pragma once
// What Layout.gam carries besides the layout model, the machine I/O records
// and the MPU4's own settings: the profiles with their ROM names, the sound
// ROM names, the statistics parameters, the reel editor's band geometry and
// the option records of the boards other than the MPU4. LayoutTargets names
// every place the reader fills and the writer reads, wherever it lives.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "boards/m1sys85/m1sys85_options.h"
#include "boards/mpu3sys83/mpu3sys83_options.h"
#include "boards/mpu4/mpu4_board.h"
#include "boards/mpu4/mpu4_config.h"
#include "boards/mpu4/mpu4_options.h"
#include "boards/scorpion/scorpion_options.h"
#include "core/common/tech_type.h"
#include "machine/io_records.h"
#include "machine/record_fields.h"
#include "render/model/layout_model.h"

namespace orvex::emulator {
class Emulator;
}

namespace orvex::layoutfiles {

inline constexpr int32_t kRomSlots = 4;

// One of the layout's 16 profiles: its name and its program and dot-matrix
// ROM names. Its price keys are kept for every board
// (boards::PriceKeyChoices).
struct LayoutProfile {
    std::string DecalName;
    std::array<std::string, kRomSlots> ProRom{};  // empty = free slot
    std::array<std::string, kRomSlots> DotRom{};
};

// The sound ROM names. The synthesiser choice and the serial feed live with
// the MPU4 (MPU4SoundSettings), which reads them.
struct LayoutSoundSettings {
    std::array<std::string, kRomSlots> SndRom{};
};

// Date-times are days since 1899-12-30 with the time of day as the fraction.
using DateTime = double;

// The statistics values the layout carries, and the machine short-term
// period that a layout load restarts.
struct LayoutStatistics {
    int32_t StatsPopIn = 0;  // price of play in pence
    int32_t StatsPercentIn = 0;
    int32_t StatsJackpotIn = 0;
    DateTime MLPreviousTime = 0.0;  // machine long-term time of the earlier sessions
    DateTime ShortTermStart = 0.0;
    DateTime ShortTermSessionTime = 0.0;
    float ShortTermCashIn = 0.0f;
    float ShortTermCashOut = 0.0f;
    float ShortTermTokenIn = 0.0f;
    float ShortTermTokenOut = 0.0f;
};

// The reel editor's band geometry of one reel.
struct ReelBandGeometry {
    int32_t NumSymbols = 0;
    int32_t SymbolHeight = 0;
    int32_t SymbolWidth = 0;
    int32_t LampMaskHeight = 0;
    int32_t LampMaskWidth = 0;
};

// The layout data that has no other owner yet.
struct LayoutFileData {
    std::array<LayoutProfile, machine::kProfileCount> Profiles{};
    LayoutSoundSettings Sound;
    LayoutStatistics Stats;
    std::array<ReelBandGeometry, render::kReelCount> BandGeometry{};
};

// Everything Layout.gam reads into and writes from.
struct LayoutTargets {
    core::TechType& CurrentTech;
    // 0 when no platform is forced, else the forced TechType + 1.
    int32_t ForcedTech;
    render::LayoutModel& Layout;
    machine::SwitchMatrix& Switches;
    machine::MeterTable& Meters;
    machine::SolenoidTable& Solenoids;
    mpu4::MPU4Options& MPU4;
    mpu4::MPU4SoundSettings& MPU4Sound;
    boards::PriceKeyChoices& MPU4Keys;
    mpu3sys83::MPU3Options& MPU3;
    mpu3sys83::SYS83Options& SYS83;
    mpu3sys83::SYS83DipPorts& SYS83Dips;
    scorpion::Scorp2Config& Scorp2;
    scorpion::Scorp1Config& Scorp1;
    m1sys85::M1Config& M1;
    m1sys85::SYS85Config& SYS85;
    LayoutFileData& Data;
};

LayoutTargets TargetsOf(emulator::Emulator& emulator, LayoutFileData& data, int32_t forcedTech);

}  // namespace orvex::layoutfiles

namespace orvex::machine {

template <>
struct RecordTraits<layoutfiles::LayoutProfile> {
    using R = layoutfiles::LayoutProfile;
    static constexpr std::string_view kName = "LayoutProfile";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 9;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t SN = S | FieldFlag::NullText;
    static constexpr auto kFields = std::array{
        Field<&R::DecalName>(0, "DecalName", S),
        Field<&R::ProRom>(1, "ProRom", SN),
        Field<&R::DotRom>(5, "DotRom", SN),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<layoutfiles::LayoutSoundSettings> {
    using R = layoutfiles::LayoutSoundSettings;
    static constexpr std::string_view kName = "LayoutSoundSettings";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 4;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        Field<&R::SndRom>(0, "SndRom", S | FieldFlag::NullText),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<mpu4::MPU4SoundSettings> {
    using R = mpu4::MPU4SoundSettings;
    static constexpr std::string_view kName = "MPU4SoundSettings";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 2;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        Field<&R::SoundSynthType>(0, "SoundSynthType", S),
        Field<&R::SoundAlternate>(1, "SoundAlternate", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

// "DecalStake, p, v": the profile is the slot of the per-profile arrays.
template <>
struct RecordTraits<boards::PriceKeyChoices> {
    using R = boards::PriceKeyChoices;
    static constexpr std::string_view kName = "MPU4KeyChoices";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 3 * kProfileCount;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        Field<&R::DecalStake>(0, "DecalStake", S),
        Field<&R::DecalPrize>(kProfileCount, "DecalPrize", S),
        Field<&R::DecalPercent>(2 * kProfileCount, "DecalPercent", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

// MLPreviousTime is a date-time with rules of its own; the other keys are
// plain Integers.
template <>
struct RecordTraits<layoutfiles::LayoutStatistics> {
    using R = layoutfiles::LayoutStatistics;
    static constexpr std::string_view kName = "LayoutStatistics";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 13;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        Field<&R::StatsPopIn>(0, "StatsPopIn", S),
        Field<&R::StatsPercentIn>(1, "StatsPercentIn", S),
        Field<&R::StatsJackpotIn>(2, "StatsJackpotIn", S),
        Field<&R::MLPreviousTime>(3, "MLPreviousTime"),
        Field<&R::ShortTermStart>(5, "ShortTermStart"),
        Field<&R::ShortTermSessionTime>(7, "ShortTermSessionTime"),
        Field<&R::ShortTermCashIn>(9, "ShortTermCashIn"),
        Field<&R::ShortTermCashOut>(10, "ShortTermCashOut"),
        Field<&R::ShortTermTokenIn>(11, "ShortTermTokenIn"),
        Field<&R::ShortTermTokenOut>(12, "ShortTermTokenOut"),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<layoutfiles::ReelBandGeometry> {
    using R = layoutfiles::ReelBandGeometry;
    static constexpr std::string_view kName = "ReelBandGeometry";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 5;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr auto kFields = std::array{
        KeyedField<&R::NumSymbols>(0, "NumSymbols", "ReelEditNumSymbols", S),
        KeyedField<&R::SymbolHeight>(1, "SymbolHeight", "ReelEditH", S),
        KeyedField<&R::SymbolWidth>(2, "SymbolWidth", "ReelEditW", S),
        KeyedField<&R::LampMaskHeight>(3, "LampMaskHeight", "ReelEditMaskH", S),
        KeyedField<&R::LampMaskWidth>(4, "LampMaskWidth", "ReelEditMaskW", S),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
