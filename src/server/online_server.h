#pragma once
// The online server's network: accepts TLS connections on a few threads
// and hands each signed-in user's messages to the core (server_core.h),
// which runs on one strand. Password hashing runs on a small pool of its
// own and the store's writes on one thread of their own, so neither ever
// holds up the network.

#include <functional>
#include <memory>
#include <string>

#include "server/server_config.h"
#include "server/server_core.h"
#include "server/store.h"

namespace orvex::server {

class OnlineServer {
  public:
    using Log = std::function<void(const std::string&)>;

    // Binds at once; throws std::system_error when the address is taken.
    OnlineServer(Store& store, const ServerConfig& config, Log log);
    ~OnlineServer();

    uint16_t Port() const;
    // Serves until SIGINT or SIGTERM, then lets the store's queued writes
    // finish.
    void Serve();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::server
