#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "boards/mpu4/mpu4_board.h"
#include "core/common/paths.h"

namespace orvex::mpu4 {

namespace {

using core::StatusLine;
namespace Level = core::LogLevel;

constexpr std::string_view kLoadError = "WARNING:A ROM Load Error Occured";

// 2097152 as "2,097,152".
std::string Grouped(uintmax_t value) {
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Reads a whole file of at most `limit` bytes, the `used` bytes of the files
// before it leaving limit - used; on failure `why` says what is wrong with it.
std::optional<std::vector<uint8_t>> ReadRomFile(const std::filesystem::path& path, size_t used,
                                                size_t limit, std::string& why) {
    const std::string named = "ROM file " + path.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = named + " cannot be read: " + ec.message();
        return std::nullopt;
    }
    if (size == 0) {
        why = named + " is empty";
        return std::nullopt;
    }
    if (size > limit - used) {
        why = named + " is " + Grouped(size) + " bytes; the MPU4 takes at most " + Grouped(limit);
        if (used > 0) why += " in all, and the files before it hold " + Grouped(used);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (in) {
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (!in || static_cast<size_t>(in.gcount()) != bytes.size()) {
        why = named + " cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool MPU4Board::LoadMPU4ROM() {
    core::MessageLog& log = m_.Log;
    log.OutMSG(StatusLine(Level::Starting, "Loading MPU4 ROM"), 0);
    // A failed load leaves no program to start: the image is stale or empty.
    programLoaded_ = false;
    if (romNames_[0].empty()) return false;
    int32_t highest = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (!romNames_[static_cast<size_t>(i)].empty()) highest = i;

    std::vector<uint8_t> image;
    std::filesystem::path lastPath;
    int32_t lastSizeKB = 0;
    for (int32_t i = 0; i <= highest; ++i) {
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
            log.OutMSG(StatusLine(Level::InitFail, "ROM File NOT Found"), 0);
            log.OutMSG(StatusLine(Level::InitFail,
                                  "ROM file " + name + " is not in " + romFolder_.string()),
                       0);
            return false;
        }
        log.OutMSG(StatusLine(Level::Initialise, "ROM File Found"), 0);
        std::string why;
        const auto bytes = ReadRomFile(path, image.size(), core::kROMSpaceSize, why);
        if (!bytes) {
            log.OutMSG(kLoadError, 0);
            log.OutMSG(StatusLine(Level::InitFail, why), 0);
            return false;
        }
        lastSizeKB = static_cast<int32_t>(bytes->size() / 1024);
        image.insert(image.end(), bytes->begin(), bytes->end());
        lastPath = path;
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
