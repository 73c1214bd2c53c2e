#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boards/common/rom_files.h"
#include "boards/sys83/sys83_board.h"
#include "boards/sys83/sys83_descrambler.h"
#include "cpu6809/reset.h"

namespace orvex::sys83 {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

constexpr size_t kSYS83ImageLimit = 0x10000;
}  // namespace

// The program files of the profile, joined in slot order, end at FFFF; the
// upper 32 KB is then descrambled. A name that is no bare file name, an
// empty slot below a named one, a missing or unreadable file or a set
// larger than 64 KB ends the load with the image as it was, which the board
// still runs.
bool SYS83Board::LoadSYS83ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading System 83 ROM"), 0);
    const int32_t highest = boards::LastRomSlot(romNames_);
    if (highest < 0) return false;
    std::vector<uint8_t> image;
    try {
        auto read =
            boards::ReadProgramImage(romFolder_, romNames_, highest, kSYS83ImageLimit, "System 83",
                                     log, romSizeKB_, boards::RomFileLines::Named);
        if (!read) return false;
        image = std::move(read->Bytes);
    } catch (...) {
        m_.Errors.LogCurrentException("LoadSYS83ROM");
        return false;
    }
    core::MemoryImages& mem = m_.Memory;
    std::fill_n(mem.ROMSpace.begin(), kSYS83ImageLimit, uint8_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    const size_t n = image.size();
    std::copy(image.begin(), image.end(),
              mem.ROMSpace.begin() + static_cast<ptrdiff_t>(0x10000 - n));
    log.OutMSG(StatusLine(Level::Config, boards::KilobyteText(n) + "KB ROM Detected"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    // Descrambled from a copy of the socket image straight into place.
    const auto upper = std::make_unique_for_overwrite<uint8_t[]>(0x8000);
    std::copy_n(mem.ROMSpace.begin() + 0x8000, 0x8000, upper.get());
    DescrambleSYS83(upper.get(), mem.ROMSpace.data() + 0x8000);
    log.OutMSG(StatusLine(Level::Success, "ROM Descrambled"), 0);
    // Every word of 0000-FFFF is written here, so the word view needs no clearing.
    cpu6809::Build6809ROMSpace16(mem, 1);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::sys83
