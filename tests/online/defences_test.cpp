// A real orvex-server on loopback under attack: each row of the table is an
// attack and what the server must do about it, and after each one an honest
// player from another address still signs in and chats. The attackers come
// from addresses of their own (any 127.x.y.z reaches loopback), so that the
// server's per-address limits see them apart.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/messages.h"
#include "platform/net/frame_codec.h"
#include "server/failure_limiter.h"
#include "server/server_core.h"
#include "server_process.h"

namespace orvex::online {
namespace {

namespace fs = std::filesystem;
namespace sm = server_msg;
namespace cm = client_msg;
using server_test::PumpUntil;
using server_test::ServerProcess;
using Clock = std::chrono::steady_clock;

// Generous for a slow, busy machine: a deadline only fails a broken server.
constexpr auto kPatience = std::chrono::seconds(20);

// One client connection from a chosen address, driven step by step.
class Probe {
  public:
    Probe(uint16_t port, const std::string& from, int receiveBuffer = 0)
        : tls_(asio::ssl::context::tls_client), stream_(io_, tls_) {
        // The test server's certificate is its own self-signed one.
        tls_.set_verify_mode(asio::ssl::verify_none);
        auto& socket = stream_.lowest_layer();
        asio::error_code ec;
        socket.open(asio::ip::tcp::v4(), ec);
        if (receiveBuffer > 0)
            socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
        socket.bind({asio::ip::make_address(from), 0}, ec);
        socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        closed_ = static_cast<bool>(ec);
    }

    bool Handshake() {
        std::optional<asio::error_code> done;
        stream_.async_handshake(asio::ssl::stream_base::client,
                                [&](asio::error_code ec) { done = ec; });
        Run([&] { return done.has_value(); });
        if (done && *done) closed_ = true;
        handshaken_ = done && !*done;
        return handshaken_;
    }

    void Send(const ClientMessage& m) { SendRaw(Encode(m)); }
    void SendRaw(const std::vector<uint8_t>& payload) {
        SendBytes(platform::net::EncodeFrame(payload));
    }
    // Bytes as they are, framed or not.
    void SendBytes(const std::vector<uint8_t>& frame) {
        std::optional<asio::error_code> done;
        asio::async_write(stream_, asio::buffer(frame),
                          [&](asio::error_code ec, size_t) { done = ec; });
        Run([&] { return done.has_value(); });
    }

    // The next message; none when the server closed the connection or
    // nothing came in time.
    std::optional<ServerMessage> Next() {
        while (!closed_) {
            if (auto payload = decoder_.Next()) return DecodeServerMessage(*payload);
            std::optional<size_t> got;
            stream_.async_read_some(asio::buffer(buffer_), [&](asio::error_code ec, size_t n) {
                if (ec) closed_ = true;
                got = n;
            });
            if (!Run([&] { return got.has_value(); })) return std::nullopt;
            decoder_.Feed({buffer_.data(), *got});
        }
        return std::nullopt;
    }

    // Whether the server ends the connection in time; what comes before the
    // end is read and dropped.
    bool Closed() {
        auto end = Clock::now() + kPatience;
        while (!closed_ && Clock::now() < end) {
            if (handshaken_) {
                Next();
                continue;
            }
            // Before TLS, the plain socket's end.
            std::optional<size_t> got;
            stream_.next_layer().async_read_some(asio::buffer(buffer_),
                                                 [&](asio::error_code ec, size_t n) {
                                                     if (ec) closed_ = true;
                                                     got = n;
                                                 });
            Run([&] { return got.has_value(); });
        }
        return closed_;
    }

    std::optional<ServerMessage> SignIn(const std::string& name, const std::string& password) {
        if (!handshaken_ && !Handshake()) return std::nullopt;
        auto request = Next();
        if (!request || !std::holds_alternative<sm::LoginRequest>(*request)) return std::nullopt;
        requestNumber_ = std::get<sm::LoginRequest>(*request).requestNumber;
        Send(cm::LoginReply{requestNumber_, name, password});
        // A refusal may come after a chat line that says why.
        auto answer = Next();
        while (answer && std::holds_alternative<sm::Chat>(*answer)) answer = Next();
        return answer;
    }
    // The reason of a refused sign-in; -1 when it was not refused.
    int32_t RefusedWith(const std::string& name, const std::string& password) {
        auto answer = SignIn(name, password);
        return answer && std::holds_alternative<sm::LoginFailed>(*answer)
                   ? std::get<sm::LoginFailed>(*answer).reason
                   : -1;
    }
    bool SignsIn(const std::string& name, const std::string& password) {
        auto answer = SignIn(name, password);
        return answer && std::holds_alternative<sm::LoginOk>(*answer);
    }

    // From now on everything that arrives is read and counted while the
    // probe sends.
    void Drain() {
        stream_.async_read_some(asio::buffer(buffer_), [this](asio::error_code ec, size_t n) {
            if (ec) {
                closed_ = true;
                return;
            }
            decoder_.Feed({buffer_.data(), n});
            while (decoder_.Next()) ++drained_;
            Drain();
        });
    }
    bool WaitDrained(int64_t messages) {
        return Run([&] { return closed_ || drained_ >= messages; }) && !closed_;
    }
    bool IsClosed() const { return closed_; }
    // The number of the sign-in the server asked for: a refused sign-in may
    // be tried again with it on the same connection.
    int32_t RequestNumber() const { return requestNumber_; }

  private:
    bool Run(const std::function<bool()>& done) {
        auto end = Clock::now() + kPatience;
        while (!done() && Clock::now() < end) {
            io_.run_one_for(std::chrono::milliseconds(10));
            if (io_.stopped()) io_.restart();
        }
        return done();
    }

    asio::io_context io_;
    asio::ssl::context tls_;
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
    platform::net::FrameDecoder decoder_;
    std::array<uint8_t, 16384> buffer_{};
    bool handshaken_ = false;
    bool closed_ = false;
    int64_t drained_ = 0;
    int32_t requestNumber_ = 0;
};

class Defences : public ::testing::Test {
  public:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("orvex-defences-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        server_ = std::make_unique<ServerProcess>(folder_, Config());
        for (const char* name : {"ann", "bob", "cat"})
            ASSERT_EQ(server_->Tool({"add-user", name}, std::string(name) + "-secret\n"), 0);
        server_->LogTo(folder_ / "server.log");
        port_ = server_->Start();
        ASSERT_NE(port_, 0);
    }
    void TearDown() override {
        server_.reset();
        if (HasFailure()) {
            std::ifstream in(folder_ / "server.log");
            std::string log{std::istreambuf_iterator<char>(in), {}};
            fprintf(stderr, "server log:\n%s\n", log.c_str());
        }
        fs::remove_all(folder_);
    }

    std::unique_ptr<Probe> From(const std::string& address, int receiveBuffer = 0) {
        return std::make_unique<Probe>(port_, address, receiveBuffer);
    }

    // An honest player, from an address no attack uses, signs in and hears
    // its own chat line.
    void ExpectServing() {
        std::unique_ptr<Probe> cat;
        // The attack's own connections may still hold places for a moment.
        ASSERT_TRUE(PumpUntil([] {},
                              [&] {
                                  cat = From("127.0.0.2");
                                  return cat->SignsIn("cat", "cat-secret");
                              }));
        cat->Send(cm::Chat{"cat:>still here"});
        auto line = cat->Next();
        ASSERT_TRUE(line && std::holds_alternative<sm::Chat>(*line));
        EXPECT_EQ(std::get<sm::Chat>(*line).text, "cat:>still here");
    }

    virtual std::string Config() const {
        return "handshake_timeout_ms = 2000\n"
               "sign_in_timeout_ms = 4000\n"
               "max_connections_per_address = 4\n"
               "max_connections_per_account = 16\n"
               "max_clients = 12\n"
               "max_queued_kib = 256\n";
    }

    fs::path folder_;
    std::unique_ptr<ServerProcess> server_;
    uint16_t port_ = 0;
};

struct Attack {
    const char* what;
    std::function<void(Defences&)> run;
};

TEST_F(Defences, EachAttackMeetsItsAnswerAndTheServerServesOnAfterIt) {
    const Attack attacks[] = {
        {"plain TCP that never starts TLS is closed at the handshake deadline",
         [](Defences& d) {
             auto idle = d.From("127.0.0.3");
             ASSERT_FALSE(idle->IsClosed());
             EXPECT_TRUE(idle->Closed());
         }},
        {"TLS that never signs in is closed at the sign-in deadline",
         [](Defences& d) {
             auto idle = d.From("127.0.0.4");
             ASSERT_TRUE(idle->Handshake());
             EXPECT_TRUE(idle->Closed());
         }},
        {"an address holds a quarter of its cap before signing in, its newest shedding its "
         "oldest that has sent nothing, and the whole of it signed in; past that it is "
         "refused, the others stay",
         [](Defences& d) {
             std::vector<std::unique_ptr<Probe>> held;
             for (int i = 0; i < 4; ++i) {
                 auto older = d.From("127.0.0.5");
                 ASSERT_FALSE(older->IsClosed()) << i;
                 held.push_back(d.From("127.0.0.5"));
                 ASSERT_TRUE(held.back()->Handshake()) << i;
                 EXPECT_TRUE(older->Closed()) << i;
                 ASSERT_TRUE(held.back()->SignsIn("ann", "ann-secret")) << i;
             }
             auto fifth = d.From("127.0.0.5");
             EXPECT_FALSE(fifth->Handshake());
             held.pop_back();
             // A place freed is a place again, once the server has seen it go.
             EXPECT_TRUE(PumpUntil([] {}, [&] { return d.From("127.0.0.5")->Handshake(); }));
         }},
        {"guessers cannot lock an account's owner out: an account's wait holds only "
         "addresses that failed lately",
         [](Defences& d) {
             constexpr int32_t kWrong = sm::LoginFailed::kWrongPassword;
             constexpr int32_t kNotChecked = sm::LoginFailed::kNotChecked;
             // Five free failures, and the sixth starts the wait...
             for (int i = 0; i < 6; ++i)
                 ASSERT_EQ(d.From("127.0.0.6")->RefusedWith("bob", "guess" + std::to_string(i)),
                           kWrong)
                     << i;
             // ...which each further guess doubles, one from each fresh
             // address: 80 s by the last, longer than this row takes.
             for (const char* from : {"127.0.0.16", "127.0.0.17", "127.0.0.18", "127.0.0.19"})
                 ASSERT_EQ(d.From(from)->RefusedWith("bob", "guess"), kWrong) << from;
             // An address that has failed twice on the account waits with
             // it, and is not told that a password it did not check is
             // wrong; one failure is not enough to hold it.
             EXPECT_EQ(d.From("127.0.0.6")->RefusedWith("bob", "bob-secret"), kNotChecked);
             EXPECT_EQ(d.From("127.0.0.16")->RefusedWith("bob", "guess"), kWrong);
             EXPECT_EQ(d.From("127.0.0.16")->RefusedWith("bob", "bob-secret"), kNotChecked);
             // The owner, from an address with no failures, signs in at once,
             // and that clears the account's count for every address.
             EXPECT_TRUE(d.From("127.0.0.7")->SignsIn("bob", "bob-secret"));
             EXPECT_TRUE(d.From("127.0.0.6")->SignsIn("bob", "bob-secret"));
             EXPECT_TRUE(d.From("127.0.0.7")->SignsIn("ann", "ann-secret"));
         }},
        {"one typo does not keep an account's owner out while guessers lock it, nor does a "
         "typo her right password followed",
         [](Defences& d) {
             constexpr int32_t kWrong = sm::LoginFailed::kWrongPassword;
             auto lock = [&](const std::string& from) {
                 for (int i = 0; i < 6; ++i)
                     ASSERT_EQ(d.From(from)->RefusedWith("ann", "guess" + std::to_string(i)),
                               kWrong)
                         << i;
                 // Locked: the guesser's own next try is not checked.
                 ASSERT_EQ(d.From(from)->RefusedWith("ann", "ann-secret"),
                           sm::LoginFailed::kNotChecked);
             };
             ASSERT_EQ(d.From("127.0.0.23")->RefusedWith("ann", "typo"), kWrong);
             ASSERT_EQ(d.From("127.0.0.24")->RefusedWith("ann", "typo"), kWrong);
             ASSERT_TRUE(d.From("127.0.0.24")->SignsIn("ann", "ann-secret"));
             lock("127.0.0.25");
             EXPECT_TRUE(d.From("127.0.0.24")->SignsIn("ann", "ann-secret"))
                 << "a typo its right password followed";
             lock("127.0.0.26");
             EXPECT_TRUE(d.From("127.0.0.23")->SignsIn("ann", "ann-secret")) << "one typo";
         }},
        {"guesses at many names from one address lock that address, and its own right "
         "sign-in does not clear its count",
         [](Defences& d) {
             for (int i = 0; i < 5; ++i) {
                 auto guess = d.From("127.0.0.8")->SignIn("nobody" + std::to_string(i), "x");
                 ASSERT_TRUE(guess && std::holds_alternative<sm::LoginFailed>(*guess)) << i;
             }
             ASSERT_TRUE(d.From("127.0.0.8")->SignsIn("ann", "ann-secret"));
             // Ten free failures in all, and the eleventh starts the wait.
             for (int i = 5; i < 11; ++i) {
                 auto guess = d.From("127.0.0.8")->SignIn("nobody" + std::to_string(i), "x");
                 ASSERT_TRUE(guess && std::holds_alternative<sm::LoginFailed>(*guess)) << i;
             }
             EXPECT_EQ(d.From("127.0.0.8")->RefusedWith("ann", "ann-secret"),
                       sm::LoginFailed::kNotChecked);
             EXPECT_TRUE(d.From("127.0.0.9")->SignsIn("ann", "ann-secret"));
         }},
        {"before sign-in a frame larger than the longest sign-in is closed unanswered",
         [](Defences& d) {
             const std::string name(server::kMaxUserNameBytes, 'n');
             const std::string password(server::kMaxPasswordBytes, 'p');
             EXPECT_EQ(d.From("127.0.0.20")->RefusedWith(name, password),
                       sm::LoginFailed::kNoSuchUser)
                 << "the longest sign-in is answered";
             auto big = d.From("127.0.0.20");
             ASSERT_TRUE(big->Handshake());
             auto request = big->Next();
             ASSERT_TRUE(request && std::holds_alternative<sm::LoginRequest>(*request));
             big->Send(cm::LoginReply{std::get<sm::LoginRequest>(*request).requestNumber, name,
                                      password + "p"});
             EXPECT_FALSE(big->Next());
             EXPECT_TRUE(big->IsClosed());
         }},
        {"a reader that falls behind is dropped; the sender goes on",
         [](Defences& d) {
             auto slow = d.From("127.0.0.10", 4096);
             ASSERT_TRUE(slow->SignsIn("ann", "ann-secret"));
             auto loud = d.From("127.0.0.11");
             ASSERT_TRUE(loud->SignsIn("cat", "cat-secret"));
             loud->Drain();
             const std::string text = "x:>" + std::string(1000, 'a');
             // Far more than the reader's share and every socket buffer
             // between; the sender hears its own lines as it goes.
             for (int sent = 0; sent < 24000 && !loud->IsClosed();) {
                 for (int i = 0; i < 100; ++i, ++sent) loud->Send(cm::Chat{text});
                 ASSERT_TRUE(loud->WaitDrained(sent));
             }
             EXPECT_TRUE(slow->Closed());
         }},
        {"a full server turns the newest away, never a signed-in player",
         [](Defences& d) {
             // Connections of the attacks before may still be on their way
             // out: a place is tried until it is had.
             std::vector<std::unique_ptr<Probe>> players;
             for (const char* from : {"127.0.0.12", "127.0.0.13", "127.0.0.14"})
                 for (int i = 0; i < 4; ++i)
                     ASSERT_TRUE(PumpUntil([] {},
                                           [&] {
                                               auto p = d.From(from);
                                               if (!p->SignsIn("ann", "ann-secret")) return false;
                                               players.push_back(std::move(p));
                                               return true;
                                           }));
             EXPECT_FALSE(d.From("127.0.0.15")->Handshake());
             players.front()->Send(cm::Chat{"ann:>full house"});
             auto line = players.back()->Next();
             ASSERT_TRUE(line && std::holds_alternative<sm::Chat>(*line));
             EXPECT_EQ(std::get<sm::Chat>(*line).text, "ann:>full house");
         }},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.what);
        attack.run(*this);
        ExpectServing();
    }
}

std::string ReadAll(const fs::path& file);

// Frames not yet whole are bounded after sign-in too: one larger than any
// message a client sends closes its connection, and past a small share each
// connection's unfinished frame counts in the server's bound.
class FrameMemory : public Defences {
  public:
    std::string Config() const override {
        return Defences::Config() + "max_total_unfinished_mib = 1\n";
    }
    // A frame announcing `announced` bytes of which `sent` come.
    static std::vector<uint8_t> Unfinished(uint32_t announced, size_t sent) {
        std::vector<uint8_t> bytes(4 + sent, 'x');
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(announced >> (8 * i));
        return bytes;
    }
};

TEST_F(FrameMemory, UnfinishedFramesAfterSignInAreBoundedPerConnectionAndInAll) {
    const uint32_t kLargest = uint32_t(platform::net::kMaxFramePayload);
    auto over = From("127.0.0.3");
    ASSERT_TRUE(over->SignsIn("ann", "ann-secret"));
    over->SendBytes(Unfinished(kLargest + 1, 16));
    EXPECT_TRUE(over->Closed()) << "a frame past the largest message";

    // Under the bound a large frame waits for its end...
    auto within = From("127.0.0.4");
    ASSERT_TRUE(within->SignsIn("bob", "bob-secret"));
    within->SendBytes(Unfinished(kLargest, 256 * 1024));
    // ...and one that alone would pass the server's whole is closed.
    auto hog = From("127.0.0.5");
    ASSERT_TRUE(hog->SignsIn("ann", "ann-secret"));
    hog->SendBytes(Unfinished(kLargest, 1536 * 1024));
    EXPECT_TRUE(hog->Closed());
    EXPECT_FALSE(within->IsClosed());
    ExpectServing();
    EXPECT_NE(ReadAll(folder_ / "server.log").find("frames not yet whole pass the server's bound"),
              std::string::npos);
}

// A frame begun must be whole by a deadline from its start that grows with
// the length it announces: a connection whose frame stops part way is closed
// once its deadline passes, while one as long again has more time.
class StalledFrames : public FrameMemory {
  public:
    std::string Config() const override {
        return Defences::Config() + "frame_timeout_ms = 1000\nmin_frame_kib_per_s = 64\n";
    }
};

TEST_F(StalledFrames, AFrameThatStopsPartWayIsClosedByADeadlineItsLengthSets) {
    auto small = From("127.0.0.3");
    ASSERT_TRUE(small->SignsIn("ann", "ann-secret"));
    small->SendBytes(Unfinished(100, 10));
    // 320 KiB at 64 KiB/s: five seconds more than the small frame's one.
    const std::string said(320 * 1024, 'y');
    const auto large = platform::net::EncodeFrame(Encode(ClientMessage{cm::Chat{said}}));
    auto slow = From("127.0.0.4");
    ASSERT_TRUE(slow->SignsIn("bob", "bob-secret"));
    slow->SendBytes({large.begin(), large.begin() + 1000});
    EXPECT_TRUE(small->Closed()) << "a small frame stopped part way";
    slow->SendBytes({large.begin() + 1000, large.end()});
    auto line = slow->Next();
    ASSERT_TRUE(line && std::holds_alternative<sm::Chat>(*line)) << "a long frame's time";
    EXPECT_EQ(std::get<sm::Chat>(*line).text, "bob:>" + said.substr(0, 1024));
    // The next long frame that stops is closed too, when its own time is up.
    slow->SendBytes({large.begin(), large.begin() + 64 * 1024});
    EXPECT_TRUE(slow->Closed()) << "a long frame stopped part way";
    ExpectServing();
    EXPECT_NE(ReadAll(folder_ / "server.log").find("a frame begun was not whole in time"),
              std::string::npos);
}

// Connections that never sign in, in a crowd from many addresses: they hold
// at most three quarters of max_clients, and a newcomer sheds the oldest of
// them, never a signed-in player. The deadlines are long, so that only
// shedding closes a connection here.
class Crowds : public Defences {
  public:
    std::string Config() const override {
        return "handshake_timeout_ms = 60000\n"
               "sign_in_timeout_ms = 60000\n"
               "max_connections_per_address = 4\n"
               "max_clients = 12\n";
    }
};

TEST_F(Crowds, ANewcomerShedsTheOldestConnectionNotSignedIn) {
    auto player = From("127.0.0.21");
    ASSERT_TRUE(player->SignsIn("ann", "ann-secret"));
    std::vector<std::unique_ptr<Probe>> idle;  // oldest first; none has sent anything
    for (int i = 0; i < 12; ++i) {
        idle.push_back(From("127.0.1." + std::to_string(i + 1)));
        ASSERT_FALSE(idle.back()->IsClosed()) << i;
    }
    // Nine is the share of twelve: the first three made room for the last.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(idle[i]->Closed()) << i;
    for (int i = 3; i < 12; ++i) EXPECT_TRUE(idle[i]->SignsIn("cat", "cat-secret")) << i;
    // A flood of drops is one line as it starts and one with the count.
    const std::string shed = "shed for a newcomer: it had not signed in and there was no room";
    const auto end = Clock::now() + std::chrono::seconds(40);
    std::string log;
    while (Clock::now() < end &&
           log.find(shed + ": 2 more in the last 10 s") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        log = ReadAll(folder_ / "server.log");
    }
    EXPECT_NE(log.find(shed + ": 2 more in the last 10 s"), std::string::npos) << log;
    size_t lines = 0;
    for (size_t at = log.find("closed: " + shed); at != std::string::npos;
         at = log.find("closed: " + shed, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    player->Send(cm::Chat{"ann:>still in"});
    auto line = player->Next();
    ASSERT_TRUE(line && std::holds_alternative<sm::Chat>(*line));
    EXPECT_EQ(std::get<sm::Chat>(*line).text, "ann:>still in");
    ExpectServing();
}

// A crowd that keeps reconnecting from a few addresses sheds itself: a
// player's connection that has sent nothing yet, one that has just finished
// TLS and one that has sent a sign-in all outlast it.
class Reconnecting : public Defences {
  public:
    std::string Config() const override {
        return "handshake_timeout_ms = 60000\n"
               "sign_in_timeout_ms = 60000\n"
               "max_connections_per_address = 40\n"
               "max_clients = 12\n";
    }
};

TEST_F(Reconnecting, PlayersConnectionsAreNotShedForACrowdThatSentNothing) {
    std::vector<std::unique_ptr<Probe>> crowd;
    auto flood = [&](int n) {
        for (int i = 0; i < n; ++i) crowd.push_back(From(i % 2 ? "127.0.3.1" : "127.0.3.2"));
    };
    flood(9);                         // the whole share of those not signed in
    auto plain = From("127.0.0.31");  // sent nothing yet
    auto fresh = From("127.0.0.32");
    ASSERT_TRUE(fresh->Handshake());
    auto asked = From("127.0.0.33");
    ASSERT_EQ(asked->RefusedWith("bob", "typo"), sm::LoginFailed::kWrongPassword);
    flood(30);
    // The crowd's newest stand; the players' connections were never shed.
    EXPECT_TRUE(plain->SignsIn("ann", "ann-secret"));
    EXPECT_TRUE(fresh->SignsIn("cat", "cat-secret")) << "its TLS was lately finished";
    EXPECT_FALSE(asked->IsClosed());
    asked->Send(cm::LoginReply{asked->RequestNumber(), "bob", "bob-secret"});
    auto answer = asked->Next();
    EXPECT_TRUE(answer && std::holds_alternative<sm::LoginOk>(*answer));
}

// An address that keeps reconnecting while there is no room sheds no one:
// past a score of arrivals lately its newcomers are refused before any
// work and held unread, so the connections it already has keep their
// places and it cannot churn the server at the pace it reconnects.
TEST_F(Reconnecting, AnAddressThatKeepsReconnectingWhileFullShedsNoOne) {
    std::vector<std::unique_ptr<Probe>> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(From("127.0.3.1"));
    // The share (nine) filled, then each newcomer shed the oldest until the
    // address arrived too often: the places stay with the ones of then.
    EXPECT_TRUE(crowd[19]->SignsIn("ann", "ann-secret"));
    EXPECT_FALSE(crowd.back()->IsClosed()) << "held, not closed to come straight back";
    ExpectServing();
    EXPECT_NE(ReadAll(folder_ / "server.log")
                  .find("refused a connection from 127.0.3.1: it keeps reconnecting"),
              std::string::npos);
}

// Arrivals that sign in are no churn: a player who comes back again and
// again from one address while a crowd fills the room is neither held for
// reconnecting nor turned away as the one that arrives most often.
TEST_F(Reconnecting, APlayerWhoSignsInAgainAndAgainIsNotTakenForTheCrowd) {
    // Nine addresses, each arriving as seldom as the room frees: after each
    // of the player's sign-ins the room is full again.
    auto crowdFrom = [](int i) { return "127.0.3." + std::to_string(i % 9 + 1); };
    std::vector<std::unique_ptr<Probe>> crowd;
    for (int i = 0; i < 9; ++i) crowd.push_back(From(crowdFrom(i)));
    const char* names[] = {"ann", "bob", "cat"};
    for (int i = 0; i < 30; ++i) {
        const std::string name = names[i % 3];
        EXPECT_TRUE(From("127.0.0.40")->SignsIn(name, name + "-secret")) << i;
        crowd.push_back(From(crowdFrom(i)));
    }
}

// The limiter's count over time: each step is a wait, an attempt and its
// outcome.
TEST(FailureLimiter, FreeFailuresThenWaitsThatDoubleUpToTheCeiling) {
    using server::FailureLimiter;
    FailureLimiter limiter({3, std::chrono::seconds(1), std::chrono::seconds(4)});
    auto now = FailureLimiter::Clock::now();
    struct Step {
        int afterMs;
        bool mayTry;
        bool fails;
    };
    const Step steps[] = {
        {0, true, true},      {0, true, true},   {0, true, true},  // free
        {0, true, true},                                           // the first wait: 1 s
        {900, false, false},  {100, true, true},                   // then 2 s
        {1900, false, false}, {100, true, true},                   // then 4 s
        {4000, true, true},                                        // 4 s is the ceiling
        {3999, false, false}, {1, true, false},                    // a success forgets
        {0, true, true},
    };
    int i = 0;
    for (const auto& step : steps) {
        now += std::chrono::milliseconds(step.afterMs);
        ASSERT_EQ(limiter.Begin("k", now), step.mayTry) << "step " << i;
        if (step.mayTry) {
            if (step.fails)
                limiter.Failed("k", now);
            else
                limiter.Succeeded("k");
        }
        ++i;
    }
    // After a failure, attempts under way count against the free ones left.
    FailureLimiter crowd({3, std::chrono::seconds(1), std::chrono::seconds(4)});
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(crowd.Begin("a", now)) << "no failure yet";
    for (int i = 0; i < 10; ++i) crowd.Succeeded("a");
    ASSERT_TRUE(crowd.Begin("a", now));
    crowd.Failed("a", now);
    EXPECT_TRUE(crowd.Begin("a", now));
    EXPECT_TRUE(crowd.Begin("a", now));
    EXPECT_FALSE(crowd.Begin("a", now)) << "one failure and two under way use up three";
    crowd.Cancel("a");
    EXPECT_TRUE(crowd.Begin("a", now));
    EXPECT_TRUE(crowd.Begin("b", now)) << "keys are apart";
}

// Servers on one database hand each other their counts: the shared count
// and wait replace this server's, and a right password through another
// server clears them, while this server's attempts under way stay counted.
TEST(FailureLimiter, TheCountSharedThroughTheDatabaseBecomesThisServersOwn) {
    using server::FailureLimiter;
    using std::chrono::seconds;
    FailureLimiter limiter({3, seconds(1), seconds(4)});
    const auto now = FailureLimiter::Clock::now();
    limiter.Adopt("k", 4, now, now + seconds(2), now);
    EXPECT_FALSE(limiter.Begin("k", now + seconds(1))) << "the other server's wait";
    ASSERT_TRUE(limiter.Begin("k", now + seconds(2)));
    limiter.Adopt("k", 0, {}, {}, now + seconds(2));
    ASSERT_TRUE(limiter.Begin("k", now + seconds(2)));
    limiter.Failed("k", now + seconds(2));
    EXPECT_TRUE(limiter.Begin("k", now + seconds(2))) << "one failure, one under way";
    EXPECT_FALSE(limiter.Begin("k", now + seconds(2))) << "and a third would use up the free";
    limiter.Adopt("gone", 0, {}, {}, now);
    EXPECT_EQ(limiter.Keys(), 1u);
}

TEST(FailureLimiter, AnIPv6ClientIsCountedByItsSlash64) {
    EXPECT_EQ(server::AddressKey("2001:db8:1:2:aaaa::1"), server::AddressKey("2001:db8:1:2::9"));
    EXPECT_NE(server::AddressKey("2001:db8:1:2::1"), server::AddressKey("2001:db8:1:3::1"));
    EXPECT_EQ(server::AddressKey("::ffff:10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(server::AddressKey("10.0.0.1"), "10.0.0.1");
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The server's CPU time so far, user and system, in clock ticks.
long CpuTicks(pid_t pid) {
    std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

// Each connection is a descriptor: the server takes the hard open-file
// limit, says when max_clients cannot fit in it, waits at the limit for a
// descriptor to come free instead of spinning, and then serves again.
TEST(OpenFiles, TheServerTakesTheHardLimitWarnsAndWaitsAtItWithoutSpinning) {
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    // The sanitizer's runtime holds descriptors of its own and slows every
    // sign-in past the waits this count of descriptors is measured with.
    GTEST_SKIP() << "not measured under the address sanitizer";
#endif
#endif
    const fs::path folder = fs::temp_directory_path() / ("orvex-files-" + std::to_string(getpid()));
    fs::remove_all(folder);
    ServerProcess server(folder,
                         "max_clients = 1000\nmax_connections_per_address = 1000\n"
                         "handshake_timeout_ms = 120000\n");
    ASSERT_EQ(server.Tool({"add-user", "cat"}, "cat-secret\n"), 0);
    server.LogTo(folder / "server.log");
    server.LimitOpenFiles(40, 96);
    const uint16_t port = server.Start();
    ASSERT_NE(port, 0);
    const std::string limits = ReadAll("/proc/" + std::to_string(server.Pid()) + "/limits");
    EXPECT_NE(limits.find("Max open files            96                   96"), std::string::npos)
        << limits;
    EXPECT_NE(ReadAll(folder / "server.log").find("max_clients = 1000 cannot fit"),
              std::string::npos);

    asio::io_context io;
    std::vector<asio::ip::tcp::socket> held;
    for (int i = 0; i < 120; ++i) {
        asio::ip::tcp::socket socket(io);
        asio::error_code ec;
        socket.open(asio::ip::tcp::v4(), ec);
        socket.bind({asio::ip::make_address("127.0.0.30"), 0}, ec);
        socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        ASSERT_FALSE(ec) << i;
        held.push_back(std::move(socket));
    }
    ASSERT_TRUE(PumpUntil([] {},
                          [&] {
                              return ReadAll(folder / "server.log").find("out of open files") !=
                                     std::string::npos;
                          }));
    // A spinning accept loop burns a whole core; a waiting one next to none.
    const long before = CpuTicks(server.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long spent = CpuTicks(server.Pid()) - before;
    EXPECT_LT(spent, sysconf(_SC_CLK_TCK) / 2) << "ticks of CPU in 2 s at the limit";

    held.clear();
    std::unique_ptr<Probe> cat;
    EXPECT_TRUE(PumpUntil([] {},
                          [&] {
                              cat = std::make_unique<Probe>(port, "127.0.0.2");
                              return cat->SignsIn("cat", "cat-secret");
                          }));
    fs::remove_all(folder);
}

mode_t Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(DataFolder, TheServersFolderAndFilesAreItsOwnWhateverTheUmask) {
    const fs::path folder =
        fs::temp_directory_path() / ("orvex-data-" + std::to_string(getpid())) / "data";
    fs::remove_all(folder.parent_path());
    const mode_t old = ::umask(0);
    {
        ServerProcess server(folder.parent_path(), "database = data/server.db\n");
        EXPECT_EQ(server.Tool({"add-user", "ann"}, "ann-secret\n"), 0);
        // The running server holds its database open, -wal and -shm too.
        ASSERT_NE(server.Start(), 0);
        EXPECT_EQ(Mode(folder), 0700u);
        for (const char* file : {"server.db", "server.db-wal", "server.db-shm", "server.key"})
            if (fs::exists(folder / file)) {
                EXPECT_EQ(Mode(folder / file), 0600u) << file;
            }
        EXPECT_TRUE(fs::exists(folder / "server.db-wal"));
    }
    ::umask(old);
    fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace orvex::online
