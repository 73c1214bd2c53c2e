#pragma once
// Filter strings of file dialogs: "description|pattern|description|pattern",
// each pattern one or more of "*.ext" separated by ';'.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform::window {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// A trailing description without its pattern is dropped; an empty filter
// string gives one "All Files" entry.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// Case-insensitive match of a file name against "*", "*.*" or "*.ext".
bool MatchesFilter(const FileFilter& filter, std::string_view fileName);

namespace FileDialogFlags {
inline constexpr uint32_t OverwritePrompt = 0x2;
inline constexpr uint32_t HideReadOnly = 0x4;
inline constexpr uint32_t FileMustExist = 0x1000;
}  // namespace FileDialogFlags

}  // namespace orvex::platform::window
