/*
 * Finds, reads and replaces the files that packages are made from and extracted to. Writing goes
 * through a temporary file in the target's own folder that is renamed over the target once
 * complete, so a failure on the way leaves the old file untouched. Before that, KeptMode decides
 * whether the target may be replaced and which permissions the new file takes. Reading accepts
 * regular files only, up to a limit set by the caller, and failures are thrown as OrvexError with
 * the path in the message.
 */
#include "layoutfiles/package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::layoutfiles {

namespace fs = std::filesystem;

namespace {

// The error code is passed in by value because building the message could change errno.
[[noreturn]] void ThrowIo(const fs::path& path, std::string_view what, int err) {
    throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                           std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// Closes the descriptor and removes the temporary file unless it was renamed.
// The name does not grow with the target's: a target whose name is near the
// file system's limit must still be writable. The leading dot keeps a left
// over file out of the library's lists.
class TempFile {
  public:
    // The file is made beside the target because rename is atomic only within one file system.
    // mkstemp writes the chosen name back into name_, which must therefore be a writable buffer.
    explicit TempFile(const fs::path& target)
        : name_((target.parent_path() / ".orvex-tmp-XXXXXX").string()) {
        fd_ = mkstemp(name_.data());
        if (fd_ < 0) ThrowIo(target, "Cannot create a file beside", errno);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) close(fd_);
        if (!renamed_) unlink(name_.c_str());
    }
    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    // Closing can report a write error that came late, so it is checked before the rename. fd_ is
    // cleared first, which keeps the destructor from closing the descriptor twice when this
    // throws.
    void CloseChecked(const fs::path& target) {
        const int rc = close(fd_);
        fd_ = -1;
        if (rc != 0) ThrowIo(target, "Cannot write", errno);
    }
    // To be called only after rename has succeeded; from then on the temporary name is no longer
    // this object's to remove.
    void Renamed() { renamed_ = true; }

  private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

// The mode an existing file keeps; nullopt when there is none. Throws for a
// file with no write permission: replacing it would undo the user's choice.
// The mode bits are read as well as access(), which grants root everything.
std::optional<mode_t> KeptMode(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Only a missing file counts as new; another failure, such as a folder that may not be
        // searched, throws.
        if (errno == ENOENT) return std::nullopt;
        ThrowIo(path, "Cannot read", errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                               path.string() + " is a folder; it was not replaced");
    }
    // A file of mode 0444 is refused even for root, whom access() alone would let through;
    // access() in turn catches a file that only other users may write.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0) {
        throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                               path.string() + " is read-only; it was left as it was");
    }
    return st.st_mode & 07777;
}

}  // namespace

void RequireRegularFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_regular_file(status)) return;
    // A missing file can set ec as well, so it is let past here and gets its own error number
    // below.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                               "Cannot read " + path.string() + ": " + ec.message());
    }
    if (!fs::exists(status)) {
        throw core::OrvexError(core::ErrorNumber::FileNotFound, "File not found: " + path.string());
    }
    throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                           "Cannot read " + path.string() + ": " +
                               (fs::is_directory(status) ? "it is a folder"
                                                         : "it is not a regular file"));
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path, size_t maxSize) {
    // Tested before opening, as opening a named pipe would wait for a writer.
    RequireRegularFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw core::OrvexError(core::ErrorNumber::FileNotFound, "File not found: " + path.string());
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) ThrowIo(path, "Cannot read", EIO);
    // The size is compared before memory is taken for it; a file of exactly maxSize bytes still
    // passes.
    if (static_cast<uint64_t>(size) > maxSize) {
        throw core::OrvexError(core::ErrorNumber::Overflow, path.string() + " is too large (" +
                                                                std::to_string(size) + " bytes)");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A file that became shorter after it was measured ends up here instead of being returned with
    // a tail of zeros.
    if (in.gcount() != size) ThrowIo(path, "Cannot read", EIO);
    return bytes;
}

// Runs the checks that can be made without writing, so a caller can refuse a target before doing
// the work of building its contents.
void CheckReplaceable(const fs::path& path) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        throw core::OrvexError(core::ErrorNumber::PathNotFound,
                               "Path not found: " + folder.string());
    }
    const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 when there is no limit or it cannot be told, and the test is then skipped.
    // The length is counted in bytes, so accented letters in UTF-8 count more than once.
    if (nameMax > 0 && path.filename().string().size() > static_cast<size_t>(nameMax)) {
        throw core::OrvexError(core::ErrorNumber::BadFileName,
                               "The name " + path.filename().string() + " is longer than " +
                                   std::to_string(nameMax) + " characters");
    }
    KeptMode(path);
}

void WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes,
                         Durability durability) {
    // Asked first, so a read-only target or a folder is refused before a temporary file exists.
    const mode_t mode = KeptMode(path).value_or(0644);
    TempFile temp(path);
    size_t done = 0;
    // write may take only part of the data: if 60 of 100 bytes go out, the next round starts at
    // byte 60 with 40 left. A call interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = write(temp.Fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIo(path, "Cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file for its owner alone, so without this the replaced file would lose
    // its permissions.
    if (fchmod(temp.Fd(), mode) != 0) ThrowIo(path, "Cannot write", errno);
    // The sync comes before the rename, or a crash could leave the target's name on a file whose
    // data never reached the disk.
    if (durability == Durability::Durable && fsync(temp.Fd()) != 0) {
        ThrowIo(path, "Cannot write", errno);
    }
    temp.CloseChecked(path);
    if (rename(temp.Name().c_str(), path.c_str()) != 0) ThrowIo(path, "Cannot replace", errno);
    temp.Renamed();
}

// Anything other than a regular file counts as not found here, without an error.
std::optional<fs::path> FindElementFile(const fs::path& folder, std::string_view name) {
    fs::path path = core::ResolveBareName(folder, name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

std::optional<fs::path> FindPackableElementFile(const fs::path& folder, std::string_view name) {
    fs::path path = core::ResolveBareName(folder, name);
    std::error_code ec;
    // Looks at the link itself, so a link whose target is gone counts as present and throws below
    // instead of being passed over as an absent element.
    const fs::file_status link = fs::symlink_status(path, ec);
    if (ec || !fs::exists(link)) return std::nullopt;
    const fs::file_status target = fs::status(path, ec);
    if (!ec && fs::is_regular_file(target)) return path;
    const std::string why = ec                         ? ec.message()
                            : fs::is_directory(target) ? std::string("it is a folder")
                                                       : std::string("it is not a regular file");
    throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                           "Cannot read " + path.string() + ": " + why);
}

void WriteElementFile(const fs::path& folder, std::string_view name,
                      std::span<const uint8_t> bytes) {
    // Replaceable skips the sync: the swap is still atomic for other programs, but the contents
    // may not survive a system crash.
    WriteFileAtomically(core::ResolveBareName(folder, name), bytes, Durability::Replaceable);
}

}  // namespace orvex::layoutfiles
