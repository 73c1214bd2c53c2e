#pragma once
// The machine I/O records every board shares: the switch matrix the machine's
// program reads, the meter and payout-solenoid tables it drives, the meter
// pulse timers, the lamp-multiplex state and the run-control values of the
// board loops. The per-profile tables keep the element numbering of the
// stored formats: element = input or output number x 16 + profile.

#include <array>
#include <cstdint>
#include <string>

#include "machine/record_fields.h"

namespace orvex::machine {

inline constexpr int32_t kProfileCount = 16;
inline constexpr int32_t kSwitchCount = 64;
// DIP switch i (0-15) is switch input kFirstDipSwitch + i.
inline constexpr int32_t kFirstDipSwitch = 48;
inline constexpr int32_t kMeterCount = 16;
inline constexpr int32_t kSolenoidCount = 16;

// One switch input of one profile.
struct SwitchRecord {
    int32_t State = 0;   // 1 while the switch is closed
    int32_t Strobe = 0;  // switch number div 8: the column that carries it
    int32_t Bit = 0;     // switch number mod 8: its bit in the column
    std::string Name;    // caption; empty when it has none
};

// One meter output of one profile.
struct MeterRecord {
    int32_t MeterEnable = 0;     // 255 when a meter kind is assigned
    int32_t MeterLevel = 0;      // coil drive as last written (non-zero = driven)
    int32_t MeterPrevLevel = 0;  // previous MeterLevel, for edge detection
    int32_t MeterValue = 0;      // pulses counted
    int32_t MeterMulti = 0;      // carried with the layout only
    int32_t MeterSelect = 0;     // the meter kind (MPU4MeterKind on the MPU4); 0 none
};

// One coin-payout output of one profile.
struct CoinRecord {
    int32_t CoinEnabled = 0;    // 255 when a coin is assigned
    int32_t CoinLevel = 0;      // payout solenoid drive bit as last written
    int32_t CoinPrevLevel = 0;  // previous CoinLevel
    int32_t CoinActive = 0;     // 1 while the solenoid is driven
    int32_t CoinPayValue = 0;   // carried with the layout only
    int32_t CoinsPaid = 0;      // coins paid out through this output
    int32_t CoinSelect = 0;     // the coin kind (MPU4SolenoidCoin on the MPU4); 0 none
};

// A table of records per input or output and profile. Element n x 16 + p is
// input n of profile p, as the layout file and the saved states number them.
template <class Rec, int32_t Count>
struct ProfileTable {
    static constexpr int32_t kCount = Count;
    static constexpr int32_t kElements = Count * kProfileCount;

    static constexpr bool InRange(int32_t n, int32_t profile) {
        return n >= 0 && n < Count && profile >= 0 && profile < kProfileCount;
    }
    static constexpr int32_t Element(int32_t n, int32_t profile) {
        return n * kProfileCount + profile;
    }

    // For indexes the program itself computes; both must be in range.
    Rec& At(int32_t n, int32_t profile) {
        return Elements[static_cast<size_t>(Element(n, profile))];
    }
    const Rec& At(int32_t n, int32_t profile) const {
        return Elements[static_cast<size_t>(Element(n, profile))];
    }
    // For indexes from outside input (layout files, saved states, windows):
    // nullptr when either is out of range.
    Rec* Find(int32_t n, int32_t profile) {
        return InRange(n, profile) ? &At(n, profile) : nullptr;
    }

    std::array<Rec, static_cast<size_t>(kElements)> Elements{};
};

// 64 switch inputs x 16 profiles; inputs 48-63 are the DIP switches. The
// boards present switch s as bit (s mod 8) of switch column s div 8.
struct SwitchMatrix : ProfileTable<SwitchRecord, kSwitchCount> {
    // The emulator clear: every switch of every profile open and unnamed.
    void Clear();
    // Sets Strobe and Bit of switches 0-63 of one profile (the boards'
    // peripheral set-up does this for the current profile only).
    void SetStrobesAndBits(int32_t profile);
};

using MeterTable = ProfileTable<MeterRecord, kMeterCount>;
using SolenoidTable = ProfileTable<CoinRecord, kSolenoidCount>;

// Per meter 0-15: whether a pulse on it is being timed and the pulse's age.
struct MeterPulseTimers {
    std::array<int32_t, kMeterCount> MeterPulseActive{};
    std::array<int32_t, kMeterCount> MeterPulseTimer{};

    void Clear() { *this = MeterPulseTimers{}; }
};

// The lamp-multiplex state shared by all boards.
struct LampStrobe {
    static constexpr int32_t kSlots = 32;
    // StrobeOnTime above this lights the strobe (StrobeLit = 255).
    static constexpr int32_t kLitOnTime = 30000;
    static constexpr int32_t kMaxOnTime = 10000000;

    int32_t CurrentStrobe = 0;   // lamp column now selected, 0-7
    int32_t PreviousStrobe = 0;  // CurrentStrobe before the last change
    int32_t StrobeBase = 0;      // CurrentStrobe x 8
    // Per strobe slot: 0-7 bank 0, 8-15 bank 1, 16-23 the lamp extenders.
    std::array<int32_t, kSlots> DriveByte{};
    std::array<int32_t, kSlots> LatchedByte{};
    // Cycles since each lamp bank was integrated: bank 0, bank 1, extender
    // bank, second extender bank.
    std::array<int32_t, 4> StrobeCycles{};
    std::array<int32_t, kSlots> StrobeOnTime{};
    std::array<int32_t, kSlots> StrobeLit{};
    int32_t LastStrobeChange = 0;
    int32_t ThisStrobeChange = 0;
    int32_t StrobeSpan = 0;
    int32_t LastLitOnTime = 0;
    int32_t ExtenderClock = 0;
    int32_t PrevExtenderClock = 0;

    void Clear() { *this = LampStrobe{}; }
};

// Run control shared by the board loops and their windows.
struct RunControl {
    int32_t CyclesPerFrame = 0;  // emulated cycles between two frame refreshes
    int32_t AutoSpeed = 0;       // live automatic-speed switch, 0/1
    int32_t SingleStep = 0;      // debugger step: run one instruction and return
    int32_t CoinPulseLeft = 0;   // remaining cycles of the current coin-input pulse
    // Source of the interrupt being taken: MPU4IrqSource on the MPU4, the
    // other boards' own values elsewhere.
    int32_t IrqSource = 0;
};

// The automatic-speed ladder keeps CyclesPerFrame within these bounds.
inline constexpr int32_t kMinCyclesPerFrame = 100;
inline constexpr int32_t kMaxCyclesPerFrame = 240000;
// The longest frame any setting gives: one frame a second on the fastest
// (2 MHz) board. A slice runs a frame, so a longer one would hold the
// window for more than a second.
inline constexpr int32_t kLongestFrame = 2000000;
static_assert(kLongestFrame >= kMaxCyclesPerFrame);

template <>
struct RecordTraits<SwitchRecord> {
    static constexpr std::string_view kName = "SwitchRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::ProfileAndInstance;
    static constexpr int32_t kCellCount = 4;
    static constexpr auto kFields = std::array{
        KeyedField<&SwitchRecord::State>(0, "State", "SwitchVal",
                                         FieldFlag::Stored | FieldFlag::Cleared),
        Field<&SwitchRecord::Strobe>(1, "Strobe"),
        Field<&SwitchRecord::Bit>(2, "Bit"),
        KeyedField<&SwitchRecord::Name>(
            3, "Name", "SwitchCaption",
            FieldFlag::Stored | FieldFlag::Cleared | FieldFlag::NullText),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<MeterRecord> {
    static constexpr std::string_view kName = "MeterRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::ProfileAndInstance;
    static constexpr int32_t kCellCount = 6;
    static constexpr auto kFields = std::array{
        Field<&MeterRecord::MeterEnable>(0, "MeterEnable", FieldFlag::Stored),
        Field<&MeterRecord::MeterLevel>(1, "MeterLevel"),
        Field<&MeterRecord::MeterPrevLevel>(2, "MeterPrevLevel"),
        Field<&MeterRecord::MeterValue>(3, "MeterValue", FieldFlag::Stored),
        Field<&MeterRecord::MeterMulti>(4, "MeterMulti", FieldFlag::Stored),
        Field<&MeterRecord::MeterSelect>(5, "MeterSelect", FieldFlag::Stored),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

template <>
struct RecordTraits<CoinRecord> {
    static constexpr std::string_view kName = "CoinRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::ProfileAndInstance;
    static constexpr int32_t kCellCount = 7;
    static constexpr auto kFields = std::array{
        Field<&CoinRecord::CoinEnabled>(0, "CoinEnabled", FieldFlag::Stored),
        Field<&CoinRecord::CoinLevel>(1, "CoinLevel"),
        Field<&CoinRecord::CoinPrevLevel>(2, "CoinPrevLevel"),
        Field<&CoinRecord::CoinActive>(3, "CoinActive"),
        Field<&CoinRecord::CoinPayValue>(4, "CoinPayValue", FieldFlag::Stored),
        Field<&CoinRecord::CoinsPaid>(5, "CoinsPaid", FieldFlag::Stored),
        Field<&CoinRecord::CoinSelect>(6, "CoinSelect", FieldFlag::Stored),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
