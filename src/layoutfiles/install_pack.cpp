/*
 * Converts between a list of numbered files and the stored install pack. Encoding writes the
 * header run first and complements the finished bytes. Reading complements them back once in the
 * constructor, checks the sizes the headers state, and only then lets ForEach inflate entry by
 * entry. DecodeInstallPack is ForEach with each entry copied into a list.
 */
#include "layoutfiles/install_pack.h"

#include <array>
#include <string_view>

#include "core/common/status_log.h"
#include "layoutfiles/header_run.h"
#include "layoutfiles/package_format.h"

namespace orvex::layoutfiles {

namespace {

// The position in this table is the entry number in the pack, so moving a name changes which file
// an entry stands for.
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

InstallPackReader::InstallPackReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    if (bytes_.empty()) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd, "The install pack is empty");
    }
    InvertBytes(bytes_);
    // This stands in the constructor so that no reader exists whose stated sizes have not passed
    // the bound, and ForEach need not check again.
    CheckUnpackBounds(StatedHeaderRun(bytes_, 0, kInstallPackEntryCount), bytes_.size(), "files",
                      "pack");
}

void InstallPackReader::ForEach(
    const std::function<void(int32_t entry, std::span<const uint8_t> data)>& take) const {
    size_t position = 0;
    for (int32_t entry = 0; entry < kInstallPackEntryCount; ++entry) {
        // Every stream but the last shares its final byte with the next entry.
        const TrailerCheck trailer = entry + 1 < kInstallPackEntryCount
                                         ? TrailerCheck::FirstThreeBytes
                                         : TrailerCheck::Whole;
        HeaderRunEntry read = ReadHeaderRunEntry(bytes_, position, trailer);
        // The encoder refuses empty files, so a present entry that states no bytes counts as
        // damage. This is tested first and therefore names the fault even when the stream is cut
        // short as well.
        if (read.present && read.header.UncompressedSize <= 0) Damaged(entry, "it states no data");
        if (!read.cutShort.empty()) Damaged(entry, read.cutShort);
        if (!read.damaged.empty()) Damaged(entry, read.damaged);
        // Taken only after the checks, because next stays 0 when the header itself is missing.
        position = read.next;
        if (read.present) take(entry, read.data);
    }
}

std::vector<PackElement> DecodeInstallPack(std::vector<uint8_t> stored) {
    std::vector<PackElement> files;
    InstallPackReader(std::move(stored)).ForEach([&](int32_t entry, std::span<const uint8_t> data) {
        // The bytes are copied because the span points into an entry that ForEach drops after this
        // call.
        files.push_back({entry, std::vector<uint8_t>(data.begin(), data.end())});
    });
    return files;
}

}  // namespace orvex::layoutfiles
