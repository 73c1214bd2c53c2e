#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "boards/common/rom_files.h"
#include "boards/mpu4/mpu4_board.h"

namespace orvex::mpu4 {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

constexpr std::string_view kLoadError = "WARNING:A ROM Load Error Occured";

// The EPROMs the board's program sockets take, 2764 to 27C040. An image
// under 64 KB still ends at FFFF.
constexpr std::array<size_t, 7> kMPU4RomSizes = {0x2000,  0x4000,  0x8000, 0x10000,
                                                 0x20000, 0x40000, 0x80000};

}  // namespace

bool MPU4Board::LoadMPU4ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading MPU4 ROM"), 0);
    // A failed load leaves no program to start: the image is stale or empty.
    programLoaded_ = false;
    const int32_t highest = boards::LastRomSlot(romNames_);
    if (highest < 0) return false;

    std::vector<uint8_t> image;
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
        const auto bytes =
            boards::ReadRomFile(*path, image.size(), core::kROMSpaceSize, "MPU4", why);
        if (bytes) why = boards::RomSizeRefusal(name, bytes->size(), kMPU4RomSizes, "MPU4");
        if (!bytes || !why.empty()) {
            log.OutMSG(kLoadError, 0);
            log.OutMSG(StatusLine(Level::InitFail, why), 0);
            return false;
        }
        lastSizeKB = static_cast<int32_t>(bytes->size() / 1024);
        image.insert(image.end(), bytes->begin(), bytes->end());
        lastPath = *path;
    }
    if (image.empty()) {
        log.OutMSG(kLoadError, 0);
        return false;
    }
    romSizeKB_ = lastSizeKB;

    core::MemoryImages& mem = m_.Memory;
    std::fill(mem.ROMSpace.begin(), mem.ROMSpace.end(), uint8_t{0});
    std::fill(mem.ROMSpace16.begin(), mem.ROMSpace16.end(), uint16_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    const size_t total = image.size();
    if (total < core::kROMBankSize) {
        std::copy(image.begin(), image.end(), mem.ROMSpace.begin() + (core::kROMBankSize - total));
        log.OutMSG(StatusLine(Level::Config, "<64KB ROM detected"), 0);
    } else {
        std::copy(image.begin(), image.end(), mem.ROMSpace.begin());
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
