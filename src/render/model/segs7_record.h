#pragma once
// One seven-segment digit (with its point) or a group of eight individually
// placed LEDs. Slot i of the per-segment arrays is, for a digit, the point
// (slot 0) or the bar driven by bit 7 - i of a segment byte; for a group, LED i.

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

inline constexpr int32_t kSegs7Count = 40;
inline constexpr int32_t kSegs7Slots = 8;

using SlotArray = std::array<int32_t, kSegs7Slots>;

struct Segs7Record {
    float Segs7X = 0.0f;  // digit rectangle
    float Segs7Y = 0.0f;
    int32_t Segs7H = 0;
    int32_t Segs7W = 0;
    SlotArray Segs7X2{};  // per LED rectangle
    SlotArray Segs7Y2{};
    SlotArray Segs7H2{};
    SlotArray Segs7W2{};
    SlotArray Segs7BG{};       // per LED Back On layer 0-3
    int32_t Segs7Visible = 0;  // a Segs7Kind
    int32_t Segs7BackBright = 0;
    int32_t Segs7GlassBright = 0;
    int32_t Segs7GlassExtN = 0;
    int32_t Segs7GlassExtE = 0;
    int32_t Segs7GlassExtS = 0;
    int32_t Segs7GlassExtW = 0;
    SlotArray Segs7SegBright{};       // live: drawing brightness of each slot
    SlotArray Segs7SegLit{};          // live: slot driven by the boards' segment writes
    SlotArray Segs7SegLevel{};        // live: level from the segment brightness rule
    SlotArray Segs7SegPrevLevel{};    // live: Segs7SegLevel of the previous frame
    SlotArray Segs7SegStoredLevel{};  // live: kept by the brightness rule while dark
    SlotArray Segs7SegOnTimeHeld{};   // live: driven time of the last lit period
    SlotArray Segs7SegOnTime{};       // live: hold counter or driven-time accumulator
    SlotArray Segs7SegOffTime{};      // live: time since last driven
    SlotArray Segs7SpareA{};          // carried by saved states only
    SlotArray Segs7SpareB{};          // carried by saved states only
    SlotArray Segs7AsLamp{};          // per LED; carried and shown by the designer
    SlotArray Segs7Blendable{};       // per LED LampBlendMode
    SlotArray Segs7Transparency{};    // per LED alpha test
    int32_t Segs7Selected = 0;        // live: record selected in edit mode
    SlotArray Segs7LedSelected{};     // live: LED selected in edit mode
};

enum class Segs7Kind : int32_t { Hidden = 0, SevenSeg = 1, SingleLEDs = 2 };
inline constexpr std::array<std::string_view, 3> Segs7KindNames = {"Hidden", "7 Seg Display",
                                                                   "Single LEDs"};

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::Segs7Record> {
    using R = render::Segs7Record;
    static constexpr std::string_view kName = "Segs7Record";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Instance;
    static constexpr int32_t kCellCount = 164;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t C = FieldFlag::Cleared;
    static constexpr uint8_t SC = S | C;
    static constexpr auto kFields = std::array{
        Field<&R::Segs7X>(0, "Segs7X", SC),
        Field<&R::Segs7Y>(1, "Segs7Y", SC),
        Field<&R::Segs7H>(2, "Segs7H", SC),
        Field<&R::Segs7W>(3, "Segs7W", SC),
        Field<&R::Segs7X2>(4, "Segs7X2", SC),
        Field<&R::Segs7Y2>(12, "Segs7Y2", SC),
        Field<&R::Segs7H2>(20, "Segs7H2", SC),
        Field<&R::Segs7W2>(28, "Segs7W2", SC),
        Field<&R::Segs7BG>(36, "Segs7BG", S),
        Field<&R::Segs7Visible>(44, "Segs7Visible", SC),
        Field<&R::Segs7BackBright>(45, "Segs7BackBright", SC),
        Field<&R::Segs7GlassBright>(46, "Segs7GlassBright", SC),
        Field<&R::Segs7GlassExtN>(47, "Segs7GlassExtN", SC),
        Field<&R::Segs7GlassExtE>(48, "Segs7GlassExtE", SC),
        Field<&R::Segs7GlassExtS>(49, "Segs7GlassExtS", SC),
        Field<&R::Segs7GlassExtW>(50, "Segs7GlassExtW", SC),
        Field<&R::Segs7SegBright>(51, "Segs7SegBright"),
        Field<&R::Segs7SegLit>(59, "Segs7SegLit", C),
        Field<&R::Segs7SegLevel>(67, "Segs7SegLevel"),
        Field<&R::Segs7SegPrevLevel>(75, "Segs7SegPrevLevel"),
        Field<&R::Segs7SegStoredLevel>(83, "Segs7SegStoredLevel"),
        Field<&R::Segs7SegOnTimeHeld>(91, "Segs7SegOnTimeHeld"),
        Field<&R::Segs7SegOnTime>(99, "Segs7SegOnTime", C),
        Field<&R::Segs7SegOffTime>(107, "Segs7SegOffTime"),
        Field<&R::Segs7SpareA>(115, "Segs7SpareA"),
        Field<&R::Segs7SpareB>(123, "Segs7SpareB"),
        Field<&R::Segs7AsLamp>(131, "Segs7AsLamp", SC),
        Field<&R::Segs7Blendable>(139, "Segs7Blendable", S),
        Field<&R::Segs7Transparency>(147, "Segs7Transparency", S),
        Field<&R::Segs7Selected>(155, "Segs7Selected", C),
        Field<&R::Segs7LedSelected>(156, "Segs7LedSelected"),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
