#include <algorithm>
#include <string>
#include <vector>

#include "boards/common/rom_files.h"
#include "boards/mpu4/mpu4_board.h"

namespace orvex::mpu4 {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

constexpr std::string_view kLoadError = "WARNING:A ROM Load Error Occured";

}  // namespace

// The profile's files of any length joined in slot order; an image under
// 64 KB ends at FFFF, a larger one fills the banks from 0. A set longer than
// the image keeps its first 512 KB. A missing or unreadable file ends
// the load with the previous image, which the board still runs.
bool MPU4Board::LoadMPU4ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading MPU4 ROM"), 0);
    const int32_t highest = boards::LastRomSlot(romNames_);
    if (highest < 0) return false;

    std::vector<uint8_t>& image = romImage_;
    image.clear();
    std::filesystem::path lastPath;
    int32_t lastSizeKB = 0;
    for (int32_t i = 0; i <= highest; ++i) {
        const std::string& name = romNames_[static_cast<size_t>(i)];
        const auto path = boards::FindRomFile(romFolder_, name);
        if (!path) {
            log.OutMSG(StatusLine(Level::InitFail, "ROM File NOT Found"), 0);
            log.OutMSG(StatusLine(Level::InitFail,
                                  "ROM file " + name + " is not in " + romFolder_.string()),
                       0);
            return false;
        }
        log.OutMSG(StatusLine(Level::Initialise, "ROM File Found"), 0);
        std::string why;
        const size_t used = image.size();
        uintmax_t size = 0;
        if (!boards::AppendRomFileUpTo(*path, core::kROMSpaceSize, why, image, size)) {
            log.OutMSG(kLoadError, 0);
            log.OutMSG(StatusLine(Level::InitFail, why), 0);
            return false;
        }
        if (image.size() - used < size) {
            log.OutMSG(kLoadError, 0);
            log.OutMSG(StatusLine(Level::Warning, "ROM file " + name + " is cut at " +
                                                      std::to_string(core::kROMSpaceSize / 1024) +
                                                      " KB in all"),
                       0);
        }
        lastSizeKB = static_cast<int32_t>(size / 1024);
        lastPath = *path;
    }
    romSizeKB_ = lastSizeKB;

    core::MemoryImages& mem = m_.Memory;
    const size_t total = image.size();
    // Only the bytes the image leaves are cleared: the whole array is
    // megabytes, and Build6809ROMSpace16 below writes every word.
    const size_t at = total < core::kROMBankSize ? core::kROMBankSize - total : 0;
    std::fill_n(mem.ROMSpace.begin(), at, uint8_t{0});
    std::fill(mem.ROMSpace.begin() + static_cast<ptrdiff_t>(at + total), mem.ROMSpace.end(),
              uint8_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    std::copy(image.begin(), image.end(), mem.ROMSpace.begin() + static_cast<ptrdiff_t>(at));
    if (total < core::kROMBankSize) {
        log.OutMSG(StatusLine(Level::Config, "<64KB ROM detected"), 0);
    } else {
        log.OutMSG(StatusLine(Level::Config, std::to_string(total / 1024) + "KB ROM Detected"), 0);
    }
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    cpu6809::Build6809ROMSpace16(mem);
    log.OutMSG(StatusLine(Level::Config, "ROMSpace16 Loaded"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROM " + lastPath.string() + " Loaded Ok"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::mpu4
