#pragma once
// First start: an installed program carries its packs, catalogue and demo
// machines under <prefix>/share/orvex, laid out as a program folder. Each
// start brings the user's program folder up to date from it: missing folders
// are made, a missing or older component or sound pack is replaced, and any
// other file is copied only when the user has none and has never had it from
// here (a record in the program folder lists those); a file seeded under a
// name that now differs only in case is renamed. Nothing is ever deleted,
// and the saved states, imports and working folders are never written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/paths.h"
#include "platform/settings_store.h"

namespace orvex::firststart {

inline constexpr const char* kSharedDataRelative = "../share/orvex";
// In the program folder: the files other than packs seeded there once.
inline constexpr const char* kSeededRecordName = ".seeded";

// The program's shared data beside an installed executable
// (<bin>/../share/orvex), when that folder exists; so /usr, ~/.local and an
// unpacked package root all find their own.
std::optional<std::filesystem::path> SharedDataFolder(const std::filesystem::path& executable);

// The running program's own file, from /proc; empty when unknown.
std::filesystem::path RunningExecutable();

struct SeedReport {
    bool madeProgramFolder = false;
    // A pack arrived: the folder was made, or an installation renewed it.
    bool newInstallation = false;
    std::vector<std::string> copied;  // paths relative to the program folder
    // Seeded files renamed to the installation's new name ("old -> new").
    std::vector<std::string> renamed;
    std::vector<std::string> errors;  // one line per file or folder that failed
};

// Brings the program folder of `paths` up to date from `shared`. Failures
// are reported, never thrown: the program starts either way.
SeedReport SeedProgramFolder(const std::filesystem::path& shared, const core::Paths& paths);

// SeedProgramFolder, and after a new installation the start-up setting
// "AeroEnable" = "1" that every installation leaves for the program to read
// (a failure to write it is one more error line).
SeedReport SetUpInstallation(const std::filesystem::path& shared, const core::Paths& paths,
                             platform::SettingsStore& settings);

// The version of a component or sound pack file; nullopt when unreadable.
std::optional<int32_t> PackFileVersion(const std::filesystem::path& pack);

}  // namespace orvex::firststart
