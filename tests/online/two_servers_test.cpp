// Two orvex-server processes on one PostgreSQL database serve one
// community: accounts and games are the database's, chat crosses between
// the servers, a game held through one is refused through the other, and a
// server killed mid-game loses nothing it acknowledged. The operator's
// mini-game starts run on both, and failed sign-ins count on both.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "online/messages.h"
#include "raw_client.h"
#include "server/pg_store.h"
#include "server_process.h"
#include "store_choice.h"

namespace orvex::online {
namespace {

namespace fs = std::filesystem;
namespace sm = server_msg;
namespace cm = client_msg;
using server_test::RawClient;
using server_test::ServerProcess;

// The next message of that kind; others (chat, mostly) pass by.
template <class T>
std::optional<T> Await(RawClient& client) {
    for (int i = 0; i < 200; ++i) {
        auto m = client.Next();
        if (!m) return std::nullopt;
        if (std::holds_alternative<T>(*m)) return std::get<T>(*m);
    }
    return std::nullopt;
}

class TwoServers : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("orvex-two-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        std::string failure;
        const std::string store =
            server_test::StoreLines(server_test::StoreChoice::Postgresql, failure);
        ASSERT_EQ(failure, "");
        a_ = std::make_unique<ServerProcess>(folder_ / "a", store);
        b_ = std::make_unique<ServerProcess>(folder_ / "b", store);
        ASSERT_EQ(a_->Tool({"init"}), 0);
        // Each server's tools write to the one community.
        ASSERT_EQ(a_->Tool({"add-user", "ann"}, "ann-secret\n"), 0);
        ASSERT_EQ(b_->Tool({"add-user", "bob"}, "bob-secret\n"), 0);
        ASSERT_EQ(a_->Tool({"add-arcade", "Pier"}), 0);
        const fs::path package = folder_ / "club.oxd";
        std::ofstream(package) << "package";
        ASSERT_EQ(b_->Tool({"add-game", "1", package.string()}), 0);
        const fs::path state = folder_ / "challenge.bin";
        std::ofstream(state) << "challenge state";
        ASSERT_EQ(b_->Tool({"set-challenge", "1", package.string(), "--state", state.string()}), 0);
        // A failure an hour and more old, for the servers to forget.
        const std::string connection = store.substr(store.find("postgresql = ") + 13);
        connection_ = connection.substr(0, connection.find('\n'));
        store_ = std::make_unique<server::PgStore>(connection_);
        store_->AddSignInFailure(kOldFailure, 1000, 0);
        a_->LogTo(folder_ / "a.log");
        portA_ = a_->Start();
        portB_ = b_->Start();
        ASSERT_NE(portA_, 0);
        ASSERT_NE(portB_, 0);
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
        fs::remove_all(folder_);
    }

    static sm::TakeOverGame Take(RawClient& client, int32_t userId) {
        client.Send(cm::RequestGameStart{userId, 1, 1});
        return Await<sm::TakeOverGame>(client).value_or(sm::TakeOverGame{});
    }

    // The answer to one sign-in on a fresh connection to `port`.
    static std::optional<ServerMessage> SignIn(uint16_t port, const std::string& name,
                                               const std::string& password) {
        RawClient client(port);
        auto request = Await<sm::LoginRequest>(client);
        if (!request) return std::nullopt;
        client.Send(cm::LoginReply{request->requestNumber, name, password});
        // A refusal may come after a chat line that says why.
        auto answer = client.Next();
        while (answer && std::holds_alternative<sm::Chat>(*answer)) answer = client.Next();
        return answer;
    }
    static bool Refused(const std::optional<ServerMessage>& answer) {
        return answer && std::holds_alternative<sm::LoginFailed>(*answer);
    }
    static bool Accepted(const std::optional<ServerMessage>& answer) {
        return answer && std::holds_alternative<sm::LoginOk>(*answer);
    }

    static constexpr const char* kOldFailure = "address 192.0.2.1";
    // One statement on a connection of the test's own; its first value.
    std::string Query(const std::string& sql) const {
        PGconn* db = PQconnectdb(connection_.c_str());
        PGresult* r = PQexec(db, sql.c_str());
        std::string value = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        PQfinish(db);
        return value;
    }

    // The next chat line that reads `text`, others passing by.
    static bool Hears(RawClient& client, const std::string& text) {
        for (int i = 0; i < 50; ++i) {
            auto line = Await<sm::Chat>(client);
            if (!line) return false;
            if (line->text == text) return true;
        }
        return false;
    }

    fs::path folder_;
    std::string connection_;
    std::unique_ptr<server::PgStore> store_;
    std::unique_ptr<ServerProcess> a_, b_;
    uint16_t portA_ = 0, portB_ = 0;
};

TEST_F(TwoServers, ChatCrossesAndAGameHeldThroughOneIsRefusedThroughTheOther) {
    RawClient ann(portA_), bob(portB_);
    const int32_t annId = ann.SignIn("ann", "ann-secret");
    const int32_t bobId = bob.SignIn("bob", "bob-secret");

    ann.Send(cm::Chat{"hello from a"});
    auto heard = Await<sm::Chat>(bob);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text, "ann:>hello from a");
    // Any bytes a client sends cross as they are.
    const std::string odd = std::string("caf\xe9 \x01 ") + "' ; --";
    bob.Send(cm::Chat{odd});
    heard = Await<sm::Chat>(ann);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text, "ann:>hello from a") << "its own line, from its own server";
    heard = Await<sm::Chat>(ann);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text, "bob:>" + odd);

    std::vector<uint8_t> left(4000);
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint8_t>(i * 13);
    EXPECT_EQ(Take(ann, annId).status, 1);
    EXPECT_EQ(Take(bob, bobId).status, 0) << "held through the other server";
    bob.Send(cm::RequestArcadeInfo{bobId, 1});
    auto listed = Await<sm::ArcadeGames>(bob);
    ASSERT_TRUE(listed && listed->games.size() == 1);
    EXPECT_EQ(listed->games[0].status, 0) << "listed as being played";

    ann.Send(cm::GameState{annId, 1, 1, static_cast<int32_t>(left.size()) - 1, Deflate(left)});
    ASSERT_TRUE(Await<sm::GameEnd>(ann));
    auto taken = Take(bob, bobId);
    EXPECT_EQ(taken.status, 1) << "ann's upload let the game go";
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), left);
    EXPECT_EQ(Take(ann, annId).status, 0) << "now bob holds it";

    // The operator's start, taken from the database by one server, runs on
    // both.
    ann.Send(cm::MiniGamesEnable{annId, 1});
    bob.Send(cm::MiniGamesEnable{bobId, 1});
    ASSERT_EQ(a_->Tool({"start-mini-game", "spin"}), 0);
    EXPECT_TRUE(Await<sm::StartSpin>(ann));
    EXPECT_TRUE(Await<sm::StartSpin>(bob));
}

TEST_F(TwoServers, AServerKilledMidGameLosesNoAcknowledgedWrite) {
    RawClient ann(portA_);
    const int32_t annId = ann.SignIn("ann", "ann-secret");

    std::vector<uint8_t> left(2000);
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint8_t>(i % 199);
    ASSERT_EQ(Take(ann, annId).status, 1);
    ann.Send(cm::GameState{annId, 1, 1, static_cast<int32_t>(left.size()) - 1, Deflate(left)});
    ASSERT_TRUE(Await<sm::GameEnd>(ann)) << "the state is acknowledged";
    ann.Send(cm::RequestChallengeStart{annId, 1});
    ASSERT_TRUE(Await<sm::ChallengeStart>(ann));
    ann.Send(cm::ChallengeTotal{annId, 1, Currency{25000}});
    ASSERT_TRUE(Await<sm::ChallengeEnd>(ann)) << "the score is acknowledged";
    // Ann plays on, then her server dies under her.
    ASSERT_EQ(Take(ann, annId).status, 1);
    ann.Send(cm::CoinIn{annId, 1, 1, 100});
    a_->Kill();

    RawClient bob(portB_);
    const int32_t bobId = bob.SignIn("bob", "bob-secret");
    // The dead server's hold goes with its database connection.
    sm::TakeOverGame taken;
    for (int i = 0; i < 100 && (taken = Take(bob, bobId)).status == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(taken.status, 1);
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), left);
    bob.Send(cm::RequestChallengeDetails{bobId, 1});
    auto details = Await<sm::ChallengeDetails>(bob);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->highScores[0].name, "ann");
    EXPECT_EQ(details->highScores[0].score, Currency{25000});

    // Ann comes back through the server that lives, account and all.
    RawClient again(portB_);
    EXPECT_EQ(again.SignIn("ann", "ann-secret"), annId);
}

TEST_F(TwoServers, FailedSignInsOnOneServerHoldTheAccountOnTheOther) {
    // Five free failures through a, and the sixth starts the wait.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Refused(SignIn(portA_, "bob", "guess" + std::to_string(i)))) << i;
    auto waits = SignIn(portB_, "bob", "bob-secret");
    ASSERT_TRUE(Refused(waits)) << "b makes bob wait, from the address that failed";
    EXPECT_EQ(std::get<sm::LoginFailed>(*waits).reason, sm::LoginFailed::kNotChecked);
    EXPECT_TRUE(Accepted(SignIn(portB_, "ann", "ann-secret"))) << "the others sign in";
    // The wait passes, on either server, and the right password works.
    bool in = false;
    for (int i = 0; i < 200 && !(in = Accepted(SignIn(portB_, "bob", "bob-secret"))); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(in);
    // That cleared the account's count for both: its free failures are free
    // again (four of them: the address has used six of its ten).
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Refused(SignIn(portB_, "bob", "again" + std::to_string(i)))) << i;
    EXPECT_TRUE(Accepted(SignIn(portA_, "bob", "bob-secret")));

    // The failure left an hour and more ago is trimmed by the servers.
    bool trimmed = false;
    for (int i = 0; i < 300 && !(trimmed = store_->FindSignInFailures({kOldFailure}, 0).empty());
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(trimmed);
}

// A server that cannot listen for a while (its connection ended, the
// database refusing new ones) hears what was said meanwhile once it
// listens again, and hears it once.
TEST_F(TwoServers, ALineSaidWhileAServerCannotListenCrossesWhenItListensAgain) {
    RawClient ann(portA_), bob(portB_);
    ann.SignIn("ann", "ann-secret");
    bob.SignIn("bob", "bob-secret");
    ann.Send(cm::Chat{"before"});
    ASSERT_TRUE(Hears(bob, "ann:>before"));

    // From another database: a database's own connections cannot shut it.
    const std::string database = Query("SELECT current_database()");
    std::string elsewhere = connection_;
    elsewhere.replace(elsewhere.find("dbname=" + database), 7 + database.size(), "dbname=postgres");
    PGconn* admin = PQconnectdb(elsewhere.c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
    auto run = [&](const std::string& sql) {
        PGresult* r = PQexec(admin, sql.c_str());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(run("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS false"));
    ASSERT_TRUE(
        run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE query = 'LISTEN orvex' AND datname = '" +
            database + "'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Said through a server whose own connections live on.
    ann.Send(cm::Chat{"while bob's server could not listen"});
    ann.Pump();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(run("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS true"));
    PQfinish(admin);

    EXPECT_TRUE(Hears(bob, "ann:>while bob's server could not listen"));
    ann.Send(cm::Chat{"after"});
    auto next = Await<sm::Chat>(bob);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "ann:>after") << "the line missed is told once";
}

// A restart of the database ends every server's connection while the
// servers and their players live on: a game held through one server stays
// held, its state is kept, a start asked for meanwhile is answered, chat
// crosses again; a hold that is truly gone is told to its player.
TEST_F(TwoServers, AHeldGameOutlivesADatabaseRestart) {
    RawClient ann(portA_), bob(portB_);
    const int32_t annId = ann.SignIn("ann", "ann-secret");
    const int32_t bobId = bob.SignIn("bob", "bob-secret");
    ASSERT_EQ(Take(ann, annId).status, 1);

    auto& cluster = server_test::PostgresCluster::Get();
    ASSERT_TRUE(cluster.Stop());
    bob.Send(cm::RequestGameStart{bobId, 1, 1});
    auto refused = Await<sm::TakeOverGame>(bob);
    ASSERT_TRUE(refused) << "a start the database cannot hand over is answered";
    EXPECT_EQ(refused->status, 0);
    ann.Send(cm::Chat{"said while the database was away"});
    ann.Pump();
    // A few of the servers' ticks find the database away.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_TRUE(cluster.Start());
    // What was said meanwhile crosses once the database is back, and so
    // does what is said after.
    EXPECT_TRUE(Hears(bob, "ann:>said while the database was away"));
    ann.Send(cm::Chat{"back again"});
    ann.Pump();
    EXPECT_TRUE(Hears(bob, "ann:>back again"));

    // However often bob asks through the other server, the game stays ann's.
    for (int i = 0; i < 15; ++i) {
        bob.Send(cm::RequestGameStart{bobId, 1, 1});
        auto answer = Await<sm::TakeOverGame>(bob);
        ASSERT_TRUE(answer) << i;
        ASSERT_EQ(answer->status, 0) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Ann's server took her hold back on its new connection.
    bool retaken = false;
    for (int i = 0; i < 100 && !retaken; ++i) {
        retaken = Query(
                      "SELECT holder_start > pg_postmaster_start_time() FROM games WHERE id = "
                      "1") == "t";
        if (!retaken) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(retaken);

    std::vector<uint8_t> left(3000);
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint8_t>(i * 7);
    ann.Send(cm::GameState{annId, 1, 1, static_cast<int32_t>(left.size()) - 1, Deflate(left)});
    ASSERT_TRUE(Await<sm::GameEnd>(ann)) << "her state is kept";
    auto taken = Take(bob, bobId);
    ASSERT_EQ(taken.status, 1);
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), left);

    // Bob's hold vanishes behind his server's back: he is told, and his
    // game ends.
    Query("UPDATE games SET holder = NULL WHERE id = 1");
    std::optional<ServerMessage> told;
    for (int i = 0; i < 10 && !(told && std::holds_alternative<sm::GameEnd>(*told)); ++i) {
        if ((told = bob.Next()) && std::holds_alternative<sm::Chat>(*told))
            EXPECT_NE(std::get<sm::Chat>(*told).text.find("no longer yours"), std::string::npos);
    }
    ASSERT_TRUE(told && std::holds_alternative<sm::GameEnd>(*told));

    // What each tick found wrong was logged once, and again only when it
    // changed; the log shows them with their times.
    std::ifstream log(folder_ / "a.log");
    std::vector<std::string> reads;
    for (std::string line; std::getline(log, line);)
        if (line.find("orvex-server: mini-games could not be read") != std::string::npos)
            reads.push_back(line.substr(line.find(' ')));
    EXPECT_FALSE(reads.empty());
    EXPECT_EQ(std::adjacent_find(reads.begin(), reads.end()), reads.end()) << reads.size();
}

}  // namespace
}  // namespace orvex::online
