/*
 * Finds the per-user folders by trying variables in a fixed order through the caller's lookup
 * function, with the home folder as the last base; it only builds paths and creates nothing on
 * disk.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orvex::platform {
namespace {

// Base-directory variables count only when they hold an absolute path.
std::optional<std::filesystem::path> AbsoluteVariable(const Environment& env,
                                                      const std::string& name) {
    auto value = env(name);
    // A relative value counts as unset: XDG_CONFIG_HOME=conf falls through to .config/orvex under
    // the home folder.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

std::filesystem::path HomeFolder(const Environment& env) {
    if (auto home = AbsoluteVariable(env, "HOME")) return *home;
    // The entry lives in storage that a later getpwuid may overwrite, so its folder is copied into
    // the returned path at once.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

}  // namespace

Environment SystemEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name.c_str())) return std::string(value);
        return std::nullopt;
    };
}

std::filesystem::path ConfigFolder(const Environment& env) {
    if (auto base = AbsoluteVariable(env, "XDG_CONFIG_HOME")) return *base / "orvex";
    return HomeFolder(env) / ".config" / "orvex";
}

std::filesystem::path ProgramFolder(const Environment& env) {
    // Made absolute at once: the program later changes its current folder.
    if (auto home = env("ORVEX_HOME"); home && !home->empty()) {
        // Unlike the XDG bases, this value may be relative and gets no orvex suffix: data becomes
        // /srv/data when run from /srv. The error code keeps a failure from throwing.
        std::error_code error;
        auto folder = std::filesystem::absolute(*home, error);
        return error ? std::filesystem::path(*home) : folder;
    }
    if (auto base = AbsoluteVariable(env, "XDG_DATA_HOME")) return *base / "orvex";
    return HomeFolder(env) / ".local" / "share" / "orvex";
}

}  // namespace orvex::platform
