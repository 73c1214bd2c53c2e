/*
 * Reads and writes settings in an INI-style file that several processes may share. A read takes
 * the shared lock and parses the file afresh; a write takes the exclusive lock, edits the lines in
 * memory and swaps in a complete new file, leaving lines it does not understand in place. While a
 * Batch is open, SaveSetting collects values in held_, where GetSetting looks first, and WriteHeld
 * later writes them together. Section and key names match without regard to ASCII case.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/file_lock.h"

namespace orvex::platform {
namespace {

// Reads errno at the moment of the throw, so callers put the saved value back after a close or
// unlink that may have changed it.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Values are kept on one line: line breaks, NUL and the escape character
// itself are written as backslash escapes.
std::string Escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out += c;
        }
    }
    return out;
}

// Reverses Escape in one pass from left to right, so an escaped backslash followed by n comes back
// as those two characters and not as a line break. A lone backslash at the very end is kept.
std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            // This continue belongs to the loop and skips the extra step below, so the character
            // after the backslash is handled next as ordinary text: \q stays \q.
            default: out += value[i]; continue;  // not an escape: keep the backslash
        }
        ++i;
    }
    return out;
}

// Refuses names that would not read back as the same name: the parser trims blanks, splits at '=',
// takes brackets as a section and skips lines starting with ';' or '#'.
void CheckName(std::string_view name, const char* what) {
    bool bad = name.empty() || Trim(name) != name ||
               name.find_first_of(std::string_view("=[]\r\n\0", 6)) != std::string_view::npos ||
               name.front() == ';' || name.front() == '#';
    if (bad) throw std::invalid_argument(std::string("unusable settings ") + what);
}

// The file as lines (without their line ends). Lines the parser does not
// understand are kept as they are, so a write never drops anything.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as an empty one, so the first write can start from nothing.
        if (errno == ENOENT) return {};
        ThrowErrno("cannot read " + file.string());
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        // Tested before each read, including the one that finds the end, so a file over the limit
        // is always refused, with at most one extra buffer in memory.
        if (content.size() > SettingsStore::kMaxFileBytes) {
            ::close(fd);
            errno = EFBIG;
            ThrowErrno("cannot read " + file.string());
        }
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            errno = saved;
            ThrowErrno("cannot read " + file.string());
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line break adds no empty line: "a\n\nb\n" gives "a", "" and "b".
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Blanks are trimmed outside and inside the brackets, so " [ View ] " names the section "View".
// The result points into the line and must not outlive it.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return Trim(t.substr(1, t.size() - 2));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the key is trimmed. The value is everything after the first '=', so leading blanks and
    // further '=' signs survive: "a = b=c" gives the key "a" and the value " b=c".
    return KeyLine{Trim(line.substr(0, eq)), line.substr(eq + 1)};
}

struct Location {
    std::optional<size_t> keyLine;
    std::optional<size_t> sectionEnd;  // index after the section's last non-blank line
};

// Finds the key's line and the place where a new key would go. With the lines "[A]", "x=1", "",
// "[B]", looking for y in A gives no keyLine and a sectionEnd of 2, so a new line lands before the
// blank one. Lines above the first header belong to no section.
Location Find(const std::vector<std::string>& lines, std::string_view section,
              std::string_view key) {
    Location where;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            if (inSection) return where;  // the first matching section is the one used
            inSection = EqualNoCase(*name, section);
            if (inSection) where.sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i]).empty()) where.sectionEnd = i + 1;
        // When a key is repeated, the first line counts, for reading and writing alike.
        if (auto kv = ParseKeyLine(lines[i]); kv && !where.keyLine && EqualNoCase(kv->key, key))
            where.keyLine = i;
    }
    return where;
}

void WriteAll(int fd, const std::string& data, const std::filesystem::path& file) {
    size_t done = 0;
    // write may accept only part of the data, so the loop goes on from where it stopped.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot write " + file.string());
        }
        done += static_cast<size_t>(n);
    }
}

// Writes a temporary file beside the target and renames it over the old one, so a reader opening
// the path finds either the old content or the new. The process id in the name, as in
// settings.ini.4242.tmp, keeps processes apart.
void ReplaceFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) data.append(line).append(1, '\n');
    std::filesystem::path temp = file;
    temp += std::string(".").append(std::to_string(::getpid())).append(".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) ThrowErrno("cannot create " + temp.string());
    try {
        WriteAll(fd, data, temp);
        // Flushed before the rename, so that after a crash the name does not lead to data that
        // never reached the disk.
        if (::fsync(fd) != 0) ThrowErrno("cannot flush " + temp.string());
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        ThrowErrno("cannot replace " + file.string());
    }
    // The rename itself reaches the disk with the folder.
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure here is not reported.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

SettingsStore SettingsStore::ForUser(const Environment& env) {
    return SettingsStore(ConfigFolder(env) / "settings.ini");
}

// The lock has a file of its own because each write replaces the settings file; a lock on that
// would stay with the old one.
std::filesystem::path SettingsStore::LockFile() const {
    std::filesystem::path lock = file_;
    lock += ".lock";
    return lock;
}

std::optional<std::filesystem::path> SettingsStore::SetAsideIfUnreadable() {
    std::error_code error;
    // A link to a settings file kept elsewhere is the user's choice: judge
    // what it points at, and move only the link.
    const auto status = std::filesystem::status(file_, error);
    if (error || !std::filesystem::exists(status)) return std::nullopt;
    ScopedFileLock lock(LockFile(), FileLock::Mode::Exclusive);
    // On an error file_size returns the largest possible value, so a file whose size cannot be
    // read also counts as unreadable.
    if (std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(file_, error) <= kMaxFileBytes && !error)
        return std::nullopt;
    std::filesystem::path kept = file_;
    kept += ".set-aside";
    // Tries .set-aside, then .set-aside-2, -3 and so on. symlink_status does not follow links, so
    // a dangling link also counts as a name in use.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(kept, error)); ++n) {
        kept = file_;
        kept += ".set-aside-" + std::to_string(n);
    }
    std::filesystem::rename(file_, kept);
    return kept;
}

std::string SettingsStore::GetSetting(std::string_view key, std::string_view section) const {
    // Values held by an open batch are not in the file yet, but this store already answers with
    // them.
    if (const Held* held = FindHeld(section, key)) return held->value;
    std::error_code error;
    // Before the first write there is neither a file nor a folder for the lock.
    if (!std::filesystem::exists(file_, error)) return {};
    ScopedFileLock lock(LockFile(), FileLock::Mode::Shared);
    std::vector<std::string> lines = ReadLines(file_);
    Location where = Find(lines, section, key);
    // A missing key and a key with an empty value look the same to the caller.
    if (!where.keyLine) return {};
    return Unescape(ParseKeyLine(lines[*where.keyLine])->value);
}

void SettingsStore::SaveSetting(std::string_view key, std::string_view value,
                                std::string_view section) {
    if (batchDepth_ > 0) {
        // Checked now, so that a bad name fails at this call and not later when the batch is
        // written.
        CheckName(key, "key");
        CheckName(section, "section");
        for (Held& held : held_) {
            if (EqualNoCase(held.section, section) && EqualNoCase(held.key, key)) {
                // One entry per key is kept, so the last value saved in a batch wins.
                held.value = value;
                return;
            }
        }
        held_.push_back({std::string(section), std::string(key), std::string(value)});
        return;
    }
    std::string text(value);
    UpdateSetting(
        key, [&text](const std::string&) { return std::optional<std::string>(text); }, section);
}

namespace {

// Sets key to value in the file's lines; false when it holds that already.
bool SetLine(std::vector<std::string>& lines, std::string_view section, std::string_view key,
             const std::function<std::optional<std::string>(const std::string&)>& change) {
    Location where = Find(lines, section, key);
    std::string old = where.keyLine ? Unescape(ParseKeyLine(lines[*where.keyLine])->value) : "";
    // The callback sees the unescaped old value, empty when the key is absent, and returns nothing
    // to leave the file alone. An absent key set to empty text is still written, since only an
    // existing line can count as unchanged.
    std::optional<std::string> value = change(old);
    if (!value || (where.keyLine && *value == old)) return false;
    std::string line = std::string(key) + "=" + Escape(*value);
    if (where.keyLine) {
        lines[*where.keyLine] = std::move(line);
    } else if (where.sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*where.sectionEnd),
                     std::move(line));
    } else {
        // A new section goes to the end, set off by one blank line unless the file is empty or
        // already ends with one.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back(std::string(1, '[').append(section).append(1, ']'));
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

void SettingsStore::UpdateSetting(
    std::string_view key,
    const std::function<std::optional<std::string>(const std::string&)>& change,
    std::string_view section) {
    CheckName(key, "key");
    CheckName(section, "section");
    // Held values go out first, even inside a batch. Otherwise the callback would see an outdated
    // value, and an older held one could later overwrite its result.
    WriteHeld();
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path());
    ScopedFileLock lock(LockFile(), FileLock::Mode::Exclusive);
    // Read, change and replace all happen under the exclusive lock, so another process using the
    // lock cannot slip a write in between.
    std::vector<std::string> lines = ReadLines(file_);
    if (SetLine(lines, section, key, change)) ReplaceFile(file_, lines);
}

const SettingsStore::Held* SettingsStore::FindHeld(std::string_view section,
                                                    std::string_view key) const {
    for (const Held& held : held_)
        if (EqualNoCase(held.section, section) && EqualNoCase(held.key, key)) return &held;
    return nullptr;
}

void SettingsStore::WriteHeld() {
    if (held_.empty()) return;
    // Taken first: a failure drops the batch rather than retrying it at
    // every later write.
    std::vector<Held> held;
    held.swap(held_);
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path());
    ScopedFileLock lock(LockFile(), FileLock::Mode::Exclusive);
    // One read and at most one replacement serve the whole batch, so its values appear in the file
    // together.
    std::vector<std::string> lines = ReadLines(file_);
    bool changed = false;
    for (const Held& h : held) {
        const std::string& value = h.value;
        changed |= SetLine(lines, h.section, h.key,
                           [&value](const std::string&) { return std::optional<std::string>(value); });
    }
    if (changed) ReplaceFile(file_, lines);
}

void SettingsStore::Batch::Commit() {
    if (ended_) return;
    // Set before the write, so that after a failed Commit the destructor does not lower the depth
    // again.
    ended_ = true;
    // Only the last batch to end writes: with two nested, the inner one lowers the depth to 1 and
    // its values wait for the outer.
    if (--store_.batchDepth_ == 0) store_.WriteHeld();
}

// Commits what was not committed explicitly. An exception leaving a destructor would end the
// program, so a failure is dropped here.
SettingsStore::Batch::~Batch() {
    try {
        Commit();
    } catch (...) {
        // The caller that wanted the failure called Commit.
    }
}

}  // namespace orvex::platform
