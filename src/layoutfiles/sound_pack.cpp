/*
 * Packs sounds into one inverted file and unpacks such a file into a folder, rewriting only what
 * has changed. LoadSndFile reads the pack, has SoundPackReader check its bounds, then draws
 * entries one by one from Next and writes each to its own file. A record kept in the folder holds
 * the pack's size and CRC and a stamp for each file written, and lets later loads skip sounds
 * still in place. The reader moves forward only, as each header's place follows from the entry
 * before it.
 */
#include "layoutfiles/sound_pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "core/common/paths.h"

#include "core/common/status_log.h"
#include "layoutfiles/header_run.h"
#include "layoutfiles/package_files.h"
#include "platform/message_box.h"

namespace orvex::layoutfiles {

namespace {

// The runs cover ids 0 to 121 without a gap: 0 is "1Pd1.mp3", 14 is "Coin Out 0.mp3" and 121 is
// "0-94.mp3".
constexpr NameRun kSoundNames[] = {
    {0, 12, 1, "1Pd", ".mp3"},  {13, 13, -1, "Click1.mp3", ""}, {14, 15, 0, "Coin Out ", ".mp3"},
    {16, 27, 1, "rej", ".mp3"}, {28, 121, 1, "0-", ".mp3"},
};

// Call only from inside a catch block: rethrowing with no exception in flight ends the program.
std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Invalid procedure call or argument";
    }
}

// A file as it stands: its size and time of change, which a rewrite or an
// edit moves on.
struct Stamp {
    uint64_t size = 0;
    int64_t changed = 0;
    bool operator==(const Stamp&) const = default;
};

// Nothing is returned for a missing file or a folder, so neither can equal a recorded stamp. Links
// are followed, and the time is joined into nanoseconds.
std::optional<Stamp> FileStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{static_cast<uint64_t>(st.st_size),
                 int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

// What the last unpack left: the pack it came from and the stamp of each sound file by id. A sound
// without a stamp is unpacked again.
struct UnpackRecord {
    uint64_t packSize = 0;
    uint32_t packCrc = 0;
    std::map<int32_t, Stamp> files;
};

// The record holds a line per sound at most; anything else in it (or a
// record cut short) makes it no record, and every sound is unpacked.
UnpackRecord ReadUnpackRecord(const std::filesystem::path& folder) {
    UnpackRecord record;
    std::ifstream in(core::ResolveBareName(folder, kUnpackRecordName));
    if (!in) return {};
    std::string line;
    if (!std::getline(in, line)) return {};
    std::istringstream head(line);
    std::string word;
    if (!(head >> word >> record.packSize >> record.packCrc) || word != "pack") return {};
    while (std::getline(in, line) && record.files.size() <= kSoundElementCount) {
        std::istringstream fields(line);
        int32_t id = -1;
        Stamp stamp;
        if (!(fields >> id >> stamp.size >> stamp.changed) || id < 0 || id >= kSoundElementCount)
            return {};
        // Should an id appear twice, the later line wins.
        record.files[id] = stamp;
    }
    return record;
}

// The layout must match ReadUnpackRecord: "pack", size and CRC on the first line, then id, size
// and time for each sound.
void WriteUnpackRecord(const std::filesystem::path& folder, const UnpackRecord& record) {
    std::ostringstream text;
    text << "pack " << record.packSize << ' ' << record.packCrc << '\n';
    for (const auto& [id, stamp] : record.files)
        text << id << ' ' << stamp.size << ' ' << stamp.changed << '\n';
    const std::string bytes = text.str();
    try {
        WriteFileAtomically(core::ResolveBareName(folder, kUnpackRecordName),
                            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                            Durability::Replaceable);
    } catch (...) {
        // Without the record the next start unpacks every sound again.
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
    // Inversion comes last and covers the version too, so the header run is built in plain bytes.
    InvertBytes(out);
    return out;
}

SoundPackReader::SoundPackReader(std::vector<uint8_t> stored) : bytes_(std::move(stored)) {
    if (bytes_.size() < kSoundEntriesOffset) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not a sound pack: the file holds no version");
    }
    // Must come before the bounds check, which reads the headers in plain form.
    InvertBytes(bytes_);
    CheckUnpackBounds(StatedHeaderRun(bytes_, kSoundEntriesOffset, kSoundElementCount),
                      bytes_.size(), "sounds", "pack");
}

// Returns the next entry that is present, whether read, skipped or damaged; absent ones are passed
// over. After the last sound it may return one more entry, with id kSoundElementCount and only an
// error, for surplus bytes.
std::optional<SoundPackReader::Entry> SoundPackReader::Next(
    const std::function<bool(int32_t id)>& skip) {
    while (nextId_ < kSoundElementCount) {
        Entry entry;
        entry.id = nextId_++;
        const std::string named =
            "Sound " + std::to_string(entry.id) + " (" + SoundElementName(entry.id) + ")";
        // The stream's last trailer byte doubles as the next header's flag.
        const bool skipped = skip && skip(entry.id);
        // A skipped sound still has its header read, as that gives the place of the next one; only
        // the inflation is saved.
        HeaderRunEntry read =
            ReadHeaderRunEntry(bytes_, position_, TrailerCheck::FirstThreeBytes, !skipped);
        if (!read.cutShort.empty()) {
            entry.error = named + ": " + read.cutShort;
            // With the run cut short there is no next header to find, so this ends the walk and
            // also drops the check for surplus bytes.
            nextId_ = kSoundElementCount;
            endChecked_ = true;
            return entry;
        }
        position_ = read.next;
        lastPresent_ = read.present;
        if (!read.present) continue;
        entry.skipped = skipped;
        entry.data = std::move(read.data);
        if (!read.damaged.empty()) entry.error = named + " is damaged: " + read.damaged;
        return entry;
    }
    // The last stream keeps all its bytes and the pack ends with it, or with
    // the last header when that entry is absent.
    const size_t end = position_ + (lastPresent_ ? 1 : 0);
    // If the last stream's final byte is at 149, position_ is 149 and end is 150; a pack of 152
    // bytes then has 2 too many. The flag makes this a single report.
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

// Returns how many sounds were written, so 0 can mean a missing pack, a failed one or one already
// unpacked. A damaged sound is reported and the rest go on.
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
    const uint64_t packSize = stored.size();
    // Size and CRC are taken from the bytes as stored, before the reader takes the buffer over and
    // inverts it.
    const uint32_t packCrc = Crc32(stored);
    try {
        reader.emplace(std::move(stored));
    } catch (const core::OrvexError& e) {
        // The reason names no file; the pack's goes on a line of its own.
        Report(std::string(e.what()) + "\n" + path.string());
        return 0;
    }
    soundPackVersion_ = reader->Version();
    // An old pack only brings a warning, once for this object; its sounds are still unpacked.
    if (soundPackVersion_ < RequiredSoundPackVersion && !tooOldShown_) {
        tooOldShown_ = true;
        boxes_.Show("The sound pack installed is too old, please upgrade it to at least version " +
                        std::to_string(RequiredSoundPackVersion),
                    platform::MsgBoxButtons::OK, "Orvex");
    }
    UnpackRecord last = ReadUnpackRecord(soundsFolder);
    UnpackRecord now{packSize, packCrc, {}};
    const bool samePack = last.packSize == packSize && last.packCrc == packCrc;
    // A sound is skipped only if the pack is the same and its file still has the recorded size and
    // time, so an edited or deleted file is restored.
    const auto unchanged = [&](int32_t id) {
        if (!samePack) return false;
        const auto it = last.files.find(id);
        return it != last.files.end() &&
               FileStamp(core::ResolveBareName(soundsFolder, SoundElementName(id))) == it->second;
    };
    int32_t written = 0;
    while (auto entry = reader->Next(unchanged)) {
        if (entry->skipped) {
            // The old stamp surely exists here, as unchanged has just matched it.
            now.files[entry->id] = last.files[entry->id];
            continue;
        }
        // A failed sound gets no stamp in now, so the next load tries it again.
        if (!entry->error.empty()) {
            Report(entry->error);
            continue;
        }
        try {
            WriteElementFile(soundsFolder, SoundElementName(entry->id), entry->data);
            ++written;
            // The stamp is taken after the write, so it describes the new file.
            if (const auto stamp = FileStamp(
                    core::ResolveBareName(soundsFolder, SoundElementName(entry->id))))
                now.files[entry->id] = *stamp;
        } catch (...) {
            ReportCurrentException();
        }
    }
    // With the same pack and nothing written, now holds only stamps carried over from last; equal
    // counts then mean equal records, and the write is spared.
    if (written > 0 || now.files.size() != last.files.size() || !samePack)
        WriteUnpackRecord(soundsFolder, now);
    return written;
}

}  // namespace orvex::layoutfiles
