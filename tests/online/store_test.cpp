// Each store, SQLite and PostgreSQL, keeps the same things the same way:
// the shared game's hand-over, values that look like SQL, bytes of every
// value, and the notices each handed out once.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "server/pg_store.h"
#include "server/sqlite_store.h"
#include "store_choice.h"

namespace orvex::server {
namespace {

namespace fs = std::filesystem;
using server_test::StoreChoice;

class StoreTest : public ::testing::TestWithParam<StoreChoice> {
  protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        folder_ =
            fs::temp_directory_path() / ("orvex-store-" + std::to_string(getpid()) + "-" + test);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (GetParam() == StoreChoice::Postgresql) {
            auto& cluster = server_test::PostgresCluster::Get();
            ASSERT_EQ(cluster.Failure(), "");
            connection_ = cluster.NewDatabase();
            ASSERT_NE(connection_, "");
        }
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Another store object on the same data: another server's, or this
    // server's after a restart.
    std::unique_ptr<Store> Open() {
        if (GetParam() == StoreChoice::Sqlite)
            return std::make_unique<SqliteStore>(folder_ / "store.db");
        return std::make_unique<PgStore>(connection_);
    }

    static int32_t AddGame(Store& store) {
        const int32_t arcade = store.AddArcade({0, "Pier", "Host", 0, {}});
        GameRecord g;
        g.arcadeId = arcade;
        g.machineName = g.layoutName = "club";
        g.state = {1, 2, 3};
        return store.AddGame(g);
    }

    fs::path folder_;
    std::string connection_;
};

INSTANTIATE_TEST_SUITE_P(Store, StoreTest, ::testing::Values(server_test::kTestedStore),
                         server_test::StoreName);

TEST_P(StoreTest, TheHandOverRefusesAHeldGameAndTheStateGoesWithTheRelease) {
    auto store = Open();
    const int32_t game = AddGame(*store);
    const int32_t arcade = store->Arcades()[0].id;

    EXPECT_TRUE(store->TakeGame(game, 1, 46000.5));
    EXPECT_FALSE(store->TakeGame(game, 2, 46000.6)) << "held by session 1";
    EXPECT_TRUE(store->TakeGame(game, 1, 46000.7)) << "its holder asks again";
    EXPECT_TRUE(store->FindGame(arcade, game)->held);
    EXPECT_FALSE(store->TakeGame(game + 100, 2, 46000.8)) << "no such game";

    const std::vector<uint8_t> state = {0, 0xff, '\\', '\'', 0, 'x'};
    EXPECT_FALSE(store->SaveGameState(game, 2, state)) << "only the holder's state is kept";
    EXPECT_EQ(store->FindGame(arcade, game)->state, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(store->SaveGameState(game, 1, state));
    auto saved = store->FindGame(arcade, game);
    EXPECT_EQ(saved->state, state);
    EXPECT_FALSE(saved->held) << "the save let the game go";
    EXPECT_EQ(saved->timesPlayed, 2);
    EXPECT_DOUBLE_EQ(saved->lastPlayed, 46000.7);

    EXPECT_TRUE(store->TakeGame(game, 2, 46001.0));
    store->ReleaseGame(game, 1);  // not its holder: nothing changes
    EXPECT_TRUE(store->Games(arcade)[0].held);
    store->ReleaseGame(game, 2);
    EXPECT_FALSE(store->Games(arcade)[0].held);

    // A server that goes lets its games go: once it is gone, the next
    // server (or the same one started again) takes them.
    EXPECT_TRUE(store->TakeGame(game, 3, 46002.0));
    auto other = Open();
    if (GetParam() == StoreChoice::Postgresql) {
        EXPECT_FALSE(other->TakeGame(game, 3, 46002.1)) << "the same number on another server";
    }
    store.reset();
    bool taken = false;
    for (int i = 0; i < 500 && !(taken = other->TakeGame(game, 3, 46002.2)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(taken);
}

TEST_P(StoreTest, ValuesThatLookLikeSqlAndEveryByteComeBackAsTheyWent) {
    auto store = Open();
    const std::string name = "o'brien\"; DROP TABLE users; --";
    const int32_t id = store->AddUser(name, "$argon2id$v=19$m=8,t=1,p=1$x$y");
    EXPECT_THROW(store->AddUser(name, "again"), StoreError) << "names are unique";
    auto user = store->FindUser(name);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, id);
    EXPECT_FALSE(store->FindUser("o'brien"));
    EXPECT_FALSE(store->FindUser("' OR '1'='1"));
    EXPECT_EQ(store->Users().size(), 1u);

    std::vector<uint8_t> picture(300);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i);
    const int32_t arcade = store->AddArcade({0, "Pier's; --", "Host", 4, picture});
    EXPECT_EQ(store->FindArcade(arcade)->picture, picture);
    EXPECT_EQ(store->FindArcade(arcade)->name, "Pier's; --");

    ChallengeRecord c;
    c.arcadeId = arcade;
    c.machineName = "first";
    c.roms[0] = {"p'1", "s1", "NULL"};
    c.state = picture;
    c.endTime = 46100.25;
    store->SetChallenge(c);
    c.machineName = "second";  // a new challenge replaces the old
    store->SetChallenge(c);
    auto read = store->FindChallenge(arcade);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->machineName, "second");
    EXPECT_EQ(read->roms[0].program, "p'1");
    EXPECT_EQ(read->state, picture);
    EXPECT_DOUBLE_EQ(read->endTime, 46100.25);

    for (int64_t score : {300, 900, 100, 900}) store->AddScore(arcade, name, {score});
    auto scores = store->HighScores(arcade);
    ASSERT_EQ(scores.size(), 4u);
    EXPECT_EQ(scores[0].score.units, 900);
    EXPECT_EQ(scores[3].score.units, 100);
    EXPECT_EQ(scores[0].name, name);

    store->PublishUpdate({2, 7, picture});
    store->PublishUpdate({2, 8, {9}});
    EXPECT_EQ(store->UpdateInfo(2)->version, 8);
    EXPECT_EQ(store->UpdateChunk(2, 0, 16384), std::vector<uint8_t>{9});

    store->AddGift({0, id, 0, online::Currency{500}});
    store->AddGift({0, id, 1, online::Currency{250}});
    EXPECT_THROW(store->AddGift({0, id + 50, 0, online::Currency{1}}), StoreError);
    EXPECT_EQ(store->FindUser(name)->playCash.units, 750);
    const int32_t other = store->AddUser("other", "hash");
    store->AddGift({0, other, 0, online::Currency{1}});
    auto gifts = store->TakeGifts({id, id + 1000});
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_EQ(gifts[0].amount.units, 500);
    EXPECT_EQ(gifts[1].kind, 1);
    EXPECT_TRUE(store->TakeGifts({id}).empty()) << "each handed out once";
    EXPECT_EQ(store->TakeGifts({id, other}).size(), 1u) << "the other user's waited";

    store->RequestMiniGameStart("raffle");
    store->RequestMiniGameStart("bingo");
    EXPECT_EQ(store->TakeMiniGameStarts(), (std::vector<std::string>{"raffle", "bingo"}));
    EXPECT_TRUE(store->TakeMiniGameStarts().empty());

    EXPECT_TRUE(store->RemoveUser(id));
    EXPECT_FALSE(store->RemoveUser(id));
    EXPECT_TRUE(store->RemoveArcade(arcade));
    EXPECT_FALSE(store->FindChallenge(arcade)) << "the arcade's challenge goes with it";
}

// Failed sign-ins kept for every server on the database: each server's
// failure adds to one count, the longest wait holds, a key quiet for the
// forgetting time counts from none again, one server at a time takes a
// waiting key's next attempt, and trimming keeps only the rows still of use.
// A published file is offered by its size and hash and sent chunk by
// chunk, each chunk read on its own; a republished file is hashed anew.
TEST_P(StoreTest, AnUpdateFileIsReadChunkByChunkWithTheHashOfItsPublishing) {
    auto store = Open();
    std::vector<uint8_t> file(40000);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 31 + i / 256);
    store->PublishUpdate({2, 7, file});
    auto info = store->UpdateInfo(2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 7);
    EXPECT_EQ(info->size, 40000);
    EXPECT_EQ(info->sha256, online::Sha256(file));
    EXPECT_FALSE(store->UpdateInfo(1)) << "nothing published of that kind";

    struct Read {
        int64_t offset;
        int32_t length;
        size_t from, to;  // the file's bytes expected; from == to: none
    };
    const Read reads[] = {
        {0, 16384, 0, 16384},
        {16384, 16384, 16384, 32768},
        {32768, 16384, 32768, 40000},
        {39999, 16384, 39999, 40000},
        {40000, 16384, 0, 0},
        {-1, 16384, 0, 0},
        {100, 0, 0, 0},
    };
    for (const auto& r : reads)
        EXPECT_EQ(store->UpdateChunk(2, r.offset, r.length),
                  std::vector<uint8_t>(file.begin() + long(r.from), file.begin() + long(r.to)))
            << r.offset << " " << r.length;
    EXPECT_TRUE(store->UpdateChunk(3, 0, 16384).empty());

    const std::vector<uint8_t> smaller(10, 0x5A);
    Open()->PublishUpdate({2, 8, smaller});
    info = store->UpdateInfo(2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 10);
    EXPECT_EQ(info->sha256, online::Sha256(smaller));
    EXPECT_EQ(store->UpdateChunk(2, 0, 16384), smaller);
}

TEST_P(StoreTest, SignInFailuresAreOneCountForEveryServerAndOldOnesAreTrimmed) {
    auto a = Open();
    auto b = Open();
    const int64_t t0 = 1'800'000'000'000;  // milliseconds since 1970
    const int64_t hour = 3'600'000;
    const std::string bob = "account bob", odd = "account o'b\"{,}\\ --";
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(a->AddSignInFailure(bob, t0 + i, t0 - hour), i);
    EXPECT_EQ(b->AddSignInFailure(bob, t0 + 4, t0 - hour), 4) << "the other server's count";
    EXPECT_EQ(b->AddSignInFailure(odd, t0 + 4, t0 - hour), 1);
    a->HoldSignIns(bob, t0 + 5000);
    b->HoldSignIns(bob, t0 + 1000);
    b->HoldSignIns("account nobody", t0 + 9000);

    auto found = b->FindSignInFailures({bob, odd, "address 10.0.0.1", "account nobody"}, t0 - hour);
    ASSERT_EQ(found.size(), 2u) << "a hold alone makes no row";
    EXPECT_EQ(found[bob].failures, 4);
    EXPECT_EQ(found[bob].lastFailure, t0 + 4);
    EXPECT_EQ(found[bob].waitUntil, t0 + 5000) << "the longer wait holds";
    EXPECT_EQ(found[odd].failures, 1);
    // Once the wait is over, one server takes the next attempt.
    EXPECT_FALSE(a->ClaimSignIn(bob, t0 + 4999, t0 + 9000)) << "still waiting";
    EXPECT_TRUE(a->ClaimSignIn(bob, t0 + 5000, t0 + 9000));
    EXPECT_FALSE(b->ClaimSignIn(bob, t0 + 5001, t0 + 9001)) << "a has it";
    EXPECT_EQ(b->FindSignInFailures({bob}, 0)[bob].waitUntil, t0 + 9000);
    EXPECT_TRUE(a->FindSignInFailures({bob}, t0 + 5).empty()) << "no failure since then";
    EXPECT_EQ(a->AddSignInFailure(bob, t0 + hour + 10, t0 + 10), 1) << "forgotten, counted afresh";
    EXPECT_EQ(a->FindSignInFailures({bob}, t0)[bob].waitUntil, 0) << "its wait went too";

    a->ClearSignInFailures({bob});
    EXPECT_TRUE(b->FindSignInFailures({bob}, 0).empty());

    // A row goes once its last failure and its wait are both over.
    const std::string old = "address 192.0.2.1", waiting = "address 192.0.2.2",
                      recent = "address 192.0.2.3";
    b->AddSignInFailure(old, t0, 0);
    b->AddSignInFailure(waiting, t0, 0);
    b->HoldSignIns(waiting, t0 + 3 * hour);
    b->AddSignInFailure(recent, t0 + 2 * hour, 0);
    a->TrimSignInFailures(t0 + hour);
    found = b->FindSignInFailures({old, waiting, recent, odd}, 0);
    EXPECT_FALSE(found.contains(old));
    EXPECT_FALSE(found.contains(odd));
    EXPECT_TRUE(found.contains(waiting));
    EXPECT_TRUE(found.contains(recent));
}

// A fuzz run fills one in-memory store and restores its snapshot after each
// input: whatever the input changed is gone, and the store goes on working.
TEST(SqliteStoreSnapshot, RestoreTakesBackEveryChangeSinceTheSnapshot) {
    SqliteStore store(":memory:");
    store.AddUser("ann", "hash");
    const std::vector<uint8_t> snapshot = store.Snapshot();
    store.AddUser("bob", "hash");
    ASSERT_TRUE(store.RemoveUser(store.FindUser("ann")->id));
    store.Restore(snapshot);
    EXPECT_TRUE(store.FindUser("ann"));
    EXPECT_FALSE(store.FindUser("bob"));
    store.AddUser("bob", "hash");
    EXPECT_EQ(store.Users().size(), 2u);
    EXPECT_EQ(store.SchemaVersion(), SqliteStore::kSchemaVersion);
    // Restored again and again, after runs that grew the database by many
    // pages or changed one row, each run sees the snapshot and nothing of
    // the one before.
    for (const char* name : {"cy", "di", "ed", "fay"}) {
        store.Restore(snapshot);
        EXPECT_FALSE(store.FindUser("bob"));
        ASSERT_TRUE(store.FindUser("ann"));
        store.AddUser(name, "hash");
        EXPECT_EQ(store.Users().size(), 2u) << name;
        if (std::string(name) == "di")
            for (int i = 0; i < 300; ++i)
                store.AddUser("grow" + std::to_string(i), std::string(200, 'h'));
    }
    store.Restore(snapshot);
    EXPECT_EQ(store.Users().size(), 1u);
}

// A disk that fills mid-transaction: the store's error says so, not that a
// rollback SQLite had already made found nothing to undo.
TEST(SqliteStoreFullDisk, AFailedWriteReportsTheFullDisk) {
    if (server_test::kTestedStore != StoreChoice::Sqlite) GTEST_SKIP() << "a SQLite file's case";
    const fs::path folder = fs::temp_directory_path() / ("orvex-full-" + std::to_string(getpid()));
    fs::remove_all(folder);
    SqliteStore store(folder / "server.db");
    const int32_t user = store.AddUser("ann", "hash");
    store.AddGift({0, user, 0, online::Currency{100}});
    const auto wal = fs::file_size(folder / "server.db-wal");
    // Writing past the limit fails as on a full disk; the signal that
    // would end the process is ignored.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(wal + 100), old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    try {
        for (int i = 0; i < 50; ++i) store.AddGift({0, user, 0, online::Currency{100}});
    } catch (const StoreError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_NE(error.find("disk"), std::string::npos) << error;
    EXPECT_EQ(error.find("rollback"), std::string::npos) << error;
    EXPECT_EQ(store.FindUser("ann")->playCash.units, 100) << "nothing of the failed gift stays";
    store.AddGift({0, user, 0, online::Currency{5}});
    EXPECT_EQ(store.FindUser("ann")->playCash.units, 105) << "and the store writes again";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvex::server
