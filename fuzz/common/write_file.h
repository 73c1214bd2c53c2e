#pragma once
// Writes a target's input to the file its reader opens, with no stream
// buffer between: a stream's buffer costs more than the write it serves.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace orvex::fuzz {

inline void WriteFile(const std::filesystem::path& path, const void* bytes, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) __builtin_trap();
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n <= 0) __builtin_trap();
        at += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}

}  // namespace orvex::fuzz
