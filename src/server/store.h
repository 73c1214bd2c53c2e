#pragma once
// What the server keeps between runs, behind an interface: SQLite for one
// server on its own, PostgreSQL for several servers serving one community.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "online/messages.h"

namespace orvex::server {

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct UserRecord {
    int32_t id = 0;
    std::string name;
    std::string passwordHash;  // argon2id, never the password
    online::Currency playCash;
};

struct ArcadeRecord {
    int32_t id = 0;
    std::string name;
    std::string hostName;
    int32_t rating = 0;
    std::vector<uint8_t> picture;
};

struct GameRecord {
    int32_t id = 0;
    int32_t arcadeId = 0;
    std::string machineName, manufacturer, settings, layoutAuthor;
    uint8_t techType = 0;
    std::string layoutName;  // a bare name: the client looks it up in its library
    int32_t layoutVersion = 0;
    int32_t manufactureYear = 0;
    online::server_msg::RomNames programRoms, soundRoms, dotMatrixRoms;
    std::string thanks;
    int32_t timesPlayed = 0;
    online::OleDate lastPlayed = 0;
    int32_t maintenanceRating = 0;
    int32_t layoutRating = 0;
    uint8_t onlineMode = 0;
    std::vector<uint8_t> state;  // the whole saved state last uploaded
    int64_t penceIn = 0;
    int64_t penceOut = 0;
    // A live session, on this server or another, holds it.
    bool held = false;
};

struct ChallengeRecord {
    int32_t arcadeId = 0;
    online::Currency pot;
    online::OleDate endTime = 0;
    online::Currency creditAmount;
    uint8_t challengeMode = 0;
    std::array<online::server_msg::ChallengeRoms, online::kRomNameSlots> roms;
    std::string machineName, settings, layoutName;
    std::vector<uint8_t> state;
};

struct UpdateFileRecord {
    int32_t kind = 0;  // 1 emulator, 2 component pack, 3 sound pack, 4 auto-updater
    int32_t version = 0;
    std::vector<uint8_t> bytes;
};

// A published file as the update offer tells of it, without its bytes.
struct UpdateFileInfo {
    int32_t kind = 0;
    int32_t version = 0;
    int64_t size = 0;
    online::Sha256Digest sha256{};
};

// Play cash given to a user, told to the user's client when it is signed in.
struct GiftRecord {
    int32_t id = 0;
    int32_t userId = 0;
    uint8_t kind = 0;  // 0 gift, 1 refund
    online::Currency amount;
};

struct MiniGameSlot {
    int32_t id = 0;
    std::string kind;    // "bingo", "raffle" or "spin"
    int32_t minute = 0;  // minute of the hour it starts
};

// Failed sign-ins of one key (an address or an account), counted by every
// server on the database. Times are wall-clock milliseconds since 1970: the
// servers share no other clock.
struct SignInFailures {
    int32_t failures = 0;
    int64_t lastFailure = 0;
    int64_t waitUntil = 0;
};

// What one server tells the others on the same database: chat lines said
// on it, and the operator's mini-game starts it took from the store.
struct Broadcast {
    std::vector<std::string> chat;
    std::vector<std::string> miniGameStarts;
};

// Hearing the other servers lasts as long as this does.
class Subscription {
  public:
    virtual ~Subscription() = default;
};

class Store {
  public:
    virtual ~Store() = default;

    virtual int32_t AddUser(const std::string& name, const std::string& passwordHash) = 0;
    virtual std::optional<UserRecord> FindUser(const std::string& name) = 0;
    virtual std::vector<UserRecord> Users() = 0;
    virtual bool RemoveUser(int32_t id) = 0;

    virtual int32_t AddArcade(const ArcadeRecord& arcade) = 0;
    virtual std::vector<ArcadeRecord> Arcades() = 0;
    virtual std::optional<ArcadeRecord> FindArcade(int32_t id) = 0;
    virtual bool RemoveArcade(int32_t id) = 0;

    virtual int32_t AddGame(const GameRecord& game) = 0;
    virtual std::vector<GameRecord> Games(int32_t arcadeId) = 0;
    virtual std::optional<GameRecord> FindGame(int32_t arcadeId, int32_t gameId) = 0;
    // The shared game's hand-over, in one transaction with the game's row
    // locked: the game goes to the session (this server's number for it)
    // unless a live session, here or on another server, holds it, and the
    // play is counted. False when it is held.
    virtual bool TakeGame(int32_t gameId, uint64_t session, online::OleDate when) = 0;
    virtual void ReleaseGame(int32_t gameId, uint64_t session) = 0;
    // Keeps the state the holder left the game in and lets the game go, in
    // one step; false (nothing kept) when the session no longer holds it.
    virtual bool SaveGameState(int32_t gameId, uint64_t session,
                               const std::vector<uint8_t>& state) = 0;
    // The games this server's sessions hold, with the session of each. A
    // server that lost its database connection takes its holds back as it
    // connects again, those nobody took meanwhile: a hold missing here is
    // lost, and its player is told.
    virtual std::vector<std::pair<int32_t, uint64_t>> HeldGames() = 0;
    virtual void AddGameMoney(int32_t gameId, int64_t penceIn, int64_t penceOut) = 0;
    virtual bool RemoveGame(int32_t id) = 0;

    virtual void SetChallenge(const ChallengeRecord& challenge) = 0;
    virtual std::optional<ChallengeRecord> FindChallenge(int32_t arcadeId) = 0;
    virtual void AddScore(int32_t arcadeId, const std::string& name, online::Currency score) = 0;
    // The best scores first, at most kHighScoreEntries.
    virtual std::vector<online::server_msg::HighScore> HighScores(int32_t arcadeId) = 0;

    // A file is hashed once, as it is published (a file published before
    // hashes were kept, at its first offer); the offer and the download
    // then read only what they send.
    virtual void PublishUpdate(const UpdateFileRecord& file) = 0;
    virtual std::optional<UpdateFileInfo> UpdateInfo(int32_t kind) = 0;
    // At most `length` bytes of the file from `offset`; none past its end.
    virtual std::vector<uint8_t> UpdateChunk(int32_t kind, int64_t offset, int32_t length) = 0;

    // Adds the amount to the user's play cash and keeps the notice until
    // TakeGifts hands it out.
    virtual void AddGift(const GiftRecord& gift) = 0;
    // The users' notices not yet handed out, oldest first; each is handed
    // out once. All the signed-in users at once: one statement, not one each.
    virtual std::vector<GiftRecord> TakeGifts(const std::vector<int32_t>& userIds) = 0;

    virtual int32_t AddMiniGame(const MiniGameSlot& slot) = 0;
    virtual std::vector<MiniGameSlot> MiniGames() = 0;
    virtual bool RemoveMiniGame(int32_t id) = 0;
    // The operator's "start now", from another process: kept until the
    // running server takes it, each handed out once.
    virtual void RequestMiniGameStart(const std::string& kind) = 0;
    virtual std::vector<std::string> TakeMiniGameStarts() = 0;

    // The keys' failures, those with a failure since `since`; one look-up.
    virtual std::map<std::string, SignInFailures> FindSignInFailures(
        const std::vector<std::string>& keys, int64_t since) = 0;
    // Counts a failure of `key` at `now`, from none when it has had none
    // since `since`; the count it comes to.
    virtual int32_t AddSignInFailure(const std::string& key, int64_t now, int64_t since) = 0;
    // Makes `key` wait until `until`, unless it already waits longer.
    virtual void HoldSignIns(const std::string& key, int64_t until) = 0;
    // Takes the one attempt that `key`, done waiting at `now`, may make
    // before it waits again, and makes it wait until `until` meanwhile; false
    // when another server took it first.
    virtual bool ClaimSignIn(const std::string& key, int64_t now, int64_t until) = 0;
    virtual void ClearSignInFailures(const std::vector<std::string>& keys) = 0;
    // Forgets the keys whose last failure and wait both lie before `before`:
    // the table holds the last while's attempts, not every address ever seen.
    virtual void TrimSignInFailures(int64_t before) = 0;

    // Tells the other servers on this database, without waiting for it:
    // safe to call from the network. A store that serves one server alone
    // has nobody to tell.
    virtual void Announce(const Broadcast& broadcast) = 0;
    // Calls `heard`, on a thread of the store's own, with what the other
    // servers announce, until the subscription goes; null where no other
    // server can be.
    virtual std::unique_ptr<Subscription> Listen(std::function<void(Broadcast)> heard) = 0;
};

}  // namespace orvex::server
