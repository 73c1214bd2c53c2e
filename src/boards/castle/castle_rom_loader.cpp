#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "boards/castle/castle_board.h"
#include "core/common/paths.h"

namespace orvex::castle {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

// The processor's first 64 KB: an image must end at FFFF and start at or
// above 0000.
constexpr size_t kCastleImageLimit = 0x10000;

}  // namespace

std::string KilobyteText(size_t bytes) {
    std::array<char, 32> text{};
    const double kb = static_cast<double>(bytes) / 1024.0;
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), kb);
    return ec == std::errc{} ? std::string(text.data(), end) : std::to_string(bytes / 1024);
}

// The profile's program files, joined in slot order, placed to end at FFFF.
// A name that is no bare file name (an empty slot below a named one
// included), a missing or unreadable file, or an image larger than 64 KB
// ends the load with the image as it was and the board refusing to start.
bool CastleBoard::LoadCastle1ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading Castle1 ROM"), 0);
    programLoaded_ = false;
    if (romNames_[0].empty()) return false;
    int32_t last = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (!romNames_[static_cast<size_t>(i)].empty()) last = i;
    std::vector<uint8_t> image;
    std::filesystem::path lastPath;
    try {
        for (int32_t i = 0; i <= last; ++i) {
            const std::string& name = romNames_[static_cast<size_t>(i)];
            std::filesystem::path path;
            bool found = core::IsBareFileName(name);
            if (found) {
                try {
                    path = core::ResolveBareName(romFolder_, name);
                } catch (const core::OrvexError&) {
                    found = false;
                }
            }
            std::error_code ec;
            if (!found || !std::filesystem::is_regular_file(path, ec)) {
                log.OutMSG(StatusLine(Level::InitFail, "ROM File " + name + " NOT Found"), 0);
                return false;
            }
            log.OutMSG(StatusLine(Level::Initialise, "ROM File " + name + " Found"), 0);
            const auto size = std::filesystem::file_size(path, ec);
            if (ec || size > kCastleImageLimit - image.size()) {
                log.OutMSG(StatusLine(Level::InitFail,
                                      "ROM file " + name + " does not fit the Castle's 64 KB"),
                           0);
                return false;
            }
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            if (in)
                in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
            if (!in || static_cast<size_t>(in.gcount()) != bytes.size()) {
                log.OutMSG(StatusLine(Level::InitFail, "ROM file " + name + " cannot be read"), 0);
                return false;
            }
            image.insert(image.end(), bytes.begin(), bytes.end());
            lastPath = path;
        }
    } catch (...) {
        m_.Errors.LogCurrentException("LoadCastle1ROM");
        return false;
    }
    if (image.empty()) {
        log.OutMSG(StatusLine(Level::InitFail, "ROM File " + romNames_[0] + " is empty"), 0);
        return false;
    }
    core::MemoryImages& mem = m_.Memory;
    std::fill_n(mem.ROMSpace.begin(), kCastleImageLimit, uint8_t{0});
    std::fill_n(mem.ROMSpace16.begin(), kCastleImageLimit, uint16_t{0});
    log.OutMSG(StatusLine(Level::Config, "ROM array cleared"), 0);
    std::copy(image.begin(), image.end(),
              mem.ROMSpace.begin() + static_cast<std::ptrdiff_t>(kCastleImageLimit - image.size()));
    log.OutMSG(StatusLine(Level::Config, KilobyteText(image.size()) + "KB ROM Detected"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace Loaded"), 0);
    for (size_t a = 0; a + 1 < core::kROMSpaceSize; ++a)
        mem.ROMSpace16[a] = static_cast<uint16_t>(mem.ROMSpace[a] << 8 | mem.ROMSpace[a + 1]);
    // The word at the end of the processor's space takes its low byte from
    // address 0000, as the processor's own wrap-around does.
    mem.ROMSpace16[0xFFFF] = static_cast<uint16_t>(mem.ROMSpace[0xFFFF] << 8 | mem.RAMSpace[0]);
    log.OutMSG(StatusLine(Level::Success, "ROMSpace16 Loaded"), 0);
    log.OutMSG(StatusLine(Level::Success, "ROM " + lastPath.string() + " Loaded Ok"), 0);
    programLoaded_ = true;
    return true;
}

}  // namespace orvex::castle
