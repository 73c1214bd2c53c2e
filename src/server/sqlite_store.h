#pragma once
// The store in one SQLite file in WAL mode, safe to call from several
// threads. The server creates the schema
// and moves an older one forward itself (PRAGMA user_version counts the
// steps taken).

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include "server/store.h"

struct sqlite3;

namespace orvex::server {

struct PreparedStatements;

class SqliteStore : public Store {
  public:
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    static constexpr int kSchemaVersion = 6;
    int SchemaVersion();
    // The whole database as bytes, and back: a run that starts many times
    // from one filled store (a fuzz target) fills it once and restores the
    // copy, rather than building the schema and the records each time.
    // Restore leaves the database in memory, so it is for ":memory:" stores,
    // and a restored database grows at most kRestoreRoom bytes past the
    // snapshot (a write beyond fails as a full disk does).
    static constexpr size_t kRestoreRoom = size_t{4} << 20;
    std::vector<uint8_t> Snapshot();
    void Restore(std::span<const uint8_t> snapshot);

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
    // A statement text run as it stands, parsed afresh each time: the
    // schema's steps and settings, which may hold several statements.
    void Exec(const char* sql);
    // One statement of no parameters and no rows, prepared once like the
    // others: a transaction's start or end.
    void Step(const char* sql);
    void Rollback();
    void Migrate();
    bool RestoreInPlace(std::span<const uint8_t> snapshot);
    // "<this run>/": the holders of this server's sessions.
    const std::string runPrefix_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<PreparedStatements> prepared_;
    // The memory a restored database lives in, two so that a restore fills
    // the one the database is not using. Kept for the store's life (the
    // connection, closed first, is the last to use them): a restore then
    // allocates nothing, where a fresh copy each time cost a fuzz run more
    // than the input it served.
    std::array<std::vector<uint8_t>, 2> restored_;
    size_t nextRestore_ = 0;
    // The one of them the database lives in, while it does.
    std::vector<uint8_t>* inPlace_ = nullptr;
    // The core reads on the network's strand while the writes run on a
    // thread of their own.
    std::mutex mutex_;
};

}  // namespace orvex::server
