#pragma once
// An flock(2) lock on a file of its own. Locks belong to the open file, so two
// FileLock objects on one path exclude each other even inside one process, and
// the kernel drops a lock when its holder dies.

#include <filesystem>

namespace orvex::platform {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Opens (creating when missing) the lock file; throws std::system_error.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock.
    void Lock(Mode mode);
    // Takes the lock only when no one else holds a conflicting one.
    bool TryLock(Mode mode);
    void Unlock();

private:
    int fd_ = -1;
};

// Holds a lock for a scope.
class ScopedFileLock {
public:
    ScopedFileLock(const std::filesystem::path& file, FileLock::Mode mode) : lock_(file) {
        lock_.Lock(mode);
    }

private:
    FileLock lock_;
};

}  // namespace orvex::platform
