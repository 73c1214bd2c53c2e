// Load run: N clients on loopback sign in to orvex-server and chat for a
// while; every line must reach every client. Prints messages per second,
// latency percentiles, the servers' CPU time per million deliveries and
// their memory.
//
//   bench_online_load [clients=200] [seconds=30] [interval-ms=250] [bench-threads=4]
//                     [server-threads=4] [servers=1]
//
// With more than one server, the servers share the PostgreSQL database named
// by the libpq connection string in $ORVEX_LOAD_POSTGRESQL, and the clients
// are dealt out over them in turn.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/messages.h"
#include "platform/net/tls_client.h"
#include "server/password.h"
#include "server/pg_store.h"
#include "server/sqlite_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvex;
using Clock = std::chrono::steady_clock;

struct Client {
    platform::net::TlsClient net;
    int32_t userId = 0;
    bool signedIn = false;
    bool lost = false;
    int64_t received = 0;
    int64_t sent = 0;
    Clock::time_point nextSend;
};

long ServerMemoryKiB(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// The servers' CPU time (user and system) so far, in seconds: what a
// delivery costs whatever else the machine is doing.
double ServerCpuSeconds(const std::vector<pid_t>& pids) {
    double total = 0;
    for (pid_t pid : pids) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the command name, which may hold spaces.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        total += static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = argc > 1 ? std::atoi(argv[1]) : 200;
    int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    int intervalMs = argc > 3 ? std::atoi(argv[3]) : 250;
    int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    int serverThreads = argc > 5 ? std::atoi(argv[5]) : 4;
    int servers = argc > 6 ? std::atoi(argv[6]) : 1;
    if (clients < 1 || seconds < 1 || intervalMs < 1 || threads < 1 || serverThreads < 1 ||
        servers < 1)
        return 2;
    threads = std::min(threads, clients);
    const char* postgresql = std::getenv("ORVEX_LOAD_POSTGRESQL");
    if (servers > 1 && !(postgresql && *postgresql)) {
        std::fprintf(stderr, "several servers need $ORVEX_LOAD_POSTGRESQL\n");
        return 2;
    }

    fs::path folder = fs::temp_directory_path() / ("orvex-load-" + std::to_string(getpid()));
    std::unique_ptr<server::Store> store;
    std::string storeLines;
    if (servers > 1) {
        store = std::make_unique<server::PgStore>(postgresql);
        storeLines = std::string("store = postgresql\npostgresql = ") + postgresql + "\n";
    } else {
        fs::create_directories(folder);
        store = std::make_unique<server::SqliteStore>(folder / "load.db");
        storeLines = "database = " + (folder / "load.db").string() + "\n";
    }
    {
        std::string hash = server::HashPassword("pw", {1, 8 * 1024});
        for (int i = 0; i < clients; ++i)
            if (!store->FindUser("user" + std::to_string(i)))
                store->AddUser("user" + std::to_string(i), hash);
    }
    store.reset();

    std::vector<pid_t> pids;
    std::vector<FILE*> outs;
    std::vector<unsigned> ports;
    for (int n = 0; n < servers; ++n) {
        const fs::path own = folder / ("server" + std::to_string(n));
        fs::create_directories(own);
        const fs::path conf = own / "orvex-server.conf";
        // Each server's own certificate goes beside its database file,
        // which on PostgreSQL holds nothing else.
        const std::string certificateHome =
            servers > 1 ? "database = " + (own / "unused.db").string() + "\n" : "";
        std::ofstream(conf) << "port = 0\n"
                            << storeLines << certificateHome
                            << "hash_operations = 1\n"
                               "hash_memory_kib = 8\nmax_clients = 100000\n"
                               "max_connections_per_address = 100000\n"
                               "# a thousand handshakes at once on a busy machine\n"
                               "handshake_timeout_ms = 60000\nsign_in_timeout_ms = 60000\n"
                               "network_threads = "
                            << serverThreads << "\n";
        fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        int fds[2];
        if (pipe(fds) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string exe = ORVEX_SERVER_EXE, flag = "--config", confText = conf.string();
        char* args[] = {exe.data(), flag.data(), confText.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, args, environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[256] = {};
        unsigned port = 0;
        if (!fgets(line, sizeof line, out) ||
            std::sscanf(line, "orvex-server listening on 127.0.0.1:%u", &port) != 1) {
            std::fprintf(stderr, "the server did not start\n");
            kill(pid, SIGKILL);
            for (pid_t p : pids) kill(p, SIGKILL);
            return 1;
        }
        pids.push_back(pid);
        outs.push_back(out);
        ports.push_back(port);
    }

    // The clients are shared out over threads of their own, so that the
    // bench is not what tops out first.
    std::vector<std::unique_ptr<Client>> all;
    for (int i = 0; i < clients; ++i) all.push_back(std::make_unique<Client>());
    std::atomic<int> signedIn{0};
    std::atomic<int64_t> sent{0}, received{0};
    std::atomic<bool> chatOver{false};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
    std::barrier signedInBarrier(threads), chatBarrier(threads);
    const auto start = Clock::now();
    Clock::time_point chatStart, chatEnd;
    double signInSeconds = 0;
    double cpuAtChatStart = 0;
    std::mutex phase;

    auto work = [&](int t) {
        std::vector<int> mine;
        for (int i = t; i < clients; i += threads) mine.push_back(i);
        auto& latenciesMs = latencies[static_cast<size_t>(t)];
        latenciesMs.reserve(mine.size() * static_cast<size_t>(clients) *
                            static_cast<size_t>(seconds * 1000 / intervalMs + 1));
        for (int i : mine)
            all[i]->net.Connect("127.0.0.1",
                                static_cast<uint16_t>(ports[static_cast<size_t>(i) % ports.size()]),
                                {});
        // Returns how many events came in.
        auto pollMine = [&] {
            int64_t events = 0;
            for (int i : mine) {
                Client& c = *all[i];
                c.net.Poll();
                while (auto e = c.net.NextEvent()) {
                    ++events;
                    if (e->kind == platform::net::NetEvent::Kind::SessionLost) c.lost = true;
                    if (e->kind != platform::net::NetEvent::Kind::Received) continue;
                    auto m = online::DecodeServerMessage(e->payload);
                    if (!m) continue;
                    if (auto* req = std::get_if<online::server_msg::LoginRequest>(&*m)) {
                        c.net.Send(
                            online::Encode(online::ClientMessage{online::client_msg::LoginReply{
                                req->requestNumber, "user" + std::to_string(i), "pw"}}));
                    } else if (auto* ok = std::get_if<online::server_msg::LoginOk>(&*m)) {
                        c.userId = ok->userId;
                        c.signedIn = true;
                        ++signedIn;
                    } else if (auto* chat = std::get_if<online::server_msg::Chat>(&*m)) {
                        auto mark = chat->text.find(":>");
                        long long sentAt = std::atoll(chat->text.c_str() + mark + 2);
                        auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       Clock::now().time_since_epoch())
                                       .count();
                        latenciesMs.push_back(static_cast<double>(now - sentAt) / 1e6);
                        ++c.received;
                        ++received;
                    }
                }
            }
            return events;
        };
        // Everyone signs in first, so that every line has every client
        // listening.
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline && signedIn < clients) {
            pollMine();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        signedInBarrier.arrive_and_wait();
        {
            std::lock_guard lock(phase);
            if (chatStart == Clock::time_point{}) {
                chatStart = Clock::now();
                chatEnd = chatStart + std::chrono::seconds(seconds);
                signInSeconds = std::chrono::duration<double>(chatStart - start).count();
                cpuAtChatStart = ServerCpuSeconds(pids);
            }
        }
        for (int i : mine)
            all[i]->nextSend =
                chatStart + std::chrono::microseconds(1000LL * intervalMs * i / clients);
        while (Clock::now() < chatEnd) {
            auto now = Clock::now();
            for (int i : mine) {
                Client& c = *all[i];
                if (!c.signedIn || now < c.nextSend) continue;
                auto ns =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch())
                        .count();
                c.net.Send(online::Encode(
                    online::ClientMessage{online::client_msg::Chat{"x:>" + std::to_string(ns)}}));
                ++c.sent;
                ++sent;
                c.nextSend += std::chrono::milliseconds(intervalMs);
            }
            // A quiet pass rests a moment, so that spinning clients take no
            // time from the server on a busy machine.
            if (pollMine() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        chatBarrier.arrive_and_wait();
        // Drain: every line to every signed-in client, for at most 30 s more.
        const int64_t expected = sent * signedIn;
        auto drainEnd = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < drainEnd && received < expected) {
            pollMine();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work, t);
    for (auto& w : workers) w.join();
    const int64_t expected = sent * signedIn;
    double elapsed = std::chrono::duration<double>(Clock::now() - chatStart).count();
    const double chatCpu = ServerCpuSeconds(pids) - cpuAtChatStart;
    long rss = 0, peak = 0;
    for (pid_t pid : pids) {
        rss += ServerMemoryKiB(pid, "VmRSS:");
        peak += ServerMemoryKiB(pid, "VmHWM:");
    }
    int lost =
        static_cast<int>(std::count_if(all.begin(), all.end(), [](auto& c) { return c->lost; }));

    std::vector<double> latenciesMs;
    for (auto& part : latencies) latenciesMs.insert(latenciesMs.end(), part.begin(), part.end());
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto pct = [&](double p) {
        if (latenciesMs.empty()) return 0.0;
        return latenciesMs[std::min(
            latenciesMs.size() - 1,
            static_cast<size_t>(p * static_cast<double>(latenciesMs.size())))];
    };
    std::printf(
        "clients %d on %d bench threads and %d server%s, signed in %d in %.2f s, chat %d s, one "
        "line per client every %d ms\n",
        clients, threads, servers, servers > 1 ? "s on PostgreSQL" : "", signedIn.load(),
        signInSeconds, seconds, intervalMs);
    std::printf(
        "lines sent %lld (%.0f/s), deliveries %lld of %lld (%.0f/s), lost %lld, "
        "connections dropped %d\n",
        static_cast<long long>(sent.load()), static_cast<double>(sent) / seconds,
        static_cast<long long>(received.load()), static_cast<long long>(expected),
        static_cast<double>(received) / elapsed, static_cast<long long>(expected - received), lost);
    std::printf("latency ms: p50 %.2f, p99 %.2f, max %.2f\n", pct(0.5), pct(0.99),
                latenciesMs.empty() ? 0.0 : latenciesMs.back());
    std::printf("server CPU (all servers) during chat and drain: %.2f s, %.2f s per million "
                "deliveries\n",
                chatCpu, received > 0 ? chatCpu * 1e6 / static_cast<double>(received) : 0.0);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("machine load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("server memory (all servers): %ld KiB now, %ld KiB peak\n", rss, peak);

    all.clear();
    for (pid_t pid : pids) kill(pid, SIGTERM);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    for (FILE* out : outs) fclose(out);
    fs::remove_all(folder);
    return received == expected && signedIn == clients ? 0 : 1;
}
