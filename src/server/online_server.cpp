#include "server/online_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/frame_codec.h"
#include "server/failure_limiter.h"
#include "server/password.h"

namespace orvex::server {

namespace {

using Strand = asio::strand<asio::io_context::executor_type>;
using Clock = std::chrono::steady_clock;

// Gifts come from the operator's command in another process: the signed-in
// users' notices are looked for at this pace.
constexpr auto kTick = std::chrono::seconds(2);
// A connection the core closes gets this long to send what it was told.
constexpr auto kFlushTime = std::chrono::seconds(2);
// Bytes read from one connection at a time; the next read waits until the
// core has handled them, so a flooding client is slowed by TCP itself.
constexpr size_t kReadBytes = 16384;
// A server out of open files pauses its accepts this long: the arrival
// waits in the listen backlog meanwhile, and trying again at once would
// only spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(200);
// What a connection may hold of a frame not yet whole before the rest comes
// out of the server's bound on all of them: chat and requests fit in it,
// and only a saved state goes past it.
constexpr size_t kFreeUnfinishedBytes = 64 * 1024;
// A connection that finished its TLS handshake or sent a sign-in this
// lately is about to sign in, or waits for its answer: it is not shed for a
// newcomer from another address. (The checks are answered within 18 s.)
constexpr auto kFreshHandshake = std::chrono::seconds(20);
// How often an address has arrived lately: each arrival adds one, and the
// count halves every this long. Addresses that keep reconnecting are shed
// first.
constexpr auto kArrivalsHalfLife = std::chrono::seconds(10);
constexpr size_t kMaxArrivalKeys = 65536;
// How often the arrivals held unread for reconnecting too often are looked
// at, to close those whose time is up.
constexpr auto kHeldSweep = std::chrono::milliseconds(500);

// Connections dropped before signing in, and arrivals refused, come in
// floods under attack: the first of each kind in an interval is logged as
// it happens, the rest as one line with their count at its end.
constexpr auto kDropSummary = std::chrono::seconds(10);

class DropLog {
  public:
    explicit DropLog(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

    // `line` is made only for the first of its kind in an interval: the
    // rest cost a count.
    template <typename Line>
    void Note(const std::string& kind, Line line) {
        std::lock_guard lock(mutex_);
        auto [it, first] = kinds_.try_emplace(kind, 0);
        if (first)
            log_(line());
        else
            ++it->second;
    }

    // The interval's end: a kind seen again in it gets its count, and one
    // not seen since its first is forgotten, so its next is logged in full.
    void Summarise() {
        std::lock_guard lock(mutex_);
        for (auto it = kinds_.begin(); it != kinds_.end();) {
            if (it->second == 0) {
                it = kinds_.erase(it);
                continue;
            }
            log_(it->first + ": " + std::to_string(it->second) + " more in the last " +
                 std::to_string(kDropSummary.count()) + " s");
            it->second = 0;
            ++it;
        }
    }

  private:
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::map<std::string, int64_t> kinds_;
};

bool OutOfDescriptors(const asio::error_code& ec) {
    if (ec.category() != asio::system_category()) return false;
    const int e = ec.value();
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

}  // namespace

struct OnlineServer::Impl : CoreJobs {
    struct Connection;

    ServerConfig config;
    Log log;
    asio::io_context io;
    Strand coreStrand{asio::make_strand(io)};
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::ip::tcp::acceptor acceptor{io};
    // Both touched only by the accept chain, one step at a time.
    asio::steady_timer acceptPause{io};
    bool acceptPaused = false;
    asio::steady_timer tick{coreStrand};
    asio::steady_timer dropSummary{io};
    DropLog drops{log};
    ServerCore core;
    // Declared after the core: they are joined before it goes.
    asio::thread_pool hashPool;
    asio::thread_pool storePool{1};

    std::atomic<uint64_t> nextSession{1};
    std::atomic<size_t> totalQueued{0};
    // Bytes of frames not yet whole, past each connection's free share.
    std::atomic<size_t> totalUnfinished{0};

    // The places, under one lock. Connections that have not signed in may
    // hold only a share of max_clients and of each address's cap; a full
    // share sheds the oldest of them for a newcomer, so that a crowd that
    // never signs in cannot keep players out.
    using Waiting = std::list<std::weak_ptr<Connection>>;  // not signed in, oldest first
    struct Places {
        int all = 0;
        Waiting unsignedIn;
    };
    std::mutex placesMutex;
    std::unordered_map<std::string, Places> perAddress;
    // Each address's arrivals lately, as of a time.
    struct Arrival {
        double count = 0;
        Clock::time_point at{};
    };
    std::unordered_map<std::string, Arrival> arrivals;
    // Arrivals refused for reconnecting too often, held unread until they
    // would have missed their handshake, oldest first; how many of each
    // address.
    struct Held {
        Clock::time_point until;
        std::string key;
        asio::ip::tcp::socket socket;
    };
    std::deque<Held> held;
    std::unordered_map<std::string, int> heldPerAddress;
    asio::steady_timer heldSweep{io};
    std::atomic<size_t> connections{0};  // changed under the lock
    Waiting unsignedIn;
    bool stopped = false;  // on the core's strand

    Impl(Store& store, const ServerConfig& config, Log log)
        : config(config),
          log(std::move(log)),
          core(store, config, *this, this->log),
          hashPool(static_cast<size_t>(config.hashThreads)) {
        // OpenSSL writes to the sockets itself, and a write to a client that
        // has gone must be an error, not the end of the process.
        signal(SIGPIPE, SIG_IGN);
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1);
        // Each failure names what the operator must mend.
        Named("cannot use the certificate " + config.certificate.string(),
              [&] { tls.use_certificate_chain_file(config.certificate.string()); });
        Named("cannot use the private key " + config.privateKey.string(), [&] {
            tls.use_private_key_file(config.privateKey.string(), asio::ssl::context::pem);
        });
        asio::ip::address address;
        Named("listen_address = " + config.listenAddress + " is not an IP address",
              [&] { address = asio::ip::make_address(config.listenAddress); });
        const asio::ip::tcp::endpoint endpoint(address, config.port);
        Named("cannot listen on " + config.listenAddress + " port " + std::to_string(config.port),
              [&] {
                  acceptor.open(endpoint.protocol());
                  acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
                  acceptor.bind(endpoint);
                  acceptor.listen();
              });
    }

    static void Named(const std::string& what, const std::function<void()>& step) {
        try {
            step();
        } catch (const std::system_error& e) {
            throw std::runtime_error(what + ": " + e.code().message());
        }
    }

    void Hash(std::function<void()> work) override { asio::post(hashPool, std::move(work)); }
    void Write(std::function<void()> work) override { asio::post(storePool, std::move(work)); }
    void Core(std::function<void()> then) override { asio::post(coreStrand, std::move(then)); }
    void After(std::chrono::milliseconds delay, std::function<void()> then) override {
        auto timer = std::make_shared<asio::steady_timer>(coreStrand, delay);
        timer->async_wait([timer, then = std::move(then)](asio::error_code ec) {
            if (!ec) then();
        });
    }

    void Tick() {
        tick.expires_after(kTick);
        tick.async_wait([this](asio::error_code ec) {
            if (ec || stopped) return;
            core.Tick();
            Tick();
        });
    }

    // A quarter of max_clients is kept for signed-in players, and a quarter
    // of an address's cap is what it may hold before signing in.
    size_t UnsignedShare() const {
        return static_cast<size_t>(std::max(1, config.maxClients - config.maxClients / 4));
    }
    int UnsignedPerAddress() const { return std::max(1, config.maxPerAddress / 4); }
    // An address that arrived more often than this lately (each arrival
    // one, halved every kArrivalsHalfLife: about one a second, kept up)
    // keeps reconnecting. A player, or a household behind one address,
    // comes far less often.
    int Frequent() const { return std::max(16, 2 * UnsignedPerAddress()); }

    void Accepted(asio::ip::tcp::socket socket);
    void Leave(Connection& c);
    void SignedIn(Connection& c);
    void Unlist(Connection& c);
    void Release(Connection& c);
    std::shared_ptr<Connection> ShedOwn(Waiting& from);
    std::shared_ptr<Connection> ShedAnywhere(double newcomerArrivals, Clock::time_point now);
    bool Hold(asio::ip::tcp::socket& socket, const std::string& key, Clock::time_point now);
    void LetGoHeld(bool all);
    void SweepHeld();
    double Arrivals(const std::string& key, Clock::time_point now);
    double Arrived(const std::string& key, Clock::time_point now);
    void HandshakeDone(Connection& c);
    void AskedToSignIn(Connection& c);

    void Accept();
    void SummariseDrops();
    void Stop();
};

// TLS runs straight on the socket: OpenSSL reads and writes the descriptor
// itself and the connection waits for readiness when it would block. A
// batch is then one SSL_write and one send, with none of the copying and
// handler hops of a layered TLS stream; the sends are what fan-out costs.
struct OnlineServer::Impl::Connection : Link, std::enable_shared_from_this<Connection> {
    using Socket = asio::ip::tcp::socket;

    Connection(Impl& server, Socket socket, std::string address, std::string key, uint16_t port)
        : server(server),
          socket(std::move(socket)),
          timer(this->socket.get_executor()),
          frameTimer(this->socket.get_executor()),
          address(std::move(address)),
          addressKey(std::move(key)),
          peer(this->address + ":" + std::to_string(port)) {}
    ~Connection() { SSL_free(ssl); }

    Impl& server;
    Socket socket;
    asio::steady_timer timer;
    // The deadline of the frame not yet whole, set from its start and the
    // length it announces.
    asio::steady_timer frameTimer;
    std::optional<Clock::time_point> frameDue;
    Clock::time_point frameBegan{};
    size_t frameAnnounced = 0;
    // Made once the client's first bytes have come: a crowd that connects
    // and sends nothing costs no TLS.
    SSL* ssl = nullptr;
    const std::string address;
    const std::string addressKey;
    const std::string peer;
    uint64_t session = 0;
    size_t frameCap = SignInFrameBytes();
    platform::net::FrameDecoder decoder{frameCap};
    // Received bytes not yet part of a whole frame, and what of them is
    // counted in the server's total.
    size_t unfinished = 0;
    size_t unfinishedCharged = 0;
    std::array<uint8_t, kReadBytes> readBuffer{};
    Clock::time_point connected = Clock::now();
    bool opened = false;  // the core knows it
    std::atomic<bool> signedIn{false};
    // Under the server's places lock: whether this connection still holds
    // its place, and where it stands among those not signed in.
    bool counted = false;
    bool listed = false;
    // What keeps it from being shed for a newcomer: a sign-in sent, or its
    // TLS handshake finished lately.
    std::optional<Clock::time_point> handshaken, askedToSignIn;
    Waiting::iterator unsignedPlace, addressPlace;

    // Output: frames queue here from the core's strand and leave in one
    // TLS write per batch from the connection's strand.
    std::mutex out;
    std::vector<Frame> queue;
    size_t queuedBytes = 0;  // queued and being written
    bool writing = false;
    bool closing = false;  // the core closed it: flush, then close
    bool closed = false;
    std::vector<Frame> inFlight;
    size_t inFlightBytes = 0;
    std::vector<uint8_t> batch;
    asio::const_buffer pending;  // what SSL_write is to be given again

    void Start() {
        Deadline(connected + std::chrono::milliseconds(server.config.handshakeMs),
                 "no TLS handshake in time");
        socket.async_wait(Socket::wait_read, [self = shared_from_this()](asio::error_code ec) {
            if (self->closed) return;
            // Gone before it said anything (it left, or the server is
            // stopping): no news.
            if (ec) return self->Fail("");
            self->StartTls();
        });
    }

    void StartTls() {
        asio::error_code ec;
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        socket.non_blocking(true, ec);
        ssl = SSL_new(server.tls.native_handle());
        if (!ssl || ec || SSL_set_fd(ssl, socket.native_handle()) != 1)
            return Fail("could not start TLS");
        SSL_set_accept_state(ssl);
        // A write that would block is retried from another buffer address
        // once the batch has been copied on.
        SSL_set_mode(ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        Handshake();
    }

    // What an SSL call that returned `result` waits for: a socket wait
    // then `retry`, or false when the connection is over. OpenSSL's error
    // queue is the thread's, so each call starts from an empty one.
    bool Await(int result, std::function<void()> retry) {
        const int error = SSL_get_error(ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
        socket.async_wait(
            error == SSL_ERROR_WANT_READ ? Socket::wait_read : Socket::wait_write,
            [self = shared_from_this(), retry = std::move(retry)](asio::error_code ec) {
                if (self->closed) return;
                if (ec) return self->Fail("");
                retry();
            });
        return true;
    }

    void Handshake() {
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl);
        if (result == 1) return Handshaken();
        if (!Await(result, [this] { Handshake(); })) Fail("");
    }

    // Why an SSL call that returned `result` ended the connection, for the
    // log; empty when the client simply went away, which is no news.
    std::string Failure(int result) {
        const int error = SSL_get_error(ssl, result);
        const unsigned long reason = ERR_peek_error();
        ERR_clear_error();
        if (error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL ||
            ERR_GET_REASON(reason) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return "";
        const char* text = ERR_reason_error_string(reason);
        return std::string("TLS: ") + (text ? text : "failed");
    }

    void Handshaken() {
        server.HandshakeDone(*this);
        Deadline(connected + std::chrono::milliseconds(server.config.signInMs),
                 "did not sign in in time");
        session = server.nextSession++;
        opened = true;
        asio::post(server.coreStrand, [self = shared_from_this()] {
            self->server.core.Open(self->session, self, self->address, self->peer);
            asio::post(self->socket.get_executor(), [self] { self->Read(); });
        });
    }

    void Deadline(Clock::time_point when, std::string why) {
        timer.expires_at(when);
        timer.async_wait([self = shared_from_this(), why = std::move(why)](asio::error_code ec) {
            if (!ec) self->Fail(why);
        });
    }

    // On the connection's strand: everything the client sent so far; the
    // next read waits until the core has handled it.
    void Read() {
        if (closed) return;
        std::vector<std::vector<uint8_t>> payloads;
        for (;;) {
            ERR_clear_error();
            const int n = SSL_read(ssl, readBuffer.data(), static_cast<int>(readBuffer.size()));
            if (n <= 0) {
                if (!Await(n, [this] { Read(); })) Fail(Failure(n));
                return;
            }
            if (!decoder.Feed({readBuffer.data(), static_cast<size_t>(n)}))
                return Fail(signedIn ? "frame larger than any message a client sends"
                                     : "frame larger than a sign-in before signing in");
            unfinished += static_cast<size_t>(n);
            bool ended = false;
            while (auto payload = decoder.Next()) {
                unfinished -= payload->size() + platform::net::kFrameHeaderBytes;
                payloads.push_back(std::move(*payload));
                ended = true;
            }
            if (!ChargeUnfinished())
                return Fail("frames not yet whole pass the server's bound of " +
                            std::to_string(server.config.maxTotalUnfinishedMiB) + " MiB");
            WatchFrame(ended);
            if (!payloads.empty()) break;
        }
        asio::post(server.coreStrand, [self = shared_from_this(), payloads = std::move(payloads)] {
            self->server.core.Receive(self->session, payloads);
            asio::post(self->socket.get_executor(), [self] { self->Read(); });
        });
    }

    // On the connection's strand: a frame begun (anew when `ended` says the
    // one before it ended in this read) must be whole by its deadline, which
    // grows once its length has come. Frames that arrive whole cost nothing.
    void WatchFrame(bool ended) {
        if (unfinished == 0) {
            if (frameDue) {
                frameDue.reset();
                frameTimer.cancel();
            }
            return;
        }
        const size_t announced = decoder.Announced();
        if (frameDue && !ended && announced == frameAnnounced) return;
        if (!frameDue || ended) frameBegan = Clock::now();
        frameAnnounced = announced;
        const auto& config = server.config;
        const auto due =
            frameBegan + std::chrono::milliseconds(config.frameMs) +
            std::chrono::milliseconds(announced * 1000 / (size_t(config.minFrameKiBPerS) * 1024));
        frameDue = due;
        frameTimer.expires_at(due);
        frameTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
            // A wait that ended as the deadline moved is not the deadline.
            if (!ec && self->frameDue && Clock::now() >= *self->frameDue)
                self->Fail("a frame begun was not whole in time");
        });
    }

    // On the connection's strand: what the unfinished frame holds past the
    // free share is counted in the server's total; false when that would
    // pass the bound. A large frame once whole gives its memory back.
    bool ChargeUnfinished() {
        const size_t charge =
            unfinished > kFreeUnfinishedBytes ? unfinished - kFreeUnfinishedBytes : 0;
        if (charge == unfinishedCharged) return true;
        if (charge < unfinishedCharged) {
            server.totalUnfinished -= unfinishedCharged - charge;
            unfinishedCharged = charge;
            if (unfinished == 0) decoder = platform::net::FrameDecoder(frameCap);
            return true;
        }
        const size_t more = charge - unfinishedCharged;
        const size_t bound = static_cast<size_t>(server.config.maxTotalUnfinishedMiB) << 20;
        if (server.totalUnfinished.fetch_add(more) + more > bound) {
            server.totalUnfinished -= more;
            return false;
        }
        unfinishedCharged = charge;
        return true;
    }

    // From the core's strand. A client whose unsent output would pass its
    // share, or the server's whole, is dropped: one that falls behind never
    // holds more than that.
    void Deliver(const Frame& frame) override {
        std::lock_guard lock(out);
        if (closed || closing) return;
        const size_t bytes = frame->size();
        const size_t perClient = static_cast<size_t>(server.config.maxQueuedKiB) * 1024;
        const size_t total = static_cast<size_t>(server.config.maxTotalQueuedMiB) << 20;
        if (queuedBytes > 0 &&
            (queuedBytes + bytes > perClient || server.totalQueued + bytes > total)) {
            closing = true;
            asio::post(socket.get_executor(), [self = shared_from_this(), waiting = queuedBytes] {
                self->Fail("reads too slowly: " + std::to_string(waiting / 1024) +
                           " KiB unsent; dropped");
            });
            return;
        }
        queue.push_back(frame);
        queuedBytes += bytes;
        server.totalQueued += bytes;
        if (!writing) {
            writing = true;
            asio::post(socket.get_executor(), [self = shared_from_this()] { self->Write(); });
        }
    }

    void Close() override {
        asio::post(socket.get_executor(), [self = shared_from_this()] {
            std::unique_lock lock(self->out);
            if (self->closed) return;
            self->closing = true;
            const bool idle = !self->writing;
            lock.unlock();
            if (idle) return self->Fail("");
            self->Deadline(Clock::now() + kFlushTime, "");
        });
    }

    void SigningIn() override { server.AskedToSignIn(*this); }

    void SignedIn() override {
        signedIn = true;
        server.SignedIn(*this);
        asio::post(socket.get_executor(), [self = shared_from_this()] {
            self->timer.cancel();
            self->frameCap = platform::net::kMaxFramePayload;
            self->decoder.SetCap(self->frameCap);
        });
    }

    // On the connection's strand: everything queued so far leaves in one
    // write; a lone frame is written from the buffer the others share.
    void Write() {
        for (;;) {
            {
                std::lock_guard lock(out);
                if (closed) return;
                if (queue.empty()) {
                    writing = false;
                    if (closing)
                        asio::post(socket.get_executor(),
                                   [self = shared_from_this()] { self->Fail(""); });
                    return;
                }
                inFlight.swap(queue);
                queue.clear();
            }
            inFlightBytes = 0;
            for (const auto& f : inFlight) inFlightBytes += f->size();
            if (inFlight.size() == 1) {
                pending = asio::buffer(*inFlight.front());
            } else {
                batch.clear();
                batch.reserve(inFlightBytes);
                for (const auto& f : inFlight) batch.insert(batch.end(), f->begin(), f->end());
                pending = asio::buffer(batch);
            }
            if (!Send()) return;
        }
    }

    // Gives the batch to OpenSSL; true when it has all gone, else the rest
    // follows when the socket can take it.
    bool Send() {
        ERR_clear_error();
        const int result = SSL_write(ssl, pending.data(), static_cast<int>(pending.size()));
        if (result > 0) {
            Sent();
            return true;
        }
        if (!Await(result, [this] {
                if (Send()) Write();
            }))
            Fail(closing ? "" : Failure(result));
        return false;
    }

    void Sent() {
        std::lock_guard lock(out);
        queuedBytes -= inFlightBytes;
        server.totalQueued -= inFlightBytes;
        inFlightBytes = 0;
        inFlight.clear();
    }

    // On the connection's strand: the end, whoever asked for it.
    void Fail(const std::string& why) {
        {
            std::lock_guard lock(out);
            if (closed) return;
            closed = true;
            server.totalQueued -= queuedBytes;
            queuedBytes = 0;
            inFlightBytes = 0;
            queue.clear();
            inFlight.clear();
        }
        timer.cancel();
        frameTimer.cancel();
        server.totalUnfinished -= unfinishedCharged;
        unfinishedCharged = 0;
        asio::error_code ignored;
        socket.close(ignored);
        server.Leave(*this);
        // The drops of connections that never signed in come in floods:
        // they are summarised, and the core hears no reason to log.
        std::string reason = why;
        if (!reason.empty() && !signedIn) {
            server.drops.Note(reason, [&] { return peer + ": closed: " + reason; });
            reason.clear();
        }
        if (opened)
            asio::post(server.coreStrand, [self = shared_from_this(), reason] {
                self->server.core.Closed(self->session, reason);
            });
    }
};

void OnlineServer::Impl::Accept() {
    acceptor.async_accept(
        asio::make_strand(io), [this](asio::error_code ec, asio::ip::tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (OutOfDescriptors(ec)) {
                // What is held only to slow a crowd down gives way first.
                LetGoHeld(true);
                if (!acceptPaused)
                    log("out of open files (" + ec.message() + "): accepting paused while " +
                        std::to_string(connections.load()) + " connections are open");
                acceptPaused = true;
                acceptPause.expires_after(kAcceptPause);
                acceptPause.async_wait([this](asio::error_code waited) {
                    if (!waited && acceptor.is_open()) Accept();
                });
                return;
            }
            if (!ec && acceptPaused) {
                acceptPaused = false;
                log("accepting again");
            }
            if (!ec) Accepted(std::move(socket));
            Accept();
        });
}

void OnlineServer::Impl::Accepted(asio::ip::tcp::socket socket) {
    asio::error_code endpointError;
    auto endpoint = socket.remote_endpoint(endpointError);
    // Gone before it was accepted: no news.
    if (endpointError) return;
    const std::string address = endpoint.address().to_string();
    std::string key = AddressKey(address);
    std::shared_ptr<Connection> c, shed;
    std::string refused;
    bool kept = false;
    {
        std::lock_guard lock(placesMutex);
        const auto now = Clock::now();
        // Its own address's arrivals before it.
        const double before = Arrived(key, now) - 1;
        auto it = perAddress.find(key);
        const bool addressFull =
            it != perAddress.end() &&
            (it->second.all >= config.maxPerAddress ||
             it->second.unsignedIn.size() >= static_cast<size_t>(UnsignedPerAddress()));
        const bool full = connections >= static_cast<size_t>(config.maxClients) ||
                          unsignedIn.size() >= UnsignedShare();
        // The oldest that has not signed in makes room: the address's own
        // when the address is at its cap, else the oldest anywhere. Places
        // held by signed-in players alone turn the newest away. An address
        // that keeps reconnecting while there is no room makes none: it is
        // refused before any other work, and held unread so that it does not
        // come straight back.
        if ((addressFull || full) && std::round(before) > Frequent()) {
            refused = "it keeps reconnecting while there is no room";
            kept = Hold(socket, key, now);
        } else if (addressFull) {
            shed = ShedOwn(it->second.unsignedIn);
            if (!shed)
                refused = std::to_string(config.maxPerAddress) + " from that address already";
        } else if (full) {
            shed = ShedAnywhere(before, now);
            if (!shed) refused = std::to_string(config.maxClients) + " clients already";
        }
        if (refused.empty()) {
            c = std::make_shared<Connection>(*this, std::move(socket), address, std::move(key),
                                             endpoint.port());
            Places& places = perAddress[c->addressKey];
            c->counted = true;
            ++connections;
            ++places.all;
            c->unsignedPlace = unsignedIn.insert(unsignedIn.end(), c);
            c->addressPlace = places.unsignedIn.insert(places.unsignedIn.end(), c);
            c->listed = true;
        }
    }
    if (!refused.empty()) {
        drops.Note("refused a connection: " + refused,
                   [&] { return "refused a connection from " + address + ": " + refused; });
        if (!kept) {
            asio::error_code ignored;
            socket.close(ignored);
        }
        return;
    }
    if (shed)
        asio::post(shed->socket.get_executor(), [shed] {
            shed->Fail("shed for a newcomer: it had not signed in and there was no room");
        });
    asio::dispatch(c->socket.get_executor(), [c] { c->Start(); });
}

// Under the places lock: the connection no longer counts among those not
// signed in.
void OnlineServer::Impl::Unlist(Connection& c) {
    if (!c.listed) return;
    c.listed = false;
    unsignedIn.erase(c.unsignedPlace);
    if (auto it = perAddress.find(c.addressKey); it != perAddress.end())
        it->second.unsignedIn.erase(c.addressPlace);
}

// Under the places lock: the oldest connection of an address at its cap
// that has not signed in, if any, gives up its place for the address's
// newcomer (it is closed once the lock is let go).
std::shared_ptr<OnlineServer::Impl::Connection> OnlineServer::Impl::ShedOwn(Waiting& from) {
    for (auto it = from.begin(); it != from.end();) {
        auto c = it->lock();
        if (!c) {
            it = from.erase(it);
            continue;
        }
        Release(*c);
        return c;
    }
    return nullptr;
}

// Under the places lock: the connection not signed in that makes room for a
// newcomer from another address, whose own arrived `newcomerArrivals` times
// lately before it, if any, gives up its place (it is closed once the lock
// is let go): never one that has sent a sign-in or finished TLS lately; of
// the rest, one from the address that arrives most often, the oldest of
// those; and never one from an address that arrives less often than the
// newcomer's, so a crowd that keeps reconnecting sheds itself, not a player.
// It is looked for an address at a time (an address's own are oldest
// first), so that a choice costs as many steps as addresses wait, not
// connections.
std::shared_ptr<OnlineServer::Impl::Connection> OnlineServer::Impl::ShedAnywhere(
    double newcomerArrivals, Clock::time_point now) {
    std::shared_ptr<Connection> best;
    double bestArrivals = -1;
    auto lately = [&](const std::optional<Clock::time_point>& at) {
        return at && now - *at < kFreshHandshake;
    };
    for (auto& [key, places] : perAddress) {
        if (places.unsignedIn.empty()) continue;
        // Counted in whole arrivals, so that the decay between the oldest
        // and the newest of one crowd does not make the newest go first.
        const double count = std::round(Arrivals(key, now));
        if (count < bestArrivals) continue;
        for (auto it = places.unsignedIn.begin(); it != places.unsignedIn.end();) {
            auto c = it->lock();
            if (!c) {
                it = places.unsignedIn.erase(it);
                continue;
            }
            ++it;
            if (lately(c->askedToSignIn) || lately(c->handshaken)) continue;
            if (count > bestArrivals || c->connected < best->connected) {
                best = std::move(c);
                bestArrivals = count;
            }
            break;
        }
    }
    if (!best || bestArrivals < std::round(newcomerArrivals)) return nullptr;
    Release(*best);
    return best;
}

// Under the places lock: the arrival is kept open and unread, out of the
// places, until it would have missed its handshake; false when the held are
// at their bound (all, or the address's share), and it is to be closed.
bool OnlineServer::Impl::Hold(asio::ip::tcp::socket& socket, const std::string& key,
                              Clock::time_point now) {
    if (held.size() >= UnsignedShare() / 2) return false;
    int& mine = heldPerAddress[key];
    if (mine >= UnsignedPerAddress()) return false;
    ++mine;
    held.push_back({now + std::chrono::milliseconds(config.handshakeMs), key, std::move(socket)});
    return true;
}

// The held whose time is up are closed; all of them when `all` (the server
// is out of descriptors, or stopping).
void OnlineServer::Impl::LetGoHeld(bool all) {
    std::vector<asio::ip::tcp::socket> going;
    {
        std::lock_guard lock(placesMutex);
        const auto now = Clock::now();
        while (!held.empty() && (all || held.front().until <= now)) {
            if (auto it = heldPerAddress.find(held.front().key);
                it != heldPerAddress.end() && --it->second <= 0)
                heldPerAddress.erase(it);
            going.push_back(std::move(held.front().socket));
            held.pop_front();
        }
    }
    for (auto& socket : going) {
        asio::error_code ignored;
        socket.close(ignored);
    }
}

void OnlineServer::Impl::SweepHeld() {
    heldSweep.expires_after(kHeldSweep);
    heldSweep.async_wait([this](asio::error_code ec) {
        if (ec || !acceptor.is_open()) return;
        LetGoHeld(false);
        SweepHeld();
    });
}

// Under the places lock: the address's arrivals lately.
double OnlineServer::Impl::Arrivals(const std::string& key, Clock::time_point now) {
    auto it = arrivals.find(key);
    if (it == arrivals.end()) return 0;
    const double halves = std::chrono::duration<double>(now - it->second.at) /
                          std::chrono::duration<double>(kArrivalsHalfLife);
    return it->second.count * std::exp2(-halves);
}

// Under the places lock: one more arrival of the address; its count now.
double OnlineServer::Impl::Arrived(const std::string& key, Clock::time_point now) {
    if (arrivals.size() >= kMaxArrivalKeys && !arrivals.contains(key)) {
        std::erase_if(arrivals, [&](const auto& kv) { return Arrivals(kv.first, now) < 2; });
        while (arrivals.size() >= kMaxArrivalKeys) arrivals.erase(arrivals.begin());
    }
    const double count = Arrivals(key, now) + 1;
    arrivals[key] = {count, now};
    return count;
}

void OnlineServer::Impl::HandshakeDone(Connection& c) {
    std::lock_guard lock(placesMutex);
    c.handshaken = Clock::now();
}

void OnlineServer::Impl::AskedToSignIn(Connection& c) {
    std::lock_guard lock(placesMutex);
    c.askedToSignIn = Clock::now();
}

// Under the places lock: the connection's place is free.
void OnlineServer::Impl::Release(Connection& c) {
    Unlist(c);
    if (!c.counted) return;
    c.counted = false;
    --connections;
    auto it = perAddress.find(c.addressKey);
    if (it != perAddress.end() && --it->second.all <= 0) perAddress.erase(it);
}

void OnlineServer::Impl::Leave(Connection& c) {
    std::lock_guard lock(placesMutex);
    Release(c);
}

// An arrival that signed in is no churn: it is taken back from its
// address's count (as much of it as is left after the decay), so that a
// player who comes back often, or a household behind one address, is
// neither shed first nor held for reconnecting.
void OnlineServer::Impl::SignedIn(Connection& c) {
    std::lock_guard lock(placesMutex);
    Unlist(c);
    const auto now = Clock::now();
    if (auto it = arrivals.find(c.addressKey); it != arrivals.end()) {
        const double halves = std::chrono::duration<double>(now - c.connected) /
                              std::chrono::duration<double>(kArrivalsHalfLife);
        it->second = {std::max(0.0, Arrivals(c.addressKey, now) - std::exp2(-halves)), now};
    }
}

void OnlineServer::Impl::SummariseDrops() {
    dropSummary.expires_after(kDropSummary);
    dropSummary.async_wait([this](asio::error_code ec) {
        if (ec || !acceptor.is_open()) return;
        drops.Summarise();
        SummariseDrops();
    });
}

void OnlineServer::Impl::Stop() {
    asio::post(coreStrand, [this] {
        if (stopped) return;
        stopped = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        tick.cancel();
        dropSummary.cancel();
        heldSweep.cancel();
        LetGoHeld(true);
        core.Stop();
    });
}

OnlineServer::OnlineServer(Store& store, const ServerConfig& config, Log log)
    : impl_(std::make_unique<Impl>(store, config, std::move(log))) {}

OnlineServer::~OnlineServer() {
    impl_->io.stop();
    impl_->hashPool.join();
    impl_->storePool.join();
}

uint16_t OnlineServer::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

void OnlineServer::Serve() {
    Impl& d = *impl_;
    asio::signal_set signals(d.io, SIGINT, SIGTERM);
    signals.async_wait([&](asio::error_code ec, int) {
        if (ec) return;
        d.log("stopping");
        d.Stop();
        // What the closing connections still had to send is let go.
        asio::post(d.coreStrand, [&] { d.io.stop(); });
    });
    asio::post(d.coreStrand, [&] { d.Tick(); });
    // One check's hash, timed aside as the server starts: until a sign-in
    // has been timed, the queue's depth is otherwise a guess, too small for
    // a cheap hash and a burst of players.
    asio::post(d.hashPool, [&d] {
        try {
            const std::string hash = HashPassword("", d.config.hashCost);
            const auto start = std::chrono::steady_clock::now();
            VerifyPassword(hash, "-");
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            asio::post(d.coreStrand, [&d, took] { d.core.HashTimed(took); });
        } catch (const std::exception&) {
            // Then the first sign-ins are timed instead.
        }
    });
    d.SummariseDrops();
    d.SweepHeld();
    d.Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < d.config.networkThreads; ++i) threads.emplace_back([&] { d.io.run(); });
    d.io.run();
    for (auto& t : threads) t.join();
    // Every write asked for before the stop reaches the store.
    d.storePool.join();
}

}  // namespace orvex::server
