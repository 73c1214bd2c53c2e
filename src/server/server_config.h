#pragma once
// The server's settings: an embedded default that runs with no set-up, and
// an optional file of "key = value" lines ('#' starts a comment).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "server/password.h"

namespace orvex::server {

class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class StoreKind { Sqlite, Postgresql };

// One hashing thread per core but one, which is left to the network and
// the core, so that chat goes on through a sign-in storm.
int32_t DefaultHashThreads();

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    uint16_t port = 4000;
    // SQLite for one server on its own; PostgreSQL for several servers on
    // one database, named by a libpq connection string.
    StoreKind store = StoreKind::Sqlite;
    std::string postgresql;
    std::filesystem::path database;     // default: <data folder>/orvex-server.db
    std::filesystem::path certificate;  // default: made on first start beside the database
    std::filesystem::path privateKey;
    bool selfSigned = true;         // no certificate configured: the server makes its own
    int32_t lowestVersion = 10914;  // the oldest emulator that may sign in
    // Connections, signed in or not; a full server turns the newest away.
    int32_t maxClients = 1000;
    // Connections from one address (an IPv6 client's /64).
    int32_t maxPerAddress = 32;
    // Signed-in connections of one account; a newer sign-in closes the
    // oldest, so a player whose old connection has not yet been seen to
    // drop is never kept out by it.
    int32_t maxPerAccount = 4;
    // A signed-in connection that sends nothing for this long, and holds no
    // game or challenge, is closed: an idle crowd cannot keep its places.
    int32_t idleMs = 3600000;
    // A connection finishes its TLS handshake within this, and signs in
    // within the other, both counted from its arrival.
    int32_t handshakeMs = 5000;
    int32_t signInMs = 30000;
    // Unsent output: one client's share, and the server's whole. A client
    // whose output would pass either is dropped.
    int32_t maxQueuedKiB = 4096;
    int32_t maxTotalQueuedMiB = 256;
    // What all connections together may hold in frames not yet whole.
    int32_t maxTotalUnfinishedMiB = 64;
    // A frame begun must be whole within frameMs, plus the time its length
    // takes at minFrameKiBPerS: a client on the slowest link still sends a
    // 4 MiB saved state in time (9.5 minutes at the defaults), but one that
    // stops or trickles part way does not hold its place for ever.
    int32_t frameMs = 60000;
    int32_t minFrameKiBPerS = 8;
    // Threads for the network, and for checking passwords.
    int32_t networkThreads = 4;
    int32_t hashThreads = DefaultHashThreads();
    // The pace of a running mini-game: a bingo ball, or a raffle's or a
    // bingo stage's pause, every this many milliseconds.
    int32_t miniGameStepMs = 4000;
    HashCost hashCost;
};

// $ORVEX_SERVER_HOME, else $XDG_DATA_HOME/orvex-server, else
// ~/.local/share/orvex-server.
std::filesystem::path DefaultDataFolder();
// $XDG_CONFIG_HOME/orvex-server/orvex-server.conf (or under ~/.config).
std::filesystem::path DefaultConfigFile();

// The defaults with the file's values over them; paths in the file are
// taken relative to the file's folder. Throws ConfigError naming the line,
// and when the file holds a database password that others may read.
ServerConfig LoadServerConfig(const std::filesystem::path& file, bool mustExist);

}  // namespace orvex::server
