#pragma once
// The program files of a profile joined end to end, as both 6809 boards'
// loaders read them. Names are bare file names resolved inside the ROM
// folder; a set larger than the board's image is refused before anything is
// copied.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvex::m1sys85 {

// The lines a loader logs for each file.
struct RomFileLines {
    std::function<void(const std::string& name)> Found;
    std::function<void(const std::string& name)> NotFound;
    std::function<void(const std::string& name)> TooLarge;
    std::function<void(const std::string& name)> Unreadable;
};

struct JoinedImage {
    std::vector<uint8_t> Bytes;
    std::filesystem::path LastPath;
    // Each file's name and size, in slot order.
    std::vector<std::pair<std::string, size_t>> Files;
};

// Reads slots 0 .. the highest named slot into `image`, whose buffer keeps
// its room from one load to the next (a board that loads again fills the
// pages it has rather than mapping and zeroing fresh ones). No bytes when
// slot 0 is empty (no line logged); false after a logged failure.
bool JoinRomFiles(const std::filesystem::path& folder, const std::array<std::string, 4>& names,
                  size_t limit, const RomFileLines& lines, JoinedImage& image);

}  // namespace orvex::m1sys85
