// orvex-singlestep's JSON reader over any text: a tree or an error, never a
// crash, and whole numbers read back within their bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "singlestep/json.h"

namespace {

using orvex::tools::JsonValue;

void Walk(const JsonValue& v, int depth) {
    if (depth > 80) __builtin_trap();
    if (const auto n = v.Integer(0, 0xFFFF); n && (*n < 0 || *n > 0xFFFF)) __builtin_trap();
    for (const JsonValue& item : v.items) Walk(item, depth + 1);
    for (const auto& [key, member] : v.members) Walk(member, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto doc =
        orvex::tools::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (doc) {
        Walk(*doc, 0);
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
