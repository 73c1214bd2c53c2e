/*
 * Looks up a board's ROM limit and tests a profile's files against it, turning the first problem
 * found into a sentence for the user. ProgramRomProblem goes through the slots in order, resolving
 * and measuring each named file, and judges the total only after every file has passed. Nothing is
 * opened or read; sizes come from the file system.
 */
#include "layoutfiles/program_rom_check.h"

#include <system_error>

#include "core/common/paths.h"
#include "core/common/text_encoding.h"
#include "emulator/board_registry.h"

namespace orvex::layoutfiles {

namespace {

using core::TechType;

constexpr uintmax_t kKB = 1024;

// Whole multiples of 1024 are given in KB, others as grouped digits: 1048576 is "1024 KB" and
// 1234567 is "1,234,567 bytes".
std::string SizeText(uintmax_t bytes) {
    if (bytes % kKB == 0) return std::to_string(bytes / kKB) + " KB";
    std::string digits = std::to_string(bytes);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits + " bytes";
}

std::string PlatformText(TechType tech) {
    return std::string(core::PlatformName(static_cast<int32_t>(tech)));
}

std::string HoldsText(TechType tech, const ProgramRomSizes& sizes) {
    return "the " + PlatformText(tech) + " holds no more than " + SizeText(sizes.largest) +
           " of program ROM files in all.";
}

}  // namespace

std::optional<ProgramRomSizes> ProgramRomSizesOf(TechType tech) {
    const emulator::BoardEntry* entry = emulator::FindBoardEntry(tech);
    if (entry == nullptr) return std::nullopt;
    return ProgramRomSizes{entry->Facts->ROMLimit, entry->Facts->ROMSetCut};
}

std::optional<std::string> ProgramRomProblem(TechType tech, const std::filesystem::path& folder,
                                             const std::array<std::string, kRomSlots>& names) {
    const std::optional<ProgramRomSizes> sizes = ProgramRomSizesOf(tech);
    if (!sizes) return std::nullopt;
    uintmax_t total = 0;
    bool any = false;
    for (const std::string& name : names) {
        if (name.empty() || name == "NULL") continue;
        any = true;
        // The folder is searched under the Windows-1252 spelling, while the messages keep the
        // UTF-8 name.
        const std::string file = core::Utf8ToCp1252(name);
        std::error_code ec;
        std::filesystem::path path;
        if (core::IsBareFileName(file) && file.front() != '.')
            path = core::ResolveBareName(folder, file);
        // A name that is not bare or starts with a dot leaves path empty and is reported as
        // missing, so no lookup leaves the folder.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            return "The program ROM \"" + name + "\" is not in " + folder.string() +
                   ". Put the file there and choose the layout again.";
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec)
            return "The program ROM \"" + name + "\" in " + folder.string() +
                   " cannot be read: " + ec.message() + ".";
        if (size == 0)
            return "The program ROM \"" + name + "\" in " + folder.string() + " is empty.";
        // A file named in two slots counts twice.
        total += size;
    }
    if (!any) return "The profile names no program ROM. Name its files in the layout.";
    // Where the board cuts a longer set, no total is too large.
    if (total > sizes->largest && !sizes->cut)
        return "The program ROMs of the profile come to " + SizeText(total) + ": " +
               HoldsText(tech, *sizes);
    return std::nullopt;
}

}  // namespace orvex::layoutfiles
