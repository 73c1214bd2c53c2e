/*
 * Maps a cabinet lamp's field to its layout key and back, with HasKey as the one rule both
 * directions use for which pairs have a key.
 */
#include "render/model/cabinet_lamp_record.h"

namespace orvex::render {
namespace {

bool HasKey(CabinetLamp which, const machine::FieldDescriptor<CabinetLampRecord>& field) {
    return !field.key.empty() && (which == CabinetLamp::Triac || field.name != "Select");
}

}  // namespace

std::string CabinetLampKey(CabinetLamp which,
                           const machine::FieldDescriptor<CabinetLampRecord>& field) {
    if (!HasKey(which, field)) return {};
    return std::string(CabinetLampKeyPrefixes[static_cast<size_t>(which)]) + std::string(field.key);
}

std::optional<CabinetLampField> FindCabinetLampField(std::string_view key) {
    for (size_t i = 0; i < CabinetLampKeyPrefixes.size(); ++i) {
        const std::string_view prefix = CabinetLampKeyPrefixes[i];
        if (!key.starts_with(prefix)) continue;
        const auto* field = machine::FindFieldByKey<CabinetLampRecord>(key.substr(prefix.size()));
        const auto which = static_cast<CabinetLamp>(i);
        // The field lookup is not told which lamp is meant, so for "FloLamp1Select" it is HasKey
        // that turns the tube's Select down.
        if (field != nullptr && HasKey(which, *field)) return CabinetLampField{which, field};
    }
    return std::nullopt;
}

}  // namespace orvex::render
