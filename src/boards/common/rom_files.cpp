/*
 * Turns a profile's ROM file names into one contiguous byte image, with every failure explained in
 * the log. ReadProgramImageInto drives the work: for each slot it has FindRomFile turn the name
 * into a path, then AppendRomFile checks the size against what the image already holds and passes
 * the reading to AppendRomFileUpTo. The growing byte vector is the shared state, its length at
 * each step being both the write position and the amount of the limit used up. The append
 * functions hand their failure text back through `why`, and only the image reader logs it.
 */
#include "boards/common/rom_files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::boards {

namespace {

// 2097152 as "2,097,152".
// Built forwards into a second string: inserting into the digits in place
// makes GCC 12 see a self-overlapping copy.
std::string Grouped(uintmax_t value) {
    const std::string digits = std::to_string(value);
    // The first group takes 1 to 3 digits, never 0, so no comma can lead: 7 digits give 1
    // ("2,097,152"), 6 digits give 3 ("131,072").
    const size_t lead = (digits.size() - 1) % 3 + 1;
    std::string grouped = digits.substr(0, lead);
    for (size_t at = lead; at < digits.size(); at += 3) grouped.append(",").append(digits, at, 3);
    return grouped;
}

}  // namespace

std::string KilobyteText(size_t bytes) {
    std::array<char, 32> text{};
    // to_chars writes no terminator, so the string ends at result.ptr; the shortest form of a
    // double fits well within 32 characters.
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(bytes) / 1024.0);
    return std::string(text.data(), result.ptr);
}

// A gap does not end the search: with only slots 0 and 2 named the result is 2, and a loop up to
// it also visits the empty slot 1.
int32_t LastRomSlot(const std::array<std::string, 4>& names) {
    if (names[0].empty()) return -1;
    int32_t highest = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (!names[static_cast<size_t>(i)].empty()) highest = i;
    return highest;
}

std::optional<std::filesystem::path> FindRomFile(const std::filesystem::path& folder,
                                                 const std::string& name) {
    if (!core::IsBareFileName(name)) return std::nullopt;
    std::filesystem::path path;
    try {
        path = core::ResolveBareName(folder, name);
    } catch (const core::OrvexError&) {
        return std::nullopt;
    }
    std::error_code ec;
    // With the error code, a failed query reads as not found instead of throwing; a directory of
    // that name is refused too.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

bool AppendRomFile(const std::filesystem::path& path, size_t limit, std::string_view board,
                   std::string& why, std::vector<uint8_t>& into) {
    const size_t used = into.size();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // `used > limit` is tested first because the unsigned `limit - used` would wrap. With 40,000
    // bytes held and a limit of 65,536, a file may have up to 25,536. A failed size query falls
    // through to AppendRomFileUpTo, which asks again and reports it.
    if (!ec && (used > limit || size > limit - used)) {
        why = "ROM file " + path.string() + " is " + Grouped(size) + " bytes; the " +
              std::string(board) + " takes at most " + Grouped(limit);
        if (used > 0) why += " in all, and the files before it hold " + Grouped(used);
        return false;
    }
    uintmax_t read = 0;
    return AppendRomFileUpTo(path, limit, why, into, read);
}

bool AppendRomFileUpTo(const std::filesystem::path& path, size_t limit, std::string& why,
                       std::vector<uint8_t>& into, uintmax_t& size) {
    const size_t used = into.size();
    const std::string named = "ROM file " + path.string();
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = named + " cannot be read: " + ec.message();
        return false;
    }
    const size_t room = used < limit ? limit - used : 0;
    const size_t taken = static_cast<size_t>(std::min<uintmax_t>(size, room));
    // One read of the file into its place: a stream buffer between would
    // only be filled and copied again.
    std::ifstream in;
    // Unbuffered mode has to be requested before the open; some standard libraries ignore it
    // afterwards.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
    into.resize(used + taken);
    if (in && taken > 0) {
        in.read(reinterpret_cast<char*>(into.data() + used), static_cast<std::streamsize>(taken));
    }
    // A short read, as when the file shrank since its size was taken, also lands here, and the
    // resize drops the partial bytes. With nothing to take, only a failed open does.
    if (!in || static_cast<size_t>(in.gcount()) != taken) {
        into.resize(used);
        why = named + " cannot be read";
        return false;
    }
    return true;
}

std::optional<ProgramImage> ReadProgramImage(const std::filesystem::path& folder,
                                             const std::array<std::string, 4>& names,
                                             int32_t highest, size_t limit, std::string_view board,
                                             core::MessageLog& log, int32_t& sizeKB,
                                             RomFileLines lines) {
    ProgramImage image;
    if (!ReadProgramImageInto(folder, names, highest, limit, board, log, sizeKB, lines, image))
        return std::nullopt;
    return image;
}

bool ReadProgramImageInto(const std::filesystem::path& folder,
                          const std::array<std::string, 4>& names, int32_t highest, size_t limit,
                          std::string_view board, core::MessageLog& log, int32_t& sizeKB,
                          RomFileLines lines, ProgramImage& image) {
    namespace Level = core::LogLevel;
    // clear() keeps the vector's capacity, which is what lets a reused image avoid a new
    // allocation.
    image.Bytes.clear();
    image.LastPath.clear();
    image.LastSize = 0;
    const bool named = lines == RomFileLines::Named;
    // Empties the bytes but leaves LastPath, LastSize and sizeKB at the last file that was read,
    // so after a failure only Bytes reflects it.
    const auto fail = [&](const std::string& line) {
        log.OutMSG(core::StatusLine(Level::InitFail, line), 0);
        image.Bytes.clear();
        return false;
    };
    // A `highest` of -1 skips the loop and succeeds with an empty image, leaving sizeKB untouched.
    for (int32_t i = 0; i <= highest; ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        const auto path = FindRomFile(folder, name);
        if (!path) {
            if (named) return fail("ROM File " + name + " NOT Found");
            log.OutMSG(core::StatusLine(Level::InitFail, "ROM File NOT Found"), 0);
            return fail("ROM file " + name + " is not in " + folder.string());
        }
        log.OutMSG(core::StatusLine(Level::Initialise,
                                    named ? "ROM File " + name + " Found" : "ROM File Found"),
                   0);
        std::string why;
        const size_t used = image.Bytes.size();
        if (!AppendRomFile(*path, limit, board, why, image.Bytes)) return fail(why);
        const size_t size = image.Bytes.size() - used;
        image.LastPath = *path;
        image.LastSize = size;
        // This file's size alone, rounded down: two files of 32,768 bytes leave 32, not 64.
        sizeKB = static_cast<int32_t>(size / 1024);
    }
    return true;
}

}  // namespace orvex::boards
