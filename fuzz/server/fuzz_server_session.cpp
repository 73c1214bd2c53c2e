// The server's session handling over whatever clients send, in sequence:
// up to four sessions against an in-memory store that each input finds
// filled the same way, with users, an arcade, a shared game, a challenge
// and an update file. Each step of the input is one byte (which session,
// and what happens), then for a message a two-byte length and the message.
// Sign-ins, lists, games, chat, challenges and mini-games all run; the slow
// work runs at once, and the mini-games' timers when the input says.
// Whatever the server sends must be a message its own client reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "online/messages.h"
#include "platform/net/frame_codec.h"
#include "server/password.h"
#include "server/server_core.h"
#include "server/sqlite_store.h"

namespace {

using namespace orvex;

class FakeLink : public server::Link {
  public:
    void Deliver(const server::Frame& frame) override {
        if (closed) std::abort();  // the core never writes to a closed session
        platform::net::FrameDecoder decoder;
        if (!decoder.Feed(*frame)) std::abort();
        size_t bytes = 0;
        while (auto payload = decoder.Next()) {
            bytes += platform::net::kFrameHeaderBytes + payload->size();
            if (!online::DecodeServerMessage(*payload)) std::abort();
        }
        if (bytes == 0 || bytes != frame->size()) std::abort();
    }
    void Close() override { closed = true; }
    void SignedIn() override {}
    bool closed = false;
};

const std::string& SeedHash();

class InlineJobs : public server::CoreJobs {
  public:
    void Hash(std::function<void()> work) override { work(); }
    // The seeded accounts' password "pw" is known under its hash, so their
    // sign-ins cost no hashing (a seventh of each input): the sign-in logic
    // is fuzzed, not the hashing library. Accounts an input makes are checked
    // for real.
    bool CheckPassword(const std::string& hash, const std::string& password) override {
        if (hash == SeedHash()) return password == "pw";
        return server::VerifyPassword(hash, password);
    }
    // The same draws for an input each time it runs.
    uint32_t RandomSeed() override { return 1; }
    void Write(std::function<void()> work) override { work(); }
    void Core(std::function<void()> then) override { then(); }
    void After(std::chrono::milliseconds, std::function<void()> then) override {
        timers.push_back(std::move(then));
    }
    void Fire() {
        auto due = std::move(timers);
        timers.clear();
        for (auto& t : due) t();
    }
    std::vector<std::function<void()>> timers;
};

const std::string& SeedHash() {
    static const std::string hash = server::HashPassword("pw", {1, 8 * 1024});
    return hash;
}

void Fill(server::Store& store) {
    store.AddUser("ann", SeedHash());
    store.AddUser("bob", SeedHash());
    server::ArcadeRecord arcade{0, "Pier", "Orvex", 3, {1, 2, 3}};
    const int32_t arcadeId = store.AddArcade(arcade);
    server::GameRecord game;
    game.arcadeId = arcadeId;
    game.machineName = game.layoutName = "fruits";
    game.programRoms = game.soundRoms = game.dotMatrixRoms = {"a", "NULL", "NULL", "NULL"};
    game.state = std::vector<uint8_t>(64, 7);
    store.AddGame(game);
    server::ChallengeRecord challenge;
    challenge.arcadeId = arcadeId;
    challenge.machineName = challenge.layoutName = "fruits";
    challenge.state = std::vector<uint8_t>(64, 9);
    store.SetChallenge(challenge);
    store.PublishUpdate({2, 5, std::vector<uint8_t>(40000, 1)});
}

constexpr const char* kMiniGames[] = {"bingo", "raffle", "spin"};

void Run(server::SqliteStore& store, std::span<const uint8_t> rest) {
    server::ServerConfig config;
    InlineJobs jobs;
    server::ServerCore core(store, config, jobs, [](const std::string&) {});
    std::shared_ptr<FakeLink> links[4];
    uint64_t ids[4] = {};
    uint64_t nextId = 1;
    auto open = [&](size_t i) {
        links[i] = std::make_shared<FakeLink>();
        ids[i] = nextId++;
        core.Open(ids[i], links[i], "192.0.2." + std::to_string(i), "fuzz");
    };
    for (size_t i = 0; i < 4; ++i) open(i);

    for (int steps = 0; !rest.empty() && steps < 512; ++steps) {
        const uint8_t op = rest[0];
        rest = rest.subspan(1);
        const size_t who = op & 3;
        switch (op >> 2 & 3) {
            case 0: {  // a message from that session
                // A step cut short ends the input; the core still stops.
                if (rest.size() < 2) {
                    rest = {};
                    break;
                }
                const size_t length = std::min<size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
                rest = rest.subspan(2);
                if (length > 0)
                    core.Receive(ids[who],
                                 {std::vector<uint8_t>(rest.begin(), rest.begin() + long(length))});
                rest = rest.subspan(length);
                break;
            }
            case 1:  // the connection ends, and a new one takes its place
                core.Closed(ids[who], "gone");
                open(who);
                break;
            case 2:  // the operator starts a mini-game
                store.RequestMiniGameStart(kMiniGames[(op >> 4) % 3]);
                core.Tick();
                break;
            default: jobs.Fire(); break;
        }
    }
    core.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Building the schema and the records costs more than most inputs: it
    // is done once, and each input leaves the store as it found it. Putting
    // it back afterwards rather than before frees what the input had SQLite
    // allocate within the input, which the leak check counts on.
    static server::SqliteStore store(":memory:");
    static const std::vector<uint8_t> filled = [] {
        Fill(store);
        return store.Snapshot();
    }();
    Run(store, {data, size});
    store.Restore(filled);
    return 0;
}
