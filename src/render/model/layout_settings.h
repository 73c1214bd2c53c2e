#pragma once
// The loaded layout's own values. They are single named values rather than
// a record of cells; the table below gives them a fixed order so that the
// layout reader and writer can walk them like the records. The layout's
// platform is not here: the key "TechSelect" sets `CurrentTech`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

struct LayoutSettings {
    std::string LayoutName;  // added to error-list entries, used online
    int32_t LayoutNativeX = 0;
    int32_t LayoutNativeY = 0;
    int32_t LayoutBackBright = 0;
    int32_t LayoutMachineW = 0;  // the machine area's width on the canvas
    int32_t LayoutMachineH = 0;
    int32_t LayoutSideArt = 0;
    float LayoutVersionNum = 0.0f;
    std::string LayoutAuthor;
    std::string LayoutManufacturerName;
    int32_t LayoutManufactureYear = 0;
    std::string LayoutTechName;
    std::string LayoutThankNames;
    std::string LayoutMachineNotes;
    std::string LayoutNotes;
};

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::LayoutSettings> {
    using R = render::LayoutSettings;
    static constexpr std::string_view kName = "LayoutSettings";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 15;
    static constexpr uint8_t S = FieldFlag::Stored;
    static constexpr uint8_t SN = S | FieldFlag::NullText;
    static constexpr auto kFields = std::array{
        Field<&R::LayoutName>(0, "LayoutName", S),
        Field<&R::LayoutNativeX>(1, "LayoutNativeX", S),
        Field<&R::LayoutNativeY>(2, "LayoutNativeY", S),
        Field<&R::LayoutBackBright>(3, "LayoutBackBright", S),
        Field<&R::LayoutMachineW>(4, "LayoutMachineW", S),
        Field<&R::LayoutMachineH>(5, "LayoutMachineH", S),
        Field<&R::LayoutSideArt>(6, "LayoutSideArt", S),
        Field<&R::LayoutVersionNum>(7, "LayoutVersionNum", S),
        Field<&R::LayoutAuthor>(8, "LayoutAuthor", SN | FieldFlag::Cleared),
        Field<&R::LayoutManufacturerName>(9, "LayoutManufacturerName", SN),
        Field<&R::LayoutManufactureYear>(10, "LayoutManufactureYear", S),
        Field<&R::LayoutTechName>(11, "LayoutTechName", SN),
        Field<&R::LayoutThankNames>(12, "LayoutThankNames", SN | FieldFlag::Cleared),
        Field<&R::LayoutMachineNotes>(13, "LayoutMachineNotes", SN | FieldFlag::Cleared),
        Field<&R::LayoutNotes>(14, "LayoutNotes", SN | FieldFlag::Cleared),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine
