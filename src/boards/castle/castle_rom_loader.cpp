#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "boards/castle/castle_board.h"
#include "boards/common/rom_files.h"

namespace orvex::castle {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

// The processor's first 64 KB: an image must end at FFFF and start at or
// above 0000.
constexpr size_t kCastleImageLimit = 0x10000;

}  // namespace

// The profile's program files, joined in slot order, placed to end at FFFF.
// A name that is no bare file name (an empty slot below a named one
// included), a missing or unreadable file, or an image larger than
// 64 KB ends the load with the image as it was, which the board still runs.
bool CastleBoard::LoadCastle1ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading Castle1 ROM"), 0);
    const int32_t highest = boards::LastRomSlot(romNames_);
    if (highest < 0) return false;
    std::optional<boards::ProgramImage> read;
    // The Castle shows no ROM size of its own; the reader's figure goes unused.
    int32_t lastSizeKB = 0;
    try {
        read = boards::ReadProgramImage(romFolder_, romNames_, highest, kCastleImageLimit, "Castle",
                                        log, lastSizeKB, boards::RomFileLines::Named);
        if (!read) return false;
    } catch (...) {
        m_.Errors.LogCurrentException("LoadCastle1ROM");
        return false;
    }
    const std::vector<uint8_t>& image = read->Bytes;
    core::MemoryImages& mem = m_.Memory;
    // Only the first bank is the Castle's; the banks above are left alone.
    // Below the image every byte, and so every word, is zero: the words are
    // built from the bytes only from the last one before the image on.
    const size_t start = kCastleImageLimit - image.size();
    const size_t firstWord = start == 0 ? 0 : start - 1;
    std::fill_n(mem.ROMSpace.begin(), start, uint8_t{0});
    // Zero words are zero bytes: one memset, where a fill of words ran an
    // element at a time in an instrumented build (over a quarter of a fuzz
    // input).
    std::memset(mem.ROMSpace16.data(), 0, firstWord * sizeof(uint16_t));
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    std::copy(image.begin(), image.end(),
              mem.ROMSpace.begin() + static_cast<std::ptrdiff_t>(start));
    log.OutMSG(StatusLine(Level::Config, boards::KilobyteText(image.size()) + "KB ROM Detected"),
               0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    const uint8_t* bytes = mem.ROMSpace.data();
    uint16_t* words = mem.ROMSpace16.data();
    for (size_t a = firstWord; a + 1 < kCastleImageLimit; ++a)
        words[a] = static_cast<uint16_t>(bytes[a] << 8 | bytes[a + 1]);
    // The word at the end of the processor's space takes its low byte from
    // address 0000, as the processor's own wrap-around does.
    mem.ROMSpace16[0xFFFF] = static_cast<uint16_t>(mem.ROMSpace[0xFFFF] << 8 | mem.RAMSpace[0]);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROM " + read->LastPath.string() + " Loaded Ok"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::castle
