#pragma once
// Where the program keeps its files, from the environment. Lookups go through
// an injectable function so tests never touch the user's home.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvex::platform {

// The value of an environment variable, nullopt when unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
Environment SystemEnvironment();

// $XDG_CONFIG_HOME/orvex, else ~/.config/orvex: the per-user settings and the
// instance lock files.
std::filesystem::path ConfigFolder(const Environment& env);

// $ORVEX_HOME, else $XDG_DATA_HOME/orvex, else ~/.local/share/orvex: the
// program folder with the packs, libraries and working folders.
std::filesystem::path ProgramFolder(const Environment& env);

}  // namespace orvex::platform
