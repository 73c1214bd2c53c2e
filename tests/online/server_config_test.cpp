// The server's config file: defaults that run with no set-up, and lines that
// are refused with their place named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <asio.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "server/pg_store.h"
#include "server/server_config.h"
#include "server_process.h"

namespace orvex::server {
namespace {

namespace fs = std::filesystem;

// Loads config files written to temporary folders, then starts servers through ServerProcess,
// checking both what is accepted and the wording of what is refused. Config tests read the
// returned ServerConfig or the message of the caught ConfigError, while the last test reads the
// log each start leaves behind. Every test names its folder after the process id, so runs side by
// side do not share files, and removes it at the end.
TEST(ServerConfig, DefaultsAndAFileOverThem) {
    fs::path folder = fs::temp_directory_path() / ("orvex-conf-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The second argument decides what a missing file means: false gives the defaults, true throws
    // for the very same path, as checked below.
    ServerConfig none = LoadServerConfig(folder / "missing.conf", false);
    EXPECT_EQ(none.listenAddress, "127.0.0.1");
    EXPECT_EQ(none.port, 4000);
    EXPECT_TRUE(none.selfSigned);
    EXPECT_EQ(none.certificate.parent_path(), none.database.parent_path());
    EXPECT_THROW(LoadServerConfig(folder / "missing.conf", true), ConfigError);

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(folder / "a.conf") << "# comment\n  port = 4100  \ndatabase = data/x.db\n";
    ServerConfig a = LoadServerConfig(folder / "a.conf", true);
    EXPECT_EQ(a.port, 4100);
    // A relative path counts from the config file's folder, not from the working directory.
    EXPECT_EQ(a.database, folder / "data/x.db");
    EXPECT_EQ(a.certificate, folder / "data/server.crt") << "its own certificate beside it";
    EXPECT_TRUE(a.selfSigned);

    std::ofstream(folder / "b.conf") << "certificate = c.pem\nprivate_key = k.pem\n";
    ServerConfig b = LoadServerConfig(folder / "b.conf", true);
    EXPECT_FALSE(b.selfSigned) << "a configured certificate is never replaced";
    EXPECT_EQ(b.privateKey, folder / "k.pem");

    struct Bad {
        const char* text;
        const char* where;
    };
    // The blank first line of the second row still counts, hence place 2. 70000 is above the
    // highest port, 65535, and 4x would pass as 4 if parsing stopped at the first non-digit.
    const Bad bad[] = {
        {"port = 70000\n", "bad.conf:1"},        {"\nport = 4x\n", "bad.conf:2"},
        {"colour = red\n", "bad.conf:1"},        {"just words\n", "bad.conf:1"},
        {"hash_memory_kib = 1\n", "bad.conf:1"},
    };
    for (const auto& c : bad) {
        // Opening for output truncates, so each row replaces the text of the one before.
        std::ofstream(folder / "bad.conf") << c.text;
        try {
            LoadServerConfig(folder / "bad.conf", true);
            ADD_FAILURE() << c.text;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
    fs::remove_all(folder);
}

// Only a file that is not there means the defaults: one that is there and
// cannot be read stops the server with the file named, or it would serve a
// separate, empty community on the default store.
TEST(ServerConfig, AFileThatIsThereButCannotBeReadIsRefusedNamed) {
    const fs::path folder =
        fs::temp_directory_path() / ("orvex-unreadable-" + std::to_string(getpid()));
    // Clears leftovers under a reused process id; create_symlink below would throw if the link
    // already existed.
    fs::remove_all(folder);
    fs::create_directories(folder / "a-folder.conf");
    std::ofstream(folder / "private.conf") << "port = 4100\n";
    // The text goes in before the permissions come off, as an ordinary user could not open the
    // file for writing afterwards.
    fs::permissions(folder / "private.conf", fs::perms::none, fs::perm_options::replace);
    // inside.conf keeps its own permissions; the closed parent is what blocks it, so even asking
    // whether the file exists fails with an error other than "not found".
    fs::create_directories(folder / "shut");
    std::ofstream(folder / "shut" / "inside.conf") << "port = 4100\n";
    fs::permissions(folder / "shut", fs::perms::none, fs::perm_options::replace);
    fs::create_symlink(folder / "gone.conf", folder / "dangling.conf");
    // Permissions hold nobody back who runs as root; a folder does.
    const bool root = geteuid() == 0;
    struct Case {
        fs::path file;
        bool checkable;
    };
    const Case cases[] = {
        {folder / "a-folder.conf", true},
        {folder / "dangling.conf", true},  // a link to a missing file is not "no config"
        {folder / "private.conf", !root},
        {folder / "shut" / "inside.conf", !root},
    };
    for (const auto& c : cases) {
        if (!c.checkable) continue;
        try {
            // Passing false matters: in this mode a missing file is accepted, so a throw shows
            // that the loader told "unreadable" from "absent".
            LoadServerConfig(c.file, false);
            ADD_FAILURE() << c.file;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(LoadServerConfig(folder / "missing.conf", false));
    // An ordinary user cannot list or empty a folder without permissions, so remove_all would
    // throw if this did not come first. private.conf needs no such step, since deleting a file
    // depends on its folder.
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove_all(folder);
}

// The connection string may hold the database password: the file that
// holds it is its owner's alone, and no error shows it.
TEST(ServerConfig, APostgresqlPasswordIsKeptPrivateAndNeverShown) {
    fs::path folder = fs::temp_directory_path() / ("orvex-pgconf-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "pg.conf";
    // A host that starts with a slash is a socket directory to PostgreSQL, and this one does not
    // exist, so connecting fails without any network. The value also holds spaces and equals
    // signs, which must survive the split of the config line.
    const std::string connection = "host=" + (folder / "no-such-socket").string() +
                                   " dbname=orvex user=orvex password=hunter2";
    std::ofstream(file) << "store = postgresql\npostgresql = " << connection << "\n";
    // Gives the error text, or an empty string if the file loads. Empty text passes a "password
    // not found" check, so each use also looks for words that must be there.
    auto refused = [&](const fs::path& f) -> std::string {
        try {
            LoadServerConfig(f, true);
        } catch (const ConfigError& e) {
            return e.what();
        }
        return "";
    };
    // This is mode 0640: read access for the group alone is enough to be refused.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const std::string open = refused(file);
    EXPECT_NE(open.find("chmod 600"), std::string::npos) << open;
    EXPECT_EQ(open.find("hunter2"), std::string::npos);

    // The same file at 0600 now loads, so the mode alone caused the refusal.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    ServerConfig c = LoadServerConfig(file, true);
    EXPECT_EQ(c.store, StoreKind::Postgresql);
    EXPECT_EQ(c.postgresql, connection);
    try {
        PgStore store(c.postgresql);
        ADD_FAILURE() << "there is no database there";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
    }

    struct Bad {
        const char* text;
        const char* says;
    };
    // The first row sets no store, yet its connection string is still parsed; the open quote
    // swallows the password, which the message must not repeat.
    const Bad bad[] = {
        {"postgresql = host='unterminated password=hunter2\n", "does not parse"},
        {"store = postgresql\n", "needs a postgresql connection string"},
        {"store = mysql\n", "sqlite or postgresql"},
    };
    for (const auto& b : bad) {
        std::ofstream(folder / "bad.conf") << b.text;
        const std::string why = refused(folder / "bad.conf");
        EXPECT_NE(why.find(b.says), std::string::npos) << why;
        EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;
    }
    fs::remove_all(folder);
}

// A file that cannot be opened gives an empty string, which then fails the caller's search for the
// expected text.
std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The operator reads where the server runs from its first line, and what
// stops a start from the line that names the address, key or file at
// fault; every line carries its time.
TEST(ServerStart, TheLogNamesWhereItRunsAndWhatStopsItWithTheTime) {
    const fs::path folder = fs::temp_directory_path() / ("orvex-start-" + std::to_string(getpid()));
    fs::remove_all(folder);
    asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor listens on it until the test ends, so
    // the row that configures the same port must collide.
    asio::ip::tcp::acceptor taken(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::string takenPort = std::to_string(taken.local_endpoint().port());
    // The first row expects its database under folder "0" because folders are numbered by row
    // position; a row put before it would change that path.
    struct Row {
        std::string extra;  // config lines
        bool serves;
        std::string named;
    } rows[] = {
        {"", true, "; store: database " + (folder / "0" / "server.db").string()},
        {"port = " + takenPort + "\n", false, "cannot listen on 127.0.0.1 port " + takenPort},
        {"listen_address = 127.0.0.300\n", false,
         "listen_address = 127.0.0.300 is not an IP address"},
        {"certificate = /nowhere/server.crt\nprivate_key = /nowhere/server.key\n", false,
         "cannot use the certificate /nowhere/server.crt"},
    };
    // regex_match needs the whole line to fit: a UTC time with three decimals, the program name,
    // then any text.
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z orvex-server: .*)");
    int n = 0;
    for (const Row& row : rows) {
        const fs::path at = folder / std::to_string(n++);
        server_test::ServerProcess server(at, row.extra);
        // Set before Start, so that the first lines are caught too.
        server.LogTo(at / "log");
        EXPECT_EQ(server.Start() != 0, row.serves) << row.extra;
        // Stopping the server before reading means the log no longer grows under the checks.
        server.Kill();
        const std::string log = Contents(at / "log");
        EXPECT_NE(log.find(row.named), std::string::npos) << log;
        if (row.serves) {
            EXPECT_NE(log.find("; data folder "), std::string::npos) << log;
            EXPECT_NE(log.find("; config file " + (at / "orvex-server.conf").string()),
                      std::string::npos)
                << log;
        }
        std::istringstream lines(log);
        // An empty log would pass this loop unchecked, but the search for row.named has already
        // failed by then.
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvex::server
