// The queue of password checks, driven step by step: the hashing thread
// runs a check only when the test says, so what waits, what is dropped and
// what is refused can be seen exactly.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/messages.h"
#include "platform/net/frame_codec.h"
#include "server/password.h"
#include "server/server_core.h"
#include "server/sqlite_store.h"

namespace orvex::server {
namespace {

namespace sm = online::server_msg;
namespace cm = online::client_msg;

class RecordingLink : public Link {
  public:
    void Deliver(const Frame& frame) override {
        platform::net::FrameDecoder decoder;
        ASSERT_TRUE(decoder.Feed(*frame));
        while (auto payload = decoder.Next()) got.push_back(*online::DecodeServerMessage(*payload));
    }
    void Close() override { closed = true; }
    void SignedIn() override {}

    // The sign-in's answer so far: "ok", "wrong", "busy" (not checked, after
    // the line that says the server is busy), or "" while none came.
    std::string Answer() const {
        for (size_t i = 0; i < got.size(); ++i) {
            if (std::holds_alternative<sm::LoginOk>(got[i])) return "ok";
            if (auto* f = std::get_if<sm::LoginFailed>(&got[i])) {
                if (f->reason == sm::LoginFailed::kWrongPassword) return "wrong";
                const auto* line = i > 0 ? std::get_if<sm::Chat>(&got[i - 1]) : nullptr;
                if (f->reason == sm::LoginFailed::kNotChecked && line &&
                    line->text.find("busy") != std::string::npos)
                    return "busy";
                if (f->reason == sm::LoginFailed::kNotChecked && line &&
                    line->text.find("Too many sign-ins") != std::string::npos)
                    return "pace";
                return "other";
            }
        }
        return "";
    }

    std::vector<online::ServerMessage> got;
    bool closed = false;
};

// Hashing runs only when the test says; everything else at once.
class SteppedJobs : public CoreJobs {
  public:
    void Hash(std::function<void()> work) override { hashing.push_back(std::move(work)); }
    bool CheckPassword(const std::string& hash, const std::string& password) override {
        checked.push_back(password);
        return VerifyPassword(hash, password);
    }
    void Write(std::function<void()> work) override { work(); }
    void Core(std::function<void()> then) override { then(); }
    void After(std::chrono::milliseconds, std::function<void()>) override {}

    // Runs the oldest check handed to the pool.
    void HashOne() {
        ASSERT_FALSE(hashing.empty());
        auto work = std::move(hashing.front());
        hashing.pop_front();
        work();
    }

    std::deque<std::function<void()>> hashing;
    std::vector<std::string> checked;  // the passwords, in the order checked
};

class SignInQueue : public ::testing::Test {
  public:
    explicit SignInQueue(ServerConfig config = OneHashingThread()) : config_(config) {
        for (const char* name : {"ann", "bob", "cat"})
            store_.AddUser(name, HashPassword(std::string(name) + "-pw", {1, 8 * 1024}));
        for (int i = 0; i < 16; ++i)  // a household's accounts
            store_.AddUser("home" + std::to_string(i),
                           HashPassword("home-" + std::to_string(i), {1, 8 * 1024}));
    }

    // A connection from `address` that has asked to sign in.
    RecordingLink& SignIn(const std::string& address, const std::string& name,
                          const std::string& password) {
        auto link = std::make_shared<RecordingLink>();
        links_.push_back(link);
        const uint64_t id = links_.size();
        core_.Open(id, link, address, address + ":1");
        const auto& request = std::get<sm::LoginRequest>(link->got.at(0));
        core_.Receive(id, {online::Encode(cm::LoginReply{request.requestNumber, name, password})});
        ids_[link.get()] = id;
        return *link;
    }
    void Gone(RecordingLink& link) { core_.Closed(ids_.at(&link), "gone"); }

    static ServerConfig OneHashingThread() {
        ServerConfig c;
        c.hashThreads = 1;
        return c;
    }

    ServerConfig config_;
    SteppedJobs jobs_;
    SqliteStore store_{":memory:"};
    ServerCore core_{store_, config_, jobs_, [](const std::string&) {}};
    std::vector<std::shared_ptr<RecordingLink>> links_;
    std::map<RecordingLink*, uint64_t> ids_;
};

// Before any check has been timed, sixteen may wait per hashing thread; past
// that a sign-in is told at once that the server is busy, and the queue
// still drains in order.
TEST_F(SignInQueue, PastItsBoundASignInIsToldTheServerIsBusyAtOnce) {
    std::vector<RecordingLink*> accepted;
    for (int i = 0; i < 17; ++i)  // one being hashed, sixteen waiting
        accepted.push_back(i < 16 ? &SignIn("192.0.2." + std::to_string(i + 1),
                                            "home" + std::to_string(i), "home-" + std::to_string(i))
                                  : &SignIn("192.0.2.17", "ann", "ann-pw"));
    RecordingLink& late = SignIn("192.0.2.100", "bob", "bob-pw");
    EXPECT_EQ(late.Answer(), "busy");
    EXPECT_TRUE(late.closed);
    EXPECT_EQ(jobs_.hashing.size(), 1u);
    while (!jobs_.hashing.empty()) jobs_.HashOne();
    for (auto* link : accepted) EXPECT_EQ(link->Answer(), "ok");
    EXPECT_EQ(jobs_.checked.size(), 17u);
    // Drained, the queue takes sign-ins again.
    EXPECT_EQ(jobs_.hashing.size(), 0u);
    SignIn("192.0.2.101", "bob", "bob-pw");
    jobs_.HashOne();
    EXPECT_EQ(links_.back()->Answer(), "ok");
}

TEST_F(SignInQueue, ACheckWhoseConnectionHasGoneIsNeverHashed) {
    SignIn("192.0.2.1", "ann", "ann-pw");
    RecordingLink& leaves = SignIn("192.0.2.2", "bob", "bob-pw");
    RecordingLink& stays = SignIn("192.0.2.3", "cat", "cat-pw");
    Gone(leaves);
    while (!jobs_.hashing.empty()) jobs_.HashOne();
    EXPECT_EQ(jobs_.checked, (std::vector<std::string>{"ann-pw", "cat-pw"}));
    EXPECT_EQ(stays.Answer(), "ok");
    // Its attempt is over: its address and account sign in again at once.
    RecordingLink& back = SignIn("192.0.2.2", "bob", "bob-pw");
    jobs_.HashOne();
    EXPECT_EQ(back.Answer(), "ok");
}

// An address that failed lately, or has a sign-in under way, waits behind
// clean ones; when the queue is full, a sign-in from a clean address takes
// the place of the latest from another.
TEST_F(SignInQueue, CleanAddressesGoFirstAndTakeTheLastPlaceWhenFull) {
    SignIn("192.0.2.1", "ann", "ann-pw");   // hashed first: the thread was free
    std::vector<RecordingLink*> household;  // the first is clean, the rest wait on it
    for (int i = 0; i < 16; ++i)
        household.push_back(
            &SignIn("192.0.2.5", "home" + std::to_string(i), "home-" + std::to_string(i)));
    RecordingLink& player = SignIn("192.0.2.3", "bob", "bob-pw");
    EXPECT_EQ(household.back()->Answer(), "busy");
    EXPECT_EQ(player.Answer(), "");
    while (!jobs_.hashing.empty()) jobs_.HashOne();
    std::vector<std::string> order{"ann-pw", "home-0", "bob-pw"};
    for (int i = 1; i < 15; ++i) order.push_back("home-" + std::to_string(i));
    EXPECT_EQ(jobs_.checked, order);
    EXPECT_EQ(player.Answer(), "ok");
    for (int i = 0; i < 15; ++i) EXPECT_EQ(household[i]->Answer(), "ok") << i;
}

// Right sign-ins repeated too often are held back like failures, unhashed:
// one account looped from many addresses, or one address looping its
// accounts, cannot keep the hashing pool busy; everyone else goes on.
TEST_F(SignInQueue, RightSignInsRepeatedTooOftenAreHeldBackUnchecked) {
    auto signIn = [&](const std::string& address, const std::string& name,
                      const std::string& password) {
        RecordingLink& link = SignIn(address, name, password);
        while (!jobs_.hashing.empty()) jobs_.HashOne();
        return link.Answer();
    };
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(signIn("192.0.2." + std::to_string(i + 1), "ann", "ann-pw"), "ok") << i;
    const size_t hashed = jobs_.checked.size();
    EXPECT_EQ(signIn("192.0.2.99", "ann", "ann-pw"), "pace");
    EXPECT_TRUE(links_.back()->closed);
    EXPECT_EQ(jobs_.checked.size(), hashed) << "nothing hashed for it";
    EXPECT_EQ(signIn("192.0.2.99", "bob", "bob-pw"), "ok") << "the address is not held";

    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(signIn("198.51.100.1", "home" + std::to_string(i % 16),
                         "home-" + std::to_string(i % 16)),
                  "ok")
            << i;
    EXPECT_EQ(signIn("198.51.100.1", "cat", "cat-pw"), "pace");
    EXPECT_EQ(signIn("198.51.100.2", "cat", "cat-pw"), "ok") << "the account is not held";
}

// A check timed as the server starts sizes the queue before any sign-in
// is: a burst of players with a cheap hash is queued, not told "busy".
TEST_F(SignInQueue, AHashTimedAtTheStartSizesTheFirstBurstsQueue) {
    core_.HashTimed(std::chrono::milliseconds(1));
    std::vector<RecordingLink*> burst;
    for (int i = 0; i < 16; ++i)
        burst.push_back(&SignIn("192.0.2." + std::to_string(i + 1), "home" + std::to_string(i),
                                "home-" + std::to_string(i)));
    for (const char* name : {"ann", "bob", "cat"})
        burst.push_back(
            &SignIn(std::string("198.51.100.") + name[0], name, std::string(name) + "-pw"));
    for (auto* link : burst) EXPECT_EQ(link->Answer(), "");
    while (!jobs_.hashing.empty()) jobs_.HashOne();
    for (auto* link : burst) EXPECT_EQ(link->Answer(), "ok");
}

// Sign-ins under way count before any of them is checked: a crowd that
// sends an account's right password from many addresses at once cannot fill
// the queue ahead of the first count.
TEST_F(SignInQueue, RightSignInsUnderWayCountBeforeAnyIsChecked) {
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(SignIn("203.0.113." + std::to_string(i + 1), "ann", "ann-pw").Answer(), "") << i;
    EXPECT_EQ(SignIn("203.0.113.99", "ann", "ann-pw").Answer(), "pace");
    RecordingLink& player = SignIn("192.0.2.3", "bob", "bob-pw");
    EXPECT_EQ(player.Answer(), "") << "queued, not told the server is busy";
    while (!jobs_.hashing.empty()) jobs_.HashOne();
    EXPECT_EQ(player.Answer(), "ok");
    EXPECT_EQ(SignIn("203.0.113.99", "ann", "ann-pw").Answer(), "pace")
        << "once checked, the sixteen are counted as used";
}

// The queue is sized from the hash's own cost: look-ups that wait for a slow
// store are no reason to tell a burst of sign-ins that the server is busy.
class SlowStore : public SqliteStore {
  public:
    SlowStore() : SqliteStore(":memory:") {}
    std::optional<UserRecord> FindUser(const std::string& name) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return SqliteStore::FindUser(name);
    }
};

TEST(SignInQueueSize, ItIsSizedFromTheHashNotFromWaitingForTheStore) {
    SlowStore store;
    // Each its own account: one account's many sign-ins at once are held
    // back on their own.
    for (int i = 0; i <= 100; ++i)
        store.AddUser("user" + std::to_string(i), HashPassword("pw", {1, 8 * 1024}));
    ServerConfig config;
    config.hashThreads = 1;
    SteppedJobs jobs;
    ServerCore core(store, config, jobs, [](const std::string&) {});
    std::vector<std::shared_ptr<RecordingLink>> links;
    auto signIn = [&](int i) {
        auto link = std::make_shared<RecordingLink>();
        links.push_back(link);
        const uint64_t id = links.size();
        const std::string address =
            "10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        core.Open(id, link, address, address + ":1");
        const auto& request = std::get<sm::LoginRequest>(link->got.at(0));
        core.Receive(id, {online::Encode(cm::LoginReply{request.requestNumber,
                                                        "user" + std::to_string(i), "pw"})});
    };
    signIn(0);
    jobs.HashOne();  // timed: 200 ms of look-up, next to nothing of hash
    ASSERT_EQ(links[0]->Answer(), "ok");
    // Forty would pass a queue sized from 200 ms a check (8 s of them).
    for (int i = 1; i <= 100; ++i) signIn(i);
    for (size_t i = 1; i < links.size(); ++i) EXPECT_EQ(links[i]->Answer(), "") << i;
}

// One account's signed-in connections are bounded: its newest sign-in
// closes its oldest, and nobody else's. A signed-in connection idle past the
// limit is closed unless its user holds a game; one heard lately stays.
class AccountPlaces : public SignInQueue {
  public:
    static ServerConfig Config() {
        ServerConfig c = OneHashingThread();
        c.maxPerAccount = 2;
        c.idleMs = 2000;
        return c;
    }
    AccountPlaces() : SignInQueue(Config()) {}
    RecordingLink& SignedIn(const std::string& address, const std::string& name) {
        RecordingLink& link = SignIn(address, name, name + "-pw");
        while (!jobs_.hashing.empty()) jobs_.HashOne();
        EXPECT_EQ(link.Answer(), "ok");
        return link;
    }
    void Say(RecordingLink& link, const std::string& text) {
        core_.Receive(ids_.at(&link), {online::Encode(cm::Chat{text})});
    }
};

TEST_F(AccountPlaces, AnAccountsNewestSignInClosesItsOldestPastItsShare) {
    RecordingLink& first = SignedIn("192.0.2.1", "ann");
    RecordingLink& second = SignedIn("192.0.2.2", "ann");
    RecordingLink& bob = SignedIn("192.0.2.1", "bob");
    EXPECT_FALSE(first.closed);
    RecordingLink& third = SignedIn("192.0.2.3", "ann");
    EXPECT_TRUE(first.closed);
    EXPECT_FALSE(second.closed);
    EXPECT_FALSE(third.closed);
    EXPECT_FALSE(bob.closed);
    RecordingLink& fourth = SignedIn("192.0.2.4", "ann");
    EXPECT_TRUE(second.closed);
    EXPECT_FALSE(third.closed || fourth.closed || bob.closed);
}

// Update requests read the store: one user's are paced, and what is past
// the pace is dropped (the client asks again); a chunk past the file's end
// is answered with no bytes rather than not at all.
TEST_F(AccountPlaces, UpdateRequestsArePacedAndAChunkPastTheEndIsAnswered) {
    store_.PublishUpdate({1, 7, std::vector<uint8_t>(100, 0xab)});
    RecordingLink& ann = SignedIn("192.0.2.1", "ann");
    const int32_t user = std::get<sm::LoginOk>(ann.got.back()).userId;
    auto chunks = [&] {
        std::vector<sm::DownloadChunk> out;
        for (const auto& m : ann.got)
            if (auto* c = std::get_if<sm::DownloadChunk>(&m)) out.push_back(*c);
        return out;
    };
    core_.Receive(ids_.at(&ann), {online::Encode(cm::RequestChunk{user, 1, 4096})});
    ASSERT_EQ(chunks().size(), 1u);
    EXPECT_EQ(chunks()[0].offset, 4096);
    EXPECT_TRUE(chunks()[0].bytes.empty());
    std::vector<std::vector<uint8_t>> many;
    for (int i = 0; i < 1000; ++i) many.push_back(online::Encode(cm::RequestChunk{user, 1, 0}));
    core_.Receive(ids_.at(&ann), many);
    // A burst of forty, and the few the pace gives back meanwhile.
    EXPECT_GE(chunks().size(), 40u);
    EXPECT_LT(chunks().size(), 200u);
    EXPECT_FALSE(ann.closed);
}

TEST_F(AccountPlaces, ASignedInConnectionIdlePastTheLimitIsClosed) {
    RecordingLink& quiet = SignedIn("192.0.2.1", "ann");
    RecordingLink& talker = SignedIn("192.0.2.2", "bob");
    core_.Tick();
    EXPECT_FALSE(quiet.closed) << "not idle yet";
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    Say(talker, "bob:>here");
    core_.Tick();
    EXPECT_TRUE(quiet.closed);
    EXPECT_FALSE(talker.closed);
}

}  // namespace
}  // namespace orvex::server
