/*
 * Keeps one descriptor open from construction to destruction and runs flock on it, blocking or
 * not.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvex::platform {
namespace {

int Operation(FileLock::Mode mode) {
    return mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
    // Close-on-exec matters because a program started from here would otherwise inherit the open
    // file and could keep the lock held.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot open lock file " + file.string());
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FileLock::Lock(Mode mode) {
    // A signal can interrupt the wait, which is then simply started again.
    while (::flock(fd_, Operation(mode)) != 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "flock");
    }
}

// Asking for the other mode while holding the lock converts it, not atomically: the old lock may
// be lost even when this returns false.
bool FileLock::TryLock(Mode mode) {
    while (::flock(fd_, Operation(mode) | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "flock");
    }
    return true;
}

void FileLock::Unlock() {
    ::flock(fd_, LOCK_UN);
}

}  // namespace orvex::platform
