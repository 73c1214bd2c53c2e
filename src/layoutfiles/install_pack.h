#pragma once
// The install pack ("InstallPack.oxi"): thirteen files of a program folder in
// one file. Every byte is stored complemented; there is no header. Entry n
// starts with a PackEntryHeader; a present entry's zlib stream follows, and
// the next entry begins on that stream's last byte, as in the sound pack.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "layoutfiles/package.h"

namespace orvex::layoutfiles {

inline constexpr int32_t kInstallPackEntryCount = 13;
inline constexpr const char* kInstallPackFileName = "InstallPack.oxi";

// The file name of entry n; empty outside 0 to 12.
std::string InstallPackFileName(int32_t entry);

// Builds the stored pack from files given in ascending entry order; entries
// not given are stored empty. Throws OrvexError for an entry out of range or
// order, or a file too large for a pack.
std::vector<uint8_t> EncodeInstallPack(std::span<const PackElement> files);

// Reads a stored pack's entries one at a time. Before any entry is
// inflated, the stated sizes are checked against the bound on an unpack.
class InstallPackReader {
  public:
    // Throws OrvexError for an empty pack or one stating too much.
    explicit InstallPackReader(std::vector<uint8_t> stored);

    // Hands each present entry to `take` in entry order and drops it before
    // the next is inflated, so that one entry at most is held. Bytes after
    // the last entry are ignored. Throws OrvexError naming the entry and the
    // fault for a pack cut short or damaged; `take` has by then seen the
    // entries before it, so a caller that must write nothing of a bad pack
    // reads it through once before writing.
    void ForEach(
        const std::function<void(int32_t entry, std::span<const uint8_t> data)>& take) const;

  private:
    std::vector<uint8_t> bytes_;  // complemented back
};

// Every present entry of a stored pack at once, for packs known to be small;
// throws as InstallPackReader, and then returns nothing.
std::vector<PackElement> DecodeInstallPack(std::vector<uint8_t> stored);

}  // namespace orvex::layoutfiles
