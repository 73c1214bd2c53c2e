/*
 * Packs and unpacks the updater program as one header and one compressed stream, every byte
 * complemented. Encoding and decoding mirror each other, so a change to the layout must be made in
 * both. Unpacking reads the file, notes its version, decodes it and only then writes the program,
 * so a package that fails to decode leaves the program folder untouched.
 */
#include "layoutfiles/update_package.h"

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "layoutfiles/package_files.h"
#include "layoutfiles/package_format.h"

namespace orvex::layoutfiles {

std::vector<uint8_t> EncodeAutoUpdate(int32_t version, std::span<const uint8_t> program) {
    const CompressedElement packed = CompressElement(program);
    std::vector<uint8_t> out;
    PutVersion(out, 0, version);
    PackEntryHeader header;
    header.PresentFlag = 255;
    header.UncompressedSize = static_cast<int32_t>(program.size());
    header.ReservedA = packed.dataCrc;
    header.CompressedSize = static_cast<int32_t>(packed.stream.size());
    header.ReservedB = packed.streamCrc;
    header.Write(out, 2);
    out.insert(out.end(), packed.stream.begin(), packed.stream.end());
    // Complementing comes last because the version, header and stream are all laid down as plain
    // values, and the decoder undoes it in one pass before reading anything.
    InvertBytes(out);
    return out;
}

AutoUpdateContents DecodeAutoUpdate(std::vector<uint8_t> stored) {
    InvertBytes(stored);
    AutoUpdateContents contents;
    contents.version = GetSignedVersion(stored, 0);
    const PackEntryHeader header = PackEntryHeader::Read(stored, 2);
    // A zero size is refused along with negative ones: a package without a stream has no program
    // to give.
    if (header.CompressedSize <= 0 ||
        static_cast<uint64_t>(header.CompressedSize) > stored.size() - kAutoUpdateStreamOffset) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd, "The update package is cut short");
    }
    // The file ends with its one stream.
    if (const size_t end = kAutoUpdateStreamOffset + static_cast<size_t>(header.CompressedSize);
        end < stored.size()) {
        // With a CompressedSize of 100 the stream ends at 119, so a 121-byte file is refused with
        // "2 bytes follow".
        throw core::OrvexError(
            core::ErrorNumber::BadFileMode,
            "The update package is damaged: " + std::to_string(stored.size() - end) +
                (stored.size() - end == 1 ? " byte follows" : " bytes follow") + " its stream");
    }
    // The only stream in the file keeps its whole trailer.
    const InflateStatus status =
        InflateElement(std::span(stored).subspan(kAutoUpdateStreamOffset, header.CompressedSize),
                       header.UncompressedSize, TrailerCheck::Whole, contents.program);
    if (status != InflateStatus::Ok) {
        throw core::OrvexError(
            core::ErrorNumber::InputPastEnd,
            "The update package is damaged: " + std::string(InflateStatusText(status)));
    }
    return contents;
}

void AutoUpdate::UnpackAutoUpdate(const std::filesystem::path& path,
                                  const std::filesystem::path& programFolder) {
    std::vector<uint8_t> stored = ReadWholeFile(path, kMaxPackFileSize);
    // The version is taken before decoding, which may throw and which consumes the buffer, so
    // AutoUpdateVersion() answers even for a damaged package. A file under two bytes leaves the
    // earlier value.
    if (stored.size() >= 2) {
        // Stored bytes D8 EC become 27 13, version 10003; the int16_t cast makes 8000 and above
        // negative.
        autoUpdateVersion_ = static_cast<int16_t>((stored[0] ^ 0xFF) << 8 | (stored[1] ^ 0xFF));
    }
    const AutoUpdateContents contents = DecodeAutoUpdate(std::move(stored));
    // The download it came from is deleted next, so this copy must last.
    WriteFileAtomically(core::ResolveBareName(programFolder, kAutoUpdateFileName), contents.program,
                        Durability::Durable);
}

}  // namespace orvex::layoutfiles
