#pragma once
// The non-volatile RAM files of the 6809 boards and the MPU3: a raw image of the board's
// RAM from address 0, one file RAM<profile>.ram per layout profile in the
// instance's working folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/common/memory_images.h"
#include "core/common/status_log.h"

namespace orvex::cpu6809 {

enum class RamBoard { MPU4, Scorp2, M1, Scorp1, SYS85, MPU3, SYS83 };

struct RamImageKind {
    size_t size;
    std::string_view loadName;
    // The Scorpion and M1 loaders report a failed open or read; the MPU4 and
    // System 85 loaders go on without a trace.
    bool logsLoadErrors;
};

constexpr RamImageKind RamImageOf(RamBoard board) {
    switch (board) {
        case RamBoard::MPU4: return {2048, "LoadMPU4RAM", false};
        case RamBoard::Scorp2: return {8192, "LoadScorp2RAM", true};
        case RamBoard::M1: return {8192, "LoadM1RAM", true};
        case RamBoard::Scorp1: return {8192, "LoadScorp1RAM", true};
        case RamBoard::MPU3: return {2048, "LoadMPU3RAM", true};
        case RamBoard::SYS83: return {2048, "LoadSYS83RAM", true};
        default: return {8192, "LoadSYS85RAM", false};
    }
}

// The profile's RAM file inside the working folder (core::Paths::Current),
// through the shared case-insensitive resolver, so the loader and the saver
// name the same file whatever case it was unpacked with.
std::filesystem::path RAMFilePath(const std::filesystem::path& workingFolder, int32_t profile);

// Reads the profile's file into RAMSpace[0..size). A missing file leaves
// RAMSpace as it is (the layout loader zeroed it); a short file fills what it
// holds and zeroes the rest; bytes beyond the size are ignored.
void LoadRAMImage(RamBoard board, const std::filesystem::path& workingFolder, int32_t profile,
                  core::MemoryImages& images, core::ErrorList& errors);

// The profile's file as a save leaves it: RAMSpace[0..size) over the start
// of the file there, whose bytes beyond the size a longer file keeps. The
// caller writes it, so that the file is replaced whole and only when the
// save goes ahead. Throws OrvexError when the file there cannot be read.
std::vector<uint8_t> RAMImageFileBytes(RamBoard board, const std::filesystem::path& workingFolder,
                                       int32_t profile, const core::MemoryImages& images);

}  // namespace orvex::cpu6809
