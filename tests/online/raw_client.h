/*
 * Opens one connection to a server on loopback and lets a test read its answers one by one. Next
 * polls the connection until a payload arrives and decodes it; Expect, SignIn and Lost are built
 * on it, so a message that one of them reads is gone for the next. Tests must therefore expect
 * messages in the order the server sends them.
 */
#pragma once
// A client that speaks the protocol directly, to see every answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "online/messages.h"
#include "platform/net/tls_client.h"
#include "server_process.h"

namespace orvex::server_test {

class RawClient {
  public:
    explicit RawClient(uint16_t port) { net_.Connect("127.0.0.1", port, {}); }

    std::optional<online::ServerMessage> Next() {
        std::optional<online::ServerMessage> got;
        PumpUntil([&] { net_.Poll(); },
                  [&] {
                      // Stops at the first payload, so events queued behind it wait for the next
                      // call.
                      while (auto e = net_.NextEvent()) {
                          if (e->kind == platform::net::NetEvent::Kind::SessionLost) lost_ = true;
                          if (e->kind == platform::net::NetEvent::Kind::Received) {
                              got = online::DecodeServerMessage(e->payload);
                              return true;
                          }
                      }
                      return lost_;
                  });
        return got;
    }
    template <class T>
    T Expect() {
        // A message of another type is used up as well, and a default T lets the test go on.
        auto m = Next();
        EXPECT_TRUE(m && std::holds_alternative<T>(*m)) << "expected message " << int(T::kId);
        return m && std::holds_alternative<T>(*m) ? std::get<T>(*m) : T{};
    }
    void Send(const online::ClientMessage& m) { net_.Send(online::Encode(m)); }
    void SendRaw(std::vector<uint8_t> payload) { net_.Send(std::move(payload)); }
    // What was sent goes out as the client is pumped: a client that waits
    // for nothing itself is pumped a while.
    void Pump() {
        int turns = 0;
        PumpUntil([&] { net_.Poll(); }, [&] { return ++turns >= 50; });
    }
    // The server speaks first, and the reply repeats its request number.
    int32_t SignIn(const std::string& name, const std::string& password) {
        auto request = Expect<online::server_msg::LoginRequest>();
        Send(online::client_msg::LoginReply{request.requestNumber, name, password});
        return Expect<online::server_msg::LoginOk>().userId;
    }
    bool Lost() {
        // A message still unread would be taken here instead of the loss.
        Next();
        return lost_;
    }

  private:
    platform::net::TlsClient net_;
    bool lost_ = false;
};

}  // namespace orvex::server_test
