#pragma once
// The auto-update package: the downloaded replacement of the separate updater
// program. Every byte is stored complemented. After complementing: a
// big-endian signed 16-bit version at 0, one PackEntryHeader at 2 and the
// program's zlib stream from 19.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orvex::layoutfiles {

inline constexpr size_t kAutoUpdateStreamOffset = 19;
inline constexpr const char* kAutoUpdateFileName = "AutoUpdate.exe";

struct AutoUpdateContents {
    int32_t version = 0;
    std::vector<uint8_t> program;
};

std::vector<uint8_t> EncodeAutoUpdate(int32_t version, std::span<const uint8_t> program);

// Throws OrvexError for a package that is cut short or damaged.
AutoUpdateContents DecodeAutoUpdate(std::vector<uint8_t> stored);

class AutoUpdate {
  public:
    // Unpacks the package at path into `<programFolder>/AutoUpdate.exe`. The
    // file is written without execute permission: running it is the user's
    // decision, never this program's. Throws OrvexError when the package is
    // missing or damaged, in which case nothing is written.
    void UnpackAutoUpdate(const std::filesystem::path& path,
                          const std::filesystem::path& programFolder);

    int32_t AutoUpdateVersion() const { return autoUpdateVersion_; }

  private:
    int32_t autoUpdateVersion_ = 0;
};

}  // namespace orvex::layoutfiles
