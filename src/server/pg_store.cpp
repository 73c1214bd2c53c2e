/*
 * Keeps the online server's records in PostgreSQL through libpq, for several servers sharing one
 * database. Calls that read or write records take mutex_ through Connected(), which also repairs a
 * lost connection, then send SQL through Run() and read the rows from a Result. Announcements take
 * another path: Announce() queues them under announceMutex_, AnnounceLoop() stores and notifies
 * them on a connection of its own, and a Listener on yet another connection hands other servers'
 * announcements to a callback. The constructor brings the schema up to date before any other call
 * can use it. Database failures surface as StoreError.
 */
#include "server/pg_store.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdio>
#include <deque>
#include <random>
#include <span>
#include <thread>
#include <unordered_set>
#include <utility>

#include "server/store_fields.h"

namespace orvex::server {

namespace {

// The schema steps in order, as SQLite's; schema_version.version counts the
// steps taken.
constexpr const char* kMigrations[] = {
    R"(CREATE TABLE users(id SERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE,
         password_hash TEXT NOT NULL, play_cash BIGINT NOT NULL DEFAULT 0);
       CREATE TABLE arcades(id SERIAL PRIMARY KEY, name TEXT NOT NULL, host_name TEXT NOT NULL,
         rating INTEGER NOT NULL DEFAULT 0, picture BYTEA);
       CREATE TABLE games(id SERIAL PRIMARY KEY,
         arcade_id INTEGER NOT NULL REFERENCES arcades(id) ON DELETE CASCADE,
         machine_name TEXT, manufacturer TEXT, settings TEXT, layout_author TEXT,
         tech_type INTEGER, layout_name TEXT, layout_version INTEGER, manufacture_year INTEGER,
         program_roms TEXT, sound_roms TEXT, dot_matrix_roms TEXT, thanks TEXT,
         times_played INTEGER DEFAULT 0, last_played DOUBLE PRECISION DEFAULT 0,
         maintenance_rating INTEGER DEFAULT 0, layout_rating INTEGER DEFAULT 0,
         online_mode INTEGER DEFAULT 0, state BYTEA,
         pence_in BIGINT DEFAULT 0, pence_out BIGINT DEFAULT 0);
       CREATE TABLE challenges(arcade_id INTEGER PRIMARY KEY
           REFERENCES arcades(id) ON DELETE CASCADE,
         pot BIGINT, end_time DOUBLE PRECISION, credit_amount BIGINT, challenge_mode INTEGER,
         roms TEXT, machine_name TEXT, settings TEXT, layout_name TEXT, state BYTEA);
       CREATE TABLE scores(id BIGSERIAL PRIMARY KEY,
         arcade_id INTEGER NOT NULL REFERENCES arcades(id) ON DELETE CASCADE,
         name TEXT NOT NULL, score BIGINT NOT NULL);
       CREATE TABLE updates(kind INTEGER PRIMARY KEY, version INTEGER NOT NULL,
         bytes BYTEA NOT NULL);
       CREATE TABLE mini_games(id SERIAL PRIMARY KEY, kind TEXT NOT NULL,
         minute INTEGER NOT NULL);)",
    R"(CREATE TABLE gifts(id BIGSERIAL PRIMARY KEY,
         user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
         kind INTEGER NOT NULL, amount BIGINT NOT NULL);)",
    R"(CREATE TABLE mini_game_starts(id BIGSERIAL PRIMARY KEY, kind TEXT NOT NULL);)",
    // "<server run>/<session>" of the session playing the game, and the
    // database connection of its server: the hold lives as long as that.
    R"(ALTER TABLE games ADD COLUMN holder TEXT, ADD COLUMN holder_pid INTEGER,
         ADD COLUMN holder_start TIMESTAMPTZ;)",
    // Failed sign-ins by key, counted by every server; times in
    // milliseconds since 1970.
    R"(CREATE TABLE sign_in_failures(key TEXT PRIMARY KEY, failures INTEGER NOT NULL,
         last_failure BIGINT NOT NULL, wait_until BIGINT NOT NULL DEFAULT 0);
       CREATE INDEX sign_in_failures_by_age ON sign_in_failures(last_failure);)",
    // Each update file's SHA-256, computed as it is published; its bytes
    // stored uncompressed, so that a chunk is read without the rest.
    R"(ALTER TABLE updates ADD COLUMN sha256 BYTEA;
       ALTER TABLE updates ALTER COLUMN bytes SET STORAGE EXTERNAL;)",
    // What the servers tell each other, kept a while: a server that could
    // not listen (the database restarted) reads what it missed when it
    // listens again, rather than lose it.
    R"(CREATE TABLE announcements(id BIGSERIAL PRIMARY KEY,
         said TIMESTAMPTZ NOT NULL DEFAULT now(), payload TEXT NOT NULL);
       CREATE INDEX announcements_by_age ON announcements(said);)",
};
// Migrate() uses the stored version as an index here, so a database at version 6 runs the entry at
// index 6. A step once taken is not run again: a schema change goes into a new entry at the end,
// with kSchemaVersion raised to match.
static_assert(std::size(kMigrations) == PgStore::kSchemaVersion);

// Servers moving the schema forward take turns on this advisory lock.
constexpr int64_t kMigrationLock = 0x4f7276657831;
// Listener::Open() spells this name out in its LISTEN statement, so the two must change together.
constexpr const char* kChannel = "orvex";
// Chat lines waiting to go to the other servers.
constexpr size_t kMaxAnnounceLines = 65536;
// What could not be told is tried again this often; the others listen
// again this often.
constexpr auto kAnnounceRetry = std::chrono::milliseconds(500);
// Payloads AnnounceLoop() keeps while the database is away. Once this many wait, newer ones are
// dropped and the older ones stay.
constexpr size_t kMaxPendingPayloads = 1024;
constexpr int kListenRetryMs = 250;
// Announcements are kept this long for a listener that lost its connection,
// and pruned this often.
constexpr const char* kKeepAnnouncements = "2 minutes";
constexpr auto kPruneEvery = std::chrono::seconds(30);
// What a listener reads back after listening again, at most; and how far
// below the last number it heard it looks, since numbers are taken before
// their lines commit and so may be heard out of order.
constexpr int kMaxCatchUp = 65536;
constexpr int64_t kCatchUpSlack = 1024;
// A NOTIFY payload stays under 8000 bytes, its number and space included.
constexpr size_t kMaxPayload = 7600;

// One value for a statement's $n: text, or bytes sent as binary.
class Param {
  public:
    // The constructors are implicit so that a call can list mixed values in braces. Numbers travel
    // as decimal text, and the statement tells PostgreSQL their type.
    template <std::integral T>
    Param(T v) : text_(std::to_string(v)) {}
    // to_chars writes the shortest text that reads back as the same double, whatever the locale;
    // 32 bytes are enough for the longest.
    Param(double v) {
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        text_.assign(buffer, end);
    }
    Param(std::string v) : text_(std::move(v)) {}
    Param(const char* v) : text_(v) {}
    // The string is just a byte container here, zeros included. Binary() makes Run() send it by
    // length, where text would end at the first zero.
    Param(const std::vector<uint8_t>& v) : text_(v.begin(), v.end()), binary_(true) {}
    const std::string& Text() const { return text_; }
    bool Binary() const { return binary_; }

  private:
    std::string text_;
    bool binary_ = false;
};

// Owns a PGresult and clears it once; a moved-from Result holds null, which PQclear accepts. The
// accessors parse text, as Run() asks for text results, and a NULL column reads as an empty
// string, 0, false or no bytes. They do not check the row, so a caller whose query may match
// nothing tests Rows() first.
class Result {
  public:
    explicit Result(PGresult* r) : r_(r) {}
    Result(Result&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r_); }

    int Rows() const { return PQntuples(r_); }
    int64_t Affected() const {
        int64_t n = 0;
        // The count comes as text, empty for a statement that has none, and then n stays 0.
        const char* text = PQcmdTuples(r_);
        std::from_chars(text, text + std::char_traits<char>::length(text), n);
        return n;
    }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(r_, row, column),
                           static_cast<size_t>(PQgetlength(r_, row, column)));
    }
    int64_t Int(int row, int column) const {
        int64_t v = 0;
        const char* text = PQgetvalue(r_, row, column);
        std::from_chars(text, text + PQgetlength(r_, row, column), v);
        return v;
    }
    int32_t Int32(int row, int column) const { return static_cast<int32_t>(Int(row, column)); }
    double Real(int row, int column) const {
        double v = 0;
        const char* text = PQgetvalue(r_, row, column);
        std::from_chars(text, text + PQgetlength(r_, row, column), v);
        return v;
    }
    bool Bool(int row, int column) const { return Text(row, column) == "t"; }
    std::vector<uint8_t> Blob(int row, int column) const {
        if (PQgetisnull(r_, row, column)) return {};
        size_t length = 0;
        // bytea arrives as escaped text. libpq allocates the decoded buffer, so it is copied out
        // and returned through PQfreemem.
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, column)), &length);
        if (!bytes) throw StoreError("a stored value does not read back");
        std::vector<uint8_t> out(bytes, bytes + length);
        PQfreemem(bytes);
        return out;
    }

  private:
    PGresult* r_;
};

// libpq ends its messages with a newline; without it they can be joined into a longer text.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Sends one statement and waits for its result. The arrays point into params, which must stay
// alive until PQexecParams returns. Anything but a finished command or a set of rows throws, so
// callers need not look at the status.
Result Run(PGconn* db, const char* sql, std::span<const Param> params) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        // The pointer is never null, even for an empty value, so empty text or bytes are stored as
        // empty and not as NULL.
        values.push_back(p.Text().data());
        lengths.push_back(static_cast<int>(p.Text().size()));
        formats.push_back(p.Binary() ? 1 : 0);
    }
    // The null in place of parameter types leaves them to PostgreSQL, and the final 0 asks for
    // text results, which Result expects.
    PGresult* r = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // A null result carries no message, so the reason then comes from the connection. The text
        // is copied before PQclear frees it.
        std::string why = Trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(db));
        PQclear(r);
        throw StoreError(why.empty() ? "the database did not answer" : why);
    }
    return Result(r);
}

// Lets callers write parameters in braces. The list lives until the call ends, so the span over it
// stays valid.
Result Run(PGconn* db, const char* sql, std::initializer_list<Param> params = {}) {
    return Run(db, sql, std::span<const Param>(params.begin(), params.size()));
}

// Rolls back unless committed.
class Transaction {
  public:
    // When BEGIN throws, the object was never constructed and its destructor does not run, so no
    // ROLLBACK follows.
    explicit Transaction(PGconn* db) : db_(db) { Run(db, "BEGIN"); }
    ~Transaction() {
        // PQexec rather than Run(), which throws: this may run while another exception is already
        // unwinding.
        if (!done_) PQclear(PQexec(db_, "ROLLBACK"));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Run(db_, "COMMIT");
        // Set after COMMIT has succeeded, so a COMMIT that throws is still followed by a ROLLBACK.
        done_ = true;
    }

  private:
    PGconn* db_;
    bool done_ = false;
};

// The connection string's own values; empty when it does not parse.
std::vector<std::pair<std::string, std::string>> Options(const std::string& connection) {
    std::vector<std::pair<std::string, std::string>> out;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    // The parser's complaint can quote the string, password and all.
    PQfreemem(error);
    if (!options) return out;
    // The array ends with a null keyword and lists options the string does not set, with a null
    // value. Those and blank ones are skipped: "host=db password=''" gives the single pair host,
    // db.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) out.emplace_back(o->keyword, o->val);
    PQconninfoFree(options);
    return out;
}

std::string Option(const std::string& connection, const std::string& key) {
    for (const auto& [k, v] : Options(connection))
        if (k == key) return v;
    return "";
}

// libpq's failure texts name the host and the user; the password is taken
// out all the same, should one ever carry it.
std::string Redacted(std::string text, const std::string& connection) {
    const std::string password = Option(connection, "password");
    // An empty password would match at every position, so it is not searched for. The search goes
    // on after the three stars just written; otherwise a password of "*" would find its own
    // replacement for ever.
    if (!password.empty())
        for (size_t at = text.find(password); at != std::string::npos;
             at = text.find(password, at + 3))
            text.replace(at, password.size(), "***");
    return Trimmed(text);
}

// Replaces libpq's default notice processor, which prints to stderr.
void Quiet(void*, const char*) {}

// Returns an open connection that the caller must PQfinish. A string that sets no option is
// refused like one that does not parse, before libpq could fall back on its defaults.
PGconn* Connect(const std::string& connection) {
    if (Options(connection).empty())
        throw StoreError("the PostgreSQL connection string in the config file does not parse");
    PGconn* db = PQconnectdb(connection.c_str());
    if (!db) throw StoreError("out of memory");
    if (PQstatus(db) != CONNECTION_OK) {
        // A failed attempt still returns an object, which holds the reason, so the text is taken
        // before PQfinish frees it.
        std::string why = Redacted(PQerrorMessage(db), connection);
        PQfinish(db);
        throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // The server's notices ("already exists, skipping") are no news.
    PQsetNoticeProcessor(db, Quiet, nullptr);
    return db;
}

// Sixteen hex digits from two random numbers, new for each PgStore. The constructor adds a slash,
// and the 17 characters then mark this run's holds and announcements.
std::string RunId() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

// ReadGame() reads by position: id is column 0, pence_out is 21, and the kHolderLive test that the
// queries append after the last comma is 22. A column added here moves the numbers there.
constexpr const char* kGameColumns =
    "id, arcade_id, machine_name, manufacturer, settings, layout_author, tech_type, layout_name, "
    "layout_version, manufacture_year, program_roms, sound_roms, dot_matrix_roms, thanks, "
    "times_played, last_played, maintenance_rating, layout_rating, online_mode, state, pence_in, "
    "pence_out, ";
// A hold lives while the holding server's connection does: a server that
// dies lets its games go with it. The servers share one role, so each sees
// the others' connections. A restart of the database ends every connection
// though the servers live on: a hold whose connection the restart ended
// lives on for half a minute after it, while its server connects again
// and takes it back.
constexpr const char* kHolderLive =
    "(holder IS NOT NULL AND (EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = "
    "games.holder_pid AND a.backend_start = games.holder_start) OR (games.holder_start < "
    "pg_postmaster_start_time() AND now() < pg_postmaster_start_time() + interval '30 seconds')))";

GameRecord ReadGame(const Result& r, int row) {
    GameRecord g;
    g.id = r.Int32(row, 0);
    g.arcadeId = r.Int32(row, 1);
    g.machineName = r.Text(row, 2);
    g.manufacturer = r.Text(row, 3);
    g.settings = r.Text(row, 4);
    g.layoutAuthor = r.Text(row, 5);
    g.techType = static_cast<uint8_t>(r.Int(row, 6));
    g.layoutName = r.Text(row, 7);
    g.layoutVersion = r.Int32(row, 8);
    g.manufactureYear = r.Int32(row, 9);
    // One column holds the whole list, joined by JoinRomList() in AddGame() and split again into
    // the record's four slots.
    g.programRoms = SplitRomList<4>(r.Text(row, 10));
    g.soundRoms = SplitRomList<4>(r.Text(row, 11));
    g.dotMatrixRoms = SplitRomList<4>(r.Text(row, 12));
    g.thanks = r.Text(row, 13);
    g.timesPlayed = r.Int32(row, 14);
    g.lastPlayed = r.Real(row, 15);
    g.maintenanceRating = r.Int32(row, 16);
    g.layoutRating = r.Int32(row, 17);
    g.onlineMode = static_cast<uint8_t>(r.Int(row, 18));
    g.state = r.Blob(row, 19);
    g.penceIn = r.Int(row, 20);
    g.penceOut = r.Int(row, 21);
    // Not a stored column: kHolderLive is worked out as the query runs, so a hold whose server has
    // gone reads as free without anyone clearing it.
    g.held = r.Bool(row, 22);
    return g;
}

// Announcements: "<run>/" then " c<hex>" for a chat line and " m<hex>" for a
// mini-game start. Hex, since a client's line may be any bytes and a
// payload is text.
std::string Hex(const std::string& bytes) {
    // Two digits a byte, the high half first, so 0x4f becomes "4f". Hex holds no spaces, which
    // lets Heard() split entries at them.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        // from_chars must stop after exactly two characters; "4g" is refused although its first
        // digit parses.
        if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        out += static_cast<char>(v);
    }
    return out;
}

// Packs a broadcast into payloads that each start with the run, chat lines before mini-game
// starts. With a run of 17 characters, a 1000-byte line makes an entry of 2002: three give 6023
// characters, and a fourth would give 8025, so it opens the next payload.
std::vector<std::string> Payloads(const std::string& run, const Broadcast& b) {
    std::vector<std::string> out;
    std::string payload = run;
    auto add = [&](char kind, const std::string& text) {
        std::string entry = std::string(" ") + kind + Hex(text);
        // An entry too long for a payload of its own is left out. With a run of 17 characters,
        // 3790 bytes of text still fit (7599 characters) and 3791 do not.
        if (run.size() + entry.size() > kMaxPayload) return;
        if (payload.size() + entry.size() > kMaxPayload) {
            out.push_back(std::move(payload));
            // The string was just moved from, so it gets a known value again before more is added.
            payload = run;
        }
        payload += entry;
    };
    for (const auto& line : b.chat) add('c', line);
    for (const auto& kind : b.miniGameStarts) add('m', kind);
    // A payload no longer than the run holds no entry, so an empty broadcast gives no payloads.
    if (payload.size() > run.size()) out.push_back(std::move(payload));
    return out;
}

// Another run's announcement; nothing for this run's own or a broken one.
std::optional<Broadcast> Heard(const std::string& run, std::string_view payload) {
    const size_t space = payload.find(' ');
    // PostgreSQL delivers a notification to the sending server's listener too, and the
    // announcements table holds its lines as well; the run in front tells them apart.
    if (space == std::string_view::npos || payload.substr(0, space) == run) return std::nullopt;
    Broadcast b;
    size_t at = space;
    while (at < payload.size()) {
        size_t end = payload.find(' ', at + 1);
        if (end == std::string_view::npos) end = payload.size();
        // In "ab/ c6869 m78" the first space is at 3 and the next at 9, so the entry is the five
        // characters "c6869", the chat line "hi". The next round yields "m78", a start of "x".
        std::string_view entry = payload.substr(at + 1, end - at - 1);
        at = end;
        // Two spaces in a row give an empty entry; skipping it keeps entry[0] below valid.
        if (entry.empty()) continue;
        auto text = Unhex(entry.substr(1));
        if (!text) return std::nullopt;
        // An entry of another kind is passed over and the rest still counts, while bad hex above
        // rejects the whole payload.
        if (entry[0] == 'c')
            b.chat.push_back(std::move(*text));
        else if (entry[0] == 'm')
            b.miniGameStarts.push_back(std::move(*text));
    }
    return b;
}

// Its own connection, LISTENing on a thread until it goes; a lost
// connection is made again, and what was said meanwhile is read back from
// the announcements kept.
class Listener final : public Subscription {
  public:
    Listener(std::string connection, std::string run, std::function<void(Broadcast)> heard)
        : connection_(std::move(connection)), run_(std::move(run)), heard_(std::move(heard)) {
        // Listening before the server serves: nothing said after its start
        // is missed; nothing said before it is read back.
        db_ = Open();
        // When the constructor throws, the destructor does not run, so each failing step from here
        // closes db_ itself.
        try {
            // This number becomes the floor that CatchUp() never reads below, which keeps lines
            // from before the start out. An empty table gives 0.
            floor_ = last_ = Run(db_, "SELECT coalesce(max(id), 0) FROM announcements").Int(0, 0);
        } catch (...) {
            PQfinish(db_);
            throw;
        }
        // Gives poll() a descriptor that the destructor can write to; setting stop_ alone would
        // not end a wait without a time limit.
        wake_ = eventfd(0, EFD_CLOEXEC);
        if (wake_ < 0) {
            PQfinish(db_);
            throw StoreError("cannot make the listener's wake-up");
        }
        // Started last, when everything Loop() uses is ready. From here on db_ and the counters
        // belong to that thread until the destructor has joined it.
        thread_ = std::thread([this] { Loop(); });
    }
    ~Listener() override {
        // Set before the write, so that the woken thread sees it. The join comes before the closes
        // because the thread may still be using both. The listener must not be destroyed from
        // within its own callback, as a thread cannot join itself.
        stop_ = true;
        const uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
        close(wake_);
        PQfinish(db_);
    }

  private:
    // LISTEN ends with its connection, so every new connection has to subscribe again. The caller
    // owns what is returned.
    PGconn* Open() {
        PGconn* db = Connect(connection_);
        try {
            Run(db, "LISTEN orvex");
        } catch (...) {
            PQfinish(db);
            throw;
        }
        return db;
    }

    // False when stopped.
    bool Wait(PGconn* db, int ms) {
        // Sleeps until the database sends something, the destructor writes to wake_ or ms
        // milliseconds pass; -1 sets no limit. Without a connection just the wake-up is polled,
        // which makes this a pause that a stop can cut short.
        pollfd fds[2] = {{wake_, POLLIN, 0}, {db ? PQsocket(db) : -1, POLLIN, 0}};
        poll(fds, db ? 2 : 1, ms);
        return !stop_;
    }

    // Listening already, so a line said during the read is either read or
    // heard, and told once either way.
    void CatchUp() {
        // With last_ at 5000 and floor_ at 100 this reads from above 3976; with floor_ at 4800 it
        // reads from above 4800. Numbers already told come back too, and Tell() drops them.
        const Result missed =
            Run(db_, "SELECT id, payload FROM announcements WHERE id > $1 ORDER BY id LIMIT $2",
                {std::max(floor_, last_ - kCatchUpSlack), kMaxCatchUp});
        for (int row = 0; row < missed.Rows(); ++row) Tell(missed.Int(row, 0), missed.Text(row, 1));
    }

    void Tell(int64_t id, std::string_view payload) {
        // insert() says whether the number is new, which is how a line both read and heard is told
        // once. told_ and toldOrder_ hold the same numbers; the deque remembers which came first,
        // so the oldest can be forgotten once there are more than kMaxCatchUp.
        if (!told_.insert(id).second) return;
        toldOrder_.push_back(id);
        if (toldOrder_.size() > static_cast<size_t>(kMaxCatchUp)) {
            told_.erase(toldOrder_.front());
            toldOrder_.pop_front();
        }
        // The larger value is kept because a lower number may be heard late. This run's own
        // numbers count too, as Heard() sorts them out afterwards.
        last_ = std::max(last_, id);
        if (auto b = Heard(run_, payload)) heard_(std::move(*b));
    }

    void Loop() {
        // Each round either makes the missing connection and catches up, or waits on the one it
        // has. heard_ is called on this thread, and nothing catches what it throws outside the
        // reconnection, so it must not throw.
        while (!stop_) {
            if (!db_) {
                try {
                    db_ = Open();
                    CatchUp();
                } catch (const StoreError&) {
                    // Either Open() failed and db_ is still null, or CatchUp() failed and the new
                    // connection has to go. Both ways the next round starts from nothing, after a
                    // pause.
                    if (db_) PQfinish(std::exchange(db_, nullptr));
                    if (!Wait(nullptr, kListenRetryMs)) return;
                    continue;
                }
            }
            if (!Wait(db_, -1)) return;
            // A connection the database ended may read as a success whose
            // socket is gone: waiting on it would wait for ever.
            if (!PQconsumeInput(db_) || PQstatus(db_) != CONNECTION_OK) {
                PQfinish(db_);
                db_ = nullptr;
                continue;
            }
            // One read can bring several notifications, and poll() wakes for new data rather than
            // for those already queued, so the queue is emptied here.
            while (PGnotify* n = PQnotifies(db_)) {
                // "<number> <payload>"
                const std::string_view extra = n->extra;
                const size_t space = extra.find(' ');
                int64_t id = 0;
                // from_chars has to stop exactly at the space. "12 ab/ c68" gives number 12 and
                // payload "ab/ c68"; a message without that shape is ignored.
                if (std::string_view(n->relname) == kChannel && space != std::string_view::npos &&
                    std::from_chars(extra.data(), extra.data() + space, id).ptr ==
                        extra.data() + space)
                    Tell(id, extra.substr(space + 1));
                PQfreemem(n);
            }
        }
    }

    const std::string connection_;
    const std::string run_;
    std::function<void(Broadcast)> heard_;
    PGconn* db_ = nullptr;
    // The last number when this server began to listen, the highest told
    // since, and the numbers told lately.
    int64_t floor_ = 0;
    int64_t last_ = 0;
    std::unordered_set<int64_t> told_;
    std::deque<int64_t> toldOrder_;
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

PgStore::PgStore(std::string connection) : connection_(std::move(connection)), run_(RunId() + "/") {
    db_ = Connect(connection_);
    try {
        // A constructor that throws gets no destructor call, so the connection is closed in the
        // handler.
        Migrate();
    } catch (...) {
        PQfinish(db_);
        throw;
    }
}

PgStore::~PgStore() {
    {
        std::lock_guard lock(announceMutex_);
        // Set under the mutex, so that AnnounceLoop() cannot miss it between testing its condition
        // and falling asleep. What is queued by then is still tried once; payloads a failed
        // attempt leaves behind are dropped.
        stopAnnouncing_ = true;
    }
    announceWake_.notify_one();
    // There is no thread to join when Announce() was never called.
    if (announcing_.joinable()) announcing_.join();
    PQfinish(db_);
}

// A lost connection is made again before the next statement; what was in
// flight on it failed with its error.
std::unique_lock<std::mutex> PgStore::Connected() {
    // The lock guards db_, so a caller keeps it for as long as it runs statements. Rows already in
    // a Result no longer need the connection.
    std::unique_lock lock(mutex_);
    // PQstatus tells what libpq last noticed. A connection cut since then still looks good here,
    // the next statement on it fails, and the call after that comes through the reset.
    if (PQstatus(db_) != CONNECTION_OK) {
        PQreset(db_);
        if (PQstatus(db_) != CONNECTION_OK)
            throw StoreError("lost PostgreSQL: " + Redacted(PQerrorMessage(db_), connection_));
        PQsetNoticeProcessor(db_, Quiet, nullptr);
        // This server's holds were its old connection's: they become the new
        // one's, those that nobody took meanwhile.
        Run(db_,
            "UPDATE games SET holder_pid = pg_backend_pid(), holder_start = (SELECT backend_start "
            "FROM pg_stat_activity WHERE pid = pg_backend_pid()) WHERE left(holder, $1) = $2",
            {static_cast<int32_t>(run_.size()), run_});
    }
    return lock;
}

std::string PgStore::Describe() {
    // The connection string's own values come first; for what it leaves out, libpq tells what its
    // defaults led to.
    std::string db = Option(connection_, "dbname");
    std::string host = Option(connection_, "host");
    return "PostgreSQL database " + (db.empty() ? std::string(PQdb(db_)) : db) + " on " +
           (host.empty() ? std::string(PQhost(db_)) : host);
}

int PgStore::SchemaVersion() {
    auto lock = Connected();
    return Run(db_, "SELECT version FROM schema_version").Int32(0, 0);
}

void PgStore::Migrate() {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    // Held until the transaction ends, so a second server starting at the same time waits here and
    // then reads the version the first one left.
    Run(db_, "SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
    Run(db_, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    Result current = Run(db_, "SELECT version FROM schema_version");
    int version = 0;
    // A new database has the table but no row yet; it gets version 0 and so runs every step.
    if (current.Rows() == 0)
        Run(db_, "INSERT INTO schema_version(version) VALUES(0)");
    else
        version = current.Int32(0, 0);
    if (version > kSchemaVersion)
        throw StoreError("the database was made by a newer server (schema " +
                         std::to_string(version) + ")");
    for (int step = version; step < kSchemaVersion; ++step) {
        // PQexec because a step holds several statements, and PQexecParams takes one. From version
        // 5, the entries at 5 and 6 run and record 6, then 7. All steps share one transaction, so
        // a failure undoes the ones before it as well.
        PGresult* r = PQexec(db_, kMigrations[step]);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        std::string why = ok ? "" : Trimmed(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok) throw StoreError("schema step " + std::to_string(step + 1) + ": " + why);
        Run(db_, "UPDATE schema_version SET version = $1", {step + 1});
    }
    t.Commit();
}

// A name already in use breaks the UNIQUE rule on users.name and comes out as a StoreError.
int32_t PgStore::AddUser(const std::string& name, const std::string& passwordHash) {
    auto lock = Connected();
    return Run(db_, "INSERT INTO users(name, password_hash) VALUES($1, $2) RETURNING id",
               {name, passwordHash})
        .Int32(0, 0);
}

std::optional<UserRecord> PgStore::FindUser(const std::string& name) {
    auto lock = Connected();
    Result r =
        Run(db_, "SELECT id, name, password_hash, play_cash FROM users WHERE name = $1", {name});
    if (r.Rows() == 0) return std::nullopt;
    return UserRecord{r.Int32(0, 0), r.Text(0, 1), r.Text(0, 2), online::Currency{r.Int(0, 3)}};
}

// The password hash stays empty in these records; FindUser() is the call that reads it.
std::vector<UserRecord> PgStore::Users() {
    auto lock = Connected();
    Result r = Run(db_, "SELECT id, name, play_cash FROM users ORDER BY id");
    std::vector<UserRecord> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int32(i, 0), r.Text(i, 1), {}, online::Currency{r.Int(i, 2)}});
    return out;
}

// The foreign key takes the user's waiting gifts along. False means there was no such user.
bool PgStore::RemoveUser(int32_t id) {
    auto lock = Connected();
    return Run(db_, "DELETE FROM users WHERE id = $1", {id}).Affected() > 0;
}

// The database assigns the id, so a.id is not used; the new one is returned.
int32_t PgStore::AddArcade(const ArcadeRecord& a) {
    auto lock = Connected();
    return Run(db_,
               "INSERT INTO arcades(name, host_name, rating, picture) VALUES($1, $2, $3, $4) "
               "RETURNING id",
               {a.name, a.hostName, a.rating, a.picture})
        .Int32(0, 0);
}

std::vector<ArcadeRecord> PgStore::Arcades() {
    auto lock = Connected();
    Result r = Run(db_, "SELECT id, name, host_name, rating, picture FROM arcades ORDER BY id");
    std::vector<ArcadeRecord> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int32(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int32(i, 3), r.Blob(i, 4)});
    return out;
}

std::optional<ArcadeRecord> PgStore::FindArcade(int32_t id) {
    auto lock = Connected();
    Result r =
        Run(db_, "SELECT id, name, host_name, rating, picture FROM arcades WHERE id = $1", {id});
    if (r.Rows() == 0) return std::nullopt;
    return ArcadeRecord{r.Int32(0, 0), r.Text(0, 1), r.Text(0, 2), r.Int32(0, 3), r.Blob(0, 4)};
}

// Games, the challenge and the scores refer to the arcade with ON DELETE CASCADE, so they go with
// it in this one statement.
bool PgStore::RemoveArcade(int32_t id) {
    auto lock = Connected();
    return Run(db_, "DELETE FROM arcades WHERE id = $1", {id}).Affected() > 0;
}

// Play count, last play, money totals and holder are not in the column list: a new game starts
// from the column defaults whatever g holds there. The values follow the order of the columns, one
// for each placeholder.
int32_t PgStore::AddGame(const GameRecord& g) {
    auto lock = Connected();
    return Run(db_,
               "INSERT INTO games(arcade_id, machine_name, manufacturer, settings, layout_author, "
               "tech_type, layout_name, layout_version, manufacture_year, program_roms, "
               "sound_roms, dot_matrix_roms, thanks, maintenance_rating, layout_rating, "
               "online_mode, state) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,"
               "$16,$17) RETURNING id",
               {g.arcadeId, g.machineName, g.manufacturer, g.settings, g.layoutAuthor,
                int32_t{g.techType}, g.layoutName, g.layoutVersion, g.manufactureYear,
                JoinRomList(g.programRoms), JoinRomList(g.soundRoms), JoinRomList(g.dotMatrixRoms),
                g.thanks, g.maintenanceRating, g.layoutRating, int32_t{g.onlineMode}, g.state})
        .Int32(0, 0);
}

std::vector<GameRecord> PgStore::Games(int32_t arcadeId) {
    auto lock = Connected();
    const std::string sql = std::string("SELECT ") + kGameColumns + kHolderLive +
                            " FROM games WHERE arcade_id = $1 ORDER BY id";
    Result r = Run(db_, sql.c_str(), {arcadeId});
    std::vector<GameRecord> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadGame(r, i));
    return out;
}

// Both ids have to match, so a game asked for under another arcade is not found.
std::optional<GameRecord> PgStore::FindGame(int32_t arcadeId, int32_t gameId) {
    auto lock = Connected();
    const std::string sql = std::string("SELECT ") + kGameColumns + kHolderLive +
                            " FROM games WHERE arcade_id = $1 AND id = $2";
    Result r = Run(db_, sql.c_str(), {arcadeId, gameId});
    if (r.Rows() == 0) return std::nullopt;
    return ReadGame(r, 0);
}

// Claims the game for one session and counts a play. False means the game is missing or somebody
// else's live hold is on it; a session that already holds it succeeds again and counts another
// play.
bool PgStore::TakeGame(int32_t gameId, uint64_t session, online::OleDate when) {
    auto lock = Connected();
    const std::string holder = run_ + std::to_string(session);
    // FOR UPDATE keeps the row locked until this transaction ends, so of two servers after one
    // game the second sees the holder the first wrote. Declared after the lock, the transaction
    // rolls back on an early return while mutex_ is still held.
    Transaction t(db_);
    const std::string find =
        std::string("SELECT holder, ") + kHolderLive + " FROM games WHERE id = $1 FOR UPDATE";
    Result current = Run(db_, find.c_str(), {gameId});
    if (current.Rows() == 0) return false;
    if (current.Bool(0, 1) && current.Text(0, 0) != holder) return false;
    // PostgreSQL may give a pid to a later connection, so the start time is stored beside it and
    // kHolderLive compares both.
    Run(db_,
        "UPDATE games SET holder = $1, holder_pid = pg_backend_pid(), holder_start = (SELECT "
        "backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid()), times_played = "
        "times_played + 1, last_played = $2 WHERE id = $3",
        {holder, when, gameId});
    t.Commit();
    return true;
}

// The holder is part of the condition, so a late release changes nothing once another session has
// taken the game.
void PgStore::ReleaseGame(int32_t gameId, uint64_t session) {
    auto lock = Connected();
    Run(db_,
        "UPDATE games SET holder = NULL, holder_pid = NULL, holder_start = NULL WHERE id = $1 "
        "AND holder = $2",
        {gameId, run_ + std::to_string(session)});
}

// Storing the state and ending the hold are one statement, so nobody can take the game in between
// and start from the old state. False means this session no longer held it, and the state was not
// written.
bool PgStore::SaveGameState(int32_t gameId, uint64_t session, const std::vector<uint8_t>& state) {
    auto lock = Connected();
    return Run(db_,
               "UPDATE games SET state = $1, holder = NULL, holder_pid = NULL, holder_start = "
               "NULL WHERE id = $2 AND holder = $3",
               {state, gameId, run_ + std::to_string(session)})
               .Affected() > 0;
}

std::vector<std::pair<int32_t, uint64_t>> PgStore::HeldGames() {
    auto find = [this] {
        // TakeGame() writes the holder as run then session. substr counts from 1, so after a run
        // of 17 characters the session starts at 18.
        Result r =
            Run(db_, "SELECT id, substr(holder, $1) FROM games WHERE left(holder, $2) = $3",
                {static_cast<int32_t>(run_.size()) + 1, static_cast<int32_t>(run_.size()), run_});
        std::vector<std::pair<int32_t, uint64_t>> out;
        for (int i = 0; i < r.Rows(); ++i) {
            const std::string session = r.Text(i, 1);
            uint64_t id = 0;
            std::from_chars(session.data(), session.data() + session.size(), id);
            out.emplace_back(r.Int32(i, 0), id);
        }
        return out;
    };
    // Asked at a pace whatever else the server does, so a connection a
    // restart ended is made again, and the holds taken back, within the
    // grace: the first statement on it only finds it gone.
    {
        auto lock = Connected();
        // The surrounding braces end the first lock before the second try; Connected() locks
        // mutex_ again, which this thread could not do while still holding it.
        try {
            return find();
        } catch (const StoreError&) {
            // With the connection still good the statement itself failed, and a second try would
            // hide that.
            if (PQstatus(db_) == CONNECTION_OK) throw;
        }
    }
    auto lock = Connected();
    return find();
}

// The sums are made in the database, so additions from several servers at once all count. An
// unknown id changes nothing and raises no error.
void PgStore::AddGameMoney(int32_t gameId, int64_t penceIn, int64_t penceOut) {
    auto lock = Connected();
    Run(db_, "UPDATE games SET pence_in = pence_in + $1, pence_out = pence_out + $2 WHERE id = $3",
        {penceIn, penceOut, gameId});
}

bool PgStore::RemoveGame(int32_t id) {
    auto lock = Connected();
    return Run(db_, "DELETE FROM games WHERE id = $1", {id}).Affected() > 0;
}

// arcade_id is the primary key, so an arcade has at most one challenge, and setting another
// replaces all its other columns.
void PgStore::SetChallenge(const ChallengeRecord& c) {
    auto lock = Connected();
    std::vector<std::string> roms;
    // Flattened as program, sound and dot matrix for each entry in turn, the order FindChallenge()
    // relies on.
    for (const auto& r : c.roms) {
        roms.push_back(r.program);
        roms.push_back(r.sound);
        roms.push_back(r.dotMatrix);
    }
    Run(db_,
        "INSERT INTO challenges(arcade_id, pot, end_time, credit_amount, challenge_mode, roms, "
        "machine_name, settings, layout_name, state) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10) "
        "ON CONFLICT (arcade_id) DO UPDATE SET pot = EXCLUDED.pot, end_time = EXCLUDED.end_time, "
        "credit_amount = EXCLUDED.credit_amount, challenge_mode = EXCLUDED.challenge_mode, "
        "roms = EXCLUDED.roms, machine_name = EXCLUDED.machine_name, settings = "
        "EXCLUDED.settings, layout_name = EXCLUDED.layout_name, state = EXCLUDED.state",
        {c.arcadeId, c.pot.units, c.endTime, c.creditAmount.units, int32_t{c.challengeMode},
         JoinRomList(roms), c.machineName, c.settings, c.layoutName, c.state});
}

std::optional<ChallengeRecord> PgStore::FindChallenge(int32_t arcadeId) {
    auto lock = Connected();
    Result r = Run(db_,
                   "SELECT arcade_id, pot, end_time, credit_amount, challenge_mode, roms, "
                   "machine_name, settings, layout_name, state FROM challenges WHERE arcade_id = "
                   "$1",
                   {arcadeId});
    if (r.Rows() == 0) return std::nullopt;
    ChallengeRecord c;
    c.arcadeId = r.Int32(0, 0);
    c.pot = {r.Int(0, 1)};
    c.endTime = r.Real(0, 2);
    c.creditAmount = {r.Int(0, 3)};
    c.challengeMode = static_cast<uint8_t>(r.Int(0, 4));
    auto roms = SplitRomList<12>(r.Text(0, 5));
    // Entry i starts at slot i * 3, so entry 2 takes slots 6, 7 and 8; twelve slots make four
    // entries.
    for (size_t i = 0; i < c.roms.size(); ++i)
        c.roms[i] = {roms[i * 3], roms[i * 3 + 1], roms[i * 3 + 2]};
    c.machineName = r.Text(0, 6);
    c.settings = r.Text(0, 7);
    c.layoutName = r.Text(0, 8);
    c.state = r.Blob(0, 9);
    return c;
}

void PgStore::AddScore(int32_t arcadeId, const std::string& name, online::Currency score) {
    auto lock = Connected();
    Run(db_, "INSERT INTO scores(arcade_id, name, score) VALUES($1, $2, $3)",
        {arcadeId, name, score.units});
}

std::vector<online::server_msg::HighScore> PgStore::HighScores(int32_t arcadeId) {
    auto lock = Connected();
    // Equal scores are ordered by id, which keeps their places the same from one call to the next.
    Result r = Run(db_,
                   "SELECT score, name FROM scores WHERE arcade_id = $1 ORDER BY score DESC, id "
                   "LIMIT $2",
                   {arcadeId, online::kHighScoreEntries});
    std::vector<online::server_msg::HighScore> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back({online::Currency{r.Int(i, 0)}, r.Text(i, 1)});
    return out;
}

void PgStore::PublishUpdate(const UpdateFileRecord& f) {
    // Hashed before the lock is taken, so a large file does not hold up other calls meanwhile.
    // Version, bytes and hash then change in one statement, and a reader never sees a mix.
    const auto hash = online::Sha256(f.bytes);
    auto lock = Connected();
    Run(db_,
        "INSERT INTO updates(kind, version, bytes, sha256) VALUES($1, $2, $3, $4) ON CONFLICT "
        "(kind) DO UPDATE SET version = EXCLUDED.version, bytes = EXCLUDED.bytes, "
        "sha256 = EXCLUDED.sha256",
        {f.kind, f.version, f.bytes, std::vector<uint8_t>(hash.begin(), hash.end())});
}

std::optional<UpdateFileInfo> PgStore::UpdateInfo(int32_t kind) {
    auto lock = Connected();
    // A file published before hashes were kept is hashed once, here.
    Run(db_, "UPDATE updates SET sha256 = sha256(bytes) WHERE kind = $1 AND sha256 IS NULL",
        {kind});
    // octet_length gives the size without sending the file itself.
    Result r = Run(db_, "SELECT version, octet_length(bytes), sha256 FROM updates WHERE kind = $1",
                   {kind});
    if (r.Rows() == 0) return std::nullopt;
    UpdateFileInfo info{kind, r.Int32(0, 0), r.Int(0, 1), {}};
    const auto hash = r.Blob(0, 2);
    // Copied only when the length is exactly right, since the array's size is fixed; otherwise the
    // hash stays all zeros.
    if (hash.size() == info.sha256.size()) std::copy(hash.begin(), hash.end(), info.sha256.begin());
    return info;
}

std::vector<uint8_t> PgStore::UpdateChunk(int32_t kind, int64_t offset, int32_t length) {
    // Answered without a query, as PostgreSQL raises an error for a negative length.
    if (offset < 0 || length <= 0) return {};
    auto lock = Connected();
    // SQL counts bytes from 1, so offset 0 asks from byte 1. Near the end of the file the chunk
    // comes back shorter, past it empty, and an unknown kind gives an empty one too.
    Result r = Run(db_, "SELECT substring(bytes from $2 for $3) FROM updates WHERE kind = $1",
                   {kind, offset + 1, length});
    return r.Rows() == 0 ? std::vector<uint8_t>{} : r.Blob(0, 0);
}

void PgStore::AddGift(const GiftRecord& gift) {
    auto lock = Connected();
    // The balance and its notice commit together or not at all. For an unknown user the throw
    // below leaves the transaction uncommitted, and its destructor rolls back.
    Transaction t(db_);
    if (Run(db_, "UPDATE users SET play_cash = play_cash + $1 WHERE id = $2",
            {gift.amount.units, gift.userId})
            .Affected() == 0)
        throw StoreError("no such user");
    Run(db_, "INSERT INTO gifts(user_id, kind, amount) VALUES($1, $2, $3)",
        {gift.userId, int32_t{gift.kind}, gift.amount.units});
    t.Commit();
}

std::vector<GiftRecord> PgStore::TakeGifts(const std::vector<int32_t>& userIds) {
    if (userIds.empty()) return {};
    // An array of numbers as the one parameter.
    std::string ids = "{";
    // Ids 3 and 7 become "{3,7}", PostgreSQL's text form of an array.
    for (size_t i = 0; i < userIds.size(); ++i) {
        if (i) ids += ',';
        ids += std::to_string(userIds[i]);
    }
    ids += "}";
    auto lock = Connected();
    // One statement: a user signed in on two servers gets each notice once.
    Result r = Run(db_,
                   "DELETE FROM gifts WHERE user_id = ANY($1::integer[]) RETURNING id, user_id, "
                   "kind, amount",
                   {ids});
    std::vector<GiftRecord> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int32(i, 0), r.Int32(i, 1), static_cast<uint8_t>(r.Int(i, 2)),
                       online::Currency{r.Int(i, 3)}});
    // DELETE ... RETURNING promises no order, so the gifts are put in order of their ids here.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

int32_t PgStore::AddMiniGame(const MiniGameSlot& slot) {
    auto lock = Connected();
    return Run(db_, "INSERT INTO mini_games(kind, minute) VALUES($1, $2) RETURNING id",
               {slot.kind, slot.minute})
        .Int32(0, 0);
}

std::vector<MiniGameSlot> PgStore::MiniGames() {
    auto lock = Connected();
    Result r = Run(db_, "SELECT id, kind, minute FROM mini_games ORDER BY minute, id");
    std::vector<MiniGameSlot> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int32(i, 0), r.Text(i, 1), r.Int32(i, 2)});
    return out;
}

bool PgStore::RemoveMiniGame(int32_t id) {
    auto lock = Connected();
    return Run(db_, "DELETE FROM mini_games WHERE id = $1", {id}).Affected() > 0;
}

// The row waits until some server calls TakeMiniGameStarts(), so the caller need not be the server
// that starts the game.
void PgStore::RequestMiniGameStart(const std::string& kind) {
    auto lock = Connected();
    Run(db_, "INSERT INTO mini_game_starts(kind) VALUES($1)", {kind});
}

std::vector<std::string> PgStore::TakeMiniGameStarts() {
    auto lock = Connected();
    // One statement: of several servers, one takes each start.
    Result r = Run(db_, "DELETE FROM mini_game_starts RETURNING id, kind");
    std::vector<std::pair<int64_t, std::string>> rows;
    for (int i = 0; i < r.Rows(); ++i) rows.emplace_back(r.Int(i, 0), r.Text(i, 1));
    // Pairs compare by id first, and ids are unique, so the starts come out in id order.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& [id, kind] : rows) out.push_back(std::move(kind));
    return out;
}

std::map<std::string, SignInFailures> PgStore::FindSignInFailures(
    const std::vector<std::string>& keys, int64_t since) {
    std::map<std::string, SignInFailures> out;
    if (keys.empty()) return out;
    // The time is $1, so keys begin at $2. The size is read after a key is added and is therefore
    // that key's own number: two keys give "$2, $3". The keys themselves never become part of the
    // SQL text.
    std::vector<Param> params{since};
    std::string sql =
        "SELECT key, failures, last_failure, wait_until FROM sign_in_failures WHERE "
        "last_failure >= $1 AND key IN (";
    for (const auto& key : keys) {
        params.emplace_back(key);
        sql += (params.size() > 2 ? ", $" : "$") + std::to_string(params.size());
    }
    sql += ")";
    auto lock = Connected();
    Result r = Run(db_, sql.c_str(), params);
    // A key without failures, or whose last one is older than since, has no entry in the map.
    for (int i = 0; i < r.Rows(); ++i)
        out[r.Text(i, 0)] = {r.Int32(i, 1), r.Int(i, 2), r.Int(i, 3)};
    return out;
}

int32_t PgStore::AddSignInFailure(const std::string& key, int64_t now, int64_t since) {
    // Counts one failure and returns the new total. A count whose last failure lies before since
    // starts over: with since at 1000 and 4 failures, a last failure at 900 gives 1 and clears the
    // wait, while one at 1000 gives 5. GREATEST keeps the stored time from going back when a
    // server's clock is behind.
    auto lock = Connected();
    // One statement: the servers' failures at once each count.
    Result r = Run(db_,
                   "INSERT INTO sign_in_failures AS f(key, failures, last_failure) "
                   "VALUES($1, 1, $2) ON CONFLICT(key) DO UPDATE SET "
                   "failures = CASE WHEN f.last_failure < $3 THEN 1 ELSE f.failures + 1 END, "
                   "wait_until = CASE WHEN f.last_failure < $3 THEN 0 ELSE f.wait_until END, "
                   "last_failure = GREATEST(f.last_failure, $2) RETURNING failures",
                   {key, now, since});
    if (r.Rows() == 0) throw StoreError("a sign-in failure was not counted");
    return r.Int32(0, 0);
}

// A wait can be made longer here but not shorter. A key without a row stays without one.
void PgStore::HoldSignIns(const std::string& key, int64_t until) {
    auto lock = Connected();
    Run(db_, "UPDATE sign_in_failures SET wait_until = GREATEST(wait_until, $1) WHERE key = $2",
        {until, key});
}

// Succeeds when the key's wait is over and sets the next wait in the same step, so another claim
// at the same time fails as long as until lies after now. A key without a row gives false.
bool PgStore::ClaimSignIn(const std::string& key, int64_t now, int64_t until) {
    auto lock = Connected();
    // One statement: of servers claiming at once, the row's lock lets one in.
    return Run(db_,
               "UPDATE sign_in_failures SET wait_until = $1 WHERE key = $2 AND wait_until <= $3",
               {until, key, now})
               .Affected() > 0;
}

void PgStore::ClearSignInFailures(const std::vector<std::string>& keys) {
    auto lock = Connected();
    // Each delete commits by itself, so a failure part way leaves the earlier keys cleared.
    for (const auto& key : keys) Run(db_, "DELETE FROM sign_in_failures WHERE key = $1", {key});
}

void PgStore::TrimSignInFailures(int64_t before) {
    auto lock = Connected();
    // Both times must be past: deleting a key that is still waiting would end its wait early.
    Run(db_, "DELETE FROM sign_in_failures WHERE last_failure < $1 AND wait_until < $1", {before});
}

void PgStore::Announce(const Broadcast& broadcast) {
    {
        std::lock_guard lock(announceMutex_);
        // Started on first use, so a store that announces nothing has no extra thread or
        // connection. The mutex keeps two callers from starting two.
        if (!announcing_.joinable()) announcing_ = std::thread([this] { AnnounceLoop(); });
        // A server whose database cannot keep up drops what it would tell
        // the others rather than grow without bound.
        if (toAnnounce_.chat.size() + broadcast.chat.size() > kMaxAnnounceLines) return;
        // The test above drops a broadcast whole, its mini-game starts included: with 65000 lines
        // waiting, 600 more would make 65600, over the limit of 65536.
        toAnnounce_.chat.insert(toAnnounce_.chat.end(), broadcast.chat.begin(),
                                broadcast.chat.end());
        toAnnounce_.miniGameStarts.insert(toAnnounce_.miniGameStarts.end(),
                                          broadcast.miniGameStarts.begin(),
                                          broadcast.miniGameStarts.end());
    }
    announceWake_.notify_one();
}

// On a connection of its own: a NOTIFY commits, and a commit that waits
// for the disk would hold up the writes, or the network, behind it. What
// the other servers are told is gone with a crash anyway, so it does not
// wait for the disk. Each line is kept a while beside its notification: a
// server that was not listening (a restart ends its connection and this
// one alike) reads back what it missed.
void PgStore::AnnounceLoop() {
    PGconn* db = nullptr;
    // Told in order; what waits for the database is kept within a bound.
    std::deque<std::string> pending;
    auto pruned = std::chrono::steady_clock::now();
    std::unique_lock lock(announceMutex_);
    while (true) {
        const auto waiting = [this] {
            return stopAnnouncing_ || !toAnnounce_.chat.empty() ||
                   !toAnnounce_.miniGameStarts.empty();
        };
        // Nothing left over means sleeping until there is news. After a failure the wait also ends
        // by itself, so the payloads kept are tried again.
        if (pending.empty())
            announceWake_.wait(lock, waiting);
        else
            announceWake_.wait_for(lock, kAnnounceRetry, waiting);
        if (stopAnnouncing_ && toAnnounce_.chat.empty() && toAnnounce_.miniGameStarts.empty())
            break;
        // The exchange empties the shared queue under the lock, and new announcements gather there
        // while these are sent.
        for (auto& payload : Payloads(run_, std::exchange(toAnnounce_, {})))
            if (pending.size() < kMaxPendingPayloads) pending.push_back(std::move(payload));
        // Released while the database is busy, so Announce() does not wait for it.
        lock.unlock();
        try {
            if (db && PQstatus(db) != CONNECTION_OK) PQfinish(std::exchange(db, nullptr));
            if (!db) {
                db = Connect(connection_);
                Run(db, "SET synchronous_commit = off");
            }
            // A payload leaves the queue only after its statement succeeded, so one that throws
            // stays in front and keeps its place. Row and notification share a statement: the
            // notification goes out with the commit and carries the row's number, by which Tell()
            // knows it.
            for (; !pending.empty(); pending.pop_front())
                Run(db,
                    "WITH told AS (INSERT INTO announcements(payload) VALUES ($2) RETURNING id) "
                    "SELECT pg_notify($1, told.id || ' ' || $2::text) FROM told",
                    {kChannel, pending.front()});
            // Pruning follows a round of sending, so it needs no timer of its own; a server with
            // nothing to tell does not prune.
            if (const auto now = std::chrono::steady_clock::now(); now - pruned >= kPruneEvery) {
                pruned = now;
                Run(db, "DELETE FROM announcements WHERE said < now() - $1::interval",
                    {kKeepAnnouncements});
            }
        } catch (const StoreError&) {
            // After any failure the next round begins with a new connection, while the unsent
            // payloads stay in pending. db is null when Connect() itself threw, which PQfinish
            // accepts.
            PQfinish(std::exchange(db, nullptr));
        }
        // The waits above and the tests on the shared queue need the mutex held again.
        lock.lock();
    }
    PQfinish(db);
}

// heard is called on the listener's own thread, not the caller's, and destroying the subscription
// waits for that thread. The listener copies the connection string and the run, so it does not
// reach back into this store.
std::unique_ptr<Subscription> PgStore::Listen(std::function<void(Broadcast)> heard) {
    return std::make_unique<Listener>(connection_, run_, std::move(heard));
}

}  // namespace orvex::server
