/*
 * Turns relative names into paths under a base folder, matching existing entries whatever their
 * case. ResolvePath splits the text, checks each component with IsBareFileName and only then lets
 * ResolveComponent look it up in the folder found so far. ResolveBareName does the same for a
 * single name, and Paths ties the walk to the program folder. Paths are worked out afresh on each
 * call, so entries added or renamed on disk since the last one are noticed.
 */
#include "core/common/paths.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/status_log.h"

namespace orvex::core {
namespace {

// Folds ASCII letters and the Latin-1 capitals (UTF-8 C3 80-9E but not the
// multiplication sign C3 97), the letters Windows-1252 file names carry.
std::string FoldCase(std::string_view name) {
    // The result serves for comparison only. Adding 0x20 to the second byte lowers a capital: C3
    // 89 becomes C3 A9.
    std::string folded(name);
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < folded.size()) {
            unsigned char next = static_cast<unsigned char>(folded[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                folded[i + 1] = static_cast<char>(next + 0x20);
            // Steps over the second byte of the pair, which has been dealt with here.
            ++i;
        }
    }
    return folded;
}

[[noreturn]] void BadName(std::string_view name) {
    throw OrvexError(ErrorNumber::BadFileName,
                     "Bad file name or number: \"" + std::string(name) + "\"");
}

// The entry of `folder` named `name` without regard to case: the exact name
// when it exists, else the first match in byte order, else `name` itself.
std::filesystem::path ResolveComponent(const std::filesystem::path& folder, std::string_view name) {
    // Callers must have checked the name: an absolute path on the right of "/" would replace the
    // folder instead of extending it.
    std::filesystem::path exact = folder / std::filesystem::path(std::string(name));
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // existing entry.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that is missing or cannot be listed keeps the name as given, so a path that does
    // not exist yet can still be built to its end.
    if (error) return exact;
    const std::string wanted = FoldCase(name);
    std::optional<std::string> best;
    for (const std::filesystem::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        // Directory order is unspecified, so the smallest name is kept to make the choice
        // repeatable: for "file.txt", "FILE.TXT" wins over "File.txt".
        if (FoldCase(candidate) == wanted && (!best || candidate < *best)) best = candidate;
    }
    return best ? folder / *best : exact;
}

}  // namespace

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name == "..")
        return false;
    // The explicit length of 3 keeps the NUL in the set; without it the literal would end there.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative) {
    std::filesystem::path resolved = base;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view component = relative.substr(pos, end - pos);
        // Leading, doubled and trailing separators yield empty components, so "/Manager/" resolves
        // like "Manager" and an empty text gives the base itself.
        if (!component.empty()) {
            if (!IsBareFileName(component)) BadName(relative);
            resolved = ResolveComponent(resolved, component);
        }
        pos = end + 1;
    }
    return resolved;
}

std::filesystem::path ResolveBareName(const std::filesystem::path& folder, std::string_view name) {
    if (!IsBareFileName(name)) BadName(name);
    return ResolveComponent(folder, name);
}

Paths::Paths(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}

Paths Paths::FromEnvironment(const platform::Environment& env) {
    return Paths(platform::ProgramFolder(env));
}

std::filesystem::path Paths::Resolve(std::string_view relative) const {
    return ResolvePath(programFolder_, relative);
}

std::optional<std::filesystem::path> Paths::Current(int32_t instanceNumber) const {
    if (instanceNumber < 1 || instanceNumber > kInstanceSlots) return std::nullopt;
    return Resolve("Current/" + std::to_string(instanceNumber));
}

void Paths::CreateFolders(int32_t instanceNumber) const {
    // The list is resolved in full before the first folder is created.
    std::vector<std::filesystem::path> folders = {
        Components(), LibrariesLayouts(), LibrariesGraphics(), LibrariesROMs(), Manager(), Export(),
        Import()};
    if (auto current = Current(instanceNumber)) folders.push_back(*current);
    for (const auto& folder : folders) std::filesystem::create_directories(folder);
}

}  // namespace orvex::core
