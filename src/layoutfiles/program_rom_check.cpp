#include "layoutfiles/program_rom_check.h"

#include <bit>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/text_encoding.h"
#include "emulator/board_registry.h"

namespace orvex::layoutfiles {

namespace {

using core::TechType;

constexpr uintmax_t kKB = 1024;
constexpr uintmax_t kSmallestRom = 2 * kKB;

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

std::string TakesText(TechType tech, const ProgramRomSizes& sizes) {
    return "the " + PlatformText(tech) + " takes program ROM files of " + SizeText(sizes.smallest) +
           ", " + SizeText(sizes.smallest * 2) + ", " + SizeText(sizes.smallest * 4) +
           " and so on (each a power of two) up to " + SizeText(sizes.largest) +
           ", and no more than " + SizeText(sizes.largest) + " in all.";
}

}  // namespace

std::optional<ProgramRomSizes> ProgramRomSizesOf(TechType tech) {
    const emulator::BoardEntry* entry = emulator::FindBoardEntry(tech);
    if (entry == nullptr) return std::nullopt;
    return ProgramRomSizes{kSmallestRom, entry->Facts->ROMLimit};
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
        const std::string file = core::Utf8ToCp1252(name);
        std::error_code ec;
        std::filesystem::path path;
        if (core::IsBareFileName(file) && file.front() != '.')
            path = core::ResolveBareName(folder, file);
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            return "The program ROM \"" + name + "\" is not in " + folder.string() +
                   ". Put the file there and choose the layout again.";
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec)
            return "The program ROM \"" + name + "\" in " + folder.string() +
                   " cannot be read: " + ec.message() + ".";
        if (size < sizes->smallest || size > sizes->largest || !std::has_single_bit(size))
            return "The program ROM \"" + name + "\" in " + folder.string() + " is " +
                   SizeText(size) + ", a size the " + PlatformText(tech) +
                   " does not take: " + TakesText(tech, *sizes) +
                   " The file may be cut short or not a program ROM of this machine.";
        total += size;
    }
    if (!any)
        return "The profile names no program ROM: " + TakesText(tech, *sizes) +
               " Name its files in the layout.";
    if (total > sizes->largest)
        return "The program ROMs of the profile come to " + SizeText(total) + ": " +
               TakesText(tech, *sizes);
    return std::nullopt;
}

}  // namespace orvex::layoutfiles
