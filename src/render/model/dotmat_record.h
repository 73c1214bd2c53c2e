#pragma once
// The dot-matrix display component, drawn from the dot-matrix board's 21 rows
// of 65 dots on Scorpion 2 layouts.

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

inline constexpr int32_t kDotMatRows = 21;
inline constexpr int32_t kDotMatColumns = 65;

struct DotMatRecord {
    float DotMatX = 0.0f;  // canvas x of the first dot
    float DotMatY = 0.0f;
    int32_t DotMatH = 0;       // vertical pitch of one dot
    int32_t DotMatW = 0;       // horizontal pitch of one dot
    int32_t DotMatBorder = 0;  // pixels left dark between neighbouring dots
    int32_t DotMatVisible = 0;
    int32_t DotMatColour = 0;  // written to the file; nothing sets or reads it
    int32_t DotMatColourR = 0;
    int32_t DotMatColourG = 0;
    int32_t DotMatColourB = 0;
    int32_t DotMatGlassColourR = 0;
    int32_t DotMatGlassColourG = 0;
    int32_t DotMatGlassColourB = 0;
    int32_t DotMatSelected = 0;  // live: selected in edit mode
    int32_t DotMatGlassH = 0;    // glass margin above and below the dots
    int32_t DotMatGlassW = 0;    // glass margin left and right
};

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::DotMatRecord> {
    using R = render::DotMatRecord;
    static constexpr std::string_view kName = "DotMatRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::Empty;
    static constexpr int32_t kCellCount = 16;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t C = FieldFlag::Cleared;
    static constexpr uint8_t SC = S | C;
    static constexpr auto kFields = std::array{
        Field<&R::DotMatX>(0, "DotMatX", SC),
        Field<&R::DotMatY>(1, "DotMatY", SC),
        Field<&R::DotMatH>(2, "DotMatH", SC),
        Field<&R::DotMatW>(3, "DotMatW", SC),
        Field<&R::DotMatBorder>(4, "DotMatBorder", SC),
        Field<&R::DotMatVisible>(5, "DotMatVisible", SC),
        Field<&R::DotMatColour>(6, "DotMatColour", FieldFlag::WriteOnly | C),
        Field<&R::DotMatColourR>(7, "DotMatColourR", SC),
        Field<&R::DotMatColourG>(8, "DotMatColourG", SC),
        Field<&R::DotMatColourB>(9, "DotMatColourB", SC),
        Field<&R::DotMatGlassColourR>(10, "DotMatGlassColourR", S),
        Field<&R::DotMatGlassColourG>(11, "DotMatGlassColourG", S),
        Field<&R::DotMatGlassColourB>(12, "DotMatGlassColourB", S),
        Field<&R::DotMatSelected>(13, "DotMatSelected", C),
        Field<&R::DotMatGlassH>(14, "DotMatGlassH", SC),
        Field<&R::DotMatGlassW>(15, "DotMatGlassW", SC),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
