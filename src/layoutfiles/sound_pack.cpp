#include "layoutfiles/sound_pack.h"

#include "core/common/status_log.h"
#include "layoutfiles/header_run.h"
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
    WriteHeaderRun(out, kSoundEntriesOffset, kSoundElementCount, sounds, {"Sound"});
    InvertBytes(out);
    return out;
}

SoundPackReader::SoundPackReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    if (bytes_.size() < kSoundEntriesOffset) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a sound pack: the file holds no version");
    }
    InvertBytes(bytes_);
    CheckUnpackBounds(StatedHeaderRun(bytes_, kSoundEntriesOffset, kSoundElementCount),
                      bytes_.size(), "sounds", "pack");
}

std::optional<SoundPackReader::Entry> SoundPackReader::Next() {
    while (nextId_ < kSoundElementCount) {
        Entry entry;
        entry.id = nextId_++;
        const std::string named =
            "Sound " + std::to_string(entry.id) + " (" + SoundElementName(entry.id) + ")";
        // The stream's last trailer byte doubles as the next header's flag.
        HeaderRunEntry read = ReadHeaderRunEntry(bytes_, position_, TrailerCheck::FirstThreeBytes);
        if (!read.cutShort.empty()) {
            entry.error = named + ": " + read.cutShort;
            nextId_ = kSoundElementCount;
            endChecked_ = true;
            return entry;
        }
        position_ = read.next;
        lastPresent_ = read.present;
        if (!read.present) continue;
        entry.data = std::move(read.data);
        if (!read.damaged.empty()) entry.error = named + " is damaged: " + read.damaged;
        return entry;
    }
    // The last stream keeps all its bytes and the pack ends with it, or with
    // the last header when that entry is absent.
    const size_t end = position_ + (lastPresent_ ? 1 : 0);
    if (!endChecked_ && end < bytes_.size()) {
        endChecked_ = true;
        Entry trailing;
        trailing.id = kSoundElementCount;
        const size_t extra = bytes_.size() - end;
        trailing.error = "the pack is damaged: " + std::to_string(extra) +
                         (extra == 1 ? " byte follows" : " bytes follow") + " its last sound";
        return trailing;
    }
    endChecked_ = true;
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
    std::vector<uint8_t> stored;
    try {
        stored = ReadWholeFile(path, kMaxPackFileSize);
    } catch (...) {
        ReportCurrentException();
        return 0;
    }
    try {
        reader.emplace(std::move(stored));
    } catch (const core::OrvexError& e) {
        // The reason names no file; the pack's goes on a line of its own.
        Report(std::string(e.what()) + "\n" + path.string());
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
