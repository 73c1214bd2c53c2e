#include "layoutfiles/package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::layoutfiles {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowIo(const fs::path& path, std::string_view what, int err) {
    throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                           std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// Closes the descriptor and removes the temporary file unless it was renamed.
class TempFile {
  public:
    explicit TempFile(const fs::path& target) : name_(target.string() + ".tmp-XXXXXX") {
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
    void CloseChecked(const fs::path& target) {
        const int rc = close(fd_);
        fd_ = -1;
        if (rc != 0) ThrowIo(target, "Cannot write", errno);
    }
    void Renamed() { renamed_ = true; }

  private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const fs::path& path, size_t maxSize) {
    std::error_code ec;
    std::ifstream in;
    if (fs::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        throw core::OrvexError(core::ErrorNumber::FileNotFound, "File not found: " + path.string());
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) ThrowIo(path, "Cannot read", EIO);
    if (static_cast<uint64_t>(size) > maxSize) {
        throw core::OrvexError(core::ErrorNumber::Overflow, path.string() + " is too large (" +
                                                                std::to_string(size) + " bytes)");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (in.gcount() != size) ThrowIo(path, "Cannot read", EIO);
    return bytes;
}

void WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes,
                         Durability durability) {
    TempFile temp(path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(temp.Fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIo(path, "Cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
    if (fchmod(temp.Fd(), 0644) != 0) ThrowIo(path, "Cannot write", errno);
    if (durability == Durability::Durable && fsync(temp.Fd()) != 0) {
        ThrowIo(path, "Cannot write", errno);
    }
    temp.CloseChecked(path);
    if (rename(temp.Name().c_str(), path.c_str()) != 0) ThrowIo(path, "Cannot replace", errno);
    temp.Renamed();
}

std::optional<fs::path> FindElementFile(const fs::path& folder, std::string_view name) {
    fs::path path = core::ResolveBareName(folder, name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

void WriteElementFile(const fs::path& folder, std::string_view name,
                      std::span<const uint8_t> bytes) {
    WriteFileAtomically(core::ResolveBareName(folder, name), bytes, Durability::Replaceable);
}

}  // namespace orvex::layoutfiles
