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
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/net/tls_client.h"

extern char** environ;

namespace orvex::online {
namespace {

namespace fs = std::filesystem;
namespace sm = server_msg;
namespace cm = client_msg;
using platform::net::NetEvent;

// Runs `args` with `input` on its standard input; its exit status.
int RunTool(std::vector<std::string> args, const std::string& input) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return -1;
    }
    (void)!write(fds[1], input.data(), input.size());
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServerProcess {
  public:
    explicit ServerProcess(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder);
        config_ = folder / "orvex-server.conf";
        std::ofstream(config_) << "listen_address = 127.0.0.1\nport = 0\n"
                                  "database = server.db\n"
                                  "# the cheapest argon2id cost keeps the tests quick\n"
                                  "hash_operations = 1\nhash_memory_kib = 8\n";
    }
    ~ServerProcess() { Kill(); }

    int Tool(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {ORVEX_SERVER_EXE, "--config", config_.string()});
        return RunTool(args, input);
    }

    // Starts serving; the port it listens on, or 0.
    uint16_t Start() {
        int fds[2];
        if (pipe(fds) != 0) return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string exe = ORVEX_SERVER_EXE, flag = "--config", conf = config_.string(),
                    serve = "serve";
        char* argv[] = {exe.data(), flag.data(), conf.data(), serve.data(), nullptr};
        int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return 0;
        }
        FILE* out = fdopen(fds[0], "r");
        char line[256] = {};
        uint16_t port = 0;
        if (fgets(line, sizeof line, out)) {
            unsigned p = 0;
            if (std::sscanf(line, "orvex-server listening on 127.0.0.1:%u", &p) == 1)
                port = static_cast<uint16_t>(p);
        }
        fclose(out);
        return port;
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    fs::path folder_;
    fs::path config_;
    pid_t pid_ = 0;
};

// Turns network work until `done` holds; gives up after about ten seconds so
// a broken server fails the test instead of hanging it.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct Player {
    Player(const fs::path& folder, uint16_t port)
        : settings(folder / "settings.ini"), errors(layout, boxes) {
        settings.SaveSetting("OnlinePort", std::to_string(port));
        client = std::make_unique<OnlineClient>(settings, boxes, errors, 10914);
    }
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

class OnlineScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("orvex-online-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        server_ = std::make_unique<ServerProcess>(folder_ / "server");
        ASSERT_EQ(server_->Tool({"init"}), 0);
        ASSERT_EQ(server_->Tool({"add-user", "ann"}, "ann-secret\n"), 0);
        ASSERT_EQ(server_->Tool({"add-user", "bob"}, "bob-secret\n"), 0);
        port_ = server_->Start();
        ASSERT_NE(port_, 0);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }

    std::unique_ptr<Player> NewPlayer(const std::string& name) {
        return std::make_unique<Player>(folder_ / name, port_);
    }

    fs::path folder_;
    std::unique_ptr<ServerProcess> server_;
    uint16_t port_ = 0;
};

TEST_F(OnlineScenario, SignInChatToTheOtherAndTheLostLinesWhenTheServerDies) {
    auto ann = NewPlayer("ann");
    auto bob = NewPlayer("bob");
    ann->client->Connect("ann", "ann-secret");
    bob->client->Connect("bob", "bob-secret");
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
    ASSERT_TRUE(PumpUntil(pump, [&] { return bob->Has("ann:>hello bob"); }));
    EXPECT_TRUE(PumpUntil(pump, [&] { return ann->Has("ann:>hello bob"); }));

    server_->Kill();
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return ann->client->ConnectionLost() && bob->client->ConnectionLost(); }));
    for (Player* p : {ann.get(), bob.get()}) {
        const auto& chat = p->client->ChatLines();
        ASSERT_GE(chat.size(), 2u);
        EXPECT_EQ(chat[chat.size() - 2], kConnectionLostLine);
        EXPECT_EQ(chat.back(), kChangesNotSavedLine);
        EXPECT_FALSE(p->client->ChatInputEnabled());
    }
    // Sends after the loss are dropped quietly.
    ann->client->SendChat("anyone?");
    ann->client->Pump();
}

TEST_F(OnlineScenario, RefusedLoginsSayWhy) {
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

TEST_F(OnlineScenario, AChangedCertificateIsRefused) {
    auto p = NewPlayer("ann");
    p->settings.SaveSetting("OnlineServerPin",
                            "127.0.0.1:" + std::to_string(port_) + "=" + std::string(64, '0'));
    p->client->Connect("ann", "ann-secret");
    ASSERT_TRUE(
        PumpUntil([&] { p->client->Pump(); }, [&] { return !p->client->LoginFailure().empty(); }));
    EXPECT_NE(p->client->LoginFailure().find("certificate has changed"), std::string::npos);
    EXPECT_FALSE(p->client->SignedIn());
}

TEST_F(OnlineScenario, ConnectFailureAndTheVersionGateEndTheSignInWithTheirTexts) {
    // A server that wants a newer emulator: the box, no login, the text.
    ServerProcess strict(folder_ / "strict");
    ASSERT_EQ(strict.Tool({"init"}), 0);
    std::ofstream(folder_ / "strict" / "orvex-server.conf", std::ios::app)
        << "lowest_version = 10915\n";
    const uint16_t strictPort = strict.Start();
    ASSERT_NE(strictPort, 0);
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
    Player lost(folder_ / "lost", strictPort);
    lost.client->Connect("ann", "ann-secret");
    ASSERT_TRUE(PumpUntil([&] { lost.client->Pump(); },
                          [&] { return !lost.client->LoginFailure().empty(); }));
    EXPECT_EQ(lost.client->LoginFailure(), kConnectFailedText);
    lost.client->CancelSignIn();
    lost.settings.SaveSetting("OnlinePort", std::to_string(port_));
    lost.client->Connect("ann", "ann-secret");
    EXPECT_TRUE(PumpUntil([&] { lost.client->Pump(); }, [&] { return lost.client->SignedIn(); }));
}

TEST_F(OnlineScenario, ListsDetailsLibraryCheckAndGiftsFromTheServer) {
    fs::path picture = folder_ / "pier.png";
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
    ann->client->SetLibrary({library / "ROMs", library / "Layouts"});
    ann->client->Connect("ann", "ann-secret");
    auto pump = [&] { ann->client->Pump(); };
    ASSERT_TRUE(PumpUntil(pump, [&] { return ann->client->SignedIn(); }));
    const Lobby& lists = ann->client->Lists;

    ann->client->SendRequestArcadeList();
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.ArcadeList.Count == 1; }));
    EXPECT_EQ(lists.ArcadeList.At(0).name, "Pier");
    ann->client->SendRequestArcadeInfo(0);
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.ArcadeGameList.Count == 1; }));
    EXPECT_EQ(lists.ArcadeGameList.At(0).machineName, "Club Reels");
    EXPECT_EQ(lists.ArcadePicture, std::vector<uint8_t>({'p', 'i', 'c', 't', 'u', 'r', 'e', ' ',
                                                         'b', 'y', 't', 'e', 's'}));
    ann->client->SendRequestGameDetails(0, 0);
    ASSERT_TRUE(PumpUntil(pump, [&] { return lists.DetailsVersion == 1; }));
    EXPECT_EQ(lists.GameDetails.thanks, "Everyone");
    // Program ROMs found, the sound ROM missing, the layout found.
    EXPECT_EQ(ann->client->Session.LibraryCheck, (std::array<uint8_t, 4>{0, 1, 0, 0}));

    ASSERT_EQ(server_->Tool({"gift", "ann", "5"}), 0);  // told while signed in
    ASSERT_TRUE(
        PumpUntil(pump, [&] { return ann->Has("You have \u00a312.50 play cash available"); }));
    EXPECT_TRUE(ann->Has("You have been given a gift \u00a37.50"));
    EXPECT_TRUE(ann->Has("You have \u00a37.50 play cash available"));
    EXPECT_TRUE(ann->Has("You have been given a gift \u00a35.00"));
}

TEST_F(OnlineScenario, APackDownloadedInChunksArrivesIdentical) {
    std::vector<uint8_t> pack(40001);
    for (size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<uint8_t>(i * 13 + i / 999);
    fs::path update = folder_ / "new.cpf";
    std::ofstream(update, std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()),
               static_cast<std::streamsize>(pack.size()));
    ASSERT_EQ(server_->Tool({"publish", "components", update.string(), "--version", "10040"}), 0);
    ASSERT_EQ(server_->Tool({"publish", "emulator", update.string(), "--version", "20000"}), 0);

    auto ann = NewPlayer("ann");
    const fs::path components = folder_ / "ann" / "Components";
    fs::create_directories(components);
    std::ofstream(components / "Components.cpf") << "old";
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
    ASSERT_TRUE(PumpUntil(pump, [&] {
        return ann->client->Download()->CurrentKind() != 0 &&
               !ann->client->Download()->Downloading();
    }));
    std::ifstream in(components / "Components.cpf", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), pack);
    // The program the server offered was announced, never fetched or written.
    EXPECT_NE(ann->boxes.shown[0].text.find("(20000) of the emulator"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(components), fs::directory_iterator()), 1);
}

// A client that speaks the protocol directly, to see every answer.
class RawClient {
  public:
    explicit RawClient(uint16_t port) { net_.Connect("127.0.0.1", port, {}); }

    std::optional<ServerMessage> Next() {
        std::optional<ServerMessage> got;
        PumpUntil([&] { net_.Poll(); },
                  [&] {
                      while (auto e = net_.NextEvent()) {
                          if (e->kind == NetEvent::Kind::SessionLost) lost_ = true;
                          if (e->kind == NetEvent::Kind::Received) {
                              got = DecodeServerMessage(e->payload);
                              return true;
                          }
                      }
                      return lost_;
                  });
        return got;
    }
    template <class T>
    T Expect() {
        auto m = Next();
        EXPECT_TRUE(m && std::holds_alternative<T>(*m)) << "expected message " << int(T::kId);
        return m && std::holds_alternative<T>(*m) ? std::get<T>(*m) : T{};
    }
    void Send(const ClientMessage& m) { net_.Send(Encode(m)); }
    void SendRaw(std::vector<uint8_t> payload) { net_.Send(std::move(payload)); }
    int32_t SignIn(const std::string& name, const std::string& password) {
        auto request = Expect<sm::LoginRequest>();
        Send(cm::LoginReply{request.requestNumber, name, password});
        return Expect<sm::LoginOk>().userId;
    }
    bool Lost() {
        Next();
        return lost_;
    }

  private:
    platform::net::TlsClient net_;
    bool lost_ = false;
};

TEST_F(OnlineScenario, LeavingASharedGameUploadsItsWholeStateAndTheServerEndsIt) {
    fs::path package = folder_ / "club.oxd";
    std::ofstream(package) << "package";
    ASSERT_EQ(server_->Tool({"add-arcade", "Pier"}), 0);
    ASSERT_EQ(server_->Tool({"add-game", "1", package.string()}), 0);
    auto ann = NewPlayer("ann");
    int ends = 0;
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
    s.OnlineGameRunning = 1;
    ann->client->SendGameStarted(46000.0);
    ann->client->SendCoinIn(100);
    EXPECT_EQ(s.GameWinLoss.units, -10000);
    std::vector<uint8_t> state(5000);
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i % 251);
    ann->client->SendGameResult(state);
    ASSERT_TRUE(PumpUntil(pump, [&] { return ends == 1; }));
    EXPECT_EQ(s.OnlineGameRunning, 0);

    RawClient bob(port_);
    const int32_t bobId = bob.SignIn("bob", "bob-secret");
    bob.Send(cm::RequestGameStart{bobId, s.SelectedArcadeId, s.SelectedGameId});
    auto taken = bob.Expect<sm::TakeOverGame>();
    EXPECT_EQ(taken.status, 1) << "the upload freed the game";
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), state)
        << "every byte of the state, the last one too";
}

TEST_F(OnlineScenario, TheServerAnswersItsTableAndTrustsNoOtherUsersFields) {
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
    EXPECT_EQ(games.games[0].status, 1);
    EXPECT_EQ(games.games[0].techType, 3);
    int32_t game = games.games[0].gameId;

    ann.Send(cm::RequestGameDetails{annId, arcade, game});
    auto details = ann.Expect<sm::GameDetails>();
    EXPECT_EQ(details.layoutName, "club");
    EXPECT_EQ(details.programRoms[0], "p1.bin");
    EXPECT_EQ(details.programRoms[1], "NULL");

    ann.Send(cm::RequestGameStart{annId, arcade, game});
    auto take = ann.Expect<sm::TakeOverGame>();
    EXPECT_EQ(take.status, 1);
    EXPECT_EQ(take.layoutVersion, 4);
    bob.Send(cm::RequestGameStart{bobId, arcade, game});
    EXPECT_EQ(bob.Expect<sm::TakeOverGame>().status, 0) << "ann holds it";

    // Bob's state for ann's game, and ann's id in bob's messages, change
    // nothing: the answer to his next request comes first.
    std::vector<uint8_t> bogus(50, 0xBB);
    bob.Send(cm::GameState{bobId, arcade, game, 49, Deflate(bogus)});
    bob.Send(cm::RequestArcadeList{annId});
    bob.Send(cm::RequestUpdateInfo{bobId});
    auto offer = bob.Expect<sm::UpdateOffer>();
    EXPECT_EQ(offer.versions[sm::kComponentPack], 7);
    EXPECT_EQ(offer.upperBounds[sm::kComponentPack], 19999);
    EXPECT_EQ(offer.upperBounds[sm::kEmulator], -1);

    bob.Send(cm::RequestChunk{bobId, 2, 16384});
    auto chunk = bob.Expect<sm::DownloadChunk>();
    EXPECT_EQ(chunk.offset, 16384);
    EXPECT_EQ(chunk.bytes, std::vector<uint8_t>(20000 - 16384, 'c'));

    std::vector<uint8_t> left(300);
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<uint8_t>(i * 7);
    ann.Send(cm::GameState{annId, arcade, game, 299, Deflate(left)});
    ann.Expect<sm::GameEnd>();
    bob.Send(cm::RequestGameStart{bobId, arcade, game});
    auto taken = bob.Expect<sm::TakeOverGame>();
    EXPECT_EQ(taken.status, 1) << "ann's upload freed the game";
    EXPECT_EQ(Inflate(taken.compressed, taken.stateUpperBound, 1 << 20), left)
        << "the whole state, last byte included";

    ann.Send(cm::RequestChallengeDetails{annId, arcade});
    auto challenge = ann.Expect<sm::ChallengeDetails>();
    EXPECT_EQ(challenge.pot, Currency{500000});
    EXPECT_EQ(challenge.highScores[0].name, "NULL");
    ann.Send(cm::ChallengeTotal{annId, arcade, Currency{99}});  // not started: ignored
    ann.Send(cm::RequestChallengeStart{annId, arcade});
    auto start = ann.Expect<sm::ChallengeStart>();
    std::string text = "challenge state";
    EXPECT_EQ(Inflate(start.compressed, start.stateUpperBound, 1 << 20),
              std::vector<uint8_t>(text.begin(), text.end()));
    ann.Send(cm::ChallengeTotal{annId, arcade, Currency{25000}});
    auto end = ann.Expect<sm::ChallengeEnd>();
    EXPECT_EQ(end.highScores[0].name, "ann");
    EXPECT_EQ(end.highScores[0].score, Currency{25000});
    EXPECT_EQ(end.highScores[1].name, "NULL");
}

TEST_F(OnlineScenario, ABrokenClientIsDroppedAndTheOthersGoOn) {
    RawClient ann(port_);
    int32_t annId = ann.SignIn("ann", "ann-secret");
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"unknown id", {200, 1, 2, 3}},
        {"login reply cut short", {3, 1, 0}},
        {"chat whose text runs past the message", {1, 0xFF, 0xFF, 0xFF, 0x7F, 'x'}},
    };
    for (const auto& c : cases) {
        RawClient bad(port_);
        bad.Expect<sm::LoginRequest>();
        bad.SendRaw(c.payload);
        EXPECT_TRUE(bad.Lost()) << c.what;
    }
    ann.Send(cm::Chat{"someone else:>still here"});
    EXPECT_EQ(ann.Expect<sm::Chat>().text, "ann:>still here") << "the name comes from the login";
    ann.Send(cm::RequestArcadeList{annId});
    EXPECT_TRUE(ann.Expect<sm::ArcadeList>().arcades.empty());
}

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
    EXPECT_EQ(p.client->ChatLines(), (std::vector<std::string>{"first", ""}));
    EXPECT_EQ(p.client->LoginFailure(), "");
    EXPECT_FALSE(p.client->ConnectionLost());

    p.client->Dispatch(std::vector<uint8_t>{1, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    EXPECT_TRUE(p.client->ConnectionLost());
    EXPECT_EQ(p.client->ChatLines().back(), kChangesNotSavedLine);
    EXPECT_EQ(p.errors.Lines().size(), 1u) << "the broken message is logged";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvex::online
