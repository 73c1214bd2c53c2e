#pragma once
// The per-user settings store: an INI file shared by up to eight running
// copies of the program. Every read takes a shared lock and every write an
// exclusive one on a lock file beside it; a write reads the file afresh,
// changes one key and replaces the file atomically, so concurrent writers of
// different keys never lose each other's values and a crash never leaves a
// half-written file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace orvex::platform {

inline constexpr std::string_view kStartUpSection = "StartUpSettings";

class SettingsStore {
public:
    // Real settings take a few kilobytes; a file past this is not ours to
    // parse at every read (each read parses the whole file).
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

    // `file` is the INI file; its folder is created on the first write.
    explicit SettingsStore(std::filesystem::path file);
    // settings.ini in the user's config folder.
    static SettingsStore ForUser(const Environment& env);

    const std::filesystem::path& File() const { return file_; }

    // The value of `key` (names compare without regard to case); empty text
    // when the key, the section or the file is missing. Throws
    // std::system_error when the file exists but cannot be read.
    std::string GetSetting(std::string_view key, std::string_view section = kStartUpSection) const;

    // A settings file past kMaxFileBytes (or not a regular file) is renamed
    // aside, so the program starts with its defaults and the user keeps the
    // file; returns the name it was kept under, nullopt when nothing was
    // wrong. Throws std::system_error when it cannot be renamed.
    std::optional<std::filesystem::path> SetAsideIfUnreadable();

    // Creates or replaces `key`; a value that is already stored is not
    // written again. Throws std::system_error on an I/O failure
    // (the stored file is then unchanged) and std::invalid_argument for a key
    // or section name the file format cannot hold.
    void SaveSetting(std::string_view key, std::string_view value,
                     std::string_view section = kStartUpSection);

    // Replaces `key` with `change(old value)` inside one exclusive lock, for
    // counters that several copies adjust; nullopt leaves the store as it is.
    void UpdateSetting(std::string_view key,
                       const std::function<std::optional<std::string>(const std::string&)>& change,
                       std::string_view section = kStartUpSection);

    // While a batch lives, SaveSetting keeps its values (GetSetting reads
    // them back) and the outermost batch writes them all in one replace of
    // the file, so a run of settings saved together costs one write, not
    // one each. UpdateSetting writes what is held first, then its own.
    class Batch {
    public:
        explicit Batch(SettingsStore& store) : store_(store) { ++store_.batchDepth_; }
        // Writes what is held unless an outer batch still lives; an I/O
        // failure is thrown (the stored file is then unchanged).
        void Commit();
        // Commits when Commit was not called; a failure then is dropped.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
        bool ended_ = false;
    };

private:
    struct Held {
        std::string section;
        std::string key;
        std::string value;
    };
    std::filesystem::path LockFile() const;
    const Held* FindHeld(std::string_view section, std::string_view key) const;
    // Writes the held values in one replace of the file.
    void WriteHeld();

    std::filesystem::path file_;
    int batchDepth_ = 0;
    std::vector<Held> held_;
};

}  // namespace orvex::platform
