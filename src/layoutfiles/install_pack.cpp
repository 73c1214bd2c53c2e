#include "layoutfiles/install_pack.h"

#include <array>
#include <string_view>

#include "core/common/status_log.h"
#include "layoutfiles/header_run.h"
#include "layoutfiles/package_format.h"

namespace orvex::layoutfiles {

namespace {

constexpr std::array<std::string_view, kInstallPackEntryCount> kInstallFileTable = {
    "OrvexCleanUp.exe", "AutoUpdate.exe", "bass.dll",      "comdlg32.ocx",   "dx8vb.dll",
    "InstBat.bat",      "Orvex.exe",      "Catfile.oxl",   "Components.cpf", "Sound.spf",
    "MSFLXGRD.ocx",     "YMCORE.dll",     "FreeImage.dll",
};

[[noreturn]] void Damaged(int32_t entry, std::string_view why) {
    throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                           "The install pack is damaged: entry " + std::to_string(entry) + " (" +
                               InstallPackFileName(entry) + "): " + std::string(why));
}

}  // namespace

std::string InstallPackFileName(int32_t entry) {
    if (entry < 0 || entry >= kInstallPackEntryCount) return {};
    return std::string(kInstallFileTable[static_cast<size_t>(entry)]);
}

std::vector<uint8_t> EncodeInstallPack(std::span<const PackElement> files) {
    std::vector<uint8_t> out;
    WriteHeaderRun(out, 0, kInstallPackEntryCount, files,
                   {"Install pack entry", &InstallPackFileName});
    InvertBytes(out);
    return out;
}

std::vector<PackElement> DecodeInstallPack(std::vector<uint8_t> stored) {
    if (stored.empty()) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd, "The install pack is empty");
    }
    InvertBytes(stored);
    std::vector<PackElement> files;
    size_t position = 0;
    for (int32_t entry = 0; entry < kInstallPackEntryCount; ++entry) {
        // Every stream but the last shares its final byte with the next entry.
        const TrailerCheck trailer = entry + 1 < kInstallPackEntryCount
                                         ? TrailerCheck::FirstThreeBytes
                                         : TrailerCheck::Whole;
        HeaderRunEntry read = ReadHeaderRunEntry(stored, position, trailer);
        if (read.present && read.header.UncompressedSize <= 0) Damaged(entry, "it states no data");
        if (!read.cutShort.empty()) Damaged(entry, read.cutShort);
        if (!read.damaged.empty()) Damaged(entry, read.damaged);
        position = read.next;
        if (read.present) files.push_back({entry, std::move(read.data)});
    }
    return files;
}

}  // namespace orvex::layoutfiles
