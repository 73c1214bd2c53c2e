// Load run: N clients on loopback sign in to orvex-server and chat for a
// while; every line must reach every client. Prints messages per second,
// latency percentiles, the servers' CPU time per million deliveries and
// their memory.
//
//   bench_online_load [clients=200] [seconds=30] [interval-ms=250] [bench-threads=8]
//                     [server-threads=4] [servers=1]
//
// With more than one server, the servers share the PostgreSQL database named
// by the libpq connection string in $ORVEX_LOAD_POSTGRESQL, and the clients
// are dealt out over them in turn.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/messages.h"
#include "platform/net/frame_codec.h"
#include "server/password.h"
#include "server/pg_store.h"
#include "server/sqlite_store.h"

// Fills a user store, starts the server processes and reads each one's port from its first output
// line, then runs worker threads that each own an asio loop and a share of the clients. The
// workers go through sign-in, chat and drain in step, held together by two barriers, and share
// atomic counters, a mutex-guarded map of refusals and the chat's start and end. A chat line
// carries the time it was sent, so the receiver works out the latency from the text. The servers'
// CPU and memory are read from /proc while they still run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvex;
using Clock = std::chrono::steady_clock;

// No message the bench is sent comes near this.
constexpr uint32_t kMaxFrame = 16u << 20;

// One connection and its state. It is touched by the handlers of a single io_context, which one
// thread runs, so nothing in it is locked. Pending handlers hold a bare pointer to it, so it must
// outlive them.
struct Client {
    Client(asio::io_context& io, asio::ssl::context& tls, int index)
        : stream(io, tls), timer(io), index(index) {
        // Record buffers kept between reads, not allocated for each one.
        SSL_clear_mode(stream.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    }

    asio::ssl::stream<asio::ip::tcp::socket> stream;
    asio::steady_timer timer;
    const int index;
    bool open = false;
    bool signedIn = false;
    bool lost = false;
    std::string serverLine;  // the last line the server said itself
    bool writing = false;
    // Encoded frames in the order they go out. The front one is what async_write is reading, so it
    // stays in place until the write completes; push_back on a deque leaves it where it is.
    std::deque<std::vector<uint8_t>> writes;
    // Received bytes not yet read as frames; grows for a frame larger than it.
    std::vector<uint8_t> in = std::vector<uint8_t>(65536);
    // How many bytes at the start of the receive buffer are filled. The next read appends after
    // them.
    size_t have = 0;
    Clock::time_point nextSend;

    void Send(const std::vector<uint8_t>& payload) {
        writes.push_back(platform::net::EncodeFrame(payload));
        Write();
    }
    void Write() {
        // An SSL stream allows one write at a time, so a frame sent during a write just waits in
        // the queue and the completion handler starts the next one. Frames queued before the
        // handshake wait too, until the connect code sets open and calls Write.
        if (!open || writing || writes.empty()) return;
        writing = true;
        asio::async_write(stream, asio::buffer(writes.front()),
                          [this](asio::error_code ec, size_t) {
                              writing = false;
                              writes.pop_front();
                              // After a failed write the chain stops here; the read side is what
                              // notices and counts the lost connection.
                              if (!ec) Write();
                          });
    }
};

// The field is given with its colon: for "VmRSS:" and the line "VmRSS:", tab, "1234 kB", the
// substring starts after the tab and stol stops at the space, giving 1234. The result is -1 if the
// process or the field is not there.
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
        // Skips the closing bracket and the space after it, so the first word read is field 3 of
        // the stat line. That is why the count below starts at 3; utime and stime are fields 14
        // and 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // Both are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
        total += static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return total;
}

// The bench's own CPU time so far, every thread's, in seconds.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    int clients = argc > 1 ? std::atoi(argv[1]) : 200;
    int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    int intervalMs = argc > 3 ? std::atoi(argv[3]) : 250;
    int threads = argc > 4 ? std::atoi(argv[4]) : 8;
    int serverThreads = argc > 5 ? std::atoi(argv[5]) : 4;
    int servers = argc > 6 ? std::atoi(argv[6]) : 1;
    // atoi gives 0 for text that is no number, so such an argument ends here as well. Exit code 2
    // means bad usage, 1 a failed start or an incomplete run.
    if (clients < 1 || seconds < 1 || intervalMs < 1 || threads < 1 || serverThreads < 1 ||
        servers < 1)
        return 2;
    // Clients are dealt out by index modulo the thread count, so more threads than clients would
    // leave some with none.
    threads = std::min(threads, clients);
    const char* postgresql = std::getenv("ORVEX_LOAD_POSTGRESQL");
    if (servers > 1 && !(postgresql && *postgresql)) {
        std::fprintf(stderr, "several servers need $ORVEX_LOAD_POSTGRESQL\n");
        return 2;
    }

    // The process id in the name keeps runs at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("orvex-load-" + std::to_string(getpid()));
    std::unique_ptr<server::Store> store;
    std::string storeLines;
    if (servers > 1) {
        store = std::make_unique<server::PgStore>(postgresql);
        // The store filled here and the one named in the servers' configuration must be the same
        // database, or no client could sign in.
        storeLines = std::string("store = postgresql\npostgresql = ") + postgresql + "\n";
    } else {
        fs::create_directories(folder);
        store = std::make_unique<server::SqliteStore>(folder / "load.db");
        storeLines = "database = " + (folder / "load.db").string() + "\n";
    }
    {
        // All users share one password, so it is hashed once and not once per client. The lookup
        // before each AddUser matters on PostgreSQL, where users from an earlier run are still
        // there; the SQLite file is new.
        std::string hash = server::HashPassword("pw", {1, 8 * 1024});
        for (int i = 0; i < clients; ++i)
            if (!store->FindUser("user" + std::to_string(i)))
                store->AddUser("user" + std::to_string(i), hash);
    }
    // Closes the bench's own hold on the database before any server opens it.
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
        // Port 0 lets the system choose a free port, which the server then reports on its output.
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server is spawned to read it.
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
        // The server's standard output becomes the write end of the pipe, from which its port is
        // read below.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string exe = ORVEX_SERVER_EXE, flag = "--config", confText = conf.string();
        char* args[] = {exe.data(), flag.data(), confText.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, args, environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, fgets sees the end of the pipe if the server exits
        // without a word, where it would otherwise wait forever.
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
        // Stays open until the servers have exited: a server writing to a pipe with no reader
        // would get SIGPIPE.
        outs.push_back(out);
        ports.push_back(port);
    }

    // The clients are shared out over threads of their own, each thread
    // waiting on all of its clients at once, and a frame is read where it
    // lies in the receive buffer: the bench must not be what tops out first.
    std::atomic<int> signedIn{0}, lost{0}, refused{0};
    // What the server said before each refusal, and how often.
    std::mutex whyMutex;
    // Keyed by the last line the server said to the refused client, or by the empty string if it
    // said none.
    std::map<std::string, int> refusedWhy;
    std::atomic<int64_t> sent{0}, received{0};
    // One vector per thread, so latencies are recorded without a lock and merged after the threads
    // are joined.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
    std::barrier signedInBarrier(threads), chatBarrier(threads);
    const auto start = Clock::now();
    // Set by the first worker to take the phase mutex after sign-in. The other workers take the
    // same mutex before reading them, which makes the values visible to them.
    Clock::time_point chatStart, chatEnd;
    double signInSeconds = 0;
    double cpuAtChatStart = 0;
    double benchCpuAtChatStart = 0;
    std::mutex phase;

    auto work = [&](int t) {
        asio::io_context io(1);
        asio::ssl::context tls(asio::ssl::context::tls_client);
        tls.set_verify_mode(asio::ssl::verify_none);
        std::vector<std::unique_ptr<Client>> mine;
        bool finished = false;  // the bench's own closing is no lost connection
        auto& latenciesMs = latencies[static_cast<size_t>(t)];
        // Room for each line to each of this thread's clients, so that the vector does not
        // reallocate in the middle of the chat. With the defaults that is 26 clients times 200
        // speakers times 121 lines, or 629,200 values, about 5 MB a thread.
        latenciesMs.reserve(static_cast<size_t>(clients / threads + 1) *
                            static_cast<size_t>(clients) *
                            static_cast<size_t>(seconds * 1000 / intervalMs + 1));
        const auto nowNs = [] {
            // Sender and receiver are in one process and read the same steady clock, so the
            // difference is a true latency even between threads.
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       Clock::now().time_since_epoch())
                .count();
        };
        // One message from the server, read in place.
        auto handle = [&](Client& c, std::span<const uint8_t> payload) {
            auto m = online::DecodeServerMessage(payload);
            if (!m) return;
            if (auto* chat = std::get_if<online::server_msg::Chat>(&*m)) {
                // The server's own lines (why a sign-in was refused) are no
                // delivery of the bench's.
                auto mark = chat->text.find(":>");
                if (mark == std::string::npos) {
                    c.serverLine = chat->text;
                    return;
                }
                // The digits after the mark are the sending time in nanoseconds: a line sent at
                // 5,000,000 and read at 7,500,000 took 2.5 ms.
                long long sentAt = std::atoll(chat->text.c_str() + mark + 2);
                latenciesMs.push_back(static_cast<double>(nowNs() - sentAt) / 1e6);
                ++received;
            } else if (auto* req = std::get_if<online::server_msg::LoginRequest>(&*m)) {
                // The reply must carry the request's own number. The name matches the user the
                // store was given for this index.
                c.Send(online::Encode(online::ClientMessage{online::client_msg::LoginReply{
                    req->requestNumber, "user" + std::to_string(c.index), "pw"}}));
            } else if (std::holds_alternative<online::server_msg::LoginOk>(*m)) {
                c.signedIn = true;
                ++signedIn;
            } else if (std::holds_alternative<online::server_msg::LoginFailed>(*m)) {
                // Refused (busy, or held back): its closing is no lost
                // connection.
                ++refused;
                c.lost = true;
                std::lock_guard lock(whyMutex);
                ++refusedWhy[c.serverLine];
            }
        };
        // A std::function because its handler calls it again to start the next read. The handlers
        // refer to it and to handle, so both must live as long as the loop is run.
        std::function<void(Client&)> read = [&](Client& c) {
            c.stream.async_read_some(
                asio::buffer(c.in.data() + c.have, c.in.size() - c.have),
                [&, cp = &c](asio::error_code ec, size_t n) {
                    Client& c = *cp;
                    if (ec) {
                        // A client that was refused, or that the bench is closing itself, is not
                        // counted again as a dropped connection.
                        if (!c.lost && !finished) ++lost;
                        c.lost = true;
                        return;
                    }
                    c.have += n;
                    size_t at = 0;
                    // One read may bring several frames or part of one. Each is a 4-byte length,
                    // lowest byte first, and then the payload: the bytes 2C 01 00 00 announce 300
                    // bytes.
                    while (c.have - at >= 4) {
                        uint32_t size = 0;
                        for (int i = 0; i < 4; ++i)
                            size |= static_cast<uint32_t>(c.in[at + static_cast<size_t>(i)])
                                    << (8 * i);
                        if (size > kMaxFrame) {
                            ++lost;
                            c.lost = true;
                            return;
                        }
                        if (c.have - at - 4 < size) {
                            // The unfinished frame moves to the front below, so a buffer of 4 +
                            // size bytes can hold it whole. This also means the next read has free
                            // space; a read into an empty buffer would bring nothing and the frame
                            // would never complete.
                            if (c.in.size() < 4 + size) c.in.resize(4 + size);
                            break;
                        }
                        // The span points into the receive buffer, so the handler must be done
                        // with it before the bytes are moved.
                        handle(c, {c.in.data() + at + 4, size});
                        at += 4 + size;
                    }
                    // Moves the unread rest to the front. The ranges can overlap, hence memmove
                    // and not memcpy.
                    std::memmove(c.in.data(), c.in.data() + at, c.have - at);
                    c.have -= at;
                    read(c);
                });
        };
        for (int i = t; i < clients; i += threads) {
            mine.push_back(std::make_unique<Client>(io, tls, i));
            Client& c = *mine.back();
            asio::ip::tcp::endpoint server(
                asio::ip::make_address("127.0.0.1"),
                static_cast<uint16_t>(ports[static_cast<size_t>(i) % ports.size()]));
            // The pointer is captured by value, as the loop's own reference is gone when the
            // handler runs. A client that fails to connect counts as neither signed in nor
            // refused, so the sign-in wait then lasts its full 60 seconds.
            c.stream.lowest_layer().async_connect(server, [&, cp = &c](asio::error_code ec) {
                Client& c = *cp;
                if (ec) return;
                // Sends small frames at once; otherwise the kernel could hold them back and add
                // its delay to the latencies.
                c.stream.lowest_layer().set_option(asio::ip::tcp::no_delay(true), ec);
                c.stream.async_handshake(asio::ssl::stream_base::client,
                                         [&, cp](asio::error_code ec) {
                                             if (ec) return;
                                             cp->open = true;
                                             read(*cp);
                                             cp->Write();
                                         });
            });
        }
        // Everyone signs in first, so that every line has every client
        // listening.
        auto deadline = Clock::now() + std::chrono::seconds(60);
        // The counters are shared by all threads, and another thread's client signing in wakes
        // nothing here, so the loop runs in 5 ms slices and looks again.
        while (Clock::now() < deadline && signedIn + refused < clients)
            io.run_for(std::chrono::milliseconds(5));
        signedInBarrier.arrive_and_wait();
        {
            std::lock_guard lock(phase);
            // The default time point means the chat has not begun. Just the first worker in sets
            // the times and takes the CPU readings that are subtracted at the end.
            if (chatStart == Clock::time_point{}) {
                chatStart = Clock::now();
                chatEnd = chatStart + std::chrono::seconds(seconds);
                signInSeconds = std::chrono::duration<double>(chatStart - start).count();
                cpuAtChatStart = ServerCpuSeconds(pids);
                benchCpuAtChatStart = OwnCpuSeconds();
            }
        }
        std::function<void(Client&)> say = [&](Client& c) {
            c.timer.expires_at(c.nextSend);
            c.timer.async_wait([&, cp = &c](asio::error_code ec) {
                Client& c = *cp;
                // A line due before the end but late to run is not said:
                // the drain counts on every line being said before it.
                if (ec || c.lost || Clock::now() >= chatEnd) return;
                c.Send(online::Encode(online::ClientMessage{
                    online::client_msg::Chat{"x:>" + std::to_string(nowNs())}}));
                ++sent;
                // Counted from the time the line was due, not from now, so delays do not add up: a
                // line due at 250 ms but said at 260 ms is followed by one due at 500 ms.
                c.nextSend += std::chrono::milliseconds(intervalMs);
                say(c);
            });
        };
        for (auto& c : mine) {
            // Spreads the clients' first lines evenly over one interval, so that they do not all
            // speak at once. Client 50 of 200 at 250 ms starts 62.5 ms in.
            c->nextSend =
                chatStart + std::chrono::microseconds(1000LL * intervalMs * c->index / clients);
            if (c->signedIn) say(*c);
        }
        while (Clock::now() < chatEnd) io.run_until(chatEnd);
        // Past this point no thread says another line, so the number sent is final and the
        // expected count below is the same in each thread.
        chatBarrier.arrive_and_wait();
        // Drain: every line to every signed-in client, for at most 30 s more.
        const int64_t expected = sent * signedIn;
        auto drainEnd = Clock::now() + std::chrono::seconds(30);
        // The total is over all threads, so a thread whose own clients are done keeps serving its
        // loop until the others are done too, or the time is up.
        while (Clock::now() < drainEnd && received < expected)
            io.run_for(std::chrono::milliseconds(5));
        // Must be set before the sockets close, or each aborted read would be counted as a lost
        // connection.
        finished = true;
        for (auto& c : mine) {
            asio::error_code ignored;
            c->stream.lowest_layer().close(ignored);
        }
        // Runs the handlers that closing has aborted while their clients still exist. The clients
        // are freed just after, and the loop is not run again.
        io.poll();
        mine.clear();
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work, t);
    for (auto& w : workers) w.join();
    // A client that signed in and then dropped still counts here, so the lines it missed show as
    // lost and make the run fail.
    const int64_t expected = sent * signedIn;
    // Includes the drain, so a slow drain lowers the delivery rate; the rate of lines sent is
    // taken over the chat's seconds alone.
    double elapsed = std::chrono::duration<double>(Clock::now() - chatStart).count();
    const double chatCpu = ServerCpuSeconds(pids) - cpuAtChatStart;
    const double benchCpu = OwnCpuSeconds() - benchCpuAtChatStart;
    long rss = 0, peak = 0;
    for (pid_t pid : pids) {
        rss += ServerMemoryKiB(pid, "VmRSS:");
        peak += ServerMemoryKiB(pid, "VmHWM:");
    }

    std::vector<double> latenciesMs;
    for (auto& part : latencies) latenciesMs.insert(latenciesMs.end(), part.begin(), part.end());
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Takes the sorted value at index p times the count, rounded down: with 5 values the median is
    // index 2, the middle one. The cap keeps the index inside the vector.
    auto pct = [&](double p) {
        if (latenciesMs.empty()) return 0.0;
        return latenciesMs[std::min(
            latenciesMs.size() - 1,
            static_cast<size_t>(p * static_cast<double>(latenciesMs.size())))];
    };
    std::printf(
        "clients %d on %d bench threads and %d server%s, signed in %d in %.2f s (refused %d), "
        "chat %d s, one line per client every %d ms\n",
        clients, threads, servers, servers > 1 ? "s on PostgreSQL" : "", signedIn.load(),
        signInSeconds, refused.load(), seconds, intervalMs);
    for (const auto& [why, count] : refusedWhy)
        std::printf("refused %d after \"%s\"\n", count, why.c_str());
    // The lost figure is deliveries that did not arrive; dropped connections are counted
    // separately.
    std::printf(
        "lines sent %lld (%.0f/s), deliveries %lld of %lld (%.0f/s), lost %lld, "
        "connections dropped %d\n",
        static_cast<long long>(sent.load()), static_cast<double>(sent) / seconds,
        static_cast<long long>(received.load()), static_cast<long long>(expected),
        static_cast<double>(received) / elapsed, static_cast<long long>(expected - received),
        lost.load());
    std::printf("latency ms: p50 %.2f, p99 %.2f, max %.2f\n", pct(0.5), pct(0.99),
                latenciesMs.empty() ? 0.0 : latenciesMs.back());
    std::printf(
        "server CPU (all servers) during chat and drain: %.2f s, %.2f s per million "
        "deliveries\n",
        chatCpu, received > 0 ? chatCpu * 1e6 / static_cast<double>(received) : 0.0);
    std::printf("bench CPU during chat and drain: %.2f s, %.2f s per million deliveries\n",
                benchCpu, received > 0 ? benchCpu * 1e6 / static_cast<double>(received) : 0.0);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("machine load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("server memory (all servers): %ld KiB now, %ld KiB peak\n", rss, peak);

    // All servers are told to stop before any is waited for, so they shut down side by side. Their
    // pipes and the folder with their files go only once they have exited.
    for (pid_t pid : pids) kill(pid, SIGTERM);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    for (FILE* out : outs) fclose(out);
    fs::remove_all(folder);
    return received == expected && signedIn == clients ? 0 : 1;
}
