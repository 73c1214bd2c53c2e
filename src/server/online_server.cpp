#include "server/online_server.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/frame_codec.h"
#include "server/failure_limiter.h"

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

}  // namespace

struct OnlineServer::Impl : CoreJobs {
    struct Connection;

    ServerConfig config;
    Log log;
    asio::io_context io;
    Strand coreStrand{asio::make_strand(io)};
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::ip::tcp::acceptor acceptor{io};
    asio::steady_timer tick{coreStrand};
    ServerCore core;
    // Declared after the core: they are joined before it goes.
    asio::thread_pool hashPool;
    asio::thread_pool storePool{1};

    std::atomic<uint64_t> nextSession{1};
    std::atomic<size_t> connections{0};
    std::atomic<size_t> totalQueued{0};
    std::mutex addressMutex;
    std::unordered_map<std::string, int> perAddress;
    bool stopped = false;  // on the core's strand

    Impl(Store& store, const ServerConfig& config, Log log)
        : config(config),
          log(std::move(log)),
          core(store, config, *this, this->log),
          hashPool(static_cast<size_t>(config.hashThreads)) {
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1);
        tls.use_certificate_chain_file(config.certificate.string());
        tls.use_private_key_file(config.privateKey.string(), asio::ssl::context::pem);
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config.listenAddress), config.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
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

    // Per-address counts, so that one address cannot take every place.
    bool Admit(const std::string& key) {
        std::lock_guard lock(addressMutex);
        int& n = perAddress[key];
        if (n >= config.maxPerAddress) {
            if (n == 0) perAddress.erase(key);
            return false;
        }
        ++n;
        return true;
    }
    void Leave(const std::string& key) {
        std::lock_guard lock(addressMutex);
        auto it = perAddress.find(key);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        --connections;
    }

    void Accept();
    void Stop();
};

struct OnlineServer::Impl::Connection : Link, std::enable_shared_from_this<Connection> {
    using Stream = asio::ssl::stream<asio::ip::tcp::socket>;

    Connection(Impl& server, asio::ip::tcp::socket socket, std::string address)
        : server(server),
          stream(std::move(socket), server.tls),
          timer(stream.get_executor()),
          address(std::move(address)),
          addressKey(AddressKey(this->address)) {}

    Impl& server;
    Stream stream;
    asio::steady_timer timer;
    const std::string address;
    const std::string addressKey;
    std::string peer;
    uint64_t session = 0;
    platform::net::FrameDecoder decoder;
    std::array<uint8_t, kReadBytes> readBuffer{};
    Clock::time_point connected = Clock::now();
    bool opened = false;  // the core knows it
    std::atomic<bool> signedIn{false};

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

    void Start() {
        asio::error_code ec;
        auto endpoint = stream.lowest_layer().remote_endpoint(ec);
        peer = ec ? "?" : address + ":" + std::to_string(endpoint.port());
        stream.lowest_layer().set_option(asio::ip::tcp::no_delay(true), ec);
        Deadline(connected + std::chrono::milliseconds(server.config.handshakeMs),
                 "no TLS handshake in time");
        stream.async_handshake(asio::ssl::stream_base::server,
                               [self = shared_from_this()](asio::error_code ec) {
                                   if (self->closed) return;
                                   if (ec) return self->Fail("");
                                   self->Handshaken();
                               });
    }

    void Handshaken() {
        Deadline(connected + std::chrono::milliseconds(server.config.signInMs),
                 "did not sign in in time");
        session = server.nextSession++;
        opened = true;
        asio::post(server.coreStrand, [self = shared_from_this()] {
            self->server.core.Open(self->session, self, self->address, self->peer);
            asio::post(self->stream.get_executor(), [self] { self->Read(); });
        });
    }

    void Deadline(Clock::time_point when, std::string why) {
        timer.expires_at(when);
        timer.async_wait([self = shared_from_this(), why = std::move(why)](asio::error_code ec) {
            if (!ec) self->Fail(why);
        });
    }

    void Read() {
        if (closed) return;
        stream.async_read_some(
            asio::buffer(readBuffer), [self = shared_from_this()](asio::error_code ec, size_t n) {
                if (self->closed) return;
                // A client that simply goes away is no news for the log.
                bool quiet = ec == asio::error::eof || ec == asio::ssl::error::stream_truncated ||
                             ec == asio::error::operation_aborted ||
                             ec == asio::error::connection_reset;
                if (ec) return self->Fail(quiet ? "" : ec.message());
                if (!self->decoder.Feed({self->readBuffer.data(), n}))
                    return self->Fail("frame over the size cap");
                std::vector<std::vector<uint8_t>> payloads;
                while (auto payload = self->decoder.Next()) payloads.push_back(std::move(*payload));
                if (payloads.empty()) return self->Read();
                asio::post(self->server.coreStrand, [self, payloads = std::move(payloads)] {
                    self->server.core.Receive(self->session, payloads);
                    asio::post(self->stream.get_executor(), [self] { self->Read(); });
                });
            });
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
            asio::post(stream.get_executor(), [self = shared_from_this(), waiting = queuedBytes] {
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
            asio::post(stream.get_executor(), [self = shared_from_this()] { self->Write(); });
        }
    }

    void Close() override {
        asio::post(stream.get_executor(), [self = shared_from_this()] {
            std::unique_lock lock(self->out);
            if (self->closed) return;
            self->closing = true;
            const bool idle = !self->writing;
            lock.unlock();
            if (idle) return self->Fail("");
            self->Deadline(Clock::now() + kFlushTime, "");
        });
    }

    void SignedIn() override {
        signedIn = true;
        asio::post(stream.get_executor(), [self = shared_from_this()] { self->timer.cancel(); });
    }

    // On the connection's strand: everything queued so far leaves in one
    // write; a lone frame is written from the buffer the others share.
    void Write() {
        {
            std::lock_guard lock(out);
            if (closed) return;
            if (queue.empty()) {
                writing = false;
                if (closing)
                    asio::post(stream.get_executor(),
                               [self = shared_from_this()] { self->Fail(""); });
                return;
            }
            inFlight.swap(queue);
            queue.clear();
        }
        inFlightBytes = 0;
        for (const auto& f : inFlight) inFlightBytes += f->size();
        asio::const_buffer buffer;
        if (inFlight.size() == 1) {
            buffer = asio::buffer(*inFlight.front());
        } else {
            batch.clear();
            batch.reserve(inFlightBytes);
            for (const auto& f : inFlight) batch.insert(batch.end(), f->begin(), f->end());
            buffer = asio::buffer(batch);
        }
        asio::async_write(stream, buffer, [self = shared_from_this()](asio::error_code ec, size_t) {
            {
                std::lock_guard lock(self->out);
                self->queuedBytes -= self->inFlightBytes;
                self->server.totalQueued -= self->inFlightBytes;
                self->inFlightBytes = 0;
                self->inFlight.clear();
            }
            if (ec) return self->Fail(self->closing ? "" : ec.message());
            self->Write();
        });
    }

    // On the connection's strand: the end, whoever asked for it.
    void Fail(const std::string& why) {
        {
            std::lock_guard lock(out);
            if (closed) return;
            closed = true;
            server.totalQueued -= queuedBytes - inFlightBytes;
            queuedBytes = inFlightBytes;
            queue.clear();
        }
        timer.cancel();
        asio::error_code ignored;
        stream.lowest_layer().close(ignored);
        server.Leave(addressKey);
        if (opened)
            asio::post(server.coreStrand, [self = shared_from_this(), why] {
                self->server.core.Closed(self->session, why);
            });
        else if (!why.empty())
            server.log(peer + ": closed: " + why);
    }
};

void OnlineServer::Impl::Accept() {
    acceptor.async_accept(
        asio::make_strand(io), [this](asio::error_code ec, asio::ip::tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (!ec) {
                asio::error_code endpointError;
                auto endpoint = socket.remote_endpoint(endpointError);
                const std::string address = endpointError ? "?" : endpoint.address().to_string();
                // A full server turns away the newest arrival, never a player
                // already signed in.
                if (connections >= static_cast<size_t>(config.maxClients)) {
                    log("refused a connection from " + address + ": " +
                        std::to_string(config.maxClients) + " clients already");
                } else if (!Admit(AddressKey(address))) {
                    log("refused a connection from " + address + ": " +
                        std::to_string(config.maxPerAddress) + " from that address already");
                } else {
                    ++connections;
                    auto c = std::make_shared<Connection>(*this, std::move(socket), address);
                    asio::dispatch(c->stream.get_executor(), [c] { c->Start(); });
                }
            }
            Accept();
        });
}

void OnlineServer::Impl::Stop() {
    asio::post(coreStrand, [this] {
        if (stopped) return;
        stopped = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        tick.cancel();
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
    d.Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < d.config.networkThreads; ++i) threads.emplace_back([&] { d.io.run(); });
    d.io.run();
    for (auto& t : threads) t.join();
    // Every write asked for before the stop reaches the store.
    d.storePool.join();
}

}  // namespace orvex::server
