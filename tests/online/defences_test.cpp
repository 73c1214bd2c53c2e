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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/messages.h"
#include "platform/net/frame_codec.h"
#include "server/failure_limiter.h"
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
        auto frame = platform::net::EncodeFrame(payload);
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
        if (!Handshake()) return std::nullopt;
        auto request = Next();
        if (!request || !std::holds_alternative<sm::LoginRequest>(*request)) return std::nullopt;
        Send(cm::LoginReply{std::get<sm::LoginRequest>(*request).requestNumber, name, password});
        return Next();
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
};

class Defences : public ::testing::Test {
  public:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("orvex-defences-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        server_ = std::make_unique<ServerProcess>(folder_,
                                                  "handshake_timeout_ms = 2000\n"
                                                  "sign_in_timeout_ms = 4000\n"
                                                  "max_connections_per_address = 4\n"
                                                  "max_clients = 12\n"
                                                  "max_queued_kib = 256\n");
        for (const char* name : {"ann", "bob", "cat"})
            ASSERT_EQ(server_->Tool({"add-user", name}, std::string(name) + "-secret\n"), 0);
        port_ = server_->Start();
        ASSERT_NE(port_, 0);
    }
    void TearDown() override {
        server_.reset();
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
        {"connections past the per-address cap are refused, the others stay",
         [](Defences& d) {
             std::vector<std::unique_ptr<Probe>> held;
             for (int i = 0; i < 4; ++i) {
                 held.push_back(d.From("127.0.0.5"));
                 ASSERT_TRUE(held.back()->Handshake()) << i;
             }
             auto fifth = d.From("127.0.0.5");
             EXPECT_FALSE(fifth->Handshake());
             held.pop_back();
             // A place freed is a place again, once the server has seen it go.
             EXPECT_TRUE(PumpUntil([] {}, [&] { return d.From("127.0.0.5")->Handshake(); }));
         }},
        {"wrong passwords over fresh connections lock the account, not the others",
         [](Defences& d) {
             // Five free failures, and the sixth starts the wait.
             for (int i = 0; i < 6; ++i) {
                 auto guess = d.From("127.0.0.6")->SignIn("bob", "guess" + std::to_string(i));
                 ASSERT_TRUE(guess && std::holds_alternative<sm::LoginFailed>(*guess)) << i;
             }
             EXPECT_FALSE(d.From("127.0.0.7")->SignsIn("bob", "bob-secret"))
                 << "bob waits, whoever asks and whatever the password";
             EXPECT_TRUE(d.From("127.0.0.7")->SignsIn("ann", "ann-secret"));
             // The wait passes, and the right password works again.
             EXPECT_TRUE(PumpUntil(
                 [] {}, [&] { return d.From("127.0.0.7")->SignsIn("bob", "bob-secret"); }));
         }},
        {"guesses at many names from one address lock that address",
         [](Defences& d) {
             // Ten free failures, and the eleventh starts the wait.
             for (int i = 0; i < 11; ++i) {
                 auto guess = d.From("127.0.0.8")->SignIn("nobody" + std::to_string(i), "x");
                 ASSERT_TRUE(guess && std::holds_alternative<sm::LoginFailed>(*guess)) << i;
             }
             EXPECT_FALSE(d.From("127.0.0.8")->SignsIn("ann", "ann-secret"));
             EXPECT_TRUE(d.From("127.0.0.9")->SignsIn("ann", "ann-secret"));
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
