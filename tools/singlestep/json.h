#pragma once
// A small JSON reader for the single-step test files: the whole document
// into a tree. Malformed or over-deep input gives an error, never a crash.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::tools {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue* Find(const std::string& key) const {
        const auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }
    // The value as an integer when it is a whole number within [lo, hi].
    std::optional<int64_t> Integer(int64_t lo, int64_t hi) const;
};

// Parses `text`; on failure returns nullopt and sets `error`.
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

}  // namespace orvex::tools
