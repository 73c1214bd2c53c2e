#pragma once
// "NAME=VALUE" and "NAME[i]=VALUE" typed by a user (a tool's --option, say)
// set one field of an option record through its descriptor table, so a
// name that is not in the record or an index past its array changes
// nothing.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "machine/record_fields.h"

namespace orvex::machine {

enum class OptionTextError { None, Form, Name, Value };

// A decimal or 0x-prefixed whole number, nothing else around it.
inline std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <class Options>
OptionTextError SetOptionText(Options& options, std::string_view text) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return OptionTextError::Form;
    std::string_view name = text.substr(0, eq);
    std::optional<int64_t> index;
    if (const size_t open = name.find('['); open != std::string_view::npos) {
        if (!name.ends_with(']')) return OptionTextError::Form;
        index = ParseWholeNumber(name.substr(open + 1, name.size() - open - 2));
        if (!index) return OptionTextError::Form;
        name = name.substr(0, open);
    }
    const auto* field = FindFieldByName<Options>(name);
    if (!field) return OptionTextError::Name;
    // An array takes NAME[i]; a single value takes no index.
    if ((field->count > 1) != index.has_value()) return OptionTextError::Form;
    if (index && (*index < 0 || *index >= field->count)) return OptionTextError::Form;
    const auto value = ParseWholeNumber(text.substr(eq + 1));
    if (!value) return OptionTextError::Value;
    return WriteNumber(field->element(options, static_cast<int32_t>(index.value_or(0))),
                       static_cast<double>(*value))
               ? OptionTextError::None
               : OptionTextError::Value;
}

// The record's option names, arrays with their indexes ("ReelExtender[0-1]"),
// in lines of at most 80 columns that start at `indent`.
template <class Options>
std::string OptionNamesText(size_t indent) {
    std::string text;
    std::string line(indent, ' ');
    for (const auto& field : RecordTraits<Options>::kFields) {
        std::string name(field.name);
        if (field.count > 1) name += "[0-" + std::to_string(field.count - 1) + "]";
        if (line.size() > indent && line.size() + 1 + name.size() > 80) {
            text += line + "\n";
            line.assign(indent, ' ');
        }
        if (line.size() > indent) line += ' ';
        line += name;
    }
    return text + line + "\n";
}

}  // namespace orvex::machine
