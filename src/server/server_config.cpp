/*
 * Builds the server's settings from built-in defaults, environment variables that place the
 * default folders, and a config file read line by line. Each line is cut into key and value,
 * checked, and written into one ServerConfig, so the last value of a repeated key stands. The
 * first bad line throws ConfigError, and no half-filled settings are returned. Rules that span
 * several keys are applied after the last line, so different keys may come in any order.
 */
#include "server/server_config.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace orvex::server {

namespace {

// An unset variable and an empty one both give an empty path, which is what callers test before
// falling back.
std::filesystem::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

// Without HOME the defaults land under the folder the server was started in.
std::filesystem::path Home() {
    auto home = FromEnv("HOME");
    return home.empty() ? std::filesystem::path(".") : home;
}

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws));
    // For a string of blanks the line above has already erased everything; here npos + 1 wraps to
    // 0, and erasing from 0 in an empty string is allowed.
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

// Both bounds are inclusive, and T must be wide enough for them.
template <class T>
T Number(const std::string& value, T low, T high, const std::string& where) {
    T out{};
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    // The whole value must be used up, so "40x" is refused although from_chars reads 40 from it. A
    // value too large for T, such as 70000 for a uint16_t, comes back as an error in ec and does
    // not wrap round.
    if (ec != std::errc() || end != value.data() + value.size() || out < low || out > high)
        throw ConfigError(where + ": expected a number from " + std::to_string(low) + " to " +
                          std::to_string(high));
    return out;
}

// Whether a libpq connection string parses, and whether it holds a password.
// The parser's own complaint is never shown: it can quote the password.
struct Connection {
    bool parses = false;
    bool hasPassword = false;
};

Connection Inspect(const std::string& text) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    // Freed before the result is looked at, so both ways out release it; after a good parse it is
    // still null, which PQfreemem accepts.
    PQfreemem(error);
    Connection out;
    if (!options) return out;
    out.parses = true;
    // The array ends at an entry with a null keyword. Options the string does not set have a null
    // value, and an empty password counts as none.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) out.hasPassword = true;
    PQconninfoFree(options);
    return out;
}

}  // namespace

int32_t DefaultHashThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // Clamping before the subtraction keeps the unsigned value from wrapping when the core count
    // is unknown (0). 0 cores give 1 thread, 8 give 7 and 128 give 64, which stays inside the
    // range the hash_threads key accepts.
    return static_cast<int32_t>(std::clamp(cores, 2u, 65u) - 1);
}

std::filesystem::path DefaultDataFolder() {
    // Used as it stands, while the XDG folder, shared with other programs, gets a subfolder.
    if (auto p = FromEnv("ORVEX_SERVER_HOME"); !p.empty()) return p;
    if (auto p = FromEnv("XDG_DATA_HOME"); !p.empty()) return p / "orvex-server";
    return Home() / ".local" / "share" / "orvex-server";
}

std::filesystem::path DefaultConfigFile() {
    auto base = FromEnv("XDG_CONFIG_HOME");
    if (base.empty()) base = Home() / ".config";
    return base / "orvex-server" / "orvex-server.conf";
}

ServerConfig LoadServerConfig(const std::filesystem::path& file, bool mustExist) {
    ServerConfig c;
    std::filesystem::path data = DefaultDataFolder();
    c.database = data / "orvex-server.db";
    c.certificate = data / "server.crt";
    c.privateKey = data / "server.key";
    // Only a file that is not there at all means the defaults: one that
    // is there and cannot be read would otherwise start a separate,
    // empty community on the default store.
    std::error_code statError;
    const auto status = std::filesystem::status(file, statError);
    // A link whose file is missing is a config that cannot be read, not
    // none: the operator pointed at a file.
    std::error_code linkError;
    // status() follows a link and reports a dangling one as not found; symlink_status() looks at
    // the link itself and tells the two apart.
    const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError));
    const bool absent = status.type() == std::filesystem::file_type::not_found && !link;
    if (absent && !mustExist) return c;
    // Opening a folder for reading can succeed on POSIX systems and then yield no lines, which
    // would pass for an empty config.
    if (!absent && !statError && std::filesystem::is_directory(status))
        throw ConfigError("cannot read the config file " + file.string() + ": it is a folder");
    std::ifstream in(file);
    if (!in) {
        // Taken first, before building the message can change errno.
        const std::error_code why(errno, std::generic_category());
        throw ConfigError("cannot read the config file " + file.string() + ": " +
                          (absent ? std::string("no such file") : why.message()));
    }
    // An absolute value replaces this folder when joined to it: in /etc/orvex/a.conf, "x.db"
    // becomes /etc/orvex/x.db, but "/srv/x.db" stays as it is.
    std::filesystem::path folder = file.parent_path();
    bool certificateSet = false, keySet = false;
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the one in an
    // editor.
    for (int n = 1; std::getline(in, line); ++n) {
        std::string where = file.string() + ":" + std::to_string(n);
        // A '#' ends the line wherever it stands, inside a value too.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        // Only the first '=' divides, so "postgresql = host=db port=5432" keeps "host=db
        // port=5432" whole as its value.
        auto eq = line.find('=');
        if (eq == std::string::npos) throw ConfigError(where + ": expected key = value");
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (key == "listen_address") {
            // The address is the certificate's name too: a bad one is named
            // here, not as a certificate that cannot be made.
            in6_addr bytes{};
            // An in6_addr has room for either family's bytes; only the result of the parse is
            // used. Host names are refused, since nothing is looked up.
            if (inet_pton(AF_INET, value.c_str(), &bytes) != 1 &&
                inet_pton(AF_INET6, value.c_str(), &bytes) != 1)
                throw ConfigError(where + ": listen_address = " + value + " is not an IP address");
            c.listenAddress = value;
        } else if (key == "port")
            c.port = Number<uint16_t>(value, 0, 65535, where);
        else if (key == "database")
            c.database = folder / value;
        else if (key == "store") {
            if (value == "sqlite")
                c.store = StoreKind::Sqlite;
            else if (value == "postgresql")
                c.store = StoreKind::Postgresql;
            else
                throw ConfigError(where + ": the store is sqlite or postgresql");
        } else if (key == "postgresql") {
            // This only parses the string; no connection is tried.
            const Connection connection = Inspect(value);
            if (!connection.parses)
                throw ConfigError(where + ": the PostgreSQL connection string does not parse");
            // Like the data folder, a file with the database's password is
            // its owner's alone.
            struct stat info {};
            // Any group or other permission bit is enough to refuse: 0600 passes, 0640 does not.
            // The check runs whichever store is chosen, because the password is in the file either
            // way.
            if (connection.hasPassword && stat(file.c_str(), &info) == 0 &&
                (info.st_mode & (S_IRWXG | S_IRWXO)))
                throw ConfigError(file.string() +
                                  " holds the database password: make it readable by its "
                                  "owner alone (chmod 600)");
            c.postgresql = value;
        } else if (key == "certificate") {
            c.certificate = folder / value;
            // Records that the key was given, which the path alone cannot show since it already
            // holds a default.
            certificateSet = true;
        } else if (key == "private_key") {
            c.privateKey = folder / value;
            keySet = true;
        } else if (key == "lowest_version")
            c.lowestVersion = Number<int32_t>(value, 0, 1 << 30, where);
        else if (key == "mini_game_step_ms")
            c.miniGameStepMs = Number<int32_t>(value, 10, 600000, where);
        else if (key == "max_clients")
            c.maxClients = Number<int32_t>(value, 1, 100000, where);
        else if (key == "max_connections_per_address")
            c.maxPerAddress = Number<int32_t>(value, 1, 100000, where);
        else if (key == "max_connections_per_account")
            c.maxPerAccount = Number<int32_t>(value, 1, 100000, where);
        else if (key == "idle_timeout_ms")
            c.idleMs = Number<int32_t>(value, 100, 1 << 30, where);
        else if (key == "max_total_unfinished_mib")
            c.maxTotalUnfinishedMiB = Number<int32_t>(value, 1, 1 << 16, where);
        else if (key == "frame_timeout_ms")
            c.frameMs = Number<int32_t>(value, 100, 1 << 30, where);
        else if (key == "min_frame_kib_per_s")
            c.minFrameKiBPerS = Number<int32_t>(value, 1, 1 << 20, where);
        else if (key == "handshake_timeout_ms")
            c.handshakeMs = Number<int32_t>(value, 100, 600000, where);
        else if (key == "sign_in_timeout_ms")
            c.signInMs = Number<int32_t>(value, 100, 600000, where);
        else if (key == "max_queued_kib")
            c.maxQueuedKiB = Number<int32_t>(value, 16, 1 << 20, where);
        else if (key == "max_total_queued_mib")
            c.maxTotalQueuedMiB = Number<int32_t>(value, 1, 1 << 16, where);
        else if (key == "network_threads")
            c.networkThreads = Number<int32_t>(value, 1, 64, where);
        else if (key == "hash_threads")
            c.hashThreads = Number<int32_t>(value, 1, 64, where);
        else if (key == "hash_operations")
            c.hashCost.operations = Number<uint64_t>(value, 1, 64, where);
        else if (key == "hash_memory_kib")
            c.hashCost.memoryBytes = Number<uint64_t>(value, 8, 4u << 20, where) * 1024;
        else
            throw ConfigError(where + ": unknown key \"" + key + "\"");
    }
    // Checked only now because store may come before postgresql in the file.
    if (c.store == StoreKind::Postgresql && c.postgresql.empty())
        throw ConfigError(file.string() +
                          ": store = postgresql needs a postgresql connection string");
    // A server's own certificate lives beside its database, so that two
    // servers with their own databases never share one.
    c.selfSigned = !certificateSet && !keySet;
    // Worked out again from the final database path: with database = /srv/a/x.db the default
    // becomes /srv/a/server.crt. When only one of the two keys is given, the other still gets this
    // default, but selfSigned is false.
    if (!certificateSet) c.certificate = c.database.parent_path() / "server.crt";
    if (!keySet) c.privateKey = c.database.parent_path() / "server.key";
    return c;
}

}  // namespace orvex::server
