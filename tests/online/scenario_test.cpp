// A real orvex-server on 127.0.0.1 with an ephemeral port and a fresh
// database, and clients on loopback: the emulator's client for what the user
// sees, and a raw protocol client for the server's request/answer table.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "core/common/status_log.h"
#include "online/online_client.h"
#include "online/online_money.h"
#include "online/spin_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/net/tls_client.h"
#include "raw_client.h"
#include "server_process.h"
#include "store_choice.h"

extern char** environ;

namespace orvex::online {
namespace {

namespace fs = std::filesystem;
namespace sm = server_msg;
namespace cm = client_msg;
using platform::net::NetEvent;
using server_test::PumpUntil;
using server_test::RawClient;
using server_test::ServerProcess;

// One emulator user with a settings file, recorded message boxes, an error list and the client
// that works on them. The client is declared last, so it is destroyed before the objects it was
// given; keep that order.
struct Player {
    Player(const fs::path& folder, uint16_t port)
        : settings(folder / "settings.ini"), errors(layout, boxes) {
        // The server's port is known only once it runs, so it reaches the client through the
        // settings, under the key that Connect goes by.
        settings.SaveSetting("OnlinePort", std::to_string(port));
        // The last argument is the emulator version the client reports. The version test below
        // relies on it being 10914, one less than the version its strict server asks for.
        client = std::make_unique<OnlineClient>(settings, boxes, errors, 10914);
    }
    // Compares whole lines, so a text that is only part of a longer chat line is not found.
    bool Has(const std::string& line) const {
        const auto& chat = client->ChatLines();
        return std::find(chat.begin(), chat.end(), line) != chat.end();
    }
    platform::SettingsStore settings;
    platform::RecordingMessageBoxes boxes;
    std::string layout;
    core::ErrorList errors;
    std::unique_ptr<OnlineClient> client;
};

class OnlineScenario : public ::testing::TestWithParam<server_test::StoreChoice> {
  protected:
    // Builds a new database with the users ann and bob and then starts the server. A failed ASSERT
    // here keeps the test body from running, so the tests can rely on server_ and port_.
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test has a slash before its parameter, which would turn one
        // folder name into two levels.
        std::replace(test.begin(), test.end(), '/', '-');
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        folder_ =
            fs::temp_directory_path() / ("orvex-online-" + std::to_string(getpid()) + "-" + test);
        // A process id can come round again, so the folder of an earlier run that broke off may
        // still be there.
        fs::remove_all(folder_);
        std::string failure;
        // Trouble with the chosen store is reported through failure, which must still be empty
        // before the lines are handed to the server.
        const std::string store = server_test::StoreLines(GetParam(), failure);
        ASSERT_EQ(failure, "");
        server_ = std::make_unique<ServerProcess>(folder_ / "server", store);
        ASSERT_EQ(server_->Tool({"init"}), 0);
        ASSERT_EQ(server_->Tool({"add-user", "ann"}, "ann-secret\n"), 0);
        ASSERT_EQ(server_->Tool({"add-user", "bob"}, "bob-secret\n"), 0);
        // Start gives the port the server got, with 0 standing for a failed start.
        port_ = server_->Start();
        ASSERT_NE(port_, 0);
    }
    void TearDown() override {
        // The server object goes first, because its database and settings lie inside the folder
        // that is removed next.
        server_.reset();
        fs::remove_all(folder_);
    }

    // The folder is named after the player, so a second player of the same name in one test would
    // share the first one's settings file, with the certificate pin in it.
    std::unique_ptr<Player> NewPlayer(const std::string& name) {
        return std::make_unique<Player>(folder_ / name, port_);
    }

    fs::path folder_;
    std::unique_ptr<ServerProcess> server_;
    uint16_t port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Store, OnlineScenario, ::testing::Values(server_test::kTestedStore),
                         server_test::StoreName);

// Follows two clients through a whole session: sign-in, a chat line that reaches both, and the
// sudden end of the server.
TEST_P(OnlineScenario, SignInChatToTheOtherAndTheLostLinesWhenTheServerDies) {
    auto ann = NewPlayer("ann");
    auto bob = NewPlayer("bob");
    ann->client->Connect("ann", "ann-secret");
    bob->client->Connect("bob", "bob-secret");
    // Neither client moves unless it is pumped, so both are pumped in each turn, even when only
    // one of them is being waited for.
    auto pump = [&] {
        ann->client->Pump();
        bob->client->Pump();
    };
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->SignedIn() && bob->client->SignedIn(); }))
        << ann->errors.Lines().size();
    EXPECT_EQ(ann->client->ChatLines().front(), kInitialisedContactLine);
    EXPECT_TRUE(ann->Has(std::string(kLoginSuccessfulLine)));
    EXPECT_TRUE(ann->client->ChatInputEnabled());
    EXPECT_NE(ann->client->Session.UserId, bob->client->Session.UserId);
    // The server's certificate is pinned on first use.
    EXPECT_TRUE(ann->settings.GetSetting("OnlineServerPin")
                    .starts_with("127.0.0.1:" + std::to_string(port_) + "="));

    ann->client->SendChat("");  // an empty line is never sent
    ann->client->SendChat("hello bob");
    // Ann typed only the words. The name in front is added on the way, and her own line reaches
    // her through the server like everybody else's.
    ASSERT_TRUE(PumpUntil(pump, [&] { return bob->Has("ann:>hello bob"); }));
    EXPECT_TRUE(PumpUntil(pump, [&] { return ann->Has("ann:>hello bob"); }));

    // Both clients are still signed in at this point, so each has to notice the loss by itself.
    server_->Kill();
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return ann->client->ConnectionLost() && bob->client->ConnectionLost(); }));
    for (Player* p : {ann.get(), bob.get()}) {
        const auto& chat = p->client->ChatLines();
        // Guards the index two lines down: with fewer than two lines, size() - 2 would wrap round
        // to a huge number.
        ASSERT_GE(chat.size(), 2u);
        EXPECT_EQ(chat[chat.size() - 2], kConnectionLostLine);
        EXPECT_EQ(chat.back(), kChangesNotSavedLine);
        EXPECT_FALSE(p->client->ChatInputEnabled());
    }
    // Sends after the loss are dropped quietly.
    ann->client->SendChat("anyone?");
    ann->client->Pump();
}

// Each refusal leaves two texts, a label for the sign-in window and a longer line in the chat, and
// both depend on the reason the server gave.
TEST_P(OnlineScenario, RefusedLoginsSayWhy) {
    struct Case {
        const char* name;
        const char* password;
        const char* label;
        const char* chat;
    };
    const Case cases[] = {
        {"ann", "wrong", "Login failed, password error.",
         "<< ann >> Failed login - Password Error."},
        {"nobody", "x", "Login failed, invalid user name.",
         "<< nobody >> Failed login - User Name doesn't exist."},
    };
    for (const auto& c : cases) {
        // Every case has a new client in a folder of its own, so the failure text waited for
        // cannot be left over from the case before.
        auto p = NewPlayer(c.name);
        p->client->Connect(c.name, c.password);
        ASSERT_TRUE(PumpUntil([&] { p->client->Pump(); },
                              [&] { return !p->client->LoginFailure().empty(); }))
            << c.name;
        EXPECT_EQ(p->client->LoginFailure(), c.label);
        EXPECT_TRUE(p->Has(c.chat)) << c.name;
        EXPECT_FALSE(p->client->SignedIn());
        EXPECT_FALSE(p->client->ConnectionLost()) << "a refused login stays connected";
    }
}

TEST_P(OnlineScenario, AChangedCertificateIsRefused) {
    auto p = NewPlayer("ann");
    // The entry has the same form as the one a first sign-in stores, with this server's address
    // and port, so it is taken as the pin for exactly this server. It must be saved before
    // Connect, or the certificate would be pinned as on a first use.
    p->settings.SaveSetting("OnlineServerPin",
                            "127.0.0.1:" + std::to_string(port_) + "=" + std::string(64, '0'));
    p->client->Connect("ann", "ann-secret");
    ASSERT_TRUE(
        PumpUntil([&] { p->client->Pump(); }, [&] { return !p->client->LoginFailure().empty(); }));
    // Looks for the telling part only, since the full text holds more than that.
    EXPECT_NE(p->client->LoginFailure().find("certificate has changed"), std::string::npos);
    EXPECT_FALSE(p->client->SignedIn());
}

TEST_P(OnlineScenario, ConnectFailureAndTheVersionGateEndTheSignInWithTheirTexts) {
    // A server that wants a newer emulator: the box, no login, the text.
    ServerProcess strict(folder_ / "strict");
    ASSERT_EQ(strict.Tool({"init"}), 0);
    // Opened for appending, so that settings already in the file stay, and written before Start so
    // that the server comes up with the new limit. The client's 10914 is below 10915 and is turned
    // away.
    std::ofstream(folder_ / "strict" / "orvex-server.conf", std::ios::app)
        << "lowest_version = 10915\n";
    const uint16_t strictPort = strict.Start();
    ASSERT_NE(strictPort, 0);
    // This player is built directly instead of through NewPlayer, which would point it at the
    // fixture's server.
    Player old(folder_ / "old", strictPort);
    old.client->Connect("ann", "ann-secret");
    ASSERT_TRUE(PumpUntil([&] { old.client->Pump(); },
                          [&] { return !old.client->LoginFailure().empty(); }));
    EXPECT_EQ(old.client->LoginFailure(), kNeedsUpdateText);
    ASSERT_EQ(old.boxes.shown.size(), 1u);
    EXPECT_EQ(old.boxes.shown[0].text, kNeedsUpdateText);
    EXPECT_FALSE(old.client->SignedIn());

    // Nothing listens: the attempt ends with its own text, and after it is
    // given up a new one may start.
    strict.Kill();
    // The killed server's port is a handy one to try, because a moment ago it was in use and now
    // nothing answers there.
    Player lost(folder_ / "lost", strictPort);
    lost.client->Connect("ann", "ann-secret");
    ASSERT_TRUE(PumpUntil([&] { lost.client->Pump(); },
                          [&] { return !lost.client->LoginFailure().empty(); }));
    EXPECT_EQ(lost.client->LoginFailure(), kConnectFailedText);
    // The failed attempt has to be given up before Connect is called again. The port is read from
    // the settings anew, so the same client now reaches the fixture's server, which shows that the
    // failure left nothing behind in it.
    lost.client->CancelSignIn();
    lost.settings.SaveSetting("OnlinePort", std::to_string(port_));
    lost.client->Connect("ann", "ann-secret");
    EXPECT_TRUE(PumpUntil([&] { lost.client->Pump(); }, [&] { return lost.client->SignedIn(); }));
}

// Walks down the lists as a user does, from the arcades to the games of one arcade to the details
// of one game, and checks that gifts are told both at the sign-in and during the session.
TEST_P(OnlineScenario, ListsDetailsLibraryCheckAndGiftsFromTheServer) {
    fs::path picture = folder_ / "pier.png";
    // The stream is a temporary that closes at the end of the statement, so the tool run next
    // finds the whole file. The other files written this way in these tests rely on the same
    // thing.
    std::ofstream(picture) << "picture bytes";
    ASSERT_EQ(
        server_->Tool({"add-arcade", "Pier", "--host", "Host", "--picture", picture.string()}), 0);
    fs::path package = folder_ / "Club.oxd";
    std::ofstream(package) << "package";
    ASSERT_EQ(
        server_->Tool({"add-game", "1", package.string(), "--machine", "Club Reels",
                       "--program-rom", "p1.bin", "--sound-rom", "s1.bin", "--thanks", "Everyone"}),
        0);
    ASSERT_EQ(server_->Tool({"gift", "ann", "7.5"}), 0);  // told at the sign-in

    auto ann = NewPlayer("ann");
    const fs::path library = folder_ / "ann" / "Libraries";
    fs::create_directories(library / "ROMs");
    fs::create_directories(library / "Layouts");
    std::ofstream(library / "ROMs" / "p1.bin") << "rom";
    std::ofstream(library / "Layouts" / "Club.oxd") << "package";
    // The library is set before the details are asked for, because their arrival is what the check
    // of the local files is made on.
    ann->client->SetLibrary({library / "ROMs", library / "Layouts"});
    ann->client->Connect("ann", "ann-secret");
    auto pump = [&] { ann->client->Pump(); };
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->SignedIn(); }));
    // A reference and not a copy, so the conditions below see the lists change as answers come in.
    const Lobby& lists = ann->client->Lists;

    ann->client->SendRequestArcadeList();
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.ArcadeList.Count == 1; }));
    EXPECT_EQ(lists.ArcadeList.At(0).name, "Pier");
    // The client's requests take positions in its own lists, here the first arcade, so a list must
    // have arrived before its entries can be asked about. The raw client in other tests sends the
    // server's ids instead.
    ann->client->SendRequestArcadeInfo(0);
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.ArcadeGameList.Count == 1; }));
    EXPECT_EQ(lists.ArcadeGameList.At(0).machineName, "Club Reels");
    // The picture comes along with the arcade's games, byte for byte: these are the 13 characters
    // written to pier.png above.
    EXPECT_EQ(lists.ArcadePicture, std::vector<uint8_t>({'p', 'i', 'c', 't', 'u', 'r', 'e', ' ',
                                                         'b', 'y', 't', 'e', 's'}));
    ann->client->SendRequestGameDetails(0, 0);
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.DetailsVersion == 1; }));
    EXPECT_EQ(lists.GameDetails.thanks, "Everyone");
    // Program ROMs found, the sound ROM missing, the layout found.
    EXPECT_EQ(ann->client->Session.LibraryCheck, (std::array<uint8_t, 4>{0, 1, 0, 0}));

    ASSERT_EQ(server_->Tool({"gift", "ann", "5"}), 0);  // told while signed in
    // Waits for the last balance, 7.50 + 5.00 = 12.50, which proves that the second gift was added
    // to the first. The other three lines are then looked up without further pumping.
    ASSERT_TRUE(
        PumpUntil(pump, [&] { return ann->Has("You have \u00a312.50 play cash available"); }));
    EXPECT_TRUE(ann->Has("You have been given a gift \u00a37.50"));
    EXPECT_TRUE(ann->Has("You have \u00a37.50 play cash available"));
    EXPECT_TRUE(ann->Has("You have been given a gift \u00a35.00"));
}

// Downloads a component pack over the old one while a newer emulator is on offer too, and checks
// that only the pack is written.
TEST_P(OnlineScenario, APackDownloadedInChunksArrivesIdentical) {
    std::vector<uint8_t> pack(40001);
    // Plain i * 13 would repeat every 256 bytes, and a chunk put in the wrong place could go
    // unnoticed. The second term shifts the pattern every 999 bytes: byte 0 is 0, but byte 16384
    // is 0 + 16384 / 999 = 16.
    for (size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<uint8_t>(i * 13 + i / 999);
    fs::path update = folder_ / "new.cpf";
    std::ofstream(update, std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()),
               static_cast<std::streamsize>(pack.size()));
    // Both versions are newer than the installed ones set below, 10040 against 10032 for the
    // components and 20000 against 10914 for the emulator, so the server has two updates to offer.
    ASSERT_EQ(server_->Tool({"publish", "components", update.string(), "--version", "10040"}), 0);
    ASSERT_EQ(server_->Tool({"publish", "emulator", update.string(), "--version", "20000"}), 0);

    auto ann = NewPlayer("ann");
    const fs::path components = folder_ / "ann" / "Components";
    fs::create_directories(components);
    std::ofstream(components / "Components.cpf") << "old";
    // The download's timing runs on this clock. The pump moves it on by 50 ms a turn, so no real
    // time has to pass for Tick to do its work.
    platform::FakeClock clock;
    ann->client->SetUpdates(clock, components, InstalledVersions{0, 10914, 10032, 10003});
    ann->client->Connect("ann", "ann-secret");
    auto pump = [&] {
        ann->client->Pump();
        clock.Advance(std::chrono::milliseconds(50));
        ann->client->Tick();
    };
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->SignedIn(); }));
    ann->client->SendUpdateRequest();
    // Not downloading is also true before the first chunk is asked for. A current kind other than
    // 0 shows that a download was begun, and only both together mean that it is over.
    ASSERT_TRUE(PumpUntil(pump, [&] {
        return ann->client->Download()->CurrentKind() != 0 &&
               !ann->client->Download()->Downloading();
    }));
    // The file held "old" before, so equal contents also show that it was replaced as a whole and
    // not added to.
    std::ifstream in(components / "Components.cpf", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), pack);
    // The program the server offered was announced, never fetched or written.
    EXPECT_NE(ann->boxes.shown[0].text.find("(20000) of the emulator"), std::string::npos);
    // Exactly one entry may be left in the folder, so neither a partial file nor the offered
    // emulator was put beside the pack.
    EXPECT_EQ(std::distance(fs::directory_iterator(components), fs::directory_iterator()), 1);
}

// Plays the leaving side with the emulator's client and then looks at what the server kept through
// a raw client, which can unpack the state itself.
TEST_P(OnlineScenario, LeavingASharedGameUploadsItsWholeStateAndTheServerEndsIt) {
    fs::path package = folder_ / "club.oxd";
    std::ofstream(package) << "package";
    ASSERT_EQ(server_->Tool({"add-arcade", "Pier"}), 0);
    ASSERT_EQ(server_->Tool({"add-game", "1", package.string()}), 0);
    auto ann = NewPlayer("ann");
    int ends = 0;
    // The first hook is called when the server ends the game. The other three are left empty, as
    // this test has no use for them.
    ann->client->SetHooks({[&] { ++ends; }, {}, {}, {}});
    ann->client->Connect("ann", "ann-secret");
    auto pump = [&] { ann->client->Pump(); };
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->SignedIn(); }));
    ann->client->SendRequestArcadeList();
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->Lists.ArcadeList.Count == 1; }));
    ann->client->SendRequestArcadeInfo(0);
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->Lists.ArcadeGameList.Count == 1; }));
    // The server hands the game over; the running machine is the take-over's.
    ann->client->SendRequestGameStart(0, 0);
    OnlineSession& s = ann->client->Session;
    // No take-over host is set in this test, so nothing loads a machine. The flag is set by hand
    // to bring the session to the point where coins and results count.
    s.OnlineGameRunning = 1;
    ann->client->SendGameStarted(46000.0);
    ann->client->SendCoinIn(100);
    // Money is kept in units of 1/10000 pound. A coin of 100 pence is 10000 units, and it counts
    // against the player, hence the minus sign.
    EXPECT_EQ(s.GameWinLoss.units, -10000);
    std::vector<uint8_t> state(5000);
    // The pattern repeats every 251 bytes, which does not line up with blocks of a power of two,
    // so a block that is moved or doubled shows.
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i % 251);
    ann->client->SendGameResult(state);
    // The hook runs on the server's answer to the upload, so from here on the state is stored and
    // bob may ask for the game.
    ASSERT_TRUE(PumpUntil(pump, [&] { return ends == 1; }));
    EXPECT_EQ(s.OnlineGameRunning, 0);

    RawClient bob(port_);
    const int32_t bobId = bob.SignIn("bob", "bob-secret");
    // Raw messages carry the server's ids. They are taken from ann's session, where her own
    // request left them.
    bob.Send(cm::RequestGameStart{bobId, s.SelectedArcadeId, s.SelectedGameId});
    auto taken = bob.Expect<sm::TakeOverGame>();
    EXPECT_EQ(taken.status, 1) << "the upload freed the game";
    // The message gives the state's upper bound, which is its last index and not its length: 4999
    // for these 5000 bytes. The third argument limits the unpacked size to 1 MiB.
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), state)
        << "every byte of the state, the last one too";
}

// Goes through the requests one by one with two raw clients. Expect takes the very next message,
// so an answer that should not have been sent makes the following step fail.
TEST_P(OnlineScenario, TheServerAnswersItsTableAndTrustsNoOtherUsersFields) {
    ASSERT_EQ(server_->Tool({"add-arcade", "Pier", "--host", "Host"}), 0);
    fs::path package = folder_ / "club.oxd";
    std::ofstream(package) << "package";
    ASSERT_EQ(server_->Tool({"add-game", "1", package.string(), "--machine", "Club Reels", "--tech",
                             "3", "--version", "4", "--program-rom", "p1.bin"}),
              0);
    fs::path state = folder_ / "state.bin";
    std::ofstream(state) << "challenge state";
    ASSERT_EQ(server_->Tool({"set-challenge", "1", package.string(), "--state", state.string(),
                             "--pot", "50"}),
              0);
    fs::path update = folder_ / "components.cpf";
    std::ofstream(update) << std::string(20000, 'c');
    ASSERT_EQ(server_->Tool({"publish", "components", update.string(), "--version", "7"}), 0);
    // The server is started again on what the tool stored, so everything answered below has
    // survived a restart. The new process has a new port, and port_ must follow it.
    server_->Kill();
    port_ = server_->Start();
    ASSERT_NE(port_, 0);

    RawClient ann(port_), bob(port_);
    int32_t annId = ann.SignIn("ann", "ann-secret");
    int32_t bobId = bob.SignIn("bob", "bob-secret");

    ann.Send(cm::RequestArcadeList{annId});
    auto arcades = ann.Expect<sm::ArcadeList>();
    ASSERT_EQ(arcades.arcades.size(), 1u);
    EXPECT_EQ(arcades.arcades[0].name, "Pier");
    int32_t arcade = arcades.arcades[0].arcadeId;

    ann.Send(cm::RequestArcadeInfo{annId, arcade});
    auto games = ann.Expect<sm::ArcadeGames>();
    ASSERT_EQ(games.games.size(), 1u);
    EXPECT_EQ(games.games[0].machineName, "Club Reels");
    // Status 1 means the game is free to take and 0 that somebody is playing it.
    EXPECT_EQ(games.games[0].status, 1);
    EXPECT_EQ(games.games[0].techType, 3);
    int32_t game = games.games[0].gameId;

    ann.Send(cm::RequestGameDetails{annId, arcade, game});
    auto details = ann.Expect<sm::GameDetails>();
    EXPECT_EQ(details.layoutName, "club");
    EXPECT_EQ(details.programRoms[0], "p1.bin");
    // A ROM slot without a file is sent as the word NULL, not as an empty string.
    EXPECT_EQ(details.programRoms[1], "NULL");

    ann.Send(cm::RequestGameStart{annId, arcade, game});
    auto take = ann.Expect<sm::TakeOverGame>();
    EXPECT_EQ(take.status, 1);
    EXPECT_EQ(take.layoutVersion, 4);
    bob.Send(cm::RequestGameStart{bobId, arcade, game});
    // Only one player can hold a game. The second request is still answered, with status 0, so the
    // client is not left waiting.
    EXPECT_EQ(bob.Expect<sm::TakeOverGame>().status, 0) << "ann holds it";

    // Bob's state for ann's game, and ann's id in bob's messages, change
    // nothing: the answer to his next request comes first.
    std::vector<uint8_t> bogus(50, 0xBB);
    bob.Send(cm::GameState{bobId, arcade, game, 49, Deflate(bogus)});
    bob.Send(cm::RequestArcadeList{annId});
    bob.Send(cm::RequestUpdateInfo{bobId});
    auto offer = bob.Expect<sm::UpdateOffer>();
    EXPECT_EQ(offer.versions[sm::kComponentPack], 7);
    // Sizes are told as upper bounds: a pack of 20000 bytes gives 19999, and an emulator that was
    // never published gives -1, the bound of nothing.
    EXPECT_EQ(offer.upperBounds[sm::kComponentPack], 19999);
    EXPECT_EQ(offer.upperBounds[sm::kEmulator], -1);

    // Asks for the component pack from byte 16384 on. Only 20000 - 16384 = 3616 bytes are left
    // there, so the last chunk is shorter and is not filled up.
    bob.Send(cm::RequestChunk{bobId, 2, 16384});
    auto chunk = bob.Expect<sm::DownloadChunk>();
    EXPECT_EQ(chunk.offset, 16384);
    EXPECT_EQ(chunk.bytes, std::vector<uint8_t>(20000 - 16384, 'c'));

    std::vector<uint8_t> left(300);
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint8_t>(i * 7);
    ann.Send(cm::GameState{annId, arcade, game, 299, Deflate(left)});
    // Messages on two connections have no order between them. Ann's game end must be seen before
    // bob asks, or his request could overtake her upload and be refused.
    ann.Expect<sm::GameEnd>();
    bob.Send(cm::RequestGameStart{bobId, arcade, game});
    auto taken = bob.Expect<sm::TakeOverGame>();
    EXPECT_EQ(taken.status, 1) << "ann's upload freed the game";
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), left)
        << "the whole state, last byte included";

    ann.Send(cm::RequestChallengeDetails{annId, arcade});
    auto challenge = ann.Expect<sm::ChallengeDetails>();
    // The pot was set as 50 pounds, and 50 * 10000 is 500000 units.
    EXPECT_EQ(challenge.pot, Currency{500000});
    EXPECT_EQ(challenge.highScores[0].name, "NULL");
    ann.Send(cm::ChallengeTotal{annId, arcade, Currency{99}});  // not started: ignored
    ann.Send(cm::RequestChallengeStart{annId, arcade});
    auto start = ann.Expect<sm::ChallengeStart>();
    std::string text = "challenge state";
    EXPECT_EQ(Inflate(start.compressed, start.stateUpperBound, 1 << 20),
              std::vector<uint8_t>(text.begin(), text.end()));
    ann.Send(cm::ChallengeTotal{annId, arcade, Currency{25000}});
    // Only the second total may count. If the 99 sent before the start had been taken, an extra
    // answer would have come or a second row would be filled, but the row after ann's still reads
    // NULL.
    auto end = ann.Expect<sm::ChallengeEnd>();
    EXPECT_EQ(end.highScores[0].name, "ann");
    EXPECT_EQ(end.highScores[0].score, Currency{25000});
    EXPECT_EQ(end.highScores[1].name, "NULL");
}

// Each broken message costs its sender the connection and nobody else, which ann shows by staying
// signed in all through it.
TEST_P(OnlineScenario, ABrokenClientIsDroppedAndTheOthersGoOn) {
    RawClient ann(port_);
    int32_t annId = ann.SignIn("ann", "ann-secret");
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    // The first byte is the message id. In the last case the next four, lowest byte first,
    // announce a text of 0x7FFFFFFF = 2147483647 bytes, of which a single one follows.
    const Case cases[] = {
        {"unknown id", {200, 1, 2, 3}},
        {"login reply cut short", {3, 1, 0}},
        {"chat whose text runs past the message", {1, 0xFF, 0xFF, 0xFF, 0x7F, 'x'}},
    };
    for (const auto& c : cases) {
        RawClient bad(port_);
        // The login request has to be read first. Otherwise Lost would take it as its one message
        // and report the connection as still there.
        bad.Expect<sm::LoginRequest>();
        bad.SendRaw(c.payload);
        EXPECT_TRUE(bad.Lost()) << c.what;
    }
    ann.Send(cm::Chat{"someone else:>still here"});
    EXPECT_EQ(ann.Expect<sm::Chat>().text, "ann:>still here") << "the name comes from the login";
    ann.Send(cm::RequestArcadeList{annId});
    // No arcade was added in this test, so an empty list is the right answer, and Expect has
    // already checked that a list came at all.
    EXPECT_TRUE(ann.Expect<sm::ArcadeList>().arcades.empty());
}

// Feeds payloads straight into the client without any server; the port in the settings is never
// connected to. It marks the line between messages that are passed over and one that ends the
// session.
TEST(OnlineDispatch, IdsOutsideTheTableChangeNothingAndABrokenMessageEndsTheSession) {
    fs::path folder = fs::temp_directory_path() / ("orvex-dispatch-" + std::to_string(getpid()));
    Player p(folder, 4000);
    p.client->Dispatch(Encode(ServerMessage{sm::Chat{"first"}}));
    p.client->Dispatch(Encode(ServerMessage{sm::Chat{""}}));
    for (std::vector<uint8_t> ignored : {std::vector<uint8_t>{0}, {3, 1, 2}, {111}, {13, 0, 0}})
        p.client->Dispatch(ignored);
    // A refusal for another name (letter case counts) is not ours.
    p.client->PlayerName = "Ann";
    p.client->Dispatch(Encode(ServerMessage{sm::LoginFailed{"ann", 1}}));
    // Only the two chat messages left a trace. The empty one counts as a line when received,
    // although an empty line is never sent.
    EXPECT_EQ(p.client->ChatLines(), (std::vector<std::string>{"first", ""}));
    EXPECT_EQ(p.client->LoginFailure(), "");
    EXPECT_FALSE(p.client->ConnectionLost());

    // The id is a known one, but the text claims far more bytes than there are. Unlike an unknown
    // id, this means the stream can no longer be followed, so the client ends as it does when the
    // connection is lost.
    p.client->Dispatch(std::vector<uint8_t>{1, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    EXPECT_TRUE(p.client->ConnectionLost());
    EXPECT_EQ(p.client->ChatLines().back(), kChangesNotSavedLine);
    // One line in all, so the four ignored payloads before it were not logged either.
    EXPECT_EQ(p.errors.Lines().size(), 1u) << "the broken message is logged";
    fs::remove_all(folder);
}

// A stand-in for the program's side of a take-over: the machine is a byte
// vector of one fixed length (its "stream"), of tech 0, in a layout "club".
struct FakeMachine {
    static constexpr size_t kBytes = 4096;
    // No stream made by FakeStream is 0xEE throughout, so finding this filling afterwards proves
    // that a refused take-over never touched the machine.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kBytes, 0xEE);  // what ran before
    bool loaded = false;
    bool locked = false;
    int32_t screen = 10;
    int rollBacks = 0;
    // Starts as true so that the check for false also fails if show is never called.
    bool lockedWhenShown = true;
    std::string caption;
    LoadedLayout layout;

    // The values that take-overs are compared with: tech 0, layout version 10 and a single program
    // ROM, with no sound ROMs. Tests bring about a failure by departing from one of them.
    FakeMachine() {
        layout.tech = 0;
        layout.layoutVersion = 10.0f;
        layout.programRoms[0] = {"prog.p1", "", "", ""};
        layout.layoutName = "Club Reels";
    }
    // The hooks hold this object's address, so the machine must stay where it is and live for as
    // long as the client may call them.
    TakeOverHost Host() {
        TakeOverHost h;
        h.lockMenus = [this] { locked = true; };
        h.unlockMenus = [this] { locked = false; };
        h.loadLayout = [this](const std::string& name) -> std::optional<LoadedLayout> {
            // Any other name behaves like a layout that cannot be loaded, and loaded stays false.
            if (name != "club") return std::nullopt;
            loaded = true;
            return layout;
        };
        // An empty string means that the state fits; anything else is the reason why not.
        // applyState reports in the same way.
        h.checkState = [](std::span<const uint8_t> s) {
            return s.size() == kBytes ? std::string() : std::string("wrong length");
        };
        h.applyState = [this](std::span<const uint8_t> s) {
            bytes.assign(s.begin(), s.end());
            return std::string();
        };
        // Undoes a start that failed. A game that ended normally goes through leave and show
        // instead, so the counter tells the two ways out apart.
        h.rollBack = [this](int32_t to) {
            loaded = false;
            screen = to;
            ++rollBacks;
        };
        h.running = [this](const std::string& c, int32_t to) {
            caption = c;
            screen = to;
        };
        h.leave = [this] { loaded = false; };
        h.show = [this](int32_t to) {
            screen = to;
            // Keeps the lock as it was at the moment the screen was shown, which is how a test can
            // check the order of unlocking and showing.
            lockedWhenShown = locked;
        };
        return h;
    }
};

// A stream of the fake machine: the header (tech, format 1, profile) and a
// recognisable body.
std::vector<uint8_t> FakeStream(int32_t tech, int32_t profile, uint8_t seed,
                                size_t size = FakeMachine::kBytes) {
    std::vector<uint8_t> s(size);
    // The seed makes streams differ from each other. With seed 3, byte 12, the first one behind
    // the header, is 12 * 7 + 3 = 87.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 7 + seed);
    const int32_t header[3] = {tech, 1, profile};
    // Writes the three fields over the pattern as 32-bit numbers, lowest byte first, so tech 4
    // becomes 4, 0, 0, 0. The size check leaves out a field that a very short stream has no room
    // for.
    for (size_t f = 0; f < 3 && 4 * f + 4 <= s.size(); ++f)
        for (size_t b = 0; b < 4; ++b) s[4 * f + b] = static_cast<uint8_t>(header[f] >> (8 * b));
    return s;
}

// A player together with the machine that take-overs are loaded into.
struct TakeOverPlayer {
    TakeOverPlayer(const fs::path& folder, uint16_t port) : player(folder, port) {
        // Done in the body because the machine is declared after the player and does not exist yet
        // while the player is being built.
        player.client->Games.SetHost(machine.Host());
    }
    OnlineClient& c() { return *player.client; }
    // Pump brings in the server's messages and Tick takes a running take-over one step further.
    // Without Tick a take-over would stay at its first status.
    void Turn() {
        c().Pump();
        c().Tick();
    }
    Player player;
    FakeMachine machine;
};

// Takes one shared game through its whole cycle: ann starts it from the stored state, bob is
// refused, ann leaves, and bob goes on from her machine.
TEST_P(OnlineScenario, ASharedGameHandedFromOnePlayerToTheNextKeepsEveryByte) {
    fs::path package = folder_ / "club.oxd";
    std::ofstream(package) << "package";
    fs::path initial = folder_ / "initial.ste";
    {
        auto s = FakeStream(0, 0, 3);
        std::ofstream(initial, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
    }
    ASSERT_EQ(server_->Tool({"add-arcade", "Pier"}), 0);
    // Version 10 equals the fake layout's 10.0, and the ROM name differs from its "prog.p1" only
    // in case, so both checks of the take-over pass.
    ASSERT_EQ(server_->Tool({"add-game", "1", package.string(), "--version", "10", "--program-rom",
                             "PROG.P1", "--state", initial.string()}),
              0);
    TakeOverPlayer ann(folder_ / "ann", port_), bob(folder_ / "bob", port_);
    int annEnds = 0;
    ann.c().SetHooks({[&] { ++annEnds; }, {}, {}, {}});
    ann.c().Connect("ann", "ann-secret");
    bob.c().Connect("bob", "bob-secret");
    auto turn = [&] {
        ann.Turn();
        bob.Turn();
    };
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().SignedIn() && bob.c().SignedIn(); }));
    // The take-over compares the layout with the details, so they have to be there first, and each
    // request needs the list before it. Both players fetch their lists while the game is still
    // free, so a later status of 0 must have come from an update.
    for (TakeOverPlayer* p : {&ann, &bob}) {
        p->c().SendRequestArcadeList();
        ASSERT_TRUE(PumpUntil(turn, [&] { return p->c().Lists.ArcadeList.Count == 1; }));
        p->c().SendRequestArcadeInfo(0);
        ASSERT_TRUE(PumpUntil(turn, [&] { return p->c().Lists.ArcadeGameList.Count == 1; }));
        p->c().SendRequestGameDetails(0, 0);
        ASSERT_TRUE(PumpUntil(turn, [&] { return p->c().Lists.GameDetails.layoutName == "club"; }));
    }

    ann.c().SendRequestGameStart(0, 0);
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().Games.StatusText == "Running Game"; }));
    // The full course of a successful start, in order. The states and layouts that fail further
    // down leave this course at one of its steps.
    const std::vector<std::string> steps = {"Retrieving Game Settings",
                                            "Collecting Game Status",
                                            "Collecting State",
                                            "Checking Game Status",
                                            "Loading Layout",
                                            "Checking For Matching Data",
                                            "Loading Textures",
                                            "Loading Sounds",
                                            "Loading ROMs",
                                            "Clearing Tables",
                                            "Resetting Game",
                                            "Applying State",
                                            "Running Game"};
    EXPECT_EQ(ann.c().Games.StatusLog, steps) << "one status text a turn";
    EXPECT_EQ(ann.machine.bytes, FakeStream(0, 0, 3));
    EXPECT_TRUE(ann.machine.locked);
    EXPECT_EQ(ann.machine.caption, "Orvex Online - Club Reels");
    EXPECT_EQ(ann.c().Session.OnlineGameRunning, 1);

    // While ann holds it, bob is refused and put back where he was.
    bob.c().SendRequestGameStart(0, 0);
    // Not being busy is not enough, since that could be true before the refusal has arrived. The
    // roll-back shows that it was dealt with.
    ASSERT_TRUE(PumpUntil(turn, [&] { return !bob.c().Games.Busy() && bob.machine.rollBacks; }));
    EXPECT_EQ(bob.c().Games.StatusText, "Aborted: Game Already In Use");
    EXPECT_FALSE(bob.machine.locked);
    EXPECT_FALSE(bob.machine.loaded);
    EXPECT_EQ(bob.machine.screen, 10);
    EXPECT_EQ(bob.machine.bytes, std::vector<uint8_t>(FakeMachine::kBytes, 0xEE));
    EXPECT_EQ(bob.c().Session.OnlineGameRunning, 0);
    EXPECT_EQ(bob.c().Session.SelectedGameId, kNoneSelected);
    // The game's information follows the refusal, not the list opened before.
    EXPECT_EQ(bob.c().Lists.ArcadeGameList.At(0).status, 0) << "being played";
    EXPECT_EQ(ann.c().Lists.ArcadeGameList.At(0).status, 0) << "being played, by ann";

    // Ann plays a coin and leaves; the upload frees the game for bob.
    ann.c().SendCoinIn(100);
    // Changes a byte in the middle and the last one, so the state handed on differs from the one
    // first stored, and a lost final byte would show in bob's copy.
    ann.machine.bytes[100] ^= 0x5A;
    ann.machine.bytes.back() = 0x77;
    ann.c().SendGameResult(ann.machine.bytes);
    ASSERT_TRUE(PumpUntil(turn, [&] { return annEnds == 1; }));
    EXPECT_EQ(ann.c().Lists.ArcadeGameList.At(0).status, 1) << "ann left it available";

    // The log still holds the steps of the refused attempt and is emptied for the new one. The
    // status text needs no reset: it reads as aborted until this start gets through.
    bob.c().Games.StatusLog.clear();
    bob.c().SendRequestGameStart(0, 0);
    ASSERT_TRUE(PumpUntil(turn, [&] { return bob.c().Games.StatusText == "Running Game"; }));
    EXPECT_EQ(bob.machine.bytes, ann.machine.bytes) << "bob's machine is ann's, byte for byte";
}

// Sends made-up take-overs straight to a client that is not connected, each of them wrong in one
// way, and expects the player back where he was with the matching text.
TEST_P(OnlineScenario, EachFailedTakeOverCheckAbortsWithItsTextAndPutsThePlayerBack) {
    struct Case {
        const char* what;
        uint8_t status;
        int32_t layoutVersion;
        std::vector<uint8_t> state;
        std::function<void(server_msg::GameDetails&)> details;
        const char* text;
        // It tells whether the step "Loading Layout" was reached, not whether it worked: the last
        // case gets there and fails in it.
        bool layoutLoaded;  // the take-over got as far as the layout
    };
    auto same = [](server_msg::GameDetails&) {};
    // Status and an empty state are checked before a layout is loaded, the rest after it. Each
    // case departs from a fitting take-over in one place, such as tech 4 against 0, version 11
    // against 10, or 100 bytes where the machine wants 4096.
    const std::vector<Case> cases = {
        {"in use", 0, 10, FakeStream(0, 0, 1), same, "Aborted: Game Already In Use", false},
        {"empty", 1, 10, std::vector<uint8_t>(64, 0), same, "Aborted: Saved State is Empty", false},
        {"tech", 1, 10, FakeStream(4, 0, 1), same, "Aborted: Tech Type Does Not Match", true},
        {"version", 1, 11, FakeStream(0, 0, 1), same, "Aborting: Wrong Layout Version", true},
        {"program", 1, 10, FakeStream(0, 0, 1),
         [](server_msg::GameDetails& d) { d.programRoms[0] = "other.p1"; },
         "Aborting: Program ROMs Do Not Match", true},
        {"sound", 1, 10, FakeStream(0, 0, 1),
         [](server_msg::GameDetails& d) { d.soundRoms[1] = "snd.bin"; },
         "Aborting: Sound ROMs Do Not Match", true},
        {"profile", 1, 10, FakeStream(0, 99, 1), same,
         "Aborted: Saved State Does Not Fit This Machine", true},
        {"length", 1, 10, FakeStream(0, 0, 1, 100), same,
         "Aborted: Saved State Does Not Fit This Machine", true},
        {"layout", 1, 10, FakeStream(0, 0, 1),
         [](server_msg::GameDetails& d) { d.layoutName = "../etc"; },
         "Aborted: Layout Could Not Be Loaded", true},
    };
    for (const Case& c : cases) {
        TakeOverPlayer p(folder_ / "crafted", port_);
        auto& d = p.c().Lists.GameDetails;
        d.layoutName = "club";
        d.programRoms = {"PROG.P1", "NULL", "", "NULL"};  // case and NULL do not count
        d.soundRoms = {"NULL", "NULL", "NULL", "NULL"};
        c.details(d);
        // The state's size is sent as its upper bound, one less than its length, so the message is
        // sound and only the intended difference can cause the abort.
        const auto bytes = Encode(ServerMessage{
            server_msg::TakeOverGame{c.status, static_cast<int32_t>(c.state.size()) - 1, 0,
                                     c.layoutVersion, Deflate(c.state)}});
        // Stands for the player's own request. A take-over that was not asked for is ignored, and
        // no check would be reached.
        p.c().Games.StartRequested();
        p.c().Dispatch(bytes);
        // The menus are locked as soon as the message is taken, before the first Tick, even if the
        // take-over is refused a moment later.
        EXPECT_TRUE(p.machine.locked) << c.what;
        // A full start has 13 status texts at one a turn, so 20 turns are enough, and a take-over
        // that hangs fails the checks instead of stopping the test run.
        for (int i = 0; i < 20 && p.c().Games.Busy(); ++i) p.c().Tick();
        EXPECT_EQ(p.c().Games.StatusText, c.text) << c.what;
        EXPECT_FALSE(p.machine.locked) << c.what;
        EXPECT_FALSE(p.machine.loaded) << c.what;
        EXPECT_EQ(p.machine.screen, 10) << c.what;
        // The old contents are still there, so every check was made before the state was applied.
        EXPECT_EQ(p.machine.bytes, std::vector<uint8_t>(FakeMachine::kBytes, 0xEE)) << c.what;
        EXPECT_EQ(p.c().Session.OnlineGameRunning, 0) << c.what;
        const auto& log = p.c().Games.StatusLog;
        EXPECT_EQ(std::find(log.begin(), log.end(), "Loading Layout") != log.end(), c.layoutLoaded)
            << c.what;
    }
}

TEST_P(OnlineScenario, ABrokenOrOversizedTakeOverNeverStartsAMachine) {
    TakeOverPlayer p(folder_ / "crafted", port_);
    p.c().Lists.GameDetails.layoutName = "club";
    // Sets the limit to the fake machine's 4096 bytes, so that a single byte more is already too
    // much.
    p.c().Games.SetStateCap(FakeMachine::kBytes);
    // A state one byte longer than the largest stream, a stream that does
    // not unpack, and one whose length field lies.
    const auto big = FakeStream(0, 0, 1, FakeMachine::kBytes + 1);
    const auto ok = FakeStream(0, 0, 1);
    // The right second field is the length less one. The third message claims 10 more than that
    // and the last a negative bound, though both carry a sound stream; the second holds bytes that
    // are no compressed stream at all.
    const std::vector<server_msg::TakeOverGame> messages = {
        {1, static_cast<int32_t>(big.size()) - 1, 0, 10, Deflate(big)},
        {1, static_cast<int32_t>(ok.size()) - 1, 0, 10, {1, 2, 3, 4}},
        {1, static_cast<int32_t>(ok.size()) + 9, 0, 10, Deflate(ok)},
        {1, -5, 0, 10, Deflate(ok)},
    };
    for (const auto& m : messages) {
        p.c().Games.StartRequested();
        p.c().Dispatch(Encode(ServerMessage{m}));
        for (int i = 0; i < 20 && p.c().Games.Busy(); ++i) p.c().Tick();
        EXPECT_EQ(p.c().Games.StatusText, "Aborted: State Decompression Failed");
        // The state is unpacked before the layout is loaded, so a failure here leaves nothing to
        // undo but the menu lock.
        EXPECT_FALSE(p.machine.loaded);
        EXPECT_FALSE(p.machine.locked);
    }
    // A message cut short inside its fields is refused by the decoder and
    // starts nothing.
    p.c().Games.StartRequested();
    auto cut = Encode(ServerMessage{messages[0]});
    // Cuts the first message at several places, from the id alone to all but the last two bytes.
    for (size_t n : {size_t{1}, size_t{4}, size_t{11}, cut.size() - 2}) {
        p.c().Dispatch(std::span(cut).first(n));
        EXPECT_FALSE(p.c().Games.Busy()) << n;
        EXPECT_EQ(p.c().Session.OnlineGameRunning, 0) << n;
    }
    // A take-over while a game runs, or one nobody asked for, is ignored.
    const auto fine = Encode(ServerMessage{
        server_msg::TakeOverGame{1, static_cast<int32_t>(ok.size()) - 1, 0, 10, Deflate(ok)}});
    // A running game makes the client pass over the message, and the pending request is used up
    // with it. That is why the same message has no effect below either, once the flag is cleared.
    p.c().Session.OnlineGameRunning = 1;
    p.c().Dispatch(fine);
    EXPECT_FALSE(p.c().Games.Busy());
    p.c().Session.OnlineGameRunning = 0;
    p.c().Dispatch(fine);  // the request was used by the refused one
    EXPECT_FALSE(p.c().Games.Busy());
    EXPECT_FALSE(p.machine.locked);
}

// A challenge starts with the same steps as a shared game, but it is scored by what the machine
// pays out, and at the end the total goes to the server.
TEST_P(OnlineScenario, AChallengeCountsItsPayoutsAndTheServerKeepsTheScore) {
    fs::path package = folder_ / "club.oxd";
    std::ofstream(package) << "package";
    fs::path initial = folder_ / "initial.ste";
    {
        auto s = FakeStream(0, 0, 9);
        std::ofstream(initial, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
    }
    ASSERT_EQ(server_->Tool({"add-arcade", "Pier"}), 0);
    ASSERT_EQ(server_->Tool({"set-challenge", "1", package.string(), "--state", initial.string(),
                             "--program-rom", "PROG.P1", "--pot", "25"}),
              0);
    TakeOverPlayer ann(folder_ / "ann", port_);
    ann.c().Connect("ann", "ann-secret");
    auto turn = [&] { ann.Turn(); };
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().SignedIn(); }));
    ann.c().SendRequestArcadeList();
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().Lists.ArcadeList.Count == 1; }));
    ann.c().SendRequestChallengeDetails(0);
    ASSERT_TRUE(
        PumpUntil(turn, [&] { return ann.c().Lists.ChallengeDetails.layoutName == "club"; }));
    EXPECT_EQ(ann.c().Lists.ChallengeDetails.highScores[0].name, "NULL");

    // Set to something other than 0 so that the check after the start can tell a real reset from a
    // total that was never touched.
    ann.c().RunningTotal = Currency{123456};  // what a previous challenge left
    // The screen the player starts from, to which he must be back at the end.
    ann.machine.screen = 14;
    ann.c().SendRequestChallengeStart(0);
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().Games.StatusText == "Running Game"; }));
    EXPECT_EQ(ann.c().Games.StatusLog[1], "Collecting Challenge");
    EXPECT_EQ(ann.machine.screen, 254);
    EXPECT_EQ(ann.machine.bytes, FakeStream(0, 0, 9));
    // A challenge and a shared game have separate flags. Only the first is set here, and leaving
    // goes by it to decide that a total has to be sent.
    EXPECT_EQ(ann.c().Session.ChallengeActive, 1);
    EXPECT_EQ(ann.c().Session.OnlineGameRunning, 0);
    EXPECT_EQ(ann.c().RunningTotal.units, 0) << "the total starts from nothing";

    // Mode 0: a 20p coin paid by a payout output adds 0.20; the
    // data-capture decoder's messages count only in the other mode.
    SessionMoney money(ann.c());
    ASSERT_EQ(money.ChallengeMode(), 0);
    // 20 pence are 20 * 100 = 2000 units, which are written as 0.20.
    money.AddToRunningTotal(20);
    EXPECT_EQ(ann.c().RunningTotal.units, 2000);
    EXPECT_EQ(FormatPounds(ann.c().RunningTotal), "0.20");

    // Leaving sends the total; the server's answer is the new table.
    ann.c().SendGameResult(ann.machine.bytes);
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann.c().Session.ChallengeActive == 0; }));
    const auto& top = ann.c().Lists.ChallengeDetails.highScores[0];
    EXPECT_EQ(top.name, "ann");
    EXPECT_EQ(top.score.units, 2000);
    EXPECT_EQ(ann.machine.screen, 14);
    EXPECT_FALSE(ann.machine.loaded);
    EXPECT_FALSE(ann.machine.locked);
    // The screen (and with it its message to the server) comes last, after
    // the menus are unlocked and the fresh details asked for.
    EXPECT_FALSE(ann.machine.lockedWhenShown);
}

// The same failure as in a shared game, but undone for a challenge: its own flag is cleared and
// the player returns to another screen.
TEST_P(OnlineScenario, AFailedChallengeStartGoesBackToTheChallengeScreenAndTellsNobody) {
    TakeOverPlayer p(folder_ / "crafted", port_);
    auto& d = p.c().Lists.ChallengeDetails;
    d.layoutName = "club";
    // The fake layout has "prog.p1", so the start fails after the layout was loaded and there is
    // something to roll back.
    d.roms[0].program = "other.p1";
    const auto state = FakeStream(0, 0, 1);
    p.c().Games.ChallengeRequested();
    p.c().Dispatch(Encode(ServerMessage{
        server_msg::ChallengeStart{static_cast<int32_t>(state.size()) - 1, 0, Deflate(state)}}));
    // The flag is set when the message is taken, before any check, so every abort has to clear it
    // again.
    EXPECT_EQ(p.c().Session.ChallengeActive, 1);
    for (int i = 0; i < 20 && p.c().Games.Busy(); ++i) p.c().Tick();
    EXPECT_EQ(p.c().Games.StatusText, "Aborting: Program ROMs Do Not Match");
    // The fake machine begins on screen 10, so 14 can only have been set by the roll-back.
    EXPECT_EQ(p.machine.screen, 14);
    EXPECT_EQ(p.c().Session.ChallengeActive, 0);
    EXPECT_FALSE(p.machine.locked);
    // A challenge end with no challenge running changes nothing.
    p.c().Dispatch(Encode(ServerMessage{server_msg::ChallengeEnd{}}));
    EXPECT_EQ(p.c().Lists.ChallengeDetails.roms[0].program, "other.p1");
}

}  // namespace
}  // namespace orvex::online

namespace orvex::online {
namespace {

// The program's side of a mini-game as the tests see it.
struct MiniGameWatch {
    std::vector<int32_t> pauses;
    int resumes = 0;
    std::vector<int32_t> sounds;
    MiniGameHost Host() {
        MiniGameHost h;
        h.pause = [this](int32_t screen) { pauses.push_back(screen); };
        h.resume = [this] { ++resumes; };
        h.playExtraSound = [this](int32_t sound) { sounds.push_back(sound); };
        // A fixed value in place of chance, so that whatever the client draws is the same in each
        // run.
        h.random = [] { return 0.5; };
        return h;
    }
};

// Marks exactly where the card holds a called ball.
bool MarksFollowTheCalls(const MiniGameState& g) {
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 5; ++c) {
            // Looks only at the first BallsCalledCount entries, as those behind them are not calls
            // of this round. A mark without a call is as wrong as a call without a mark.
            const int16_t number = g.BingoCard[r][c];
            const bool called =
                std::find(g.BallsCalled.begin(), g.BallsCalled.begin() + g.BallsCalledCount,
                          number) != g.BallsCalled.begin() + g.BallsCalledCount;
            if ((g.BingoMarks[r][c] != 0) != called) return false;
        }
    return true;
}

int32_t FullRows(const MiniGameState& g) {
    int32_t rows = 0;
    // Adds one for each row whose five numbers are all marked.
    for (const auto& row : g.BingoMarks)
        rows += std::all_of(row.begin(), row.end(), [](int16_t m) { return m != 0; });
    return rows;
}

// Plays a round to its end with the emulator's client. The balls are the server's and differ from
// run to run, so the test checks rules that hold for any order of them.
TEST_P(OnlineScenario, ABingoRoundFromTheServerMarksTheCardAndResumesTheMachine) {
    auto ann = NewPlayer("ann");
    MiniGameWatch watch;
    // Set before the sign-in, so the hooks are in place when the server starts a round.
    ann->client->Mini.SetHost(watch.Host());
    ann->client->Connect("ann", "ann-secret");
    auto turn = [&] { ann->client->Pump(); };
    ASSERT_TRUE(PumpUntil(turn, [&] { return ann->client->SignedIn(); }));
    ann->client->SendMiniGamesEnable(1);
    // Bob takes part too but never calls; a call without the lines is refused.
    RawClient bob(port_);
    const int32_t bobId = bob.SignIn("bob", "bob-secret");
    bob.Send(cm::MiniGamesEnable{bobId, 1});
    bob.Send(cm::CallForBingo{bobId});
    PumpUntil(
        turn, [] { return false; }, 50);
    ASSERT_EQ(server_->Tool({"start-mini-game", "bingo"}), 0);

    const MiniGameState& g = ann->client->Mini.State;
    ASSERT_TRUE(PumpUntil(turn, [&] { return g.MiniGameActive == 1; }));
    EXPECT_EQ(watch.pauses, (std::vector<int32_t>{kBingoScreen}));
    // Each column has a range of 18 numbers: the first holds 1 to 18 and the fifth 73 to 90, which
    // together make up the 90 balls.
    for (size_t c = 0; c < 5; ++c)
        for (size_t r = 0; r < 3; ++r) {
            EXPECT_GE(g.BingoCard[r][c], 18 * int(c) + 1);
            EXPECT_LE(g.BingoCard[r][c], 18 * int(c) + 18);
        }
    // Ann claims each stage as soon as her card has its lines; the game
    // ends at her full house or after the 90th ball.
    int16_t claimedStage = 0;
    bool marksHeld = true;
    ASSERT_TRUE(PumpUntil(turn, [&] {
        // Checked in every turn and remembered, because a mark that is wrong only for a while
        // would not show at the end.
        marksHeld = marksHeld && MarksFollowTheCalls(g);
        const int16_t stage = g.BingoStage;
        // Stage 1 asks for one full row, stage 2 for two and stage 3 for all three. claimedStage
        // keeps ann from claiming the same stage again in the turns before the server moves on.
        if (stage >= 1 && stage <= 3 && stage != claimedStage && FullRows(g) >= stage) {
            claimedStage = stage;
            ann->client->Mini.CallForBingo();
        }
        return watch.resumes > 0;
    }));
    EXPECT_TRUE(marksHeld) << "every called ball on the card was marked, and nothing else";
    EXPECT_EQ(watch.resumes, 1);
    EXPECT_EQ(g.MiniGameActive, 0);
    EXPECT_GT(g.BallsCalledCount, 0);
    // A called ball is announced by the sound at the base plus its number, and the first sound
    // must belong to the first call.
    EXPECT_EQ(watch.sounds.front(), kBallCallSoundBase + g.BallsCalled[0]);
    if (claimedStage >= 1) {
        // Winners are listed by name, each followed by a comma and a space, so the first five
        // characters are "ann, ".
        EXPECT_EQ(g.BingoWinners.substr(0, 5), "ann, ") << "the first line was ann's";
        EXPECT_TRUE(ann->Has("You have been given a gift \u00a32.00"));
    }
    EXPECT_EQ(g.BingoWinners.find("bob"), std::string::npos);
    // A second end changes nothing: the machine is not restarted twice.
    ann->client->Dispatch(Encode(ServerMessage{sm::EndBingo{}}));
    EXPECT_EQ(watch.resumes, 1);
}

// The client reports what its wheel showed, and the server has to judge it. A refused result gets
// no answer, so the test starts the next game and checks that its message is the first to come.
TEST_P(OnlineScenario, TheServerPaysASpinOnlyForAPrizeTheWheelCarries) {
    RawClient ann(port_);
    const int32_t annId = ann.SignIn("ann", "ann-secret");
    ann.Send(cm::SpinResults{annId, Currency::FromPounds(2), 0});  // no spin yet
    ann.Send(cm::MiniGamesEnable{annId, 1});
    ASSERT_EQ(server_->Tool({"start-mini-game", "spin"}), 0);
    // The result sent before the spin must have been passed over, or its gift would have been read
    // here in place of the start.
    auto spin = ann.Expect<sm::StartSpin>();
    EXPECT_EQ(spin.jackpotFlag, 0);
    // The lucky wheel has no 1000 pounds, and no jackpot kind.
    ann.Send(cm::SpinResults{annId, Currency::FromPounds(1000), 0});
    ASSERT_EQ(server_->Tool({"start-mini-game", "spin"}), 0);
    ann.Expect<sm::StartSpin>();  // no gift came before it
    ann.Send(cm::SpinResults{annId, Currency::FromPounds(10), kJackpotSpinBit});
    ASSERT_EQ(server_->Tool({"start-mini-game", "spin"}), 0);
    ann.Expect<sm::StartSpin>();
    ann.Send(cm::SpinResults{annId, Currency::FromPounds(5), 0});
    ann.Send(cm::SpinResults{annId, Currency::FromPounds(5), 0});  // paid once
    auto gift = ann.Expect<sm::Gift>();
    EXPECT_EQ(gift.amount, Currency::FromPounds(5));
    // Ann began with nothing, so a balance equal to this one prize shows that none of the earlier
    // results was paid.
    EXPECT_EQ(gift.balance, Currency::FromPounds(5)) << "nothing else was paid";
    ASSERT_EQ(server_->Tool({"start-mini-game", "raffle"}), 0);
    // The raffle's start serves as a marker: a gift for the repeated result would have been sent
    // before it and would fail this step.
    EXPECT_EQ(ann.Expect<sm::StartRaffle>().tickets.size(), 3u) << "and no second gift";
}

}  // namespace
}  // namespace orvex::online
