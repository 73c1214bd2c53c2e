#pragma once
// The server tests run against each store: SQLite in the server's folder,
// or a fresh database on one PostgreSQL cluster that the test binary starts
// in a temporary folder on first use (initdb and pg_ctl, as the postgres
// user when the tests run as root) and stops when it ends.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "server_process.h"

namespace orvex::server_test {

enum class StoreChoice { Sqlite, Postgresql };

// Each test binary runs the store-bound tests on the store it is built for:
// SQLite in the one whose cases ctest runs one by one, PostgreSQL in the one
// whose cases share one cluster.
inline constexpr StoreChoice kTestedStore = StoreChoice::ORVEX_TESTED_STORE;

inline std::string StoreName(const ::testing::TestParamInfo<StoreChoice>& info) {
    return info.param == StoreChoice::Sqlite ? "Sqlite" : "Postgresql";
}

class PostgresCluster {
  public:
    static PostgresCluster& Get() {
        static PostgresCluster cluster;
        return cluster;
    }

    // Empty when the cluster runs; else why it does not.
    const std::string& Failure() const { return failure_; }

    // A libpq connection string to a database nobody has used.
    std::string NewDatabase() {
        const std::string name = "t" + std::to_string(++databases_);
        PGconn* db = PQconnectdb(Connection("postgres").c_str());
        const bool ok = PQstatus(db) == CONNECTION_OK;
        if (ok) PQclear(PQexec(db, ("CREATE DATABASE " + name).c_str()));
        PQfinish(db);
        return ok ? Connection(name) : "";
    }

    // The cluster goes away, every connection with it, and comes back as
    // it was: what a server sees of a database restart.
    bool Stop() { return Run({pgCtl_, "-D", data_.string(), "-m", "fast", "-w", "stop"}) == 0; }
    bool Start() {
        return Run({pgCtl_, "-D", data_.string(), "-l", (folder_ / "log").string(), "-w", "-t",
                    "120", "-o", options_, "start"}) == 0;
    }

    std::string Connection(const std::string& database) const {
        return "host=" + folder_.string() + " port=5432 user=postgres dbname=" + database;
    }

  private:
    PostgresCluster() {
        namespace fs = std::filesystem;
        fs::path bin;
        std::error_code ec;
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
            if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
        if (found.empty()) {
            failure_ =
                "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): "
                "scripts/install-deps.sh installs it";
            return;
        }
        std::sort(found.begin(), found.end());
        bin = found.back();
        // /tmp, whatever $TMPDIR says: the postgres user must reach it, and
        // a socket's path is short.
        folder_ = fs::path("/tmp") / ("orvex-pg-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // PostgreSQL will not run as root: its own user does, in a folder
        // of its own.
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user) {
                failure_ = "the postgres user is missing: scripts/install-deps.sh installs it";
                return;
            }
            if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
                failure_ = "cannot hand " + folder_.string() + " to the postgres user";
                return;
            }
            for (const char* runuser : {"/usr/sbin/runuser", "/sbin/runuser"})
                if (fs::exists(runuser)) asUser_ = {runuser, "-u", "postgres", "--"};
            if (asUser_.empty()) {
                failure_ = "runuser is missing";
                return;
            }
        }
        data_ = folder_ / "data";
        if (Run({(bin / "initdb").string(), "-D", data_.string(), "-A", "trust", "-U", "postgres",
                 "-E", "UTF8", "--locale=C", "--no-sync"}) != 0) {
            failure_ = "initdb failed in " + folder_.string();
            return;
        }
        pgCtl_ = (bin / "pg_ctl").string();
        // Sockets only, in the folder: clusters of tests running side by
        // side never meet.
        options_ = "-k " + folder_.string() +
                   " -c listen_addresses= -p 5432 -c fsync=off -c max_connections=200";
        if (!Start()) {
            failure_ = "pg_ctl could not start the cluster; see " + (folder_ / "log").string();
            return;
        }
        running_ = true;
    }

    ~PostgresCluster() {
        if (running_) Run({pgCtl_, "-D", data_.string(), "-m", "immediate", "-w", "stop"});
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), asUser_.begin(), asUser_.end());
        return RunTool(args, "");
    }

    std::string failure_;
    std::filesystem::path folder_, data_;
    std::string pgCtl_, options_;
    std::vector<std::string> asUser_;
    bool running_ = false;
    int databases_ = 0;
};

// Config lines that put a server on the store; for PostgreSQL a fresh
// database each call, or empty with `failure` set.
inline std::string StoreLines(StoreChoice s, std::string& failure) {
    if (s == StoreChoice::Sqlite) return "";
    auto& cluster = PostgresCluster::Get();
    failure = cluster.Failure();
    if (!failure.empty()) return "";
    const std::string connection = cluster.NewDatabase();
    if (connection.empty()) {
        failure = "cannot make a database on the test cluster";
        return "";
    }
    return "store = postgresql\npostgresql = " + connection + "\n";
}

}  // namespace orvex::server_test
