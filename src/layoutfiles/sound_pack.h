#pragma once
// The sound pack (Sound.spf): the program's extra sound files. Every byte is
// stored complemented. After complementing: a big-endian signed 16-bit version
// at 0, then from offset 2 one PackEntryHeader per sound id 0 to 121, each
// present one followed by its zlib stream; the next header starts on the
// stream's last byte.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layoutfiles/package.h"
#include "layoutfiles/package_format.h"

namespace orvex::core {
class ErrorList;
}
namespace orvex::platform {
class MessageBoxes;
}

namespace orvex::layoutfiles {

inline constexpr int32_t RequiredSoundPackVersion = 10003;
inline constexpr int32_t kSoundElementCount = 122;
inline constexpr size_t kSoundEntriesOffset = 2;
// What the sounds folder's last unpack was made of: the pack's size and
// checksum, then each file written with its size and time of change.
inline constexpr std::string_view kUnpackRecordName = ".unpacked";

// Sound id to file name; the empty name for ids outside 0 to 121.
std::string SoundElementName(int32_t soundId);

// Builds a pack's stored bytes from sounds in ascending id order.
std::vector<uint8_t> EncodeSoundPack(int32_t version, std::span<const PackElement> sounds);

// Walks the entries of a sound pack, every read bounded by the file.
class SoundPackReader {
  public:
    struct Entry {
        int32_t id = 0;
        std::vector<uint8_t> data;
        std::string error;  // set for a damaged entry, whose data is empty
        // The entry was stepped over without being inflated (see Next).
        bool skipped = false;
    };

    // Throws OrvexError when the file cannot hold a version, or when its
    // sounds state more than an unpack may write.
    explicit SoundPackReader(std::vector<uint8_t> stored);

    int32_t Version() const { return GetSignedVersion(bytes_, 0); }
    // The next present entry, or nullopt after the last one. A pack cut short
    // gives one entry with its error and then ends; so does a pack with bytes
    // after its last entry, once every sound is read (an entry whose id is
    // kSoundElementCount).
    // A present entry for which skip(id) is true is stepped over without
    // being inflated: it comes back skipped, with no data.
    std::optional<Entry> Next(const std::function<bool(int32_t id)>& skip = {});

  private:
    std::vector<uint8_t> bytes_;
    size_t position_ = kSoundEntriesOffset;
    int32_t nextId_ = 0;
    bool lastPresent_ = false;  // the stream of the entry before ends at position_ + 1
    bool endChecked_ = false;
};

class SoundPack {
  public:
    SoundPack(core::ErrorList& errors, platform::MessageBoxes& boxes)
        : errors_(errors), boxes_(boxes) {}

    // Unpacks every sound of the pack at path into soundsFolder; a missing pack
    // does nothing. Returns the number of files written. A sound whose file
    // is as the last unpack of this same pack left it is not unpacked again:
    // the unpack is recorded in kUnpackRecordName in soundsFolder.
    int32_t LoadSndFile(const std::filesystem::path& path,
                        const std::filesystem::path& soundsFolder);

    int32_t SoundPackVersion() const { return soundPackVersion_; }

  private:
    void Report(std::string_view description);
    // Call from inside a catch block.
    void ReportCurrentException();
    void ShowFailure(std::string_view description);

    core::ErrorList& errors_;
    platform::MessageBoxes& boxes_;
    int32_t soundPackVersion_ = 0;
    bool tooOldShown_ = false;
};

}  // namespace orvex::layoutfiles
