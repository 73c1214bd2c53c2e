#include "cpu6809/ram_image.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "core/common/paths.h"

namespace orvex::cpu6809 {

namespace {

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
    if (!std::filesystem::exists(path, ec)) return;

    std::array<uint8_t, 8192> buffer{};
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (kind.logsLoadErrors) {
            errors.LogError(kind.loadName, core::ErrorNumber::PathFileAccess,
                            "Path/File access error");
        }
    } else {
        const size_t got = std::fread(buffer.data(), 1, kind.size, file.get());
        if (got < kind.size && std::ferror(file.get()) != 0 && kind.logsLoadErrors) {
            errors.LogError(kind.loadName, core::ErrorNumber::PathFileAccess,
                            "Path/File access error");
        }
    }
    // Whatever was read, zero or partly filled, goes into RAM.
    for (size_t i = 0; i < kind.size; ++i) images.RAMSpace[i] = buffer[i];
}

void SaveRAMImage(RamBoard board, const std::filesystem::path& workingFolder, int32_t profile,
                  const core::MemoryImages& images) {
    const RamImageKind kind = RamImageOf(board);
    const std::filesystem::path path = RAMFilePath(workingFolder, profile);
    // Opened for update so that a longer file keeps its tail.
    File file(std::fopen(path.c_str(), "r+b"));
    if (!file) file.reset(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw core::OrvexError(core::ErrorNumber::PathNotFound, "Path not found: " + path.string());
    }
    if (std::fwrite(images.RAMSpace.data(), 1, kind.size, file.get()) != kind.size ||
        std::fclose(file.release()) != 0) {
        throw core::OrvexError(core::ErrorNumber::PathFileAccess,
                               "Path/File access error: " + path.string());
    }
}

}  // namespace orvex::cpu6809
