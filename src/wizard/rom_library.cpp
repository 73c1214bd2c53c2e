/*
 * Brings a chosen ROM file into the library folder and reports the name it ended up under.
 * ImportRom reduces the box text to a file name, looks that up in the library, and then reuses the
 * entry, copies the file in, or tries numbered names when the entry holds other bytes. Files are
 * compared by full content, so importing the same file twice adds no second copy.
 */
#include "wizard/rom_library.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "core/common/paths.h"

namespace orvex::wizard {

namespace fs = std::filesystem;

namespace {

// Names tried for a chosen file whose name is taken by different bytes.
constexpr int kMaxAlternativeNames = 999;

// No value means the file could not be opened or read; an empty file gives an empty vector, so the
// two stay distinct.
std::optional<std::vector<char>> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool IsRegular(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// The library entry of `name`, whatever the case it was stored with.
fs::path LibraryEntry(const fs::path& library, const std::string& name) {
    return core::ResolveBareName(library, name);
}

// The name is kept in a failed result because the layout build may still store it.
RomImport Failed(std::string name, std::string why) {
    return {false, std::move(name), false, std::move(why)};
}

RomImport CopyInto(const fs::path& source, const fs::path& target, const std::string& name) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // Copied beside its final name first, so a failed copy leaves no part file.
    const fs::path part = target.parent_path() / ("." + name + ".part");
    // Overwriting lets a part file left by an interrupted copy be replaced. The rename stays
    // within one folder.
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        // A separate error code keeps the cleanup from overwriting the cause reported below.
        std::error_code ignored;
        fs::remove(part, ignored);
        return Failed(name,
                      "the file could not be copied into the ROM library (" + ec.message() + ")");
    }
    return {true, name, true, {}};
}

}  // namespace

// Accepts both separators, so "roms\game.bin" and "roms/game.bin" both give "game.bin".
std::string RomBoxFileName(std::string_view boxText) {
    const size_t slash = boxText.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? boxText : boxText.substr(slash + 1));
}

RomImport ImportRom(const fs::path& library, std::string_view boxText, const fs::path& source) {
    const std::string name = RomBoxFileName(boxText);
    if (!core::IsBareFileName(name)) return Failed(name, "\"" + name + "\" is not a file name");
    try {
        const fs::path existing = LibraryEntry(library, name);
        const bool inLibrary = IsRegular(existing);
        if (source.empty()) {
            if (inLibrary) return {true, existing.filename().string(), false, {}};
            return Failed(name, "no file was chosen and the ROM library holds none of that name");
        }
        const std::optional<std::vector<char>> chosen = ReadAll(source);
        if (!chosen || !IsRegular(source))
            return Failed(name, "the chosen file " + source.string() + " cannot be read");
        if (!inLibrary) return CopyInto(source, existing, name);
        // An unreadable entry yields no value, which cannot equal the chosen bytes, so the search
        // for another name begins.
        if (ReadAll(existing) == chosen) return {true, existing.filename().string(), false, {}};

        // A different file of that name: the chosen one goes under a free name,
        // or under a name whose file already holds the same bytes.
        const fs::path stem = fs::path(name).stem();
        const std::string extension = fs::path(name).extension().string();
        // For "game.bin" this tries "game_2.bin" up to "game_999.bin" and stops at the first name
        // that is free or already holds these bytes.
        for (int n = 2; n <= kMaxAlternativeNames; ++n) {
            const std::string candidate = stem.string() + "_" + std::to_string(n) + extension;
            if (!core::IsBareFileName(candidate)) break;
            const fs::path entry = LibraryEntry(library, candidate);
            if (!IsRegular(entry)) return CopyInto(source, entry, candidate);
            if (ReadAll(entry) == chosen) return {true, entry.filename().string(), false, {}};
        }
        return Failed(name, "the ROM library has no free name left for " + name);
    } catch (const std::exception& e) {
        // Exceptions from paths or memory become a failed result, so the caller's loop goes on to
        // the next slot.
        return Failed(name, e.what());
    }
}

}  // namespace orvex::wizard
