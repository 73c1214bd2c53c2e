#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "boards/common/rom_files.h"
#include "boards/mpu3/mpu3_board.h"
#include "cpu6809/reset.h"

namespace orvex::mpu3 {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

constexpr size_t kMPU3ImageLimit = 0x10000;

}  // namespace

// The program files of the profile, joined in slot order, end at FFFF and
// show again 32 KB lower. A name that is no bare file name, a missing
// or unreadable file or an image larger than 64 KB ends the load with the
// image as it was, which the board still runs.
bool MPU3Board::LoadMPU3ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading MPU3 ROM"), 0);
    const int32_t highest = boards::LastRomSlot(romNames_);
    if (highest < 0) return false;
    std::optional<boards::ProgramImage> read;
    try {
        read = boards::ReadProgramImage(romFolder_, romNames_, highest, kMPU3ImageLimit, "MPU3",
                                        log, romSizeKB_, boards::RomFileLines::Named);
        if (!read) return false;
    } catch (...) {
        m_.Errors.LogCurrentException("LoadMPU3ROM");
        return false;
    }
    const std::vector<uint8_t>& image = read->Bytes;
    const size_t lastSize = read->LastSize;
    core::MemoryImages& mem = m_.Memory;
    std::fill_n(mem.ROMSpace.begin(), lastSize, uint8_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    const size_t n = image.size();
    // The image, and its part at 8000-FFFF again 32 KB lower where that
    // lies below the image: the image's own bytes there stay.
    uint8_t* rom = mem.ROMSpace.data();
    const size_t start = 0x10000 - n;
    std::copy(image.begin(), image.end(), rom + start);
    const size_t from = std::max<size_t>(start, 0x8000);
    const size_t to = std::min<size_t>(start + 0x8000, 0x10000);
    if (from < to) std::copy(rom + from, rom + to, rom + (from - 0x8000));
    log.OutMSG(StatusLine(Level::Config, boards::KilobyteText(n) + "KB ROM Detected"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    // Every word of 0000-FFFF is written here, so the word view needs no clearing.
    cpu6809::Build6809ROMSpace16(mem, 1);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROM " + read->LastPath.string() + " Loaded Ok"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::mpu3
