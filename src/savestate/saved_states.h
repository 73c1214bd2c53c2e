#pragma once
// Saved states of the running machine: the stream built at a frame boundary
// (the board's save request reaches BuildStream through the handler Attach
// installs), the state file "Manager/SaveState<layout file name>.Ste" of the
// program folder, and the loader, which checks a whole stream before it
// changes anything.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/common/tech_type.h"
#include "savestate/carried_words.h"
#include "savestate/tech_streams.h"

namespace orvex::emulator {
class Emulator;
}
namespace orvex::mpu3 {
class MPU3Board;
}
namespace orvex::mpu4 {
class MPU4Board;
}
namespace orvex::sound {
class SoundSystem;
}

namespace orvex::savestate {

inline constexpr int32_t kStateFormat = 1;
inline constexpr size_t kStateHeaderBytes = 12;
// A state file longer than this is not read (the largest stream is well
// below it).
inline constexpr uintmax_t kMaxStateFileBytes = 4u << 20;

struct StateOutcome {
    bool ok = false;
    std::string message;  // what the user is told
};

class SavedStates {
  public:
    // `sound` may be null (a machine without the sound side): the stream's
    // sound fields are then kept here.
    SavedStates(emulator::Emulator& emu, sound::SoundSystem* sound,
                std::filesystem::path programFolder);
    ~SavedStates();
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;

    // The header and the blocks of the loaded layout's tech type; a tech
    // type without a stream gives the header alone. Settles the board first.
    std::vector<uint8_t> BuildStream();

    // Checks the whole stream (header, format, tech type against the running
    // machine, length, every bounded field) and only then restores it.
    // Bytes after the last block are ignored.
    StateOutcome LoadStream(std::span<const uint8_t> bytes);
    // The same checks against the machine of `tech`, restoring nothing.
    StateOutcome CheckStream(std::span<const uint8_t> bytes, core::TechType tech);

    std::filesystem::path StateFilePath() const;
    // Writes the stream to a temporary file beside the state file and
    // renames it into place, so a failed save leaves the old file whole.
    StateOutcome SaveToFile();
    StateOutcome LoadFromFile();

    // Installs the board's frame-boundary handler: a save request writes the
    // state file, the end of an online game leaves the stream in
    // StateBuffer. The outcome of the last file save is LastSave().
    template <class Board>
    void Attach(Board& board) {
        board.SetSaveStateHandler([this](bool toFile) { ServeRequest(toFile); });
    }
    void ServeRequest(bool toFile);

    const StateOutcome& LastSave() const { return lastSave_; }
    // How many file saves the handler has served.
    int32_t Saves() const { return saves_; }
    std::vector<uint8_t> StateBuffer;
    // Hands the stream built at the end of an online game to online play,
    // which uploads it.
    std::function<void(std::span<const uint8_t>)> sendGameResult;

    CarriedWords Carry;

  private:
    // What the boards call at their frame boundary to serve a save request.
    std::function<void(bool)> SaveHandler();
    MachineParts Parts();

    emulator::Emulator& emu_;
    sound::SoundSystem* sound_;
    std::filesystem::path programFolder_;
    struct OwnSound;
    std::unique_ptr<OwnSound> own_;
    StateOutcome lastSave_;
    int32_t saves_ = 0;
};

}  // namespace orvex::savestate
