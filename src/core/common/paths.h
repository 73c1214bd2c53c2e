#pragma once
// The program folder and the one case-insensitive resolver every open,
// create, delete and exists goes through. Stored layouts, packages and peers
// name files in whatever case they were written with; on a case-sensitive
// file system an existing entry matching without regard to case is used, and
// a name with no match is used as given (so a new file gets that name).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.h"

namespace orvex::core {

inline constexpr size_t kMaxFileNameBytes = 255;
inline constexpr int32_t kInstanceSlots = 8;

// A bare file name as it may come from a file or a peer (ROM names, layout
// names, package elements): not empty, not "." or "..", no '/', '\' or NUL,
// at most kMaxFileNameBytes bytes.
bool IsBareFileName(std::string_view name);

// Resolves `relative` below `base` one component at a time. Components are
// separated by '/' or '\'; empty components are skipped. A component "." or
// ".." or one that is not a bare file name throws OrvexError 52 ("Bad file
// name or number"), so a resolved path never leaves `base`.
std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative);

// A name from outside input, resolved inside `folder` only: anything but a
// bare file name throws OrvexError 52.
std::filesystem::path ResolveBareName(const std::filesystem::path& folder, std::string_view name);

class Paths {
public:
    explicit Paths(std::filesystem::path programFolder);
    static Paths FromEnvironment(const platform::Environment& env);

    const std::filesystem::path& ProgramFolder() const { return programFolder_; }

    // `relative` below the program folder, through ResolvePath.
    std::filesystem::path Resolve(std::string_view relative) const;

    std::filesystem::path Components() const { return Resolve("Components"); }
    std::filesystem::path LibrariesLayouts() const { return Resolve("Libraries/Layouts"); }
    std::filesystem::path LibrariesGraphics() const { return Resolve("Libraries/Graphics"); }
    std::filesystem::path LibrariesROMs() const { return Resolve("Libraries/ROMs"); }
    std::filesystem::path Manager() const { return Resolve("Manager"); }
    std::filesystem::path Export() const { return Resolve("Export"); }
    std::filesystem::path Import() const { return Resolve("Import"); }

    // The working folder Current/<n> of instance slot n; nullopt outside 1..8.
    std::optional<std::filesystem::path> Current(int32_t instanceNumber) const;

    // Creates the folders above that are missing, and the working folder of
    // `instanceNumber` when it is a slot number. Throws std::system_error.
    void CreateFolders(int32_t instanceNumber) const;

private:
    std::filesystem::path programFolder_;
};

}  // namespace orvex::core
