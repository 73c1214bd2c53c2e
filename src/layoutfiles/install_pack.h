#pragma once
// The install pack ("InstallPack.oxi"): thirteen files of a program folder in
// one file. Every byte is stored complemented; there is no header. Entry n
// starts with a PackEntryHeader; a present entry's zlib stream follows, and
// the next entry begins on that stream's last byte, as in the sound pack.

#include <cstdint>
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

// Reads every present entry of a stored pack, in entry order. Bytes after the
// last entry are ignored. Throws OrvexError naming the entry and the fault
// for a pack that is cut short or damaged: nothing of a bad pack is returned.
std::vector<PackElement> DecodeInstallPack(std::vector<uint8_t> stored);

}  // namespace orvex::layoutfiles
