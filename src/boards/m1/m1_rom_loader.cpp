#include <algorithm>

#include "boards/common/rom_files.h"
#include "boards/m1/m1_board.h"
#include "boards/m1sys85/rom_files.h"
#include "cpu6809/reset.h"

namespace orvex::m1 {

using core::StatusLine;
namespace Level = core::LogLevel;

static_assert(kM1ImageLimit <= core::kROMSpaceSize);

// The profile's files of any length joined in slot order: an image under
// 64 KB ends at FFFF, a larger one fills the banks from 0. A missing or
// unreadable file, a name that is no bare file name, or a set larger than
// the ROM image ends the load with the image as it was, which the board
// still runs.
bool M1Board::LoadM1ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading M1 ROM"), 0);
    m1sys85::JoinedImage& joined = romImage_;
    bool read = false;
    try {
        read = m1sys85::JoinRomFiles(
            romFolder_, romNames_, kM1ImageLimit,
            {[&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::Initialise, "ROM File Found"), 0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail, "ROM File NOT Found"), 0);
                 log.OutMSG(StatusLine(Level::InitFail,
                                       "ROM file " + name + " is not in " + romFolder_.string()),
                            0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail,
                                       "ROM file " + name + " does not fit the M1's 512 KB"),
                            0);
             },
             [&](const std::string& name) {
                 log.OutMSG(StatusLine(Level::InitFail, "ROM file " + name + " cannot be read"), 0);
             }},
            joined);
    } catch (...) {
        m_.Errors.LogCurrentException("LoadM1ROM");
        return false;
    }
    if (!read || joined.Files.empty()) return programLoaded_;
    core::MemoryImages& mem = m_.Memory;
    const std::vector<uint8_t>& image = joined.Bytes;
    const size_t n = image.size();
    // Only the first bank is cleared, and the image covers it from `at` on:
    // the banks above keep what an earlier, larger program left there until
    // an image reaches them. ROMSpace16 is not cleared with it:
    // Build6809ROMSpace16 below writes every word.
    const size_t at = n < 0x10000 ? 0x10000 - n : 0;
    const auto begin = mem.ROMSpace.begin();
    std::fill(begin, begin + static_cast<std::ptrdiff_t>(at), uint8_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    std::copy(image.begin(), image.end(), begin + static_cast<std::ptrdiff_t>(at));
    log.OutMSG(StatusLine(Level::Config, boards::KilobyteText(n) + "KB ROM Detected"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    cpu6809::Build6809ROMSpace16(mem);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROM " + joined.LastPath.string() + " Loaded Ok"), 0);
    romSize_ = static_cast<int32_t>(n);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::m1
