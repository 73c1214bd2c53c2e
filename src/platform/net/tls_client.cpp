/*
 * Runs one TLS connection as a chain of asio handlers: resolve, connect, handshake, then a
 * repeating read and a write queue. Handlers run only while Poll or Close drives the io_context,
 * on the caller's thread, so the state in Impl has no locks. Results and failures become events
 * that NextEvent hands out in order. A generation number ties each handler to the connection that
 * started it, and the frame codec turns messages into bytes and back.
 */
#include "platform/net/tls_client.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <array>
#include <optional>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "platform/net/frame_codec.h"

namespace orvex::platform::net {

std::string CertificateSha256(const std::vector<uint8_t>& der) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    EVP_Digest(der.data(), der.size(), md.data(), &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high half first: 0xA3 becomes "a3", so a full SHA-256 gives 64
    // characters.
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

namespace {

// Gives empty text when the peer sent no certificate. The get1 call returns a reference owned
// here, hence the X509_free.
std::string PeerSha256(SSL* ssl) {
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert) return {};
    int len = i2d_X509(cert, nullptr);
    std::vector<uint8_t> der(len > 0 ? static_cast<size_t>(len) : 0);
    // The first i2d_X509 call only measures. The second writes and moves its pointer past the
    // output, so it gets a copy of the buffer's address.
    unsigned char* p = der.data();
    if (len > 0) i2d_X509(cert, &p);
    X509_free(cert);
    return CertificateSha256(der);
}

}  // namespace

struct TlsClient::Impl : std::enable_shared_from_this<TlsClient::Impl> {
    using Stream = asio::ssl::stream<asio::ip::tcp::socket>;

    // Declared first so that it is destroyed last, after the resolver and the stream that use it.
    asio::io_context io;
    // Made by each Connect: a context costs more than the rest of a client,
    // and a client that never connects needs none.
    std::optional<asio::ssl::context> tls;
    asio::ip::tcp::resolver resolver{io};
    std::unique_ptr<Stream> stream;
    std::deque<NetEvent> events;
    std::deque<std::vector<uint8_t>> writes;
    std::array<uint8_t, 65536> readBuffer{};
    FrameDecoder decoder;
    bool connected = false;
    bool ended = false;
    bool writing = false;
    // Handlers of a closed connection find this changed and do nothing.
    uint64_t generation = 0;

    // Ends the connection and queues one event for it. Closing the socket makes other pending
    // operations finish with errors too, and ended keeps those from reporting a second time.
    // Whether the handshake had been completed decides the kind: a failed ConnectComplete before
    // it, SessionLost after it.
    void Fail(const std::string& why) {
        if (ended) return;
        ended = true;
        bool wasConnected = connected;
        connected = false;
        if (stream) {
            asio::error_code ignored;
            stream->lowest_layer().close(ignored);
        }
        NetEvent e{wasConnected ? NetEvent::Kind::SessionLost : NetEvent::Kind::ConnectComplete};
        e.ok = false;
        e.error = why;
        events.push_back(std::move(e));
    }

    void Read() {
        uint64_t g = generation;
        stream->async_read_some(asio::buffer(readBuffer), [this, g](asio::error_code ec, size_t n) {
            if (g != generation) return;
            if (ec)
                return Fail(ec == asio::error::eof ? "the server closed the connection"
                                                   : ec.message());
            // A read may bring part of a frame or several at once. Feed copies the bytes, so
            // readBuffer is free for the next read.
            if (!decoder.Feed({readBuffer.data(), n}))
                return Fail("the server sent a broken frame");
            while (auto payload = decoder.Next()) {
                NetEvent e{NetEvent::Kind::Received};
                e.payload = std::move(*payload);
                events.push_back(std::move(e));
            }
            // Next also returns nothing when it meets a bad length behind good frames. The good
            // ones are already queued by then, and the failure follows them.
            if (decoder.Broken()) return Fail("the server sent a broken frame");
            Read();
        });
    }

    // Keeps one async_write under way at a time, because overlapping writes on one stream could
    // mix their bytes. The handler calls Write again until the queue is empty.
    void Write() {
        if (writing || writes.empty() || !connected) return;
        writing = true;
        uint64_t g = generation;
        // The buffer only points at the front element, which therefore stays queued until the
        // handler pops it. Adding to the back of a deque does not move it.
        asio::async_write(*stream, asio::buffer(writes.front()),
                          [this, g](asio::error_code ec, size_t) {
                              // Close has already reset writing and emptied the queue, so a stale
                              // handler must not pop anything.
                              if (g != generation) return;
                              writing = false;
                              writes.pop_front();
                              if (ec) return Fail(ec.message());
                              Write();
                          });
    }
};

TlsClient::TlsClient() : impl_(std::make_unique<Impl>()) {}

TlsClient::~TlsClient() {
    Close();
}

// Starts a connection and returns before it stands; even an unreadable CA file is reported through
// NextEvent. Any earlier session is closed first.
void TlsClient::Connect(const std::string& host, uint16_t port, const TlsTrust& trust) {
    Impl& d = *impl_;
    Close();
    d.ended = false;
    // A new decoder drops a half-received frame and the broken state of the previous connection.
    d.decoder = FrameDecoder();
    d.tls.emplace(asio::ssl::context::tls_client);
    d.tls->set_options(asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                       asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    asio::error_code ec;
    if (!trust.caFile.empty()) {
        d.tls->load_verify_file(trust.caFile, ec);
        if (ec) return d.Fail("the CA file " + trust.caFile + " could not be read");
        d.tls->set_verify_mode(asio::ssl::verify_peer);
    } else {
        // Without a CA file no chain is checked; the fingerprint is compared after the handshake
        // instead. With a CA file the pin is not consulted.
        d.tls->set_verify_mode(asio::ssl::verify_none);
    }
    d.stream = std::make_unique<Impl::Stream>(d.io, *d.tls);
    if (!trust.caFile.empty())
        d.stream->set_verify_callback(asio::ssl::host_name_verification(host));
    // Sends the host name in the handshake, so a server with several names can choose its
    // certificate.
    SSL_set_tlsext_host_name(d.stream->native_handle(), host.c_str());
    uint64_t g = ++d.generation;
    std::string pin = trust.pinnedSha256;
    bool pinning = trust.caFile.empty();
    d.resolver.async_resolve(
        host, std::to_string(port),
        [&d, g, pin, pinning](asio::error_code ec, asio::ip::tcp::resolver::results_type results) {
            if (g != d.generation) return;
            if (ec) return d.Fail(ec.message());
            asio::async_connect(
                d.stream->lowest_layer(), results,
                [&d, g, pin, pinning](asio::error_code ec, const asio::ip::tcp::endpoint&) {
                    if (g != d.generation) return;
                    if (ec) return d.Fail(ec.message());
                    asio::error_code ignored;
                    // Small messages go out at once instead of waiting to be joined with later
                    // ones; failing to set this is harmless to the connection.
                    d.stream->lowest_layer().set_option(asio::ip::tcp::no_delay(true), ignored);
                    d.stream->async_handshake(
                        asio::ssl::stream_base::client, [&d, g, pin, pinning](asio::error_code ec) {
                            if (g != d.generation) return;
                            if (ec) return d.Fail("secure connection failed: " + ec.message());
                            std::string seen = PeerSha256(d.stream->native_handle());
                            // An empty pin accepts the certificate, and its hash goes out in
                            // peerSha256 for the caller to remember.
                            if (pinning && !pin.empty() && seen != pin)
                                return d.Fail(
                                    "The server's certificate has changed since the first "
                                    "connection; it may not be the same server. Connection "
                                    "refused.");
                            // From here on a failure counts as a lost session rather than a failed
                            // connect.
                            d.connected = true;
                            NetEvent e{NetEvent::Kind::ConnectComplete};
                            e.peerSha256 = seen;
                            d.events.push_back(std::move(e));
                            d.Read();
                            d.Write();
                        });
                });
        });
}

void TlsClient::Send(std::vector<uint8_t> payload) {
    Impl& d = *impl_;
    if (!d.connected) return;
    d.writes.push_back(EncodeFrame(payload));
    d.Write();
}

void TlsClient::Poll() {
    Impl& d = *impl_;
    // An io_context that ran out of work stays stopped, and poll would then run nothing until
    // restarted.
    if (d.io.stopped()) d.io.restart();
    d.io.poll();
}

std::optional<NetEvent> TlsClient::NextEvent() {
    Impl& d = *impl_;
    if (d.events.empty()) return std::nullopt;
    NetEvent e = std::move(d.events.front());
    d.events.pop_front();
    return e;
}

bool TlsClient::Connected() const {
    return impl_->connected;
}

void TlsClient::Close() {
    Impl& d = *impl_;
    // Changed before anything is cancelled, so the handlers that run in the poll below return at
    // once and queue no event. Events queued earlier stay available to NextEvent.
    ++d.generation;
    d.connected = false;
    d.ended = true;
    d.writing = false;
    d.writes.clear();
    d.resolver.cancel();
    if (d.stream) {
        asio::error_code ignored;
        d.stream->lowest_layer().close(ignored);
    }
    // Let the cancelled handlers run now, while the stream they refer to lives.
    if (d.io.stopped()) d.io.restart();
    d.io.poll();
    d.stream.reset();
}

}  // namespace orvex::platform::net
