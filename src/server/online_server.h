#pragma once
// The online server: accepts TLS connections, signs users in, answers each
// request of the protocol's request/answer table, passes chat lines to every
// signed-in user and keeps the shared games, challenges and update files in
// the store. It runs on one thread: every handler runs to its end before the
// next, so the sessions need no locks.

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <functional>
#include <memory>
#include <string>

#include "server/server_config.h"
#include "server/store.h"

namespace orvex::server {

// Bytes of an update file per download chunk.
inline constexpr int32_t kChunkBytes = 16384;
// The largest saved state the server accepts from a client.
inline constexpr size_t kMaxStateBytes = 16u << 20;

class OnlineServer {
  public:
    using Log = std::function<void(const std::string&)>;

    // Binds at once; throws std::system_error when the address is taken.
    OnlineServer(asio::io_context& io, Store& store, const ServerConfig& config, Log log);
    ~OnlineServer();

    uint16_t Port() const;
    void Start();
    void Stop();

    struct Session;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::server
