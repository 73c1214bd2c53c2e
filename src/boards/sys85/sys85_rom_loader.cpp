#include <algorithm>

#include "boards/common/rom_files.h"
#include "boards/m1sys85/rom_files.h"
#include "boards/sys85/sys85_board.h"
#include "chips/descrambler/rom_descrambler.h"
#include "cpu6809/reset.h"

namespace orvex::sys85 {

using core::StatusLine;
namespace Level = core::LogLevel;

// The profile's files of any length joined in slot order and put through
// the descrambler (unless the settings ask for the image as read, which then
// ends at FFFF when under 64 KB). A missing or unreadable file, a name that
// is no bare file name, or a set larger than the ROM image ends the load
// with the image as it was, which the board still runs.
bool SYS85Board::LoadSYS85ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading System 85 ROM"), 0);
    m1sys85::JoinedImage joined;
    bool read = false;
    try {
        read = m1sys85::JoinRomFiles(
            romFolder_, romNames_, kSYS85ImageLimit,
            {[&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::Initialise, "ROM File " + name + " Found"), 0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail, "ROM File " + name + " NOT Found"), 0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail,
                                       "ROM file " + name + " does not fit the System 85's 512 KB"),
                            0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail, "ROM file " + name + " cannot be read"), 0);
             }},
            joined);
    } catch (...) {
        m_.Errors.LogCurrentException("LoadSYS85ROM");
        return false;
    }
    if (!read || joined.Files.empty()) return programLoaded_;
    core::MemoryImages& mem = m_.Memory;
    const std::vector<uint8_t>& image = joined.Bytes;
    const size_t n = image.size();
    const bool avoid = m_.Config.AvoidDescramble != 0;
    std::fill_n(mem.ROMSpace.begin(), 0x10000, uint8_t{0});
    std::fill_n(mem.ROMSpace16.begin(), 0x10000, uint16_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    const std::string sizeLine = boards::KilobyteText(n) + "KB ROM Detected";
    log.OutMSG(StatusLine(Level::Config, sizeLine), 0);
    const size_t at = (avoid && n < 0x10000) ? 0x10000 - n : 0;
    std::copy(image.begin(), image.end(), mem.ROMSpace.begin() + static_cast<std::ptrdiff_t>(at));
    if (avoid) {
        log.OutMSG(StatusLine(Level::Skipped, "ROM Descramble Skipped"), 0);
    } else {
        chips::DescrambleROM(mem.ROMSpace, static_cast<int64_t>(n) - 1, log);
        log.OutMSG(StatusLine(Level::Descrambled, "ROM Descramble Complete"), 0);
    }
    log.OutMSG(StatusLine(Level::Config, sizeLine), 0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    cpu6809::Build6809ROMSpace16(mem);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::sys85
