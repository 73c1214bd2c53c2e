#pragma once
// The client end of the online connection: one TLS connection over TCP,
// framed messages, driven without threads of its own. Poll() runs whatever
// network work is ready and returns at once; what arrived waits in a queue
// until the window thread takes it between slices.
//
// The server is trusted either through a CA file (with its host name
// checked) or by pinning: the first certificate seen for an address is
// remembered by the caller and any other one is refused.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::platform::net {

struct TlsTrust {
    std::string caFile;        // non-empty: verify against it
    std::string pinnedSha256;  // hex; empty: accept and report the first one
};

struct NetEvent {
    enum class Kind { ConnectComplete, Received, SessionLost };
    explicit NetEvent(Kind k) : kind(k) {}
    Kind kind;
    bool ok = true;          // ConnectComplete: whether the session stands
    std::string error;       // why it failed or ended
    std::string peerSha256;  // ConnectComplete: the server certificate's hash
    std::vector<uint8_t> payload;
};

class TlsClient {
  public:
    TlsClient();
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    void Connect(const std::string& host, uint16_t port, const TlsTrust& trust);
    // Queues one message; dropped quietly when no session stands.
    void Send(std::vector<uint8_t> payload);
    // Runs the network work that is ready; never blocks.
    void Poll();
    std::optional<NetEvent> NextEvent();
    bool Connected() const;
    // Cancels everything; no SessionLost follows.
    void Close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The SHA-256 of a DER certificate as lower-case hex.
std::string CertificateSha256(const std::vector<uint8_t>& der);

}  // namespace orvex::platform::net
