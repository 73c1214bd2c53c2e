#pragma once
// Taking over a shared game: the server's message 18 carries the game's
// saved state, and the client checks it against the local layout package
// and ROM names, loads the layout, restores the machine and starts it. The
// take-over runs as a state machine over the top-level loop's turns, one
// step a turn, so the front end draws each status text and the window stays
// live. Every failed check ends in an abort that tells the server
// (message 28), shows the reason and puts the player back where they were:
// no layout loaded, the game-information screen, the menus unlocked.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "online/messages.h"

namespace orvex::online {

inline constexpr size_t kLayoutProfiles = 16;

// What the take-over compares of the layout it loaded.
struct LoadedLayout {
    int32_t tech = 0;
    float layoutVersion = 0.0f;
    // Strings start empty without an initialiser; an explicit `{}` on these
    // nested arrays of strings crashes one of the compilers we build with.
    std::array<server_msg::RomNames, kLayoutProfiles> programRoms;
    std::array<server_msg::RomNames, kLayoutProfiles> dotMatrixRoms;
    server_msg::RomNames soundRoms;
    std::string layoutName;
};

// The program's side of a take-over.
struct TakeOverHost {
    // Each new `OnlineStatusText`, for the front end's status line.
    std::function<void(const std::string&)> status;
    // The program's own `OnlineGameRunning` and `ChallengeActive`, which the
    // boards' money paths and the exit read.
    std::function<void(bool)> gameRunning;
    std::function<void(bool)> challengeActive;
    std::function<void()> lockMenus;
    // Sets both start gates again as well.
    std::function<void()> unlockMenus;
    // Extracts the library's package of that name and reads its layout;
    // nullopt when there is none or it does not read.
    std::function<std::optional<LoadedLayout>(const std::string& layoutName)> loadLayout;
    // The saved-state loader's check of a whole stream against the loaded
    // layout's machine; empty when it fits, else what is wrong.
    std::function<std::string(std::span<const uint8_t> state)> checkState;
    // Resets the board, restores the state, loads the ROMs and starts the
    // machine; empty on success, else what failed.
    std::function<std::string(std::span<const uint8_t> state)> applyState;
    // Drops whatever layout the take-over loaded and shows the front-end
    // screen the start came from (10 game information, 14 challenge).
    std::function<void(int32_t screen)> rollBack;
    // The machine runs: the running-game screen (255 a shared game, 254 a
    // challenge).
    std::function<void(const std::string& caption, int32_t screen)> running;
    // The challenge's end: the machine is left; then, once the fresh
    // details are asked for, the screen is shown (which tells the server).
    std::function<void()> leave;
    std::function<void(int32_t screen)> show;
};

// The largest state a take-over accepts before it knows the machine; the
// host sets the largest stream of any board it runs.
inline constexpr size_t kDefaultTakeOverStateCap = 1u << 20;

class OnlineClient;

class TakeOver {
  public:
    explicit TakeOver(OnlineClient& client) : client_(client) {}

    void SetHost(TakeOverHost host) { host_ = std::move(host); }
    void SetStateCap(size_t cap) { stateCap_ = cap; }

    // The player pressed start and message 17 (or 34) went out: the next
    // message 18 (or 35) answers it.
    void StartRequested() { requested_ = Request::Game; }
    void ChallengeRequested() { requested_ = Request::Challenge; }
    // `TakeOverGame`: the dispatcher's handler of message 18. Refused when
    // the player asked for no game, or while another take-over or game runs.
    void TakeOverGame(server_msg::TakeOverGame message);
    // One step; the top-level loop calls it every turn.
    void Step();
    bool Busy() const { return step_ != Stage::Idle; }

    // `StartChallenge`: the handler of message 35, the same steps without
    // the game status and layout version, and the challenge's ROM names.
    void StartChallenge(server_msg::ChallengeStart message);
    // `ReceiveChallengeEnd`: message 37's new high scores, and back to the
    // challenge screen.
    void ReceiveChallengeEnd(const server_msg::ChallengeEnd& message);

    // `AbortGame`: tells the server, shows the reason, rolls back.
    void AbortGame(const std::string& reason);
    // `AbortChallenge`: the same for a challenge start; nothing is sent.
    void AbortChallenge(const std::string& reason);

    // `OnlineStatusText`.
    std::string StatusText;
    // How many status texts were shown (each one is a frame the front end
    // may draw), for tests of the sequence.
    std::vector<std::string> StatusLog;

    // The state restored by the last successful take-over.
    const std::vector<uint8_t>& State() const { return state_; }

  private:
    enum class Stage {
        Idle,
        CollectStatus,
        CollectState,
        CheckStatus,
        CheckEmpty,
        LoadLayout,
        CheckData,
        LoadTextures,
        LoadSounds,
        LoadRoms,
        ClearTables,
        Reset,
        Apply,
    };
    enum class Request { None, Game, Challenge };
    bool Accept(Request kind, const char* procedure);
    void Status(std::string text);
    void Fail(const std::string& reason);
    void Finish();

    OnlineClient& client_;
    TakeOverHost host_;
    size_t stateCap_ = kDefaultTakeOverStateCap;
    Stage step_ = Stage::Idle;
    server_msg::TakeOverGame message_;
    std::vector<uint8_t> state_;
    std::optional<LoadedLayout> layout_;
    Request requested_ = Request::None;
    bool challenge_ = false;
};

// "NULL" counts as an empty name, and letter case does not count.
bool SameRomNames(const server_msg::RomNames& a, const server_msg::RomNames& b);

}  // namespace orvex::online
