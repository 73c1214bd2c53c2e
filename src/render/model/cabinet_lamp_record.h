#pragma once
// The cabinet lamps: the lamp on a triac output (`TriacLamp`) and the two
// fluorescent tubes above and below the reels (`FloLamp1`, `FloLamp2`). All
// three share one record; the layout keys are the instance's prefix followed
// by the field's name ("TriacX", "FloLamp1Bright"), and only the triac lamp
// has a Select key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::render {

struct CabinetLampRecord {
    float X = 0.0f;
    float Y = 0.0f;
    int32_t H = 0;
    int32_t W = 0;
    int32_t Enable = 0;
    int32_t Select = 0;  // triac lamp: mask of the triac outputs that light it
    int32_t Bright = 0;  // highest brightness 0-255
    int32_t Flicker = 0;
    int32_t Current = 0;  // live: brightness of this frame
    int32_t Blend = 0;
};

using TriacLampRecord = CabinetLampRecord;
using FloLampRecord = CabinetLampRecord;

// A triac lamp whose Select is this is lit on every board.
inline constexpr int32_t kTriacAlwaysLit = 255;

enum class CabinetLamp : int32_t { Triac = 0, FloLamp1 = 1, FloLamp2 = 2 };
inline constexpr std::array<std::string_view, 3> CabinetLampKeyPrefixes = {"Triac", "FloLamp1",
                                                                           "FloLamp2"};

}  // namespace orvex::render

namespace orvex::machine {

template <>
struct RecordTraits<render::CabinetLampRecord> {
    using R = render::CabinetLampRecord;
    static constexpr std::string_view kName = "CabinetLampRecord";
    static constexpr KeyIndexing kKeyIndexing = KeyIndexing::None;
    static constexpr int32_t kCellCount = 10;
    static constexpr uint8_t SC = FieldFlag::Stored | FieldFlag::Cleared;
    // Keys here are the part after the instance's prefix.
    static constexpr auto kFields = std::array{
        Field<&R::X>(0, "X", SC),
        Field<&R::Y>(1, "Y", SC),
        Field<&R::H>(2, "H", SC),
        Field<&R::W>(3, "W", SC),
        Field<&R::Enable>(4, "Enable", SC),
        Field<&R::Select>(5, "Select", SC),
        Field<&R::Bright>(6, "Bright", SC),
        Field<&R::Flicker>(7, "Flicker", SC),
        Field<&R::Current>(8, "Current", FieldFlag::Cleared),
        Field<&R::Blend>(9, "Blend", SC),
    };
    static_assert(ValidateFields(kFields, kCellCount));
};

}  // namespace orvex::machine

namespace orvex::render {

// The layout key of a field of one cabinet lamp; empty when that lamp has no
// key for it (live fields, Select of the tubes).
std::string CabinetLampKey(CabinetLamp which,
                           const machine::FieldDescriptor<CabinetLampRecord>& field);

struct CabinetLampField {
    CabinetLamp which;
    const machine::FieldDescriptor<CabinetLampRecord>* field;
};

// The cabinet lamp and field a layout key names; nullopt for other keys.
std::optional<CabinetLampField> FindCabinetLampField(std::string_view key);

}  // namespace orvex::render
