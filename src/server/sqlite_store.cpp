/*
 * Keeps the server's users, arcades, games, challenges, scores, gifts and sign-in failures in one
 * SQLite connection. The constructor opens the file, sets the connection up and runs the schema
 * steps the file still lacks, so the other calls can count on the newest schema. Store calls that
 * use the database lock the shared mutex first, then borrow a prepared statement, bind, step and
 * copy the columns out. Helpers such as Exec, Step and Rollback take no lock and leave that to
 * their caller. Calls whose several writes must stand or fall together open a transaction, and a
 * failed statement surfaces as StoreError.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "server/store_fields.h"

namespace orvex::server {

namespace {

// The schema steps in order; step i moves user_version from i to i + 1.
constexpr const char* kMigrations[] = {
    R"(CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
         password_hash TEXT NOT NULL, play_cash INTEGER NOT NULL DEFAULT 0);
       CREATE TABLE arcades(id INTEGER PRIMARY KEY, name TEXT NOT NULL, host_name TEXT NOT NULL,
         rating INTEGER NOT NULL DEFAULT 0, picture BLOB);
       CREATE TABLE games(id INTEGER PRIMARY KEY,
         arcade_id INTEGER NOT NULL REFERENCES arcades(id) ON DELETE CASCADE,
         machine_name TEXT, manufacturer TEXT, settings TEXT, layout_author TEXT,
         tech_type INTEGER, layout_name TEXT, layout_version INTEGER, manufacture_year INTEGER,
         program_roms TEXT, sound_roms TEXT, dot_matrix_roms TEXT, thanks TEXT,
         times_played INTEGER DEFAULT 0, last_played REAL DEFAULT 0,
         maintenance_rating INTEGER DEFAULT 0, layout_rating INTEGER DEFAULT 0,
         online_mode INTEGER DEFAULT 0, state BLOB,
         pence_in INTEGER DEFAULT 0, pence_out INTEGER DEFAULT 0);
       CREATE TABLE challenges(arcade_id INTEGER PRIMARY KEY
           REFERENCES arcades(id) ON DELETE CASCADE,
         pot INTEGER, end_time REAL, credit_amount INTEGER, challenge_mode INTEGER,
         roms TEXT, machine_name TEXT, settings TEXT, layout_name TEXT, state BLOB);
       CREATE TABLE scores(id INTEGER PRIMARY KEY,
         arcade_id INTEGER NOT NULL REFERENCES arcades(id) ON DELETE CASCADE,
         name TEXT NOT NULL, score INTEGER NOT NULL);
       CREATE TABLE updates(kind INTEGER PRIMARY KEY, version INTEGER NOT NULL,
         bytes BLOB NOT NULL);
       CREATE TABLE mini_games(id INTEGER PRIMARY KEY, kind TEXT NOT NULL,
         minute INTEGER NOT NULL);)",
    R"(CREATE TABLE gifts(id INTEGER PRIMARY KEY,
         user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         kind INTEGER NOT NULL, amount INTEGER NOT NULL);)",
    R"(CREATE TABLE mini_game_starts(id INTEGER PRIMARY KEY, kind TEXT NOT NULL);)",
    // "<server run>/<session>" of the session playing the game.
    R"(ALTER TABLE games ADD COLUMN holder TEXT;)",
    // Failed sign-ins by key; times in milliseconds since 1970.
    R"(CREATE TABLE sign_in_failures(key TEXT PRIMARY KEY, failures INTEGER NOT NULL,
         last_failure INTEGER NOT NULL, wait_until INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX sign_in_failures_by_age ON sign_in_failures(last_failure);)",
    // Each update file's SHA-256, computed as it is published.
    R"(ALTER TABLE updates ADD COLUMN sha256 BLOB;)",
};
// A new step goes at the end and raises kSchemaVersion with it. A step that has run on some
// database is not run there again, so editing an old one would leave existing files with a
// different schema from new ones.
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

}  // namespace

// Each text is prepared once and kept with the connection: parsing a
// statement costs more than running most of them. A text is found by its
// hash, not by comparing it with every text prepared before.
struct PreparedStatements {
    // is_transparent, here and in std::equal_to<>, lets find() take a string_view, so looking up a
    // statement already prepared builds no std::string.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The pointers belong to the connection, not to this map: they are finalized by walking
    // sqlite3_next_stmt before the connection closes. A text gets a second entry only if its first
    // statement is still mid-run when it is asked for again.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> byText;
};

namespace {

// The store never holds two statements of one text at a time, so an idle
// one of that text is free.
class Statement {
  public:
    // Borrows an idle statement of this text or prepares one. If preparing fails, the text stays
    // in the map with an empty list, and the next use simply tries again.
    Statement(sqlite3* db, PreparedStatements& prepared, const char* sql) : db_(db) {
        auto found = prepared.byText.find(std::string_view(sql));
        if (found == prepared.byText.end()) found = prepared.byText.try_emplace(sql).first;
        for (sqlite3_stmt* s : found->second)
            if (!sqlite3_stmt_busy(s)) {
                stmt_ = s;
                return;
            }
        // The persistent flag tells SQLite the statement will be kept for long. With no tail
        // pointer asked for, only the first statement in the text is compiled, so scripts of
        // several statements go through Exec instead.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            throw StoreError(sqlite3_errmsg(db));
        found->second.push_back(stmt_);
    }
    // The statement goes back to the cache rather than being finalized. The reset ends its run,
    // which releases its locks and makes it idle for the next borrower; clearing the bindings
    // frees copied blobs and keeps old values from leaking into the next use.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Parameters count from 1, columns from 0. Callers write int64_t{x} for narrower integers,
    // because a plain int32_t would be ambiguous between this overload and the double one.
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the result of
    // JoinRomList may be gone by the time the statement steps.
    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // An empty vector may have a null data pointer, which SQLite binds as NULL. Blob reads NULL
    // and a zero-length blob alike as an empty vector, so the difference does not show on the way
    // back.
    Statement& Bind(int i, const std::vector<uint8_t>& v) {
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        // When this throws, the Statement is still reset by its destructor as the stack unwinds.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(sqlite3_errmsg(db_));
    }
    // A NULL column reads as 0 here and in Real.
    int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }
    double Real(int i) { return sqlite3_column_double(stmt_, i); }
    std::string Text(int i) {
        // The text is fetched before its byte count, since the fetch may convert the value to
        // UTF-8 and the count must be that of the converted form. Taking the count also keeps any
        // zero bytes inside the text.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : "";
    }
    std::vector<uint8_t> Blob(int i) {
        auto p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, i))
                 : std::vector<uint8_t>{};
    }

  private:
    sqlite3* db_;
    // Borrowed from the cache; it stays valid until the connection is closed.
    sqlite3_stmt* stmt_ = nullptr;
};

// ReadGame picks these columns by position, 0 for id up to 22 for holder. A column added or moved
// here needs the same change there.
constexpr const char* kGameColumns =
    "id, arcade_id, machine_name, manufacturer, settings, layout_author, tech_type, layout_name, "
    "layout_version, manufacture_year, program_roms, sound_roms, dot_matrix_roms, thanks, "
    "times_played, last_played, maintenance_rating, layout_rating, online_mode, state, pence_in, "
    "pence_out, holder";

// Only one server runs on a SQLite file: a holder from any run but this
// one's is gone.
GameRecord ReadGame(Statement& s, const std::string& runPrefix) {
    GameRecord g;
    g.id = static_cast<int32_t>(s.Int(0));
    g.arcadeId = static_cast<int32_t>(s.Int(1));
    g.machineName = s.Text(2);
    g.manufacturer = s.Text(3);
    g.settings = s.Text(4);
    g.layoutAuthor = s.Text(5);
    g.techType = static_cast<uint8_t>(s.Int(6));
    g.layoutName = s.Text(7);
    g.layoutVersion = static_cast<int32_t>(s.Int(8));
    g.manufactureYear = static_cast<int32_t>(s.Int(9));
    // Each ROM list is one text column, split here into four slots; AddGame joins them again with
    // JoinRomList.
    g.programRoms = SplitRomList<4>(s.Text(10));
    g.soundRoms = SplitRomList<4>(s.Text(11));
    g.dotMatrixRoms = SplitRomList<4>(s.Text(12));
    g.thanks = s.Text(13);
    g.timesPlayed = static_cast<int32_t>(s.Int(14));
    g.lastPlayed = s.Real(15);
    g.maintenanceRating = static_cast<int32_t>(s.Int(16));
    g.layoutRating = static_cast<int32_t>(s.Int(17));
    g.onlineMode = static_cast<uint8_t>(s.Int(18));
    // The whole saved state is copied for each row, so listing an arcade's games loads all of
    // their states.
    g.state = s.Blob(19);
    g.penceIn = s.Int(20);
    g.penceOut = s.Int(21);
    // A free game has a NULL holder, read as an empty text, which does not start with the prefix.
    // A holder left by an earlier run has another prefix and so counts as not held.
    g.held = s.Text(22).starts_with(runPrefix);
    return g;
}

// Two random draws padded to eight hex digits each, so the id is 16 characters long, plus the
// terminator: draws of 0x1f and 0xabc give 0000001f00000abc. The fixed length is what lets holders
// be matched by prefix.
std::string RunId() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

// The order matters: the folder is closed to others before the database file is created in it, and
// the files' own modes are set after the schema work, when SQLite has had cause to create its side
// files.
SqliteStore::SqliteStore(const std::filesystem::path& file)
    : runPrefix_(RunId() + "/"), prepared_(std::make_unique<PreparedStatements>()) {
    namespace fs = std::filesystem;
    // SQLite takes this name to mean a private database in memory, so there is no folder or file
    // to restrict.
    const bool onDisk = file != ":memory:";
    // The database holds every password hash: its folder is the server's
    // alone and so are its files, whatever the umask made of them.
    if (onDisk && !file.parent_path().empty()) {
        // For data/x.db the folder data gets owner-only access even if it was there before; a bare
        // x.db has no parent path and leaves the current folder alone. These calls throw on
        // failure, which stops the store from opening at all.
        fs::create_directories(file.parent_path());
        fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open normally still yields a handle that carries the message and has to be
        // closed; only when SQLite had no memory for the handle itself is it null. The message is
        // copied first because closing frees it.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open the database " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
        Migrate();
    } catch (...) {
        // No destructor runs for a store that never finished its set-up.
        while (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(s);
        // sqlite3_close refuses while a statement is left unfinalized, hence the loop before it.
        sqlite3_close(db_);
        throw;
    }
    // The write-ahead log and shared-memory file hold or index the same data as the database, so
    // they get the same mode. A side file may be absent, and errors here are ignored, unlike those
    // for the folder.
    if (onDisk)
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path part = file.string() + suffix;
            std::error_code ec;
            if (fs::exists(part, ec))
                fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write,
                                fs::perm_options::replace, ec);
        }
}

// Finalizing through the connection's own list also reaches the cached statements. The buffers
// used by Restore are members and so outlive this body, which matters because SQLite may read from
// them until the close.
SqliteStore::~SqliteStore() {
    while (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// Runs every statement in the text, which the migration scripts need. The error text is allocated
// by SQLite, so it is copied and freed before the throw.
void SqliteStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(why);
    }
}

// Runs one statement from the cache and ignores any row. The temporary is reset at the end of the
// line, so BEGIN and COMMIT are ready to be used again.
void SqliteStore::Step(const char* sql) {
    Statement(db_, *prepared_, sql).Step();
}

// After a failed statement: SQLite itself rolls a transaction back on some
// failures (a full disk, out of memory), and the error to report is the
// statement's, not that of a rollback with nothing left to undo.
void SqliteStore::Rollback() {
    // Autocommit is 0 only while a transaction is open. The raw call is used rather than Step
    // because Step could throw and replace the error being handled.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// A new database reads 0, which makes Migrate start from the first step.
int SqliteStore::SchemaVersion() {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "PRAGMA user_version");
    s.Step();
    return static_cast<int>(s.Int(0));
}

std::vector<uint8_t> SqliteStore::Snapshot() {
    std::lock_guard lock(mutex_);
    sqlite3_int64 size = 0;
    // With no flags SQLite returns a buffer of its own making, which is copied into the vector and
    // then freed with sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
    if (bytes == nullptr) throw StoreError("cannot copy the database");
    std::vector<uint8_t> snapshot(bytes, bytes + size);
    sqlite3_free(bytes);
    return snapshot;
}

// Tries the cheap copy first and otherwise opens the snapshot as a new in-memory database. The
// first call takes the slow path, since inPlace_ is set only after a successful open.
void SqliteStore::Restore(std::span<const uint8_t> snapshot) {
    std::lock_guard lock(mutex_);
    if (RestoreInPlace(snapshot)) return;
    // The two buffers take turns, 0, 1, 0 and so on, because the open database may still be
    // reading from the one used last time while the new copy is written.
    std::vector<uint8_t>& memory = restored_[nextRestore_];
    nextRestore_ ^= 1;
    // The buffer is given to SQLite without the flag that lets it be resized, so the extra room is
    // all the database can grow by before writes fail as if the disk were full.
    if (memory.size() < snapshot.size() + kRestoreRoom)
        memory.resize(snapshot.size() + kRestoreRoom);
    std::copy(snapshot.begin(), snapshot.end(), memory.begin());
    // Cleared until the open succeeds, so that after a failure the next Restore does not copy over
    // memory SQLite may not be using.
    inPlace_ = nullptr;
    if (sqlite3_deserialize(db_, "main", memory.data(), sqlite3_int64(snapshot.size()),
                            sqlite3_int64(memory.size()), 0) != SQLITE_OK)
        throw StoreError(std::string("cannot restore the database: ") + sqlite3_errmsg(db_));
    inPlace_ = &memory;
}

// Once the database lives in memory of the store's own, a snapshot of the
// same schema is put back by copying it over that memory between
// transactions: the copy's change counter differs from the one SQLite last
// wrote, so it reads every page afresh, and the schema and the prepared
// statements stay, where opening the copy anew parsed the schema again and
// rebuilt the pager for each restore. Not when a transaction or statement
// is open, or the database has shrunk below the snapshot.
bool SqliteStore::RestoreInPlace(std::span<const uint8_t> snapshot) {
    // An SQLite header is 100 bytes long, and the comparisons below read inside it.
    if (inPlace_ == nullptr || snapshot.size() < 100 || snapshot.size() > inPlace_->size() ||
        sqlite3_get_autocommit(db_) == 0)
        return false;
    // A statement in the middle of its rows may still point into pages that the copy would
    // overwrite.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
        if (sqlite3_stmt_busy(s)) return false;
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    // This is the size SQLite believes the in-memory file has, not the size of the buffer. If it
    // were smaller than the snapshot, the tail of the copy would lie past the end SQLite knows of.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK ||
        size < sqlite3_int64(snapshot.size()))
        return false;
    std::vector<uint8_t>& memory = *inPlace_;
    // Tested before the change counter: with nothing written since the snapshot the counters are
    // equal, and the check below would send an already correct database down the slow path.
    if (std::equal(snapshot.begin(), snapshot.end(), memory.begin())) return true;
    // The change counter (bytes 24-27) must differ, as it does after any
    // write since the snapshot, for SQLite to drop the pages it holds; the
    // schema cookie (bytes 40-43) must match, or the statements would run
    // against a schema SQLite no longer holds.
    if (std::equal(snapshot.begin() + 24, snapshot.begin() + 28, memory.begin() + 24) ||
        !std::equal(snapshot.begin() + 40, snapshot.begin() + 44, memory.begin() + 40))
        return false;
    // For example, a snapshot taken at counter 12 goes over a database that has since reached 13.
    // SQLite finds 12 where it remembers 13 and drops its cached pages.
    std::copy(snapshot.begin(), snapshot.end(), memory.begin());
    return true;
}

// Each step commits on its own together with its version number, so a failure keeps the steps
// before it and the next start resumes there. A database at version 4 runs the steps at index 4
// and 5 and ends at 6.
void SqliteStore::Migrate() {
    int version = SchemaVersion();
    if (version > kSchemaVersion)
        throw StoreError("the database was made by a newer server (schema " +
                         std::to_string(version) + ")");
    for (int step = version; step < kSchemaVersion; ++step) {
        // Takes the write lock at the start of the step instead of at its first write.
        Step("BEGIN IMMEDIATE");
        try {
            Exec(kMigrations[step]);
            Exec(("PRAGMA user_version=" + std::to_string(step + 1)).c_str());
            Step("COMMIT");
        } catch (...) {
            Rollback();
            throw;
        }
    }
}

// Names are unique, so adding one that exists throws StoreError. The play cash starts at the
// column's default of 0.
int32_t SqliteStore::AddUser(const std::string& name, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "INSERT INTO users(name, password_hash) VALUES(?, ?)");
    s.Bind(1, name).Bind(2, passwordHash).Step();
    // The last row id belongs to the connection, so it must be read before the mutex is let go and
    // another insert can change it.
    return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

// The comparison is exact, including upper and lower case, as the column has no other collation.
std::optional<UserRecord> SqliteStore::FindUser(const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "SELECT id, name, password_hash, play_cash FROM users WHERE name = ?");
    s.Bind(1, name);
    if (!s.Step()) return std::nullopt;
    return UserRecord{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2),
                      online::Currency{s.Int(3)}};
}

std::vector<UserRecord> SqliteStore::Users() {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "SELECT id, name, play_cash FROM users ORDER BY id");
    std::vector<UserRecord> out;
    while (s.Step())
        out.push_back({static_cast<int32_t>(s.Int(0)), s.Text(1), {}, online::Currency{s.Int(2)}});
    return out;
}

// The user's gifts go too, by the foreign key's cascade. The change count covers only the rows
// deleted directly, so it tells whether the user existed.
bool SqliteStore::RemoveUser(int32_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "DELETE FROM users WHERE id = ?");
    s.Bind(1, int64_t{id}).Step();
    return sqlite3_changes(db_) > 0;
}

// The id in the record is ignored; SQLite assigns one and it is returned.
int32_t SqliteStore::AddArcade(const ArcadeRecord& a) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "INSERT INTO arcades(name, host_name, rating, picture) VALUES(?, ?, ?, ?)");
    s.Bind(1, a.name).Bind(2, a.hostName).Bind(3, int64_t{a.rating}).Bind(4, a.picture).Step();
    return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

std::vector<ArcadeRecord> SqliteStore::Arcades() {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "SELECT id, name, host_name, rating, picture FROM arcades ORDER BY id");
    std::vector<ArcadeRecord> out;
    while (s.Step())
        out.push_back({static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2),
                       static_cast<int32_t>(s.Int(3)), s.Blob(4)});
    return out;
}

std::optional<ArcadeRecord> SqliteStore::FindArcade(int32_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "SELECT id, name, host_name, rating, picture FROM arcades WHERE id = ?");
    s.Bind(1, int64_t{id});
    if (!s.Step()) return std::nullopt;
    return ArcadeRecord{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2),
                        static_cast<int32_t>(s.Int(3)), s.Blob(4)};
}

// Cascades to the arcade's games, challenge and scores.
bool SqliteStore::RemoveArcade(int32_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "DELETE FROM arcades WHERE id = ?");
    s.Bind(1, int64_t{id}).Step();
    return sqlite3_changes(db_) > 0;
}

// The play count, last-played time, money totals and holder are not taken from the record: a new
// game starts with zeros and no holder. An arcade id with no row breaks the foreign key and
// throws.
int32_t SqliteStore::AddGame(const GameRecord& g) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "INSERT INTO games(arcade_id, machine_name, manufacturer, settings, layout_author, "
                "tech_type, layout_name, layout_version, manufacture_year, program_roms, "
                "sound_roms, dot_matrix_roms, thanks, maintenance_rating, layout_rating, "
                "online_mode, state) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.Bind(1, int64_t{g.arcadeId})
        .Bind(2, g.machineName)
        .Bind(3, g.manufacturer)
        .Bind(4, g.settings)
        .Bind(5, g.layoutAuthor)
        .Bind(6, int64_t{g.techType})
        .Bind(7, g.layoutName)
        .Bind(8, int64_t{g.layoutVersion})
        .Bind(9, int64_t{g.manufactureYear})
        .Bind(10, JoinRomList(g.programRoms))
        .Bind(11, JoinRomList(g.soundRoms))
        .Bind(12, JoinRomList(g.dotMatrixRoms))
        .Bind(13, g.thanks)
        .Bind(14, int64_t{g.maintenanceRating})
        .Bind(15, int64_t{g.layoutRating})
        .Bind(16, int64_t{g.onlineMode})
        .Bind(17, g.state)
        .Step();
    return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

std::vector<GameRecord> SqliteStore::Games(int32_t arcadeId) {
    std::lock_guard lock(mutex_);
    // The text is the same on each call, so it finds the statement prepared the first time. The
    // cache keeps its own copy as the key, so this string may go out of scope.
    std::string sql =
        std::string("SELECT ") + kGameColumns + " FROM games WHERE arcade_id = ? ORDER BY id";
    Statement s(db_, *prepared_, sql.c_str());
    s.Bind(1, int64_t{arcadeId});
    std::vector<GameRecord> out;
    while (s.Step()) out.push_back(ReadGame(s, runPrefix_));
    return out;
}

// Both ids must match, so a game's id asked for under another arcade finds nothing.
std::optional<GameRecord> SqliteStore::FindGame(int32_t arcadeId, int32_t gameId) {
    std::lock_guard lock(mutex_);
    std::string sql =
        std::string("SELECT ") + kGameColumns + " FROM games WHERE arcade_id = ? AND id = ?";
    Statement s(db_, *prepared_, sql.c_str());
    s.Bind(1, int64_t{arcadeId}).Bind(2, int64_t{gameId});
    if (!s.Step()) return std::nullopt;
    return ReadGame(s, runPrefix_);
}

// Gives the game to the session unless another session of this run has it. If the holder is R/7
// and R is this run, session 7 may take it again, which counts another play, and session 9 is
// refused. A NULL holder or one from an earlier run, such as Q/7, is replaced.
bool SqliteStore::TakeGame(int32_t gameId, uint64_t session, online::OleDate when) {
    std::lock_guard lock(mutex_);
    const std::string holder = runPrefix_ + std::to_string(session);
    // The write lock is taken before the holder is read, so no other connection can change it
    // between the check and the update.
    Step("BEGIN IMMEDIATE");
    try {
        Statement find(db_, *prepared_, "SELECT holder FROM games WHERE id = ?");
        find.Bind(1, int64_t{gameId});
        if (!find.Step()) {
            Step("ROLLBACK");
            return false;
        }
        const std::string current = find.Text(0);
        if (current.starts_with(runPrefix_) && current != holder) {
            Step("ROLLBACK");
            return false;
        }
        Statement take(db_, *prepared_,
                       "UPDATE games SET holder = ?, times_played = times_played + 1, "
                       "last_played = ? WHERE id = ?");
        take.Bind(1, holder).Bind(2, when).Bind(3, int64_t{gameId}).Step();
        Step("COMMIT");
        return true;
    } catch (...) {
        // Both statements have been reset by the unwinding before this runs.
        Rollback();
        throw;
    }
}

// The holder is part of the condition, so a late release from a session that no longer has the
// game changes nothing and frees nobody else's hold.
void SqliteStore::ReleaseGame(int32_t gameId, uint64_t session) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "UPDATE games SET holder = NULL WHERE id = ? AND holder = ?");
    s.Bind(1, int64_t{gameId}).Bind(2, runPrefix_ + std::to_string(session)).Step();
}

// One UPDATE both stores the state and gives the game up, so neither can happen without the other.
// A session that does not hold the game gets false and its state is not written.
bool SqliteStore::SaveGameState(int32_t gameId, uint64_t session,
                                const std::vector<uint8_t>& state) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "UPDATE games SET state = ?, holder = NULL WHERE id = ? AND holder = ?");
    s.Bind(1, state).Bind(2, int64_t{gameId}).Bind(3, runPrefix_ + std::to_string(session)).Step();
    return sqlite3_changes(db_) > 0;
}

std::vector<std::pair<int32_t, uint64_t>> SqliteStore::HeldGames() {
    std::lock_guard lock(mutex_);
    // Compares the first characters of the holder with this run's prefix, 17 of them: 16 hex
    // digits and the slash. A NULL holder compares as NULL and is left out.
    Statement s(db_, *prepared_, "SELECT id, holder FROM games WHERE substr(holder, 1, ?) = ?");
    s.Bind(1, static_cast<int64_t>(runPrefix_.size())).Bind(2, runPrefix_);
    std::vector<std::pair<int32_t, uint64_t>> out;
    while (s.Step()) {
        const std::string holder = s.Text(1);
        uint64_t session = 0;
        // Reads the digits after the prefix, so a holder ending in /42 gives session 42. The parse
        // runs on the copied text in holder, not on SQLite's own buffer.
        std::from_chars(holder.data() + runPrefix_.size(), holder.data() + holder.size(), session);
        out.emplace_back(static_cast<int32_t>(s.Int(0)), session);
    }
    return out;
}

// The sums are added within the UPDATE, so the totals need not be read first. An unknown game id
// changes nothing and reports nothing.
void SqliteStore::AddGameMoney(int32_t gameId, int64_t penceIn, int64_t penceOut) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "UPDATE games SET pence_in = pence_in + ?, pence_out = pence_out + ? WHERE id = ?");
    s.Bind(1, penceIn).Bind(2, penceOut).Bind(3, int64_t{gameId}).Step();
}

// The cash is credited right away; the gifts row is only the record that TakeGifts later hands
// out, and taking it does not pay again. One transaction keeps the payment and its record
// together.
void SqliteStore::AddGift(const GiftRecord& gift) {
    std::lock_guard lock(mutex_);
    Step("BEGIN");
    try {
        Statement add(db_, *prepared_, "UPDATE users SET play_cash = play_cash + ? WHERE id = ?");
        add.Bind(1, gift.amount.units).Bind(2, int64_t{gift.userId}).Step();
        // Must come straight after the UPDATE, since the next write replaces the count. The throw
        // lands in the handler below and rolls back.
        if (sqlite3_changes(db_) == 0) throw StoreError("no such user");
        Statement s(db_, *prepared_, "INSERT INTO gifts(user_id, kind, amount) VALUES(?, ?, ?)");
        s.Bind(1, int64_t{gift.userId})
            .Bind(2, int64_t{gift.kind})
            .Bind(3, gift.amount.units)
            .Step();
        Step("COMMIT");
    } catch (...) {
        Rollback();
        throw;
    }
}

// Reads and deletes the gifts in one transaction, so each is handed out once; on a failure the
// rows stay for a later call. A user id given twice finds nothing the second time.
std::vector<GiftRecord> SqliteStore::TakeGifts(const std::vector<int32_t>& userIds) {
    std::lock_guard lock(mutex_);
    std::vector<GiftRecord> out;
    Step("BEGIN");
    try {
        for (int32_t userId : userIds) {
            Statement s(db_, *prepared_, "SELECT id, kind, amount FROM gifts WHERE user_id = ?");
            s.Bind(1, int64_t{userId});
            while (s.Step())
                out.push_back({static_cast<int32_t>(s.Int(0)), userId,
                               static_cast<uint8_t>(s.Int(1)), online::Currency{s.Int(2)}});
            Statement d(db_, *prepared_, "DELETE FROM gifts WHERE user_id = ?");
            d.Bind(1, int64_t{userId}).Step();
        }
        Step("COMMIT");
    } catch (...) {
        Rollback();
        throw;
    }
    // The rows were gathered user by user. For users 5 and 2 with gifts 4, 9 and 6 the list is 4,
    // 9, 6 before this and 4, 6, 9 after.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

bool SqliteStore::RemoveGame(int32_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "DELETE FROM games WHERE id = ?");
    s.Bind(1, int64_t{id}).Step();
    return sqlite3_changes(db_) > 0;
}

// The arcade id is the primary key, so an arcade has at most one challenge and setting another
// replaces it.
void SqliteStore::SetChallenge(const ChallengeRecord& c) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> roms;
    // Flattened in the order program, sound, dot matrix for each entry; FindChallenge relies on
    // that order to put them back.
    for (const auto& r : c.roms) {
        roms.push_back(r.program);
        roms.push_back(r.sound);
        roms.push_back(r.dotMatrix);
    }
    Statement s(db_, *prepared_,
                "INSERT OR REPLACE INTO challenges(arcade_id, pot, end_time, credit_amount, "
                "challenge_mode, roms, machine_name, settings, layout_name, state) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.Bind(1, int64_t{c.arcadeId})
        .Bind(2, c.pot.units)
        .Bind(3, c.endTime)
        .Bind(4, c.creditAmount.units)
        .Bind(5, int64_t{c.challengeMode})
        .Bind(6, JoinRomList(roms))
        .Bind(7, c.machineName)
        .Bind(8, c.settings)
        .Bind(9, c.layoutName)
        .Bind(10, c.state)
        .Step();
}

std::optional<ChallengeRecord> SqliteStore::FindChallenge(int32_t arcadeId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "SELECT arcade_id, pot, end_time, credit_amount, challenge_mode, roms, "
                "machine_name, settings, layout_name, state FROM challenges WHERE arcade_id = ?");
    s.Bind(1, int64_t{arcadeId});
    if (!s.Step()) return std::nullopt;
    ChallengeRecord c;
    c.arcadeId = static_cast<int32_t>(s.Int(0));
    c.pot = {s.Int(1)};
    c.endTime = s.Real(2);
    c.creditAmount = {s.Int(3)};
    c.challengeMode = static_cast<uint8_t>(s.Int(4));
    // Twelve slots make four groups of three. Entry 2, for example, takes slots 6, 7 and 8.
    auto roms = SplitRomList<12>(s.Text(5));
    for (size_t i = 0; i < c.roms.size(); ++i)
        c.roms[i] = {roms[i * 3], roms[i * 3 + 1], roms[i * 3 + 2]};
    c.machineName = s.Text(6);
    c.settings = s.Text(7);
    c.layoutName = s.Text(8);
    c.state = s.Blob(9);
    return c;
}

void SqliteStore::AddScore(int32_t arcadeId, const std::string& name, online::Currency score) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "INSERT INTO scores(arcade_id, name, score) VALUES(?, ?, ?)");
    s.Bind(1, int64_t{arcadeId}).Bind(2, name).Bind(3, score.units).Step();
}

// Equal scores are listed by id, so the earlier one comes first: 500 as id 3, 700 as id 5 and 500
// as id 9 come out as ids 5, 3, 9. One name may appear more than once, since AddScore adds a row
// each time.
std::vector<online::server_msg::HighScore> SqliteStore::HighScores(int32_t arcadeId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "SELECT score, name FROM scores WHERE arcade_id = ? ORDER BY score DESC, id "
                "LIMIT ?");
    s.Bind(1, int64_t{arcadeId}).Bind(2, static_cast<int64_t>(online::kHighScoreEntries));
    std::vector<online::server_msg::HighScore> out;
    while (s.Step()) out.push_back({online::Currency{s.Int(0)}, s.Text(1)});
    return out;
}

void SqliteStore::PublishUpdate(const UpdateFileRecord& f) {
    // Hashed before the lock is taken, so a large file does not keep other callers waiting.
    const auto hash = online::Sha256(f.bytes);
    std::lock_guard lock(mutex_);
    // The kind is the primary key, so a new version takes the place of the old one.
    Statement s(db_, *prepared_,
                "INSERT OR REPLACE INTO updates(kind, version, bytes, sha256) VALUES(?, ?, ?, ?)");
    s.Bind(1, int64_t{f.kind})
        .Bind(2, int64_t{f.version})
        .Bind(3, f.bytes)
        .Bind(4, std::vector<uint8_t>(hash.begin(), hash.end()))
        .Step();
}

std::optional<UpdateFileInfo> SqliteStore::UpdateInfo(int32_t kind) {
    std::lock_guard lock(mutex_);
    UpdateFileInfo info{kind, 0, 0, {}};
    std::vector<uint8_t> hash;
    {
        // length() of a blob reads no more than its header.
        Statement s(db_, *prepared_,
                    "SELECT version, length(bytes), sha256 FROM updates WHERE kind = ?");
        s.Bind(1, int64_t{kind});
        if (!s.Step()) return std::nullopt;
        info.version = static_cast<int32_t>(s.Int(0));
        info.size = s.Int(1);
        hash = s.Blob(2);
    }
    // Rows from before the sha256 column hold NULL, read as 0 bytes rather than the 32 of a
    // SHA-256. For those the whole file is read and hashed here.
    if (hash.size() != info.sha256.size()) {
        Statement read(db_, *prepared_, "SELECT bytes FROM updates WHERE kind = ?");
        read.Bind(1, int64_t{kind});
        if (!read.Step()) return std::nullopt;
        const auto digest = online::Sha256(read.Blob(0));
        hash.assign(digest.begin(), digest.end());
        // Stores the digest so that later calls need only the short query above.
        Statement keep(db_, *prepared_, "UPDATE updates SET sha256 = ? WHERE kind = ?");
        keep.Bind(1, hash).Bind(2, int64_t{kind}).Step();
    }
    std::copy(hash.begin(), hash.end(), info.sha256.begin());
    return info;
}

// Returns at most length bytes, fewer at the end and none past it. For a file of 40000 bytes read
// in chunks of 16384, offset 32768 gives the last 7232 bytes and offset 40000 gives an empty
// vector.
std::vector<uint8_t> SqliteStore::UpdateChunk(int32_t kind, int64_t offset, int32_t length) {
    std::lock_guard lock(mutex_);
    // The kind is the row's id: the blob is read in place, only the bytes
    // asked for.
    sqlite3_blob* blob = nullptr;
    // The 0 opens the blob for reading only. A kind with no row makes the open fail, which is
    // answered with an empty chunk; closing a null handle does nothing.
    if (sqlite3_blob_open(db_, "main", "updates", "bytes", kind, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return {};
    }
    const int64_t size = sqlite3_blob_bytes(blob);
    std::vector<uint8_t> out;
    int rc = SQLITE_OK;
    if (offset >= 0 && offset < size && length > 0) {
        // The minimum is taken in 64 bits. The casts to int below cannot overflow, because SQLite
        // gives the blob's size as an int and the offset is less than that.
        out.resize(static_cast<size_t>(std::min<int64_t>(length, size - offset)));
        rc = sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()),
                               static_cast<int>(offset));
    }
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_));
    return out;
}

int32_t SqliteStore::AddMiniGame(const MiniGameSlot& slot) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "INSERT INTO mini_games(kind, minute) VALUES(?, ?)");
    s.Bind(1, slot.kind).Bind(2, int64_t{slot.minute}).Step();
    return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

// Ordered by minute, then by id, so games set for the same minute keep the order they were added
// in.
std::vector<MiniGameSlot> SqliteStore::MiniGames() {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "SELECT id, kind, minute FROM mini_games ORDER BY minute, id");
    std::vector<MiniGameSlot> out;
    while (s.Step())
        out.push_back({static_cast<int32_t>(s.Int(0)), s.Text(1), static_cast<int32_t>(s.Int(2))});
    return out;
}

bool SqliteStore::RemoveMiniGame(int32_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "DELETE FROM mini_games WHERE id = ?");
    s.Bind(1, int64_t{id}).Step();
    return sqlite3_changes(db_) > 0;
}

// Queues a start as a row of its own, so the same kind asked for twice is returned twice by
// TakeMiniGameStarts.
void SqliteStore::RequestMiniGameStart(const std::string& kind) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_, "INSERT INTO mini_game_starts(kind) VALUES(?)");
    s.Bind(1, kind).Step();
}

// Returns the queued kinds, oldest first, and empties the queue. The inner block ends the SELECT
// before the DELETE runs on the same table.
std::vector<std::string> SqliteStore::TakeMiniGameStarts() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    {
        Statement s(db_, *prepared_, "SELECT kind FROM mini_game_starts ORDER BY id");
        while (s.Step()) out.push_back(s.Text(0));
    }
    Step("DELETE FROM mini_game_starts");
    return out;
}

// A key with no row, or whose last failure is before since, is simply absent from the map. A
// failure exactly at since still counts, which matches the test in AddSignInFailure.
std::map<std::string, SignInFailures> SqliteStore::FindSignInFailures(
    const std::vector<std::string>& keys, int64_t since) {
    std::lock_guard lock(mutex_);
    std::map<std::string, SignInFailures> out;
    for (const auto& key : keys) {
        Statement s(db_, *prepared_,
                    "SELECT failures, last_failure, wait_until FROM sign_in_failures WHERE key = ? "
                    "AND last_failure >= ?");
        s.Bind(1, key).Bind(2, since);
        if (s.Step()) out[key] = {static_cast<int32_t>(s.Int(0)), s.Int(1), s.Int(2)};
    }
    return out;
}

// Counts a failure and returns the new total, starting over if the last one was before since. With
// 4 failures and the last at 1000, a since of 900 gives 5 and keeps the wait, while a since of
// 5000 gives 1 and clears it. The assignments all see the old row, so setting last_failure does
// not disturb the tests.
int32_t SqliteStore::AddSignInFailure(const std::string& key, int64_t now, int64_t since) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "INSERT INTO sign_in_failures(key, failures, last_failure) VALUES(?1, 1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET "
                "failures = CASE WHEN sign_in_failures.last_failure < ?3 THEN 1 "
                "ELSE sign_in_failures.failures + 1 END, "
                "wait_until = CASE WHEN sign_in_failures.last_failure < ?3 THEN 0 "
                "ELSE sign_in_failures.wait_until END, "
                "last_failure = ?2 RETURNING failures");
    s.Bind(1, key).Bind(2, now).Bind(3, since);
    // The insert and the update both return a row, so a missing one is treated as an error.
    if (!s.Step()) throw StoreError("a sign-in failure was not counted");
    return static_cast<int32_t>(s.Int(0));
}

// The max means a hold can be lengthened but not shortened: a wait until 9000 stays when 7000 is
// asked for. A key with no recorded failure has no row and gets no hold.
void SqliteStore::HoldSignIns(const std::string& key, int64_t until) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "UPDATE sign_in_failures SET wait_until = max(wait_until, ?) WHERE key = ?");
    s.Bind(1, until).Bind(2, key).Step();
}

// Tests and sets in one UPDATE, so of several attempts at once only one gets through. With a wait
// until 5000, a claim at 5200 that sets 8000 succeeds, and another at 5300 finds 8000 and gets
// false. A key with no row also gives false.
bool SqliteStore::ClaimSignIn(const std::string& key, int64_t now, int64_t until) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "UPDATE sign_in_failures SET wait_until = ? WHERE key = ? AND wait_until <= ?");
    s.Bind(1, until).Bind(2, key).Bind(3, now).Step();
    return sqlite3_changes(db_) > 0;
}

void SqliteStore::ClearSignInFailures(const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
        Statement s(db_, *prepared_, "DELETE FROM sign_in_failures WHERE key = ?");
        s.Bind(1, key).Step();
    }
}

// Both times must have passed, so a key whose wait is still running is kept even when its last
// failure is old.
void SqliteStore::TrimSignInFailures(int64_t before) {
    std::lock_guard lock(mutex_);
    Statement s(db_, *prepared_,
                "DELETE FROM sign_in_failures WHERE last_failure < ?1 AND wait_until < ?1");
    s.Bind(1, before).Step();
}

// Does nothing: with a single server on the file, there is no other to tell.
void SqliteStore::Announce(const Broadcast&) {}

// Returns null and drops the callback without calling it, so a caller must be ready for having no
// subscription.
std::unique_ptr<Subscription> SqliteStore::Listen(std::function<void(Broadcast)>) {
    return nullptr;
}

}  // namespace orvex::server
