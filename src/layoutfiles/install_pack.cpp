#include "layoutfiles/install_pack.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/common/status_log.h"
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
    size_t position = 0;
    auto next = files.begin();
    for (int32_t entry = 0; entry < kInstallPackEntryCount; ++entry) {
        PackEntryHeader header;
        if (next == files.end() || next->id != entry) {
            if (next != files.end() && next->id < entry) {
                throw core::OrvexError(
                    core::ErrorNumber::SubscriptOutOfRange,
                    "Install pack entry " + std::to_string(next->id) + " out of order");
            }
            header.Write(out, position);
            position += PackEntryHeader::kSize;
            continue;
        }
        // An empty file cannot be told from a damaged entry; refuse it here.
        if (next->data.empty()) {
            throw core::OrvexError(core::ErrorNumber::InvalidCall,
                                   "Install pack entry " + std::to_string(entry) + " (" +
                                       InstallPackFileName(entry) + ") is an empty file");
        }
        const CompressedElement packed = CompressElement(next->data);
        header.PresentFlag = 255;
        header.UncompressedSize = static_cast<int32_t>(next->data.size());
        header.ReservedA = packed.dataCrc;
        header.CompressedSize = static_cast<int32_t>(packed.stream.size());
        header.ReservedB = packed.streamCrc;
        header.Write(out, position);
        const size_t streamStart = position + PackEntryHeader::kSize;
        out.resize(streamStart + packed.stream.size());
        std::copy(packed.stream.begin(), packed.stream.end(), out.begin() + streamStart);
        // The next entry's flag lands on the stream's last trailer byte.
        position = streamStart + packed.stream.size() - 1;
        ++next;
    }
    if (next != files.end()) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               "Install pack entry " + std::to_string(next->id) + " out of range");
    }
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
        if (stored.size() - position < PackEntryHeader::kSize) {
            Damaged(entry, "the pack ends before its header");
        }
        const PackEntryHeader header = PackEntryHeader::Read(stored, position);
        const size_t streamStart = position + PackEntryHeader::kSize;
        if (header.PresentFlag == 0) {
            position = streamStart;
            continue;
        }
        if (header.UncompressedSize <= 0) Damaged(entry, "it states no data");
        if (header.CompressedSize <= 0 ||
            static_cast<uint64_t>(header.CompressedSize) > stored.size() - streamStart) {
            Damaged(entry, "its stream runs past the end of the pack");
        }
        const auto stream =
            std::span<const uint8_t>(stored).subspan(streamStart, header.CompressedSize);
        // Every stream but the last shares its final byte with the next entry.
        const TrailerCheck trailer = entry + 1 < kInstallPackEntryCount
                                         ? TrailerCheck::FirstThreeBytes
                                         : TrailerCheck::Whole;
        PackElement file{entry, {}};
        const InflateStatus status =
            InflateElement(stream, header.UncompressedSize, trailer, file.data);
        if (status != InflateStatus::Ok) Damaged(entry, InflateStatusText(status));
        files.push_back(std::move(file));
        position = streamStart + stream.size() - 1;
    }
    return files;
}

}  // namespace orvex::layoutfiles
