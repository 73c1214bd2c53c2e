/*
 * Restores a board's RAM from its profile's file and builds the bytes that a save puts back. Both
 * directions take the size from RamImageOf and the path from RAMFilePath, so they agree on the
 * file and on the range of RAM. Loading goes through a zeroed buffer and at most logs a failed
 * open or read, while saving merges RAM into the file's present bytes in memory and throws when it
 * can't.
 */
#include "cpu6809/ram_image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "core/common/paths.h"

namespace orvex::cpu6809 {

namespace {

// unique_ptr calls its deleter for non-null pointers only, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::filesystem::path RAMFilePath(const std::filesystem::path& workingFolder, int32_t profile) {
    return core::ResolveBareName(workingFolder, "RAM" + std::to_string(profile) + ".ram");
}

void LoadRAMImage(RamBoard board, const std::filesystem::path& workingFolder, int32_t profile,
                  core::MemoryImages& images, core::ErrorList& errors) {
    const RamImageKind kind = RamImageOf(board);
    const std::filesystem::path path = RAMFilePath(workingFolder, profile);
    std::error_code ec;
    // This overload returns false on a lookup error too, which therefore counts as a missing file.
    if (!std::filesystem::exists(path, ec)) return;

    // Sized for the largest image RamImageOf returns; a bigger one needs a bigger buffer.
    std::array<uint8_t, 8192> buffer{};
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (kind.logsLoadErrors) {
            errors.LogError(kind.loadName, core::ErrorNumber::PathFileAccess,
                            "Path/File access error");
        }
    } else {
        const size_t got = std::fread(buffer.data(), 1, kind.size, file.get());
        // A short file also gives a low count, so ferror separates a read error from a plain end
        // of file.
        if (got < kind.size && std::ferror(file.get()) != 0 && kind.logsLoadErrors) {
            errors.LogError(kind.loadName, core::ErrorNumber::PathFileAccess,
                            "Path/File access error");
        }
    }
    // Whatever was read, zero or partly filled, goes into RAM.
    for (size_t i = 0; i < kind.size; ++i) images.RAMSpace[i] = buffer[i];
}

std::vector<uint8_t> RAMImageFileBytes(RamBoard board, const std::filesystem::path& workingFolder,
                                       int32_t profile, const core::MemoryImages& images) {
    // No board keeps more than this in its RAM file; a larger file is not one.
    constexpr uintmax_t kMaxRAMFileSize = 1u << 20;
    const RamImageKind kind = RamImageOf(board);
    const std::filesystem::path path = RAMFilePath(workingFolder, profile);
    std::vector<uint8_t> bytes;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) {
            throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                                   "Path/File access error: " + path.string());
        }
        // Tested before the resize, so that an oversized file costs no allocation.
        if (size > kMaxRAMFileSize) {
            throw core::OrvexError(core::ErrorNumber::Overflow,
                                   path.string() + " is too large to be a RAM file (" +
                                       std::to_string(size) + " bytes)");
        }
        bytes.resize(static_cast<size_t>(size));
        File file(std::fopen(path.c_str(), "rb"));
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                                   "Path/File access error: " + path.string());
        }
    }
    // Grows but never shrinks: for a 2048-byte image, a missing or 100-byte file becomes 2048
    // bytes, while a 3000-byte file keeps its last 952.
    if (bytes.size() < kind.size) bytes.resize(kind.size);
    std::copy_n(images.RAMSpace.begin(), kind.size, bytes.begin());
    return bytes;
}

}  // namespace orvex::cpu6809
