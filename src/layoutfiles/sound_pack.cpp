#include "layoutfiles/sound_pack.h"

#include "core/common/status_log.h"
#include "layoutfiles/package_files.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

namespace {

constexpr NameRun kSoundNames[] = {
    {0, 12, 1, "1Pd", ".mp3"},  {13, 13, -1, "Click1.mp3", ""}, {14, 15, 0, "Coin Out ", ".mp3"},
    {16, 27, 1, "rej", ".mp3"}, {28, 121, 1, "0-", ".mp3"},
};

std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Invalid procedure call or argument";
    }
}

}  // namespace

std::string SoundElementName(int32_t soundId) {
    return NameFromRuns(kSoundNames, soundId);
}

std::vector<uint8_t> EncodeSoundPack(int32_t version, std::span<const PackElement> sounds) {
    std::vector<uint8_t> out;
    PutVersion(out, 0, version);
    size_t position = kSoundEntriesOffset;
    auto next = sounds.begin();
    for (int32_t id = 0; id < kSoundElementCount; ++id) {
        PackEntryHeader header;
        if (next == sounds.end() || next->id != id) {
            if (next != sounds.end() && next->id < id) {
                throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                                       "Sound " + std::to_string(next->id) + " out of order");
            }
            header.Write(out, position);
            position += PackEntryHeader::kSize;
            continue;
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
        // The next header begins on the stream's last byte, as stored packs do.
        position = streamStart + packed.stream.size() - 1;
        ++next;
    }
    if (next != sounds.end()) {
        throw core::OrvexError(core::ErrorNumber::SubscriptOutOfRange,
                               "Sound " + std::to_string(next->id) + " out of range");
    }
    InvertBytes(out);
    return out;
}

SoundPackReader::SoundPackReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    if (bytes_.size() < kSoundEntriesOffset) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a sound pack: the file holds no version");
    }
    InvertBytes(bytes_);
}

std::optional<SoundPackReader::Entry> SoundPackReader::Next() {
    while (nextId_ < kSoundElementCount) {
        Entry entry;
        entry.id = nextId_++;
        const auto cutShort = [&](std::string why) {
            entry.error = "Sound " + std::to_string(entry.id) + " (" + SoundElementName(entry.id) +
                          "): " + why;
            nextId_ = kSoundElementCount;
            return entry;
        };
        if (bytes_.size() - position_ < PackEntryHeader::kSize) {
            return cutShort("the pack ends before its header");
        }
        const PackEntryHeader header = PackEntryHeader::Read(bytes_, position_);
        const size_t streamStart = position_ + PackEntryHeader::kSize;
        if (header.PresentFlag == 0) {
            position_ = streamStart;
            continue;
        }
        if (header.CompressedSize <= 0 ||
            static_cast<uint64_t>(header.CompressedSize) > bytes_.size() - streamStart) {
            return cutShort("its stream runs past the end of the pack");
        }
        const auto stream =
            std::span<const uint8_t>(bytes_).subspan(streamStart, header.CompressedSize);
        position_ = streamStart + stream.size() - 1;
        // The stream's last trailer byte doubles as the next header's flag.
        const InflateStatus status = InflateElement(stream, header.UncompressedSize,
                                                    TrailerCheck::FirstThreeBytes, entry.data);
        if (status != InflateStatus::Ok) {
            entry.error = "Sound " + std::to_string(entry.id) + " (" + SoundElementName(entry.id) +
                          ") is damaged: " + std::string(InflateStatusText(status));
        }
        return entry;
    }
    return std::nullopt;
}

void SoundPack::ReportCurrentException() {
    errors_.LogCurrentException("LoadSndFile");
    ShowFailure(DescribeCurrentException());
}

void SoundPack::Report(std::string_view description) {
    errors_.LogError("LoadSndFile", core::ErrorNumber::InputPastEnd, description);
    ShowFailure(description);
}

void SoundPack::ShowFailure(std::string_view description) {
    boxes_.Show("The sound file failed to load correctly. Error: " + std::string(description),
                platform::MsgBoxButtons::OK, "Orvex");
}

int32_t SoundPack::LoadSndFile(const std::filesystem::path& path,
                               const std::filesystem::path& soundsFolder) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    std::optional<SoundPackReader> reader;
    try {
        reader.emplace(ReadWholeFile(path, kMaxPackFileSize));
    } catch (...) {
        ReportCurrentException();
        return 0;
    }
    soundPackVersion_ = reader->Version();
    if (soundPackVersion_ < RequiredSoundPackVersion && !tooOldShown_) {
        tooOldShown_ = true;
        boxes_.Show("The sound pack installed is too old, please upgrade it to at least version " +
                        std::to_string(RequiredSoundPackVersion),
                    platform::MsgBoxButtons::OK, "Orvex");
    }
    int32_t written = 0;
    while (auto entry = reader->Next()) {
        if (!entry->error.empty()) {
            Report(entry->error);
            continue;
        }
        try {
            WriteElementFile(soundsFolder, SoundElementName(entry->id), entry->data);
            ++written;
        } catch (...) {
            ReportCurrentException();
        }
    }
    return written;
}

}  // namespace orvex::layoutfiles
