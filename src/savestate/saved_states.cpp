/*
 * Turns the running machine into a byte stream and back, and keeps that stream in a file per
 * layout or hands it to a callback. Saving builds the whole stream in memory, then replaces the
 * file through a temporary one. Loading first walks all the bytes in a checking pass and only then
 * stores them, so a refused stream leaves the machine as it was. Both directions use the tech
 * type's stream function on the parts that Parts gathers.
 */
#include "savestate/saved_states.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/status_log.h"
#include "emulator/emulator.h"
#include "emulator/mpu4_kit.h"
#include "sound/sound_system.h"

namespace orvex::savestate {

// The sound side's state when the program runs without one.
struct SavedStates::OwnSound {
    sound::SampleChannelState Channels;
    sound::SoundROMState Roms;
    sound::SampleTables Tables;
    sound::SoundSettings Settings;
    sound::AdpcmState Adpcm;
    sound::SoundDebugFlags DebugFlags;
};

// The sound pointer is kept, not owned, so the sound system must outlive this object. Substitute
// records are made only when it is null, so exactly one of sound_ and own_ is set.
SavedStates::SavedStates(emulator::Emulator& emu, sound::SoundSystem* sound,
                         std::filesystem::path programFolder)
    : emu_(emu),
      sound_(sound),
      programFolder_(std::move(programFolder)),
      own_(sound == nullptr ? std::make_unique<OwnSound>() : nullptr) {}

// Defined here because destroying own_ needs the complete OwnSound type, which only this source
// file has.
SavedStates::~SavedStates() = default;

// The parts refer to live state, so a load through them changes the machine itself. They are
// gathered anew for each pass, because the chips chosen depend on the current tech type.
MachineParts SavedStates::Parts() {
    SoundParts sound = sound_ != nullptr ? SoundParts{sound_->Channels,
                                                      sound_->Roms,
                                                      sound_->Tables,
                                                      sound_->Settings,
                                                      sound_->Adpcm,
                                                      MPU4KitOf(emu_).Sound.SoundSynthType,
                                                      MPU4KitOf(emu_).Sound.SoundAlternate,
                                                      &sound_->DebugFlags}
                                         : SoundParts{own_->Channels,
                                                      own_->Roms,
                                                      own_->Tables,
                                                      own_->Settings,
                                                      own_->Adpcm,
                                                      MPU4KitOf(emu_).Sound.SoundSynthType,
                                                      MPU4KitOf(emu_).Sound.SoundAlternate,
                                                      &own_->DebugFlags};
    MachineParts parts{emu_, sound, Carry};
    // The running board's own chips, so that no board's state walks another
    // board's chip; those its sound lacks travel in the carried records.
    if (emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech)) {
        // A null pointer means the board has no such chip, and the entry already in parts.Chips
        // then stays in place.
        const chips::SoundChipRecords own = kit->SavedSoundChips();
        if (own.OKI != nullptr) parts.Chips.OKI = own.OKI;
        if (own.NEC != nullptr) parts.Chips.NEC = own.NEC;
        if (own.YMZ != nullptr) parts.Chips.YMZ = own.YMZ;
        if (own.AY != nullptr) parts.Chips.AY = own.AY;
    }
    return parts;
}

// The header is three words, tech type, format and profile, and the blocks follow it. A tech type
// with no stream function yields the header alone.
std::vector<uint8_t> SavedStates::BuildStream() {
    std::vector<uint8_t> bytes;
    // This only sets aside capacity; a longer stream still grows the vector.
    bytes.reserve(kScorp2StreamBytes);
    StateStream s = StateStream::Writer(bytes);
    auto tech = static_cast<int32_t>(emu_.CurrentTech);
    int32_t format = kStateFormat;
    int32_t profile = emu_.CurrentProfile;
    s.Fours(tech, format, profile);
    if (StreamFunction stream = StreamFor(emu_.CurrentTech)) {
        // PreSave has to run before the walk, so that the stream picks up whatever the board
        // brings up to date there.
        if (boards::Board* board = emu_.BoardFor(emu_.CurrentTech)) board->PreSave();
        MachineParts parts = Parts();
        stream(s, parts);
    }
    // One entry is logged per value that did not convert, so a count of 2 gives two entries. The
    // stream is returned all the same.
    for (int32_t i = 0; i < s.Unconvertible(); ++i)
        emu_.Errors.LogError("TypeLong", core::ErrorNumber::Overflow, "Overflow");
    return bytes;
}

// Tests the header first and then the blocks, and returns the first problem as a message for the
// user. Nothing is stored in the machine, even though the live parts are passed in.
StateOutcome SavedStates::CheckStream(std::span<const uint8_t> bytes, core::TechType expected) {
    const auto refuse = [](std::string why) {
        return StateOutcome{
            false, "The saved state was not loaded: " + why + ". The machine is as it was."};
    };
    // This must come first: the header reads and the subspan further down both rely on at least
    // kStateHeaderBytes being present.
    if (bytes.size() < kStateHeaderBytes) return refuse("the file is too short");
    StateStream header = StateStream::Checker(bytes);
    // The checker hands back what it read as the return value, so tech and profile are assigned
    // from the call.
    int32_t tech = 0, format = 0, profile = 0;
    tech = header.Four(tech);
    // The format number is read past, whatever it holds: the writer only
    // ever writes one layout, and nothing tells another apart by it.
    header.Four(format);
    profile = header.Four(profile);
    if (tech != static_cast<int32_t>(expected)) {
        // An unknown number has an empty platform name, which selects the general wording instead
        // of a blank in the message.
        const std::string_view name = core::PlatformName(tech);
        return refuse("it was saved from " +
                      (name.empty() ? std::string("an unknown machine type")
                                    : "a " + std::string(name) + " machine") +
                      ", not this " +
                      std::string(core::PlatformName(static_cast<int32_t>(expected))));
    }
    // The profile is signed, so both ends are tested: 0 and kProfileCount - 1 pass, -1 and
    // kProfileCount are refused.
    if (profile < 0 || profile >= machine::kProfileCount)
        return refuse("its profile is out of range");
    StreamFunction stream = StreamFor(expected);
    if (stream == nullptr) return refuse("this machine type has no saved states");

    MachineParts parts = Parts();
    // The check runs the same stream function as the load, so both agree on block order and value
    // ranges. Bytes left over at the end are not refused here, which matters because WriteOver can
    // leave an older state's tail in the file.
    StateStream check = StateStream::Checker(bytes.subspan(kStateHeaderBytes));
    stream(check, parts);
    if (!check.Good()) return refuse("it holds " + check.Problem());
    return {true, {}};
}

// Checks everything before the first store, since a stream that failed halfway through the reading
// pass would leave the machine part old and part new.
StateOutcome SavedStates::LoadStream(std::span<const uint8_t> bytes) {
    StateOutcome checked = CheckStream(bytes, emu_.CurrentTech);
    if (!checked.ok) return checked;
    // The profile is the third header word, lowest byte first: bytes 2, 1, 0, 0 give 2 + 256 =
    // 258. The top byte is widened to unsigned before the shift, so a value of 128 or more does
    // not shift into the sign bit of an int. The check has already ensured that these bytes exist.
    const int32_t profile = static_cast<int32_t>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 |
                                                 static_cast<uint32_t>(bytes[11]) << 24);
    StreamFunction stream = StreamFor(emu_.CurrentTech);
    MachineParts parts = Parts();
    const std::span<const uint8_t> blocks = bytes.subspan(kStateHeaderBytes);
    const auto refuse = [](std::string why) {
        return StateOutcome{
            false, "The saved state was not loaded: " + why + ". The machine is as it was."};
    };

    boards::Board* board = emu_.BoardFor(emu_.CurrentTech);
    // This is the last point at which a refusal can still say that the machine is unchanged.
    if (board == nullptr) return refuse("this machine type has no board");
    board->PreSave();
    StateStream read = StateStream::Reader(blocks);
    stream(read, parts);
    // The profile is set before the two hooks below, so they run with the restored one. They must
    // come after the read because they work from the loaded values.
    emu_.CurrentProfile = profile;
    board->PostLoad();
    if (emulator::BoardKit* kit = emu_.KitFor(emu_.CurrentTech)) kit->AfterStateLoad();
    // The machine-sound streams play at the restored volume, as the sample
    // chips, which read it for every sample, already do.
    if (sound_ != nullptr) sound_->Output.ApplyMachineVolume();
    return {true, "State loaded."};
}

// The layout's file name is part of the state's name, so each layout has its own file: a layout
// called Abc gives SaveStateAbc.Ste.
std::filesystem::path SavedStates::StateFilePath() const {
    const std::filesystem::path manager = core::ResolvePath(programFolder_, "Manager");
    return core::ResolveBareName(manager, "SaveState" + emu_.LayoutFileName + ".Ste");
}

namespace {

// A single write may take fewer bytes than asked, so the loop goes on from where the last one
// stopped. A call interrupted by a signal is repeated, and an empty buffer succeeds without a
// write.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// `bytes` over the start of `file`, as an in-place write of the stream
// would leave it: an earlier, longer state keeps its bytes past the new
// stream's end, which no reader reaches. The result goes through a
// temporary file in the same folder, renamed into place only once it is
// complete on disk, so a failed save never leaves a half-written state.
void WriteOver(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    if (!std::filesystem::is_directory(file.parent_path()))
        throw std::runtime_error("the folder " + file.parent_path().string() + " is missing");
    // mkstemp replaces the six X characters in this string, so temp holds the real name
    // afterwards. Being in the same folder keeps the later rename within one file system.
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "creating " + temp);
    // The error number comes in by value, so the close and unlink calls cannot change what is
    // reported.
    auto fail = [&](int err, const std::string& what) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), what);
    };
    if (!WriteAll(fd, bytes.data(), bytes.size())) fail(errno, "writing " + temp);
    // On a first save there is no old file to open, and this step is skipped.
    if (std::ifstream old{file, std::ios::binary}) {
        // Copying starts where the new stream ends: with 100 new bytes over an old file of 120,
        // the last 20 are appended. An old file that is no longer than the stream adds nothing.
        old.seekg(static_cast<std::streamoff>(bytes.size()));
        std::vector<uint8_t> chunk(size_t{1} << 16);
        while (old) {
            old.read(reinterpret_cast<char*>(chunk.data()),
                     static_cast<std::streamsize>(chunk.size()));
            // The last read normally comes up short and sets the fail state, yet its bytes still
            // count, so they are written before the loop tests the stream again.
            const auto got = static_cast<size_t>(old.gcount());
            if (got == 0) break;
            if (!WriteAll(fd, chunk.data(), got)) fail(errno, "writing " + temp);
        }
        // Reaching the end of the file also ends the loop, but only a real read error sets bad.
        if (old.bad()) fail(EIO, "reading " + file.string());
    }
    // The data is forced to disk before the rename, so the final name never points to contents
    // that were not yet written out.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "writing " + temp);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "replacing " + file.string());
    }
}

}  // namespace

// The stream is complete in memory before WriteOver touches the disk. Exceptions become a failed
// outcome and a log entry, so callers need only look at the result.
StateOutcome SavedStates::SaveToFile() {
    try {
        const std::filesystem::path file = StateFilePath();
        WriteOver(file, BuildStream());
        return {true, "State saved."};
    } catch (const std::exception& e) {
        emu_.Errors.LogError("OnlineSaveState", 75, e.what());
        return {false, std::string("The state was not saved: ") + e.what() +
                           ". Any earlier saved state is unchanged."};
    }
}

// A missing file gives a failure with an empty message, which lets a caller tell it from a real
// error.
StateOutcome SavedStates::LoadFromFile() {
    std::vector<uint8_t> bytes;
    try {
        const std::filesystem::path file = StateFilePath();
        std::error_code ec;
        // No state for this layout: nothing to load, and nothing to say.
        if (!std::filesystem::is_regular_file(file, ec)) return {false, {}};
        const uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec) throw std::system_error(ec, "reading " + file.string());
        // The size is tested before the buffer is allocated, so an oversized file costs no memory.
        if (size > kMaxStateFileBytes)
            return {false,
                    "The saved state was not loaded: the file is too large. The machine "
                    "is as it was."};
        bytes.resize(static_cast<size_t>(size));
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened also fails here, because reading from an unopened stream
        // fails. An empty file gets through and is refused by CheckStream as too short.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            throw std::runtime_error("reading " + file.string() + " failed");
    } catch (const std::exception& e) {
        emu_.Errors.LogError("OnlineLoadState", 75, e.what());
        return {false, std::string("The saved state was not loaded: ") + e.what() + "."};
    }
    StateOutcome outcome = LoadStream(bytes);
    // File errors are logged above under number 75, while a stream that was read but refused is
    // logged under 5.
    if (!outcome.ok) emu_.Errors.LogError("OnlineLoadState", 5, outcome.message);
    return outcome;
}

// The count goes up after failed saves too, so lastSave_ has to be read to learn the result.
// Without a file, the stream stays in StateBuffer and is sent only if a callback is set.
void SavedStates::ServeRequest(bool toFile) {
    if (toFile) {
        lastSave_ = SaveToFile();
        ++saves_;
    } else {
        StateBuffer = BuildStream();
        if (sendGameResult) sendGameResult(StateBuffer);
    }
}

}  // namespace orvex::savestate
