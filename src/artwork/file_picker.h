#pragma once
// The file dialog as the artwork windows ask for it; the application shows
// its own dialog, tests answer from a script.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvex::artwork {

struct FilePick {
    std::string title;
    std::string defaultExt;
    std::string filter;  // "desc|pattern|desc|pattern"
    uint32_t flags = 0;
    bool save = false;
};

// The chosen file, or nullopt when the user cancelled.
using FilePicker = std::function<std::optional<std::filesystem::path>(const FilePick&)>;

inline constexpr uint32_t kOpenFlags = 0x281000;  // file must exist, explorer style, long names
inline constexpr uint32_t kSaveFlags = 6;         // warn before overwriting, no read-only box

}  // namespace orvex::artwork
