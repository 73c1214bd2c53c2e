// The server's config file: defaults that run with no set-up, and lines that
// are refused with their place named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/server_config.h"

namespace orvex::server {
namespace {

namespace fs = std::filesystem;

TEST(ServerConfig, DefaultsAndAFileOverThem) {
    fs::path folder = fs::temp_directory_path() / ("orvex-conf-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ServerConfig none = LoadServerConfig(folder / "missing.conf", false);
    EXPECT_EQ(none.listenAddress, "127.0.0.1");
    EXPECT_EQ(none.port, 4000);
    EXPECT_TRUE(none.selfSigned);
    EXPECT_EQ(none.certificate.parent_path(), none.database.parent_path());
    EXPECT_THROW(LoadServerConfig(folder / "missing.conf", true), ConfigError);

    std::ofstream(folder / "a.conf") << "# comment\n  port = 4100  \ndatabase = data/x.db\n";
    ServerConfig a = LoadServerConfig(folder / "a.conf", true);
    EXPECT_EQ(a.port, 4100);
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
    const Bad bad[] = {
        {"port = 70000\n", "bad.conf:1"},
        {"\nport = 4x\n", "bad.conf:2"},
        {"colour = red\n", "bad.conf:1"},
        {"just words\n", "bad.conf:1"},
        {"hash_memory_kib = 1\n", "bad.conf:1"},
    };
    for (const auto& c : bad) {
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

}  // namespace
}  // namespace orvex::server
