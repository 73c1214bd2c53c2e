/*
 * Turns a file dialog's filter string into described groups of patterns and tests file names
 * against one group. The string is cut at '|' into alternating descriptions and pattern lists, and
 * a pattern list is cut again at ';'. Matching is a comparison of name endings or whole names, not
 * a general wildcard search.
 */
#include "platform/window/file_filter.h"

#include <cctype>

namespace orvex::platform::window {
namespace {

// Empty pieces are kept, so descriptions and patterns stay in step; for the last piece, substr
// trims the oversized count to what remains.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<FileFilter> filters;
    std::vector<std::string> parts = Split(filter, '|');
    // "Text|*.txt;*.log|All" has three parts: i = 0 gives one entry with two patterns, and at i =
    // 2 the test 3 < 3 ends the loop.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        for (std::string& pattern : Split(parts[i + 1], ';'))
            if (!pattern.empty()) entry.patterns.push_back(std::move(pattern));
        if (!entry.patterns.empty()) filters.push_back(std::move(entry));
    }
    // The result thus holds at least one entry, and the file dialog indexes entry 0 without a
    // check.
    if (filters.empty()) filters.push_back({"All Files (*.*)", {"*.*"}});
    return filters;
}

bool MatchesFilter(const FileFilter& filter, std::string_view fileName) {
    for (const std::string& pattern : filter.patterns) {
        if (pattern == "*" || pattern == "*.*") return true;
        // "*.txt" leaves the suffix ".txt", which NOTES.TXT ends with; a pattern without a leading
        // star must equal the whole name.
        if (pattern.size() > 1 && pattern[0] == '*') {
            std::string_view suffix = std::string_view(pattern).substr(1);
            if (fileName.size() >= suffix.size() &&
                EqualNoCase(fileName.substr(fileName.size() - suffix.size()), suffix))
                return true;
        } else if (EqualNoCase(pattern, fileName)) {
            return true;
        }
    }
    return false;
}

}  // namespace orvex::platform::window
