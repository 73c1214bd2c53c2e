// orvex-server: the online server and its operator's command line.

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/versions.h"
#include "server/certificate.h"
#include "server/online_server.h"
#include "server/pg_store.h"
#include "server/sqlite_store.h"

namespace {

using namespace orvex::server;

// Written by hand, so a command or option added to Run has to be added here too. PrintUsage sends
// it to standard output; after a UsageError, main sends it to standard error below the message.
constexpr const char* kUsage = R"(Usage: orvex-server [--config FILE] [COMMAND ...]
       orvex-server --help | --version

Commands (the default is "serve"):
  serve                         run the server until SIGINT or SIGTERM
  init                          create the database, or bring its schema up to date
  add-user NAME                 add a user; the password is read from standard input
  add-arcade NAME [--host HOST] [--rating N] [--picture FILE]
  add-game ARCADE-ID PACKAGE.oxd [--machine NAME] [--manufacturer TEXT] [--settings TEXT]
           [--author TEXT] [--tech N] [--version N] [--year N] [--thanks TEXT]
           [--online-mode N] [--program-rom NAME]... [--sound-rom NAME]...
           [--dot-matrix-rom NAME]... [--state FILE]
  set-challenge ARCADE-ID PACKAGE.oxd --state FILE [--machine NAME] [--settings TEXT]
           [--pot POUNDS] [--credit POUNDS] [--days N] [--mode N]
           [--program-rom NAME]... [--sound-rom NAME]... [--dot-matrix-rom NAME]...
  publish emulator|components|sounds|updater FILE --version N
  gift USER POUNDS [--kind gift|refund]
           adds play cash; a signed-in user is told within seconds
  add-mini-game bingo|raffle|spin MINUTE
                                starts that game at that minute of every hour
  start-mini-game bingo|raffle|spin
                                starts it now for the signed-in users who take part
  list users|arcades|updates|mini-games
  list games ARCADE-ID
  remove user|arcade|game|mini-game ID

The config file (default $XDG_CONFIG_HOME/orvex-server/orvex-server.conf, optional)
holds "key = value" lines: listen_address, port, store (sqlite or postgresql),
postgresql (a libpq connection string), database, certificate,
private_key, lowest_version, max_clients, max_connections_per_address,
handshake_timeout_ms, sign_in_timeout_ms, max_queued_kib, max_total_queued_mib,
network_threads, hash_threads, hash_operations, hash_memory_kib, mini_game_step_ms.

Without a config file the server listens on 127.0.0.1, port 4000 (TLS), and
keeps its data in its data folder: $ORVEX_SERVER_HOME, else
$XDG_DATA_HOME/orvex-server, else ~/.local/share/orvex-server. There it holds
the database orvex-server.db and, unless the config names its own, the TLS
certificate server.crt and key server.key it makes on its first start.
With "store = postgresql" the data is in that PostgreSQL database instead, and
several servers on one database serve one community; a config file holding
the database password must be readable by its owner alone.

  -h, --help     print this help and exit
  --version      print the version and exit
)";

// Where the defaults resolve for this user, after the help's rules.
void PrintUsage() {
    std::fputs(kUsage, stdout);
    std::printf("\nHere: the config file %s, the data folder %s\n", DefaultConfigFile().c_str(),
                DefaultDataFolder().c_str());
}

// Marks a mistake in the command line itself: main answers it with the help text and exit code 2,
// while other exceptions give their message alone and exit code 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Positional words and "--key value" options; a repeated option keeps all.
struct Args {
    // The first word is the command and the rest are its arguments, so Need(a, 1, ...) asks for
    // the first argument.
    std::vector<std::string> words;
    // Keys keep their leading dashes. Equal keys stay in the order they were inserted, which is
    // what lets All return ROM names in command-line order.
    std::multimap<std::string, std::string> options;

    // Suits options given once: of several equal keys, find may return any, so the options that
    // repeat are read through All.
    std::optional<std::string> One(const std::string& key) const {
        auto it = options.find(key);
        if (it == options.end()) return std::nullopt;
        return it->second;
    }
    std::string Text(const std::string& key, const std::string& fallback = "") const {
        return One(key).value_or(fallback);
    }
    // The fallback is for an absent option only; a value that is present but not a number throws
    // instead of falling back.
    int32_t Int(const std::string& key, int32_t fallback = 0) const {
        auto v = One(key);
        return v ? ParseInt(*v) : fallback;
    }
    // stoll stops at the first character it cannot use, so comparing `used` with the length
    // refuses "12x" (2 of 3 characters). The number is read as long long so that 3000000000
    // arrives intact and fails the range test instead of wrapping round.
    static int32_t ParseInt(const std::string& text) {
        size_t used = 0;
        long long v = 0;
        try {
            v = std::stoll(text, &used);
        } catch (...) {
            // Text that stoll rejects, or a number too big even for long long, ends in the same
            // UsageError as trailing characters do.
            used = 0;
        }
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX)
            throw UsageError("not a number: " + text);
        return static_cast<int32_t>(v);
    }
    std::vector<std::string> All(const std::string& key) const {
        std::vector<std::string> out;
        auto [a, b] = options.equal_range(key);
        for (; a != b; ++a) out.push_back(a->second);
        return out;
    }
};

std::vector<uint8_t> ReadFile(const std::string& path, size_t cap) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes;
    char buffer[65536];
    // The last, short read sets the stream's fail state although it delivered bytes, so gcount is
    // tested as well. A file of 70,000 bytes comes as 65,536 and then 4,464; without the second
    // test the tail would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Checked after each chunk, so an oversized file is given up at most one buffer past the
        // cap instead of being read whole. A file of exactly `cap` bytes passes.
        if (bytes.size() > cap) throw std::runtime_error(path + " is larger than allowed");
    }
    return bytes;
}

// The layout name the clients look up: the package's bare file name.
std::string LayoutNameOf(const std::string& package) {
    // Only the name is taken, so "packs/Lucky.oxd" gives "Lucky"; the package must exist as a
    // regular file, but its contents are not read here.
    std::filesystem::path p(package);
    if (!std::filesystem::is_regular_file(p))
        throw std::runtime_error("no layout package at " + package);
    std::string name = p.stem().string();
    // On POSIX a backslash is an ordinary character in a file name, so stem can return one, and it
    // has to be refused by hand.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == "..")
        throw std::runtime_error("the package's name is not a usable layout name");
    return name;
}

// Fills every slot: names in the order given, then the text "NULL" in those left over. Too many
// names are an error, not cut short. The message spells the limit out as "four", so it has to
// change along with kRomNameSlots.
orvex::online::server_msg::RomNames RomList(const Args& a, const std::string& key) {
    auto names = a.All(key);
    if (names.size() > orvex::online::kRomNameSlots)
        throw UsageError("at most four " + key + " names");
    orvex::online::server_msg::RomNames out;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = i < names.size() ? names[i] : "NULL";
        if (out[i].find_first_of("/\\") != std::string::npos)
            throw UsageError("a ROM name is a bare file name: " + out[i]);
    }
    return out;
}

// These numbers are the ones PublishUpdate is given, and "list updates" walks them from 1 to 4, so
// a new kind needs that loop's bound raised as well.
int32_t KindByName(const std::string& name) {
    static const std::map<std::string, int32_t> kinds{
        {"emulator", 1}, {"components", 2}, {"sounds", 3}, {"updater", 4}};
    auto it = kinds.find(name);
    if (it == kinds.end()) throw UsageError("unknown update kind " + name);
    return it->second;
}

// Turns a missing argument into a UsageError naming what was expected, so the commands can index
// their words without testing the count themselves.
std::string Need(const Args& a, size_t i, const char* what) {
    if (a.words.size() <= i) throw UsageError(std::string("missing ") + what);
    return a.words[i];
}

// Each line with its time, UTC to the millisecond: a log read outside the
// journal (a file, a terminal) has no other.
void Log(const std::string& line) {
    using namespace std::chrono;
    // Seconds and milliseconds come from one reading of the clock; two readings could fall either
    // side of a second and give a stamp almost a second out.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the local struct, where gmtime would use a buffer shared by the whole
    // process; this function is also handed to the server as its logger.
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    // The line goes out in a single call, so lines logged at the same moment do not mix within the
    // process. Standard error keeps the log apart from the answers commands print on standard
    // output.
    std::fprintf(stderr, "%s.%03dZ orvex-server: %s\n", stamp, static_cast<int>(ms), line.c_str());
}

std::unique_ptr<Store> OpenStore(const ServerConfig& config) {
    if (config.store == StoreKind::Postgresql) return std::make_unique<PgStore>(config.postgresql);
    // SQLite creates a missing database file but not the folders above it, so they have to exist
    // before the store is opened.
    std::filesystem::create_directories(config.database.parent_path());
    return std::make_unique<SqliteStore>(config.database);
}

// Where the data is, for the operator; never the database password.
std::string Describe(Store& store, const ServerConfig& config) {
    if (auto* pg = dynamic_cast<PgStore*>(&store)) return pg->Describe();
    std::error_code ec;
    // The error_code overload keeps a failure to resolve the path from throwing in the middle of a
    // status line.
    return "database " + std::filesystem::absolute(config.database, ec).string();
}

int SchemaVersion(Store& store) {
    if (auto* pg = dynamic_cast<PgStore*>(&store)) return pg->SchemaVersion();
    // The cast to a reference throws std::bad_cast if the store is neither type. OpenStore makes
    // only these two; a third would need its own case here and in Describe.
    return dynamic_cast<SqliteStore&>(store).SchemaVersion();
}

// Descriptors beyond the clients' own: the listener, the store, the
// certificate files, the threads' wake-ups.
constexpr rlim_t kSpareDescriptors = 64;

// Each connection holds a descriptor: the soft open-file limit goes up to
// the hard one, and an operator whose max_clients still cannot fit is told.
void RaiseOpenFileLimit(const ServerConfig& config) {
    rlimit limit{};
    // A limit that cannot be read is no reason to stop: the server starts with whatever it has.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit as far as the hard one without privileges. If the
        // call fails, `limit` keeps the old value, so the test below judges the limit really in
        // force.
        rlimit raised{limit.rlim_max, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // With max_clients = 1000 the need is 1,064, so a limit of 1,024 gets the warning. It is
    // advice only, and the server starts all the same.
    const rlim_t needed = static_cast<rlim_t>(config.maxClients) + kSpareDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed)
        Log("max_clients = " + std::to_string(config.maxClients) +
            " cannot fit in the open-file limit of " + std::to_string(limit.rlim_cur) +
            ": it needs about " + std::to_string(needed) +
            " (raise LimitNOFILE in the unit or ulimit -n, or lower max_clients)");
}

int Serve(const ServerConfig& config, const std::filesystem::path& configFile) {
    RaiseOpenFileLimit(config);
    // Declared before the server and so destroyed after it: the reference the server is given
    // stays good for the server's whole life.
    auto opened = OpenStore(config);
    Store& store = *opened;
    if (config.selfSigned)
        EnsureSelfSignedCertificate(config.certificate, config.privateKey, config.listenAddress);
    OnlineServer server(store, config, Log);
    std::error_code ec;
    // Used only for the note in the log line below; a missing file does not stop the start here.
    const bool read = std::filesystem::exists(configFile, ec);
    const std::string line = "listening on " + config.listenAddress + ":" +
                             std::to_string(server.Port()) + "; store: " + Describe(store, config) +
                             "; data folder " + DefaultDataFolder().string() + "; config file " +
                             std::filesystem::absolute(configFile, ec).string() +
                             (read ? "" : " (not there: the defaults)");
    // The first line on standard output stays the address alone, for the
    // scripts that wait for it; the log's line says the rest.
    std::printf("orvex-server listening on %s:%u\n", config.listenAddress.c_str(),
                static_cast<unsigned>(server.Port()));
    Log(line);
    // Standard output is fully buffered when it is a pipe, and Serve does not return until the
    // server stops, so without the flush a waiting script would not see the address.
    std::fflush(stdout);
    server.Serve();
    return 0;
}

// Runs one command and returns the exit code. "serve" opens the store for itself; the others share
// the one opened here. Each branch returns, so the throw at the end is reached only by a word that
// matches none of them. The add commands print the new id alone on a line, ready for a script to
// read.
int Run(const Args& a, const ServerConfig& config, const std::filesystem::path& configFile) {
    std::string command = a.words.empty() ? "serve" : a.words[0];
    if (command == "serve") return Serve(config, configFile);
    auto opened = OpenStore(config);
    Store& store = *opened;
    // Does nothing beyond opening the store, as every command does, and reporting the schema
    // version found.
    if (command == "init") {
        std::printf("%s ready (schema %d)\n", Describe(store, config).c_str(),
                    SchemaVersion(store));
        return 0;
    }
    if (command == "add-user") {
        std::string name = Need(a, 1, "user name");
        std::string password;
        // Taken from standard input, the password appears neither in the process list nor among
        // the command's arguments in the shell history.
        std::getline(std::cin, password);
        // getline removes only the newline; input with CRLF line ends would otherwise leave a
        // carriage return in the hashed password, and the user could not sign in.
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (password.empty()) throw UsageError("no password on standard input");
        // Both limits count bytes, not characters: an accented letter in UTF-8 takes two or more.
        if (name.size() > kMaxUserNameBytes)
            throw UsageError("a user name has at most " + std::to_string(kMaxUserNameBytes) +
                             " bytes");
        if (password.size() > kMaxPasswordBytes)
            throw UsageError("a password has at most " + std::to_string(kMaxPasswordBytes) +
                             " bytes");
        // Looked up before hashing, so a name already taken does not cost a deliberately slow
        // hash.
        if (store.FindUser(name)) throw std::runtime_error("user " + name + " exists");
        std::printf("%d\n", store.AddUser(name, HashPassword(password, config.hashCost)));
        return 0;
    }
    if (command == "add-arcade") {
        ArcadeRecord arcade{
            0, Need(a, 1, "arcade name"), a.Text("--host", "Orvex"), a.Int("--rating"), {}};
        // The cap is 4 x 1,048,576 = 4,194,304 bytes; an arcade without the option keeps an empty
        // picture.
        if (auto pic = a.One("--picture")) arcade.picture = ReadFile(*pic, 4u << 20);
        std::printf("%d\n", store.AddArcade(arcade));
        return 0;
    }
    if (command == "gift") {
        const std::string name = Need(a, 1, "user name");
        const double pounds = std::stod(Need(a, 2, "amount in pounds"));
        // Phrased as "not within the range" so that NaN is refused too: each comparison with NaN
        // is false, and the negation then makes the test true.
        if (!(pounds > 0 && pounds < 1e9)) throw UsageError("the amount is a positive sum");
        auto user = store.FindUser(name);
        if (!user) throw std::runtime_error("no user " + name);
        const std::string kind = a.Text("--kind", "gift");
        if (kind != "gift" && kind != "refund") throw UsageError("the kind is gift or refund");
        // The store takes 1 for a refund and 0 for a gift; the test above has already refused
        // other words, so nothing else can slip through as a gift.
        store.AddGift({0, user->id, static_cast<uint8_t>(kind == "refund" ? 1 : 0),
                       orvex::online::Currency::FromPounds(pounds)});
        return 0;
    }
    if (command == "add-game") {
        GameRecord g;
        g.arcadeId = Args::ParseInt(Need(a, 1, "arcade id"));
        // Checked before the package and state files are looked at, so a wrong arcade id is what
        // gets reported first.
        if (!store.FindArcade(g.arcadeId)) throw std::runtime_error("no such arcade");
        g.layoutName = LayoutNameOf(Need(a, 2, "layout package"));
        g.machineName = a.Text("--machine", g.layoutName);
        g.manufacturer = a.Text("--manufacturer");
        g.settings = a.Text("--settings");
        g.layoutAuthor = a.Text("--author");
        g.techType = static_cast<uint8_t>(a.Int("--tech"));
        g.layoutVersion = a.Int("--version");
        g.manufactureYear = a.Int("--year");
        // The default is the word NULL as text, the same that RomList puts in an unused slot, not
        // an empty string.
        g.thanks = a.Text("--thanks", "NULL");
        g.onlineMode = static_cast<uint8_t>(a.Int("--online-mode"));
        g.programRoms = RomList(a, "--program-rom");
        g.soundRoms = RomList(a, "--sound-rom");
        g.dotMatrixRoms = RomList(a, "--dot-matrix-rom");
        // Optional here, leaving the state empty when absent; set-challenge refuses to go on
        // without it.
        if (auto state = a.One("--state")) g.state = ReadFile(*state, kMaxStateBytes);
        std::printf("%d\n", store.AddGame(g));
        return 0;
    }
    if (command == "set-challenge") {
        ChallengeRecord c;
        c.arcadeId = Args::ParseInt(Need(a, 1, "arcade id"));
        if (!store.FindArcade(c.arcadeId)) throw std::runtime_error("no such arcade");
        c.layoutName = LayoutNameOf(Need(a, 2, "layout package"));
        auto state = a.One("--state");
        if (!state) throw UsageError("a challenge needs --state FILE");
        c.state = ReadFile(*state, kMaxStateBytes);
        c.machineName = a.Text("--machine", c.layoutName);
        c.settings = a.Text("--settings");
        c.pot = orvex::online::Currency::FromPounds(std::stod(a.Text("--pot", "0")));
        c.creditAmount = orvex::online::Currency::FromPounds(std::stod(a.Text("--credit", "0")));
        c.challengeMode = static_cast<uint8_t>(a.Int("--mode"));
        // Unix time turned into days and shifted by 25569, so one day is 1.0 and --days can simply
        // be added. At Unix time 43,200 this is 25569.5, and the default of 7 days ends the
        // challenge at 25576.5.
        double now = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
        c.endTime = now + a.Int("--days", 7);
        auto program = RomList(a, "--program-rom");
        auto sound = RomList(a, "--sound-rom");
        auto dm = RomList(a, "--dot-matrix-rom");
        // Turns three lists by ROM type into one record per slot. The braces fill the fields by
        // position, so the order program, sound, dot-matrix matters.
        for (size_t i = 0; i < c.roms.size(); ++i) c.roms[i] = {program[i], sound[i], dm[i]};
        store.SetChallenge(c);
        return 0;
    }
    if (command == "publish") {
        int32_t kind = KindByName(Need(a, 1, "update kind"));
        auto bytes = ReadFile(Need(a, 2, "file"), INT32_MAX);
        auto version = a.One("--version");
        // Read with One and not Int, which would quietly turn a forgotten version into 0.
        if (!version) throw UsageError("publish needs --version N");
        store.PublishUpdate({kind, Args::ParseInt(*version), std::move(bytes)});
        return 0;
    }
    if (command == "add-mini-game") {
        std::string kind = Need(a, 1, "mini-game kind");
        // start-mini-game repeats this list of kinds, so a new kind has to be added in both places
        // and in the help.
        if (kind != "bingo" && kind != "raffle" && kind != "spin")
            throw UsageError("unknown mini-game " + kind);
        int32_t minute = Args::ParseInt(Need(a, 2, "minute"));
        if (minute < 0 || minute > 59) throw UsageError("the minute is 0 to 59");
        std::printf("%d\n", store.AddMiniGame({0, kind, minute}));
        return 0;
    }
    if (command == "start-mini-game") {
        std::string kind = Need(a, 1, "mini-game kind");
        if (kind != "bingo" && kind != "raffle" && kind != "spin")
            throw UsageError("unknown mini-game " + kind);
        // The request goes to the store and the command ends; no game runs in this process.
        store.RequestMiniGameStart(kind);
        return 0;
    }
    // Prints one record per line with tabs between the fields and no heading, so an empty list
    // prints nothing and still exits with 0.
    if (command == "list") {
        std::string what = Need(a, 1, "what to list");
        if (what == "users") {
            for (const auto& u : store.Users()) std::printf("%d\t%s\n", u.id, u.name.c_str());
        } else if (what == "arcades") {
            for (const auto& x : store.Arcades())
                std::printf("%d\t%s\t%s\n", x.id, x.name.c_str(), x.hostName.c_str());
        } else if (what == "games") {
            for (const auto& g : store.Games(Args::ParseInt(Need(a, 2, "arcade id"))))
                std::printf("%d\t%s\t%s\t%lld\t%lld\n", g.id, g.machineName.c_str(),
                            g.layoutName.c_str(), static_cast<long long>(g.penceIn),
                            static_cast<long long>(g.penceOut));
        } else if (what == "updates") {
            // A kind with nothing published is skipped, not printed as an empty line.
            for (int32_t kind = 1; kind <= 4; ++kind)
                if (auto f = store.UpdateInfo(kind))
                    std::printf("%d\t%d\t%lld\n", kind, f->version,
                                static_cast<long long>(f->size));
        } else if (what == "mini-games") {
            for (const auto& m : store.MiniGames())
                std::printf("%d\t%s\t%d\n", m.id, m.kind.c_str(), m.minute);
        } else {
            throw UsageError("cannot list " + what);
        }
        return 0;
    }
    if (command == "remove") {
        std::string what = Need(a, 1, "what to remove");
        int32_t id = Args::ParseInt(Need(a, 2, "id"));
        // The id is parsed before this chain, so a malformed id is reported ahead of an unknown
        // kind. A throw expression may stand as the last operand, and the result is still a bool.
        bool done = what == "user"        ? store.RemoveUser(id)
                    : what == "arcade"    ? store.RemoveArcade(id)
                    : what == "game"      ? store.RemoveGame(id)
                    : what == "mini-game" ? store.RemoveMiniGame(id)
                                          : throw UsageError("cannot remove " + what);
        // A remove call that returns false becomes an error with exit code 1, so a script can tell
        // that nothing was removed.
        if (!done) throw std::runtime_error("no " + what + " " + std::to_string(id));
        return 0;
    }
    throw UsageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    // What the server writes (its database, its key) is its own alone.
    umask(077);
    // Declared outside the try block because the last handler reads the words to decide where an
    // error goes.
    Args args;
    std::optional<std::filesystem::path> configFile;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string word = argv[i];
            // Before a command, --help and --version are the program's own;
            // after one, --version is a layout or pack version.
            const bool beforeCommand = args.words.empty();
            if (beforeCommand && (word == "--help" || word == "-h")) {
                PrintUsage();
                return 0;
            }
            if (beforeCommand && word == "--version") {
                std::printf("orvex-server %s\n",
                            orvex::shell::VersionText(orvex::shell::EmulatorVersion).c_str());
                return 0;
            }
            if (word.starts_with("--")) {
                // An option takes the next word as its value whatever it looks like, so "--rating
                // -5" works; only the end of the line leaves it without one.
                if (i + 1 >= argc) throw UsageError(word + " needs a value");
                // Accepted before or after the command and kept out of the options; if it is
                // repeated, the last one counts.
                if (word == "--config")
                    configFile = argv[++i];
                else
                    args.options.emplace(word, argv[++i]);
            } else {
                args.words.push_back(word);
            }
        }
        const std::filesystem::path file = configFile.value_or(DefaultConfigFile());
        // The flag tells the loader whether the operator named the file or it is only the default
        // path, which the help calls optional.
        ServerConfig config = LoadServerConfig(file, configFile.has_value());
        return Run(args, config, file);
    } catch (const UsageError& e) {
        // This handler has to stand before the one for std::exception, which would otherwise catch
        // a UsageError first and hide the help and exit code 2.
        std::fprintf(stderr, "orvex-server: %s\n\n%s", e.what(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        // The server's last line is a line of its log; a command's error is
        // the command's answer.
        if (args.words.empty() || args.words[0] == "serve")
            Log(e.what());
        else
            std::fprintf(stderr, "orvex-server: %s\n", e.what());
        return 1;
    }
}
