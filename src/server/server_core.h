#pragma once
// What the server does with each signed-in user's messages: the sign-in,
// the request/answer table, chat, shared games, challenges and mini-games.
// Every call runs on one strand (the core's), so the sessions need no
// locks; the network, the password hashes and the store's writes run
// elsewhere and come back here through `CoreJobs`.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/server_config.h"
#include "server/store.h"

namespace orvex::server {

// Bytes of an update file per download chunk.
inline constexpr int32_t kChunkBytes = 16384;
// The largest saved state the server accepts from a client.
inline constexpr size_t kMaxStateBytes = 16u << 20;

// The longest user name and password an account may have. A client that
// has not signed in may send only frames the size of a sign-in at its
// longest, so a crowd of connections with no account holds little memory.
inline constexpr size_t kMaxUserNameBytes = 256;
inline constexpr size_t kMaxPasswordBytes = 1024;
size_t SignInFrameBytes();

// Encoded frames (one message, or a batch of chat lines), shared by every
// connection they go to.
using Frame = std::shared_ptr<const std::vector<uint8_t>>;

// One client's connection, as the core sees it. Deliver and Close may be
// called from the core's strand only and never call back into the core.
class Link {
  public:
    virtual ~Link() = default;
    virtual void Deliver(const Frame& frame) = 0;
    virtual void Close() = 0;
    // The client sent a well-formed sign-in, now being checked.
    virtual void SigningIn() {}
    // The user signed in: the connection's sign-in deadline is over.
    virtual void SignedIn() = 0;
};

// Where the core's slow work runs, and the way back onto its strand.
class CoreJobs {
  public:
    virtual ~CoreJobs() = default;
    // Password hashing: a small pool of its own.
    virtual void Hash(std::function<void()> work) = 0;
    // The password check `Hash` work runs. A harness that drives the
    // sign-in logic thousands of times a second may stand in a cheaper one.
    virtual bool CheckPassword(const std::string& hash, const std::string& password) {
        return VerifyPassword(hash, password);
    }
    // The seed of the mini-games' draws (the bingo deck and cards, the
    // raffle's tickets and winner). A harness that must run an input the
    // same way each time gives a fixed one.
    virtual uint32_t RandomSeed() { return std::random_device{}(); }
    // Store writes, one after another in the order given.
    virtual void Write(std::function<void()> work) = 0;
    // Runs `then` on the core's strand.
    virtual void Core(std::function<void()> then) = 0;
    virtual void After(std::chrono::milliseconds delay, std::function<void()> then) = 0;
};

class ServerCore {
  public:
    using Log = std::function<void(const std::string&)>;

    ServerCore(Store& store, const ServerConfig& config, CoreJobs& jobs, Log log);
    ~ServerCore();

    // A client finished its TLS handshake from `address` (no port); the
    // core asks it to sign in. `session` is the caller's number for it,
    // never used before.
    void Open(uint64_t session, std::shared_ptr<Link> link, const std::string& address,
              const std::string& peer);
    void Receive(uint64_t session, const std::vector<std::vector<uint8_t>>& payloads);
    // The connection ended on the network's side.
    void Closed(uint64_t session, const std::string& why);
    // Gifts and mini-game starts from the operator, looked for at a pace.
    void Tick();
    // One password check timed before any sign-in was, so that the first
    // burst is queued by the hash's own cost rather than a guess.
    void HashTimed(std::chrono::duration<double> took);
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::server
