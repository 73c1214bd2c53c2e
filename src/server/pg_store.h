#pragma once
// The store in a PostgreSQL database, shared by every server that names it:
// the accounts, arcades, games with their holders and last states,
// challenges and scores are the database's, and the servers tell each other
// their chat and mini-game starts with LISTEN/NOTIFY. The schema is moved
// forward in steps like SQLite's (the table schema_version counts them),
// under a lock so that servers starting together take each step once.
// Every statement is sent with its values as parameters.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "server/store.h"

struct pg_conn;

namespace orvex::server {

class PgStore final : public Store {
  public:
    // `connection` is a libpq connection string; it may hold a password,
    // so it is never shown, nor is libpq's own failure text (which can
    // quote it).
    explicit PgStore(std::string connection);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    static constexpr int kSchemaVersion = 7;
    int SchemaVersion();
    // "database NAME on HOST", for the operator: no password.
    std::string Describe();

    int32_t AddUser(const std::string& name, const std::string& passwordHash) override;
    std::optional<UserRecord> FindUser(const std::string& name) override;
    std::vector<UserRecord> Users() override;
    bool RemoveUser(int32_t id) override;

    int32_t AddArcade(const ArcadeRecord& arcade) override;
    std::vector<ArcadeRecord> Arcades() override;
    std::optional<ArcadeRecord> FindArcade(int32_t id) override;
    bool RemoveArcade(int32_t id) override;

    int32_t AddGame(const GameRecord& game) override;
    std::vector<GameRecord> Games(int32_t arcadeId) override;
    std::optional<GameRecord> FindGame(int32_t arcadeId, int32_t gameId) override;
    bool TakeGame(int32_t gameId, uint64_t session, online::OleDate when) override;
    void ReleaseGame(int32_t gameId, uint64_t session) override;
    bool SaveGameState(int32_t gameId, uint64_t session,
                       const std::vector<uint8_t>& state) override;
    std::vector<std::pair<int32_t, uint64_t>> HeldGames() override;
    void AddGameMoney(int32_t gameId, int64_t penceIn, int64_t penceOut) override;
    bool RemoveGame(int32_t id) override;

    void SetChallenge(const ChallengeRecord& challenge) override;
    std::optional<ChallengeRecord> FindChallenge(int32_t arcadeId) override;
    void AddScore(int32_t arcadeId, const std::string& name, online::Currency score) override;
    std::vector<online::server_msg::HighScore> HighScores(int32_t arcadeId) override;

    void PublishUpdate(const UpdateFileRecord& file) override;
    std::optional<UpdateFileInfo> UpdateInfo(int32_t kind) override;
    std::vector<uint8_t> UpdateChunk(int32_t kind, int64_t offset, int32_t length) override;

    void AddGift(const GiftRecord& gift) override;
    std::vector<GiftRecord> TakeGifts(const std::vector<int32_t>& userIds) override;

    int32_t AddMiniGame(const MiniGameSlot& slot) override;
    std::vector<MiniGameSlot> MiniGames() override;
    bool RemoveMiniGame(int32_t id) override;
    void RequestMiniGameStart(const std::string& kind) override;
    std::vector<std::string> TakeMiniGameStarts() override;

    std::map<std::string, SignInFailures> FindSignInFailures(const std::vector<std::string>& keys,
                                                             int64_t since) override;
    int32_t AddSignInFailure(const std::string& key, int64_t now, int64_t since) override;
    void HoldSignIns(const std::string& key, int64_t until) override;
    bool ClaimSignIn(const std::string& key, int64_t now, int64_t until) override;
    void ClearSignInFailures(const std::vector<std::string>& keys) override;
    void TrimSignInFailures(int64_t before) override;

    void Announce(const Broadcast& broadcast) override;
    std::unique_ptr<Subscription> Listen(std::function<void(Broadcast)> heard) override;

  private:
    void Migrate();
    std::unique_lock<std::mutex> Connected();
    const std::string connection_;
    // "<this run>/": the holders of this server's sessions, and the start
    // of this run's announcements.
    const std::string run_;
    pg_conn* db_ = nullptr;
    // One connection: the core's reads, the sign-ins' look-ups and the
    // writes take turns on it.
    std::mutex mutex_;
    // What is still to be told to the other servers, and the thread that
    // tells it, started by the first announcement.
    void AnnounceLoop();
    std::mutex announceMutex_;
    std::condition_variable announceWake_;
    Broadcast toAnnounce_;
    bool stopAnnouncing_ = false;
    std::thread announcing_;
};

}  // namespace orvex::server
