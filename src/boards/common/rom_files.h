#pragma once
// The program ROM files of a profile as every board reads them: names that
// came from a layout are bare file names resolved inside the ROM folder,
// and a file of any length is read whole when it fits what the board can
// hold.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::core {
class MessageLog;
}

namespace orvex::boards {

// The last of the four program slots that names a file; -1 when the first
// is empty (a profile without a program).
int32_t LastRomSlot(const std::array<std::string, 4>& names);

// The file `name` names inside `folder`; nothing for a name that is no bare
// file name or names no regular file there.
std::optional<std::filesystem::path> FindRomFile(const std::filesystem::path& folder,
                                                 const std::string& name);

// n / 1024 in its shortest decimal form, as the boards' size lines write
// it: "64" for 65,536 bytes, "31.5" for 32,256, "39.0625" for 40,000.
std::string KilobyteText(size_t bytes);

// How a board's found and not-found lines read: "ROM File Found" and "ROM
// File NOT Found" (the missing name then follows on a line of its own), or
// "ROM File NAME Found" and "ROM File NAME NOT Found".
enum class RomFileLines { Plain, Named };

// Appends a whole file to `into`, which holds the files before it, when the
// two together are at most `limit` bytes (a set of files is read into one
// image, with no copy of each). On failure `into` is as it was and `why`
// says what is wrong with the file, naming `board` as the one whose memory
// it does not fit.
bool AppendRomFile(const std::filesystem::path& path, size_t limit, std::string_view board,
                   std::string& why, std::vector<uint8_t>& into);

// Appends a whole file to `into`, or as much of it as brings `into` to
// `limit` bytes; `size` is the file's whole length; a file of no bytes adds
// nothing. On failure (the file cannot be read) `into` is as it was and
// `why` says so.
bool AppendRomFileUpTo(const std::filesystem::path& path, size_t limit, std::string& why,
                       std::vector<uint8_t>& into, uintmax_t& size);

// The program files of slots 0 to `highest`, read whole from `folder` and
// joined in slot order, each found or not found logged as `lines` says;
// `sizeKB` follows the size of each file read. Nothing when a file is
// missing or unreadable or the set does not fit `limit` (the reason
// logged). `lastPath` and `lastSize` tell the last file read.
struct ProgramImage {
    std::vector<uint8_t> Bytes;
    std::filesystem::path LastPath;
    size_t LastSize = 0;
};
std::optional<ProgramImage> ReadProgramImage(const std::filesystem::path& folder,
                                             const std::array<std::string, 4>& names,
                                             int32_t highest, size_t limit, std::string_view board,
                                             core::MessageLog& log, int32_t& sizeKB,
                                             RomFileLines lines);

// As above, into `image`, whose buffer keeps its room from one load to the
// next: a board that loads again (a new profile, a new layout) fills the
// pages it has rather than mapping and zeroing fresh ones. False when
// nothing is loaded; `image` then holds no bytes.
bool ReadProgramImageInto(const std::filesystem::path& folder,
                          const std::array<std::string, 4>& names, int32_t highest, size_t limit,
                          std::string_view board, core::MessageLog& log, int32_t& sizeKB,
                          RomFileLines lines, ProgramImage& image);

}  // namespace orvex::boards
