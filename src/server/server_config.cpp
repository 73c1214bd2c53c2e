#include "server/server_config.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace orvex::server {

namespace {

std::filesystem::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path Home() {
    auto home = FromEnv("HOME");
    return home.empty() ? std::filesystem::path(".") : home;
}

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

template <class T>
T Number(const std::string& value, T low, T high, const std::string& where) {
    T out{};
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size() || out < low || out > high)
        throw ConfigError(where + ": expected a number from " + std::to_string(low) + " to " +
                          std::to_string(high));
    return out;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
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
    std::ifstream in(file);
    if (!in) {
        if (mustExist) throw ConfigError("cannot read the config file " + file.string());
        return c;
    }
    std::filesystem::path folder = file.parent_path();
    bool certificateSet = false, keySet = false;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string where = file.string() + ":" + std::to_string(n);
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) throw ConfigError(where + ": expected key = value");
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (key == "listen_address")
            c.listenAddress = value;
        else if (key == "port")
            c.port = Number<uint16_t>(value, 0, 65535, where);
        else if (key == "database")
            c.database = folder / value;
        else if (key == "certificate") {
            c.certificate = folder / value;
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
    // A server's own certificate lives beside its database, so that two
    // servers with their own databases never share one.
    c.selfSigned = !certificateSet && !keySet;
    if (!certificateSet) c.certificate = c.database.parent_path() / "server.crt";
    if (!keySet) c.privateKey = c.database.parent_path() / "server.key";
    return c;
}

}  // namespace orvex::server
