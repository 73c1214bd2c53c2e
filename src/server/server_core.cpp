#include "server/server_core.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "online/messages.h"
#include "online/spin_table.h"
#include "platform/net/frame_codec.h"
#include "server/failure_limiter.h"
#include "server/password.h"

namespace orvex::server {

namespace sm = online::server_msg;
namespace cm = online::client_msg;
using online::ClientMessage;
using online::ServerMessage;

namespace {

// Wrong passwords a connection may try before it is closed.
constexpr int kMaxLoginFailures = 5;
// What a client may send while its game is handed over.
constexpr size_t kMaxWaitingBytes = 1u << 20;
// Longest chat line passed on.
constexpr size_t kMaxChatBytes = 1024;
// Under load, chat leaves in batches at least this far apart...
constexpr auto kChatBatch = std::chrono::milliseconds(10);
// ...and further apart for a large audience: each batch is one TLS write
// and one send per signed-in user, and those sends, not the lines in them,
// are what fan-out costs. This many a second keeps a thousand listeners
// within about a core on a busy machine while adding at most a batch's
// spacing (20 ms at a thousand) to a line's way.
constexpr int64_t kChatWritesPerSecond = 50'000;

// Failed sign-ins, kept across reconnects. An address (a household, an
// office behind one router) gets more free tries than one account, and
// both wait twice as long after each further failure.
constexpr FailureLimiter::Rule kAddressRule{10, std::chrono::seconds(5), std::chrono::minutes(15)};
constexpr FailureLimiter::Rule kAccountRule{5, std::chrono::seconds(5), std::chrono::minutes(15)};
// One address's failures on one account: counted, never waited on. An
// account's wait holds an address only from its second failure on that
// account in the hour, and a right password from the address clears it, so
// one typo never keeps the owner out, nor a neighbour's behind one router.
constexpr FailureLimiter::Rule kPairRule{1 << 20, std::chrono::seconds(5),
                                         std::chrono::minutes(15)};
constexpr int kPairFailuresThatHold = 2;

// Right sign-ins: an address may sign all its places in at once (at least
// a household's worth) and as many again each minute; an account twice its
// places (at least 16) at once, then one each 10 s.
constexpr int kAddressPaceBurst = 32;
constexpr auto kAddressPaceWindow = std::chrono::minutes(1);
constexpr int kAccountPaceBurst = 16;
constexpr auto kAccountPaceEvery = std::chrono::seconds(10);

SignInPace::Rule AddressPace(const ServerConfig& config) {
    const int burst = std::max(kAddressPaceBurst, config.maxPerAddress);
    return {burst,
            std::max(
                std::chrono::milliseconds(1),
                std::chrono::duration_cast<std::chrono::milliseconds>(kAddressPaceWindow) / burst)};
}

// The chat line before a sign-in refused unchecked because its address or
// account signed in rightly too often lately.
constexpr const char* kPaceLine =
    "** Too many sign-ins: this one was not checked. Try again in a few minutes. **";

// The chat line before a sign-in refused unchecked.
constexpr const char* kWaitLine =
    "** Too many failed sign-ins: this one was not checked. Try again in a few minutes. **";
// ...and before one refused because the password checks are queued deep.
constexpr const char* kBusyLine =
    "** The server is busy: this sign-in was not checked. Try again in a moment. **";

// Password checks waiting for a hashing thread: as many as the threads
// get through in this long at the pace of the last checks, so that the last
// of them is answered well inside the launcher's patience of 20 s; past
// that a sign-in is told at once to try again instead of timing out in the
// queue. Before any check has been timed, so many per thread.
constexpr auto kQueueWait = std::chrono::seconds(8);
constexpr size_t kQueuedChecksPerThread = 16;
// A check that would be answered later than this after its client asked
// is answered "busy" instead of hashed: the launcher gives up at 20 s, and
// an early refusal lets it try again rather than time out.
constexpr auto kAnswerWithin = std::chrono::seconds(18);

// The chat lines before a game ends that the player did not end: the
// server lost its hold on it, or could not hand it over.
constexpr const char* kHoldLostLine =
    "** This game is no longer yours: the server lost its hold on it. Its last saved state "
    "stays. **";
constexpr const char* kStartFailedLine =
    "** The game could not be started: the server could not use its database. Try again "
    "later. **";
// A state the store could not take is offered to it again this often, this
// many times: a database that restarts is back within them, and the game
// stays held meanwhile.
constexpr auto kSaveRetry = std::chrono::seconds(1);
constexpr int kSaveTries = 20;

// How often each server forgets the shared failures nobody has added to
// for an hour.
constexpr auto kTrimFailures = std::chrono::minutes(1);

// Wall-clock milliseconds: what the servers on one database compare.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr int64_t kForgetMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(FailureLimiter::kForget).count();

// A sign-in as the hashing pool found it.
struct SignInCheck {
    std::optional<UserRecord> user;
    bool right = false;
    // The shared counts made it wait: nothing was looked up or hashed.
    bool waits = false;
    // The shared counts after the attempt, when the store has them, and the
    // wall clock they were read against.
    bool shared = false;
    SignInFailures byAddress, byAccount, byPair;
    // How long the password's hash took; zero when nothing was hashed.
    std::chrono::duration<double> hashed{0};
    int64_t now = 0;
    std::string error;
};

// A sign-in waiting for a hashing thread.
struct QueuedCheck {
    uint64_t session = 0;
    std::string address, name, password;
    // The account's wait holds this address.
    bool held = false;
    std::chrono::steady_clock::time_point queued;
};

online::OleDate NowOle() {
    using namespace std::chrono;
    double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return seconds / 86400.0 + 25569.0;  // 1970-01-01 is day 25569
}

// What the mini-games pay, as play cash.
constexpr int32_t kLinePounds[4] = {0, 2, 3, 5};  // by the stage won: 1 line, 2 lines, full house
constexpr int32_t kRaffleTicketsEach = 3;
constexpr int32_t kRafflePrizeUnits = 50000;  // 5 pounds
// A full house within this many balls wins a jackpot spin.
constexpr uint8_t kFullHouseBalls = 50;
constexpr online::Currency kCommunityJackpot = online::Currency::FromPounds(100);
constexpr online::Currency kSingleJackpot = online::Currency::FromPounds(25);

// Update offers and chunks read the store: one user may ask for this many a
// second, after a burst of twice that. A download asks every 100 ms, and a
// request dropped is asked again by the client 3 s later.
constexpr double kStoreRequestsPerSecond = 20;
constexpr double kStoreRequestBurst = 40;

// The download kinds of the chunk request, by the index in the offer.
constexpr int32_t kKindOfOffer[4] = {4, 1, 2, 3};

Frame Encoded(const ServerMessage& message) {
    return std::make_shared<const std::vector<uint8_t>>(
        platform::net::EncodeFrame(online::Encode(message)));
}

struct Session : std::enable_shared_from_this<Session> {
    uint64_t id = 0;
    std::shared_ptr<Link> link;
    std::string address;  // the limiter's key
    std::string peer;
    bool closed = false;

    int32_t requestNumber = 0;
    int loginFailures = 0;
    bool loginPending = false;
    // A game is being handed over in the store: what the client sends
    // meanwhile waits, so that it is handled in the order sent.
    bool handingOver = false;
    std::vector<std::vector<uint8_t>> waiting;
    size_t waitingBytes = 0;
    // Store reads this user may still ask for, as of `requestsAt`.
    double requestAllowance = kStoreRequestBurst;
    std::chrono::steady_clock::time_point requestsAt = std::chrono::steady_clock::now();
    bool requestsDropped = false;
    bool signedIn = false;
    // When the client last sent anything.
    std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();
    int32_t userId = 0;
    std::string userName;
    int32_t arcadeId = -1;       // the arcade last opened
    int32_t playingArcade = -1;  // the shared game this user holds
    int32_t playingGame = -1;
    // Counts the holds taken, to tell one hold of a game from the next.
    uint64_t holdsTaken = 0;
    int32_t challengeArcade = -1;  // the challenge this user plays
    uint8_t miniGames = 0;
    // The spin this user was sent and has not reported yet.
    struct SpinAward {
        int32_t jackpotFlag = 0;
        online::Currency community, single;
    };
    std::optional<SpinAward> spin;
};

// The bingo game or raffle under way; one at a time.
struct MiniGameRun {
    enum class Kind { None, Bingo, Raffle } kind = Kind::None;
    std::vector<Session*> players;
    // Bingo: the balls in calling order, how many are out, each card (row
    // by row), the stage played for (1 to 3, then 5) and its claims so far.
    std::vector<uint8_t> deck;
    size_t called = 0;
    uint8_t stage = 0;
    std::map<Session*, std::array<uint8_t, 15>> cards;
    std::vector<Session*> winners;
    std::vector<Session*> jackpotWinners;
    // Raffle: each player's tickets; whether the draw is out.
    std::map<Session*, std::vector<int32_t>> tickets;
    bool drawn = false;
};

}  // namespace

struct ServerCore::Impl {
    Store& store;
    ServerConfig config;
    CoreJobs& jobs;
    Log log;
    std::map<uint64_t, std::shared_ptr<Session>> sessions;
    int32_t nextRequestNumber = 1;
    bool stopped = false;
    FailureLimiter byAddress{kAddressRule};
    FailureLimiter byAccount{kAccountRule};
    FailureLimiter byPair{kPairRule};
    SignInPace rightByAddress{AddressPace(config)};
    SignInPace rightByAccount{
        {std::max(kAccountPaceBurst, 2 * config.maxPerAccount), kAccountPaceEvery}};
    // Sign-ins waiting for a hashing thread: those from addresses with no
    // recent failure go first, so a guessing crowd does not hold players up.
    std::deque<QueuedCheck> cleanChecks, otherChecks;
    int checksRunning = 0;
    // How long a check takes, averaged over the last few.
    std::chrono::duration<double> checkTime{0};
    std::vector<uint8_t> chatBatch;  // frames not yet sent
    // Lines said here since the last batch, for the other servers.
    std::vector<std::string> chatToAnnounce;
    std::chrono::steady_clock::time_point lastFailureTrim{};
    std::chrono::steady_clock::time_point lastChatFlush{};
    std::chrono::steady_clock::duration chatSpacing = kChatBatch;
    bool chatFlushDue = false;
    MiniGameRun mini;
    std::mt19937 rng{jobs.RandomSeed()};
    // Each schedule slot's last start, in hours since 1970.
    std::map<int32_t, int64_t> slotStarted;
    // The other servers on the store's database; last, so that it stops
    // before the rest goes.
    std::unique_ptr<Subscription> subscription;

    Impl(Store& store, const ServerConfig& config, CoreJobs& jobs, Log log)
        : store(store), config(config), jobs(jobs), log(std::move(log)) {}

    Session* Find(uint64_t id) {
        auto it = sessions.find(id);
        return it == sessions.end() || it->second->closed ? nullptr : it->second.get();
    }

    // The failures of the reads each tick repeats, each logged when it
    // first happens and again when it changes, not every tick; touched by
    // the store's writes only.
    std::string giftsError, miniGamesError, holdsError;
    void ReportOnce(std::string& last, const std::string& line) {
        if (!line.empty() && line != last) log(line);
        last = line;
    }

    // A store write off the network threads; a failure is logged.
    void Write(std::string what, std::function<void()> work) {
        jobs.Write([this, what = std::move(what), work = std::move(work)] {
            try {
                work();
            } catch (const std::exception& e) {
                log(what + ": " + e.what());
            }
        });
    }

    void Tick() {
        if (stopped) return;
        const auto now = std::chrono::steady_clock::now();
        CloseIdle(now);
        if (lastFailureTrim == std::chrono::steady_clock::time_point{} ||
            now - lastFailureTrim >= kTrimFailures) {
            lastFailureTrim = now;
            Write("old sign-in failures were not forgotten",
                  [this] { store.TrimSignInFailures(NowMs() - kForgetMs); });
        }
        struct User {
            uint64_t session;
            int32_t id;
            std::string name;
        };
        std::vector<User> users;
        for (const auto& [id, s] : sessions)
            if (s->signedIn && !s->closed) users.push_back({id, s->userId, s->userName});
        // The gifts and the starts are taken out of the store: writes.
        jobs.Write([this, users] {
            std::vector<std::pair<uint64_t, std::vector<ServerMessage>>> notices;
            try {
                std::vector<int32_t> ids;
                for (const auto& u : users) ids.push_back(u.id);
                const auto gifts = store.TakeGifts(ids);
                // Each user's notices go to one of its sessions.
                std::set<int32_t> told;
                for (const auto& u : users) {
                    if (told.contains(u.id)) continue;
                    auto messages = Notices(u.id, u.name, gifts);
                    if (messages.empty()) continue;
                    told.insert(u.id);
                    notices.emplace_back(u.session, std::move(messages));
                }
                ReportOnce(giftsError, "");
            } catch (const std::exception& e) {
                ReportOnce(giftsError, "gifts could not be handed out: " + std::string(e.what()));
            }
            std::vector<std::string> starts;
            std::vector<MiniGameSlot> slots;
            try {
                starts = store.TakeMiniGameStarts();
                slots = store.MiniGames();
                ReportOnce(miniGamesError, "");
            } catch (const std::exception& e) {
                ReportOnce(miniGamesError,
                           std::string("mini-games could not be read: ") + e.what());
            }
            // A start the operator asked for runs on every server; the
            // schedule's slots each server keeps itself.
            if (!starts.empty()) store.Announce({{}, starts});
            jobs.Core([this, notices = std::move(notices), starts = std::move(starts),
                       slots = std::move(slots)]() mutable {
                if (stopped) return;
                for (const auto& [id, messages] : notices)
                    if (Session* s = Find(id))
                        for (const auto& m : messages) Send(*s, m);
                CheckMiniGames(std::move(starts), slots);
            });
        });
        CheckHolds();
    }

    // A signed-in connection that has said nothing for the idle limit gives
    // its place up, unless its user holds a game or plays a challenge,
    // whose end is the client's next word however long the game runs.
    void CloseIdle(std::chrono::steady_clock::time_point now) {
        const auto limit = std::chrono::milliseconds(config.idleMs);
        std::vector<Session*> idle;
        for (const auto& [id, s] : sessions)
            if (s->signedIn && !s->closed && s->playingGame < 0 && s->challengeArcade < 0 &&
                !s->handingOver && now - s->heard >= limit)
                idle.push_back(s.get());
        for (Session* s : idle)
            Close(*s, "idle for " + std::to_string(config.idleMs / 1000) + " s");
    }

    // Runs with the store's writes: the user's notices not yet handed out.
    std::vector<ServerMessage> TakeGifts(int32_t userId, const std::string& name) {
        return Notices(userId, name, store.TakeGifts({userId}));
    }

    // Runs with the store's writes: the user's gifts among those taken, with
    // the balance they leave.
    std::vector<ServerMessage> Notices(int32_t userId, const std::string& name,
                                       const std::vector<GiftRecord>& gifts) {
        std::vector<ServerMessage> out;
        if (std::none_of(gifts.begin(), gifts.end(),
                         [&](const GiftRecord& g) { return g.userId == userId; }))
            return out;
        auto user = store.FindUser(name);
        const online::Currency balance = user ? user->playCash : online::Currency{};
        for (const auto& g : gifts)
            if (g.userId == userId) out.push_back(sm::Gift{g.kind, g.amount, balance});
        return out;
    }

    void DeliverGifts(Session& s) {
        jobs.Write([this, id = s.id, userId = s.userId, name = s.userName] {
            std::vector<ServerMessage> messages;
            try {
                messages = TakeGifts(userId, name);
            } catch (const std::exception& e) {
                log("gifts could not be handed out: " + std::string(e.what()));
            }
            if (messages.empty()) return;
            jobs.Core([this, id, messages = std::move(messages)] {
                if (Session* s = Find(id))
                    for (const auto& m : messages) Send(*s, m);
            });
        });
    }

    // The schedule's slots and the operator's starts, looked at with the
    // gifts. A start while a bingo game or raffle runs waits for nothing: it
    // is dropped and logged.
    void CheckMiniGames(std::vector<std::string> starts, const std::vector<MiniGameSlot>& slots) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int64_t hour = static_cast<int64_t>(now) / 3600;
        for (const auto& slot : slots) {
            if (slot.minute != local.tm_min || slotStarted[slot.id] == hour) continue;
            slotStarted[slot.id] = hour;
            starts.push_back(slot.kind);
        }
        for (const auto& kind : starts) StartMiniGame(kind);
    }

    std::vector<Session*> MiniGamePlayers() {
        std::vector<Session*> out;
        for (const auto& [id, s] : sessions)
            if (s->signedIn && !s->closed && s->miniGames) out.push_back(s.get());
        return out;
    }

    void StartMiniGame(const std::string& kind) {
        if (kind == "spin") {
            for (Session* s : MiniGamePlayers()) AwardSpin(*s, 0);
            return;
        }
        if (mini.kind != MiniGameRun::Kind::None) {
            log("a " + kind + " start was dropped: a mini-game is running");
            return;
        }
        auto players = MiniGamePlayers();
        if (players.empty()) return;
        mini = MiniGameRun{};
        mini.players = players;
        if (kind == "bingo") {
            mini.kind = MiniGameRun::Kind::Bingo;
            for (uint8_t b = 1; b <= 90; ++b) mini.deck.push_back(b);
            std::shuffle(mini.deck.begin(), mini.deck.end(), rng);
            for (Session* s : players) {
                sm::StartBingo start;
                start.card = DealCard();
                start.fullHouseBalls = kFullHouseBalls;
                mini.cards[s] = start.card;
                Send(*s, start);
            }
        } else {
            mini.kind = MiniGameRun::Kind::Raffle;
            std::uniform_int_distribution<int32_t> number(1000, 9999);
            std::set<int32_t> used;
            for (Session* s : players) {
                sm::StartRaffle start;
                for (int32_t i = 0; i < kRaffleTicketsEach; ++i) {
                    int32_t t = number(rng);
                    while (!used.insert(t).second) t = number(rng);
                    start.tickets.push_back(t);
                }
                start.prize = kRafflePrizeUnits;
                mini.tickets[s] = start.tickets;
                Send(*s, start);
            }
        }
        log(kind + " started for " + std::to_string(players.size()) + " players");
        StepLater();
    }

    // Three numbers a column, column c from 18 c + 1 to 18 c + 18, each
    // column in rising order down the card.
    std::array<uint8_t, 15> DealCard() {
        std::array<uint8_t, 15> card{};
        for (int c = 0; c < 5; ++c) {
            std::vector<uint8_t> column;
            for (int n = 1; n <= 18; ++n) column.push_back(static_cast<uint8_t>(18 * c + n));
            std::shuffle(column.begin(), column.end(), rng);
            std::sort(column.begin(), column.begin() + 3);
            for (int r = 0; r < 3; ++r) card[static_cast<size_t>(r * 5 + c)] = column[size_t(r)];
        }
        return card;
    }

    void StepLater() {
        jobs.After(std::chrono::milliseconds(config.miniGameStepMs), [this] {
            if (stopped) return;
            try {
                if (mini.kind == MiniGameRun::Kind::Bingo)
                    StepBingo();
                else if (mini.kind == MiniGameRun::Kind::Raffle)
                    StepRaffle();
            } catch (const std::exception& e) {
                log(std::string("mini-game step failed: ") + e.what());
                mini = MiniGameRun{};
                return;
            }
            if (mini.kind != MiniGameRun::Kind::None) StepLater();
        });
    }

    template <class M>
    void ToPlayers(const M& message) {
        const Frame frame = Encoded(message);
        for (Session* s : mini.players) Deliver(*s, frame);
    }

    void Gift(Session& s, online::Currency amount) {
        jobs.Write([this, id = s.id, userId = s.userId, name = s.userName, amount] {
            std::vector<ServerMessage> messages;
            try {
                store.AddGift({0, userId, 0, amount});
                messages = TakeGifts(userId, name);
            } catch (const std::exception& e) {
                log(name + ": a mini-game prize was not paid: " + e.what());
            }
            if (messages.empty()) return;
            jobs.Core([this, id, messages = std::move(messages)] {
                if (Session* s = Find(id))
                    for (const auto& m : messages) Send(*s, m);
            });
        });
    }

    void StepBingo() {
        if (mini.stage == 0) {
            mini.stage = 1;
            return ToPlayers(sm::SetBingoStage{1, 0});
        }
        if (mini.stage == 5) {
            ToPlayers(sm::EndBingo{});
            std::vector<Session*> jackpot = mini.jackpotWinners;
            mini = MiniGameRun{};
            for (Session* s : jackpot) AwardSpin(*s, 1);
            return;
        }
        if (!mini.winners.empty()) {
            sm::BingoWinners out;
            for (Session* s : mini.winners) out.names.push_back(s->userName);
            out.sound = static_cast<uint8_t>(mini.stage - 1);
            ToPlayers(out);
            for (Session* s : mini.winners)
                Gift(*s, online::Currency::FromPounds(kLinePounds[mini.stage]));
            if (mini.stage == 3) {
                if (mini.called <= kFullHouseBalls) mini.jackpotWinners = mini.winners;
                return EndBingoGame();
            }
            mini.winners.clear();
            ++mini.stage;
            return ToPlayers(sm::SetBingoStage{mini.stage, 0});
        }
        if (mini.called >= mini.deck.size()) return EndBingoGame();
        ToPlayers(sm::CallBingoBall{mini.deck[mini.called++]});
    }

    void EndBingoGame() {
        mini.stage = 5;
        mini.winners.clear();
        ToPlayers(sm::BingoNumber{static_cast<uint8_t>(mini.called)});
        ToPlayers(sm::SetBingoStage{5, 0});
    }

    // Rows of the card whose every number has been called.
    int32_t FullRows(const std::array<uint8_t, 15>& card) const {
        int32_t rows = 0;
        for (size_t r = 0; r < 3; ++r) {
            bool full = true;
            for (size_t c = 0; c < 5 && full; ++c)
                full = std::find(mini.deck.begin(), mini.deck.begin() + long(mini.called),
                                 card[r * 5 + c]) != mini.deck.begin() + long(mini.called);
            rows += full;
        }
        return rows;
    }

    void LeaveMiniGame(Session& s) {
        std::erase(mini.players, &s);
        std::erase(mini.winners, &s);
        std::erase(mini.jackpotWinners, &s);
        mini.cards.erase(&s);
        mini.tickets.erase(&s);
    }

    void StepRaffle() {
        if (mini.drawn) {
            ToPlayers(sm::EndRaffle{});
            mini = MiniGameRun{};
            return;
        }
        mini.drawn = true;
        // In the players' order, not the map's (their addresses): the seed
        // alone decides the draw.
        std::vector<std::pair<Session*, int32_t>> all;
        for (Session* s : mini.players)
            if (auto it = mini.tickets.find(s); it != mini.tickets.end())
                for (int32_t t : it->second) all.emplace_back(s, t);
        if (all.empty()) return;
        const auto& [winner, number] =
            all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
        Session* const won = winner;
        const int32_t winning = number;
        for (Session* s : mini.players) Send(*s, sm::WinRaffle{winning, s == won ? 1 : 0});
        Gift(*won, online::Currency{kRafflePrizeUnits});
    }

    void AwardSpin(Session& s, int32_t jackpotFlag) {
        Session::SpinAward award{jackpotFlag, kCommunityJackpot, kSingleJackpot};
        s.spin = award;
        Send(s, sm::StartSpin{jackpotFlag, award.community, award.single});
    }

    void Deliver(Session& s, const Frame& frame) {
        if (!s.closed) s.link->Deliver(frame);
    }

    void Send(Session& s, const ServerMessage& message) {
        if (!s.closed) s.link->Deliver(Encoded(message));
    }

    void Open(uint64_t id, std::shared_ptr<Link> link, const std::string& address,
              const std::string& peer) {
        auto s = std::make_shared<Session>();
        s->id = id;
        s->link = std::move(link);
        s->address = AddressKey(address);
        s->peer = peer;
        sessions.emplace(s->id, s);
        if (stopped) return Close(*s, "");
        s->requestNumber = nextRequestNumber++;
        Send(*s, sm::LoginRequest{s->requestNumber, config.lowestVersion, {}});
    }

    void Close(Session& s, const std::string& why) {
        if (s.closed) return;
        s.closed = true;
        if (!why.empty()) log(s.peer + " (" + s.userName + "): closed: " + why);
        ReleaseGame(s);
        LeaveMiniGame(s);
        s.link->Close();
        sessions.erase(s.id);
    }

    // The hold is the store's: it goes with a write.
    void ReleaseGame(Session& s) {
        if (s.playingGame >= 0)
            Write("game " + std::to_string(s.playingGame) + ": its hold was not let go",
                  [this, gameId = s.playingGame, id = s.id] { store.ReleaseGame(gameId, id); });
        s.playingGame = s.playingArcade = -1;
    }

    // What another server on the database passed on.
    void Heard(const Broadcast& b) {
        if (stopped) return;
        for (const auto& line : b.chat) ToEveryone(line, false);
        for (const auto& kind : b.miniGameStarts) StartMiniGame(kind);
    }

    void Handle(Session& s, const std::vector<uint8_t>& bytes) {
        s.heard = std::chrono::steady_clock::now();
        if (s.handingOver) {
            s.waitingBytes += bytes.size();
            if (s.waitingBytes > kMaxWaitingBytes)
                return Close(s, "sent too much while its game was handed over");
            s.waiting.push_back(bytes);
            return;
        }
        std::optional<ClientMessage> message;
        try {
            message = online::DecodeClientMessage(bytes);
        } catch (const online::ProtocolError& e) {
            return Close(s,
                         "message " + std::to_string(bytes[0]) + " does not decode: " + e.what());
        }
        if (!message) return Close(s, "unknown message id " + std::to_string(bytes[0]));
        try {
            std::visit([&](const auto& m) { On(s, m); }, *message);
        } catch (const std::exception& e) {
            log(s.peer + ": message " + std::to_string(bytes[0]) + " failed: " + e.what());
        }
    }

    // Every request but the login needs a signed-in user and names that user.
    template <class M>
    bool Mine(Session& s, const M& m) {
        if (!s.signedIn) return false;
        if (m.userId != s.userId) {
            log(s.peer + " (" + s.userName + "): message " + std::to_string(M::kId) +
                " names user " + std::to_string(m.userId) + "; ignored");
            return false;
        }
        return true;
    }

    // The password is checked on the hashing pool; an address or account
    // that must wait is refused before anything is hashed, and its
    // connection closed, so a locked-out guesser costs next to nothing: this
    // server's own count refuses it outright, and the count shared with the
    // other servers on the database costs one look-up on the pool, after
    // which this server knows the wait too. An account's wait holds only
    // addresses that have failed on that account twice lately: otherwise
    // anyone who reads a name in the chat could keep its owner out with a
    // few wrong guesses, and one typo of hers, or of a neighbour behind the
    // same router, would let them. Any other address passes it with one
    // attempt at a time, so a guesser still gets two guesses per address an
    // hour at a waiting account; a right password from an address clears
    // its standing with that account.
    void On(Session& s, const cm::LoginReply& m) {
        if (s.signedIn || s.loginPending || m.requestNumber != s.requestNumber) return;
        const auto now = FailureLimiter::Clock::now();
        // Signed in rightly too often lately: held back like failures.
        if (!rightByAddress.Allows(s.address, now) || !rightByAccount.Allows(m.userName, now)) {
            Send(s, sm::Chat{kPaceLine});
            Send(s, sm::LoginFailed{m.userName, sm::LoginFailed::kNotChecked});
            return Close(s, "");
        }
        const bool clean = byAddress.Clean(s.address, now);
        const bool held =
            byPair.Failures(PairKey(s.address, m.userName), now) >= kPairFailuresThatHold;
        // What goes first in the queue: an address that has neither failed
        // lately nor signed in more than a household does.
        const bool first =
            clean && rightByAddress.Light(s.address, now) && rightByAccount.Light(m.userName, now);
        if (!byAddress.Begin(s.address, now)) return Refuse(s, m.userName);
        if (!byAccount.Begin(m.userName, now)) {
            if (held) {
                byAddress.Cancel(s.address);
                return Refuse(s, m.userName);
            }
            byAccount.BeginAnyway(m.userName, now);
        }
        s.loginPending = true;
        s.link->SigningIn();
        rightByAddress.Begin(s.address, now);
        rightByAccount.Begin(m.userName, now);
        QueuedCheck check{s.id,       s.address, m.userName,
                          m.password, held,      std::chrono::steady_clock::now()};
        if (cleanChecks.size() + otherChecks.size() >= MaxQueuedChecks()) {
            // Full: a newcomer from a clean address takes the place of the
            // latest from one that is not (it failed lately, has another
            // sign-in under way or signs in often), if there is one.
            if (!first || otherChecks.empty()) return Busy(check);
            QueuedCheck last = std::move(otherChecks.back());
            otherChecks.pop_back();
            Busy(last);
        }
        (first ? cleanChecks : otherChecks).push_back(std::move(check));
        RunChecks();
    }

    size_t MaxQueuedChecks() const {
        const double perThread = checkTime.count() > 0
                                     ? std::chrono::duration<double>(kQueueWait) / checkTime
                                     : double(kQueuedChecksPerThread);
        return static_cast<size_t>(config.hashThreads) *
               static_cast<size_t>(std::clamp(perThread, 1.0, 1e6));
    }

    // Starts queued checks while a hashing thread is free.
    void RunChecks() {
        while (checksRunning < config.hashThreads) {
            auto next = NextCheck();
            if (!next) return;
            ++checksRunning;
            jobs.Hash([this, c = std::move(*next)] {
                SignInCheck check = Check(c.address, c.name, c.password, c.held);
                const auto took = check.hashed;
                jobs.Core([this, id = c.session, address = c.address, name = c.name,
                           check = std::move(check), took] {
                    --checksRunning;
                    if (took.count() > 0)
                        checkTime = checkTime.count() > 0 ? (checkTime * 7 + took) / 8 : took;
                    Checked(id, address, name, check);
                    RunChecks();
                });
            });
        }
    }

    // The next check worth its hash: one whose connection has gone is
    // dropped unhashed, and one that could not be answered in time is told
    // to try again.
    std::optional<QueuedCheck> NextCheck() {
        const auto now = std::chrono::steady_clock::now();
        for (;;) {
            auto& queue = cleanChecks.empty() ? otherChecks : cleanChecks;
            if (queue.empty()) return std::nullopt;
            QueuedCheck c = std::move(queue.front());
            queue.pop_front();
            if (!Find(c.session) || stopped) {
                EndCheck(c.address, c.name);
                byAddress.Cancel(c.address);
                byAccount.Cancel(c.name);
            } else if (now - c.queued + checkTime >= kAnswerWithin) {
                Busy(c);
            } else {
                return c;
            }
        }
    }

    // A sign-in refused unchecked because the checks are queued too deep;
    // like a refusal during a wait, the answer is the reason that says it
    // was not checked, after a line that says why.
    void Busy(const QueuedCheck& c) {
        EndCheck(c.address, c.name);
        byAddress.Cancel(c.address);
        byAccount.Cancel(c.name);
        Session* s = Find(c.session);
        if (!s) return;
        s->loginPending = false;
        Send(*s, sm::Chat{kBusyLine});
        Send(*s, sm::LoginFailed{c.name, sm::LoginFailed::kNotChecked});
        Close(*s, "");
    }

    static std::string AddressFailuresKey(const std::string& address) {
        return "address " + address;
    }
    static std::string AccountFailuresKey(const std::string& name) { return "account " + name; }
    static std::string PairKey(const std::string& address, const std::string& name) {
        return address + " " + name;
    }
    static std::string PairFailuresKey(const std::string& address, const std::string& name) {
        return "pair " + PairKey(address, name);
    }

    // Runs on the hashing pool.
    SignInCheck Check(const std::string& address, const std::string& name,
                      const std::string& password, bool held) {
        SignInCheck c;
        const std::string addressKey = AddressFailuresKey(address);
        const std::string accountKey = AccountFailuresKey(name);
        const std::string pairKey = PairFailuresKey(address, name);
        bool counted = false;
        try {
            c.now = NowMs();
            auto failures =
                store.FindSignInFailures({addressKey, accountKey, pairKey}, c.now - kForgetMs);
            counted = !failures.empty();
            c.byAddress = failures[addressKey];
            c.byAccount = failures[accountKey];
            c.byPair = failures[pairKey];
            // The account's wait holds the address when it does on any
            // server.
            const bool accountHolds = held || c.byPair.failures >= kPairFailuresThatHold;
            if (c.byAddress.waitUntil > c.now || (accountHolds && c.byAccount.waitUntil > c.now) ||
                !Claim(addressKey, kAddressRule, c.byAddress, c.now) ||
                (accountHolds && !Claim(accountKey, kAccountRule, c.byAccount, c.now))) {
                c.waits = c.shared = true;
                return c;
            }
            c.user = store.FindUser(name);
            if (c.user) {
                // The hash alone is timed: the look-ups wait for the store's
                // one connection, which more hashing threads do not help.
                const auto start = std::chrono::steady_clock::now();
                c.right = jobs.CheckPassword(c.user->passwordHash, password);
                c.hashed = std::chrono::steady_clock::now() - start;
            }
        } catch (const std::exception& e) {
            c.error = e.what();
            return c;
        }
        try {
            c.now = NowMs();
            if (c.right) {
                // The account's count and the address's standing with it,
                // never the address's own: a guesser who signs in to an
                // account of its own starts no fresh count.
                if (counted) store.ClearSignInFailures({accountKey, pairKey});
                c.byAccount = {};
                c.byPair = {};
            } else {
                c.byAddress = Count(addressKey, kAddressRule, c.byAddress, c.now);
                // Names that are no account are not remembered.
                if (c.user) {
                    c.byAccount = Count(accountKey, kAccountRule, c.byAccount, c.now);
                    c.byPair = Count(pairKey, kPairRule, c.byPair, c.now);
                }
            }
            c.shared = true;
        } catch (const std::exception& e) {
            log("sign-in failures of " + name + " were not counted: " + e.what());
        }
        return c;
    }

    // A key whose next failure starts a wait makes one attempt at a time,
    // whichever servers it comes through: the attempt takes the wait that
    // its failure would start, and the others are refused meanwhile (this
    // server learns that wait from its next look-up: the attempt that took
    // it may yet clear it).
    bool Claim(const std::string& key, const FailureLimiter::Rule& rule, const SignInFailures& f,
               int64_t now) {
        const auto delay = DelayAfter(rule, f.failures + 1);
        return delay.count() == 0 || store.ClaimSignIn(key, now, now + delay.count());
    }

    // Adds this failure to the key's shared count, whose read is `before`,
    // and starts the wait the count has come to.
    SignInFailures Count(const std::string& key, const FailureLimiter::Rule& rule,
                         const SignInFailures& before, int64_t now) {
        SignInFailures f{store.AddSignInFailure(key, now, now - kForgetMs), now, before.waitUntil};
        const auto delay = DelayAfter(rule, f.failures);
        if (delay.count() > 0) {
            f.waitUntil = std::max(f.waitUntil, now + delay.count());
            store.HoldSignIns(key, f.waitUntil);
        }
        return f;
    }

    // The shared count, in this server's clock.
    static void Adopt(FailureLimiter& limiter, const std::string& key, const SignInFailures& f,
                      int64_t wallNow, FailureLimiter::Clock::time_point now) {
        auto local = [&](int64_t ms) { return now + std::chrono::milliseconds(ms - wallNow); };
        limiter.Adopt(key, f.failures, local(f.lastFailure), local(f.waitUntil), now);
    }

    // A sign-in refused unchecked while its address or account waits: the
    // password may well be right, so the answer is not "wrong password"
    // but the reason that says it was not checked, after a line that says
    // why.
    void Refuse(Session& s, const std::string& name) {
        Send(s, sm::Chat{kWaitLine});
        Send(s, sm::LoginFailed{name, sm::LoginFailed::kNotChecked});
        Close(s, "");
    }

    void EndCheck(const std::string& address, const std::string& name) {
        rightByAddress.End(address);
        rightByAccount.End(name);
    }

    void Checked(uint64_t id, const std::string& address, const std::string& name,
                 const SignInCheck& c) {
        const auto now = FailureLimiter::Clock::now();
        EndCheck(address, name);
        if (!c.error.empty()) {
            byAddress.Cancel(address);
            byAccount.Cancel(name);
            log("sign-in of " + name + " could not be checked: " + c.error);
        } else if (c.waits) {
            byAddress.Cancel(address);
            byAccount.Cancel(name);
        } else if (c.right) {
            byAddress.Cancel(address);
            byAccount.Succeeded(name);
            byPair.Succeeded(PairKey(address, name));
            rightByAddress.Used(address, now);
            rightByAccount.Used(name, now);
        } else {
            byAddress.Failed(address, now);
            if (c.user) {
                byAccount.Failed(name, now);
                byPair.Failed(PairKey(address, name), now);
            } else {
                byAccount.Cancel(name);
            }
        }
        if (c.shared && !c.right) {
            Adopt(byAddress, address, c.byAddress, c.now, now);
            Adopt(byAccount, name, c.byAccount, c.now, now);
            if (c.user) Adopt(byPair, PairKey(address, name), c.byPair, c.now, now);
        }
        Session* s = Find(id);
        if (!s || stopped) return;
        s->loginPending = false;
        if (!c.error.empty()) return Close(*s, "");
        if (c.waits) return Refuse(*s, name);
        if (!c.user) {
            Send(*s, sm::LoginFailed{name, sm::LoginFailed::kNoSuchUser});
        } else if (!c.right) {
            Send(*s, sm::LoginFailed{name, sm::LoginFailed::kWrongPassword});
        } else {
            MakeRoomForAccount(c.user->id, s->id);
            s->signedIn = true;
            s->userId = c.user->id;
            s->userName = c.user->name;
            s->link->SignedIn();
            Send(*s, sm::LoginOk{c.user->id});
            DeliverGifts(*s);
            return;
        }
        if (++s->loginFailures >= kMaxLoginFailures) Close(*s, "too many failed logins");
    }

    // An account holds at most max_connections_per_account signed-in
    // connections: its newest sign-in closes its oldest, which is most
    // likely one its owner has already left.
    void MakeRoomForAccount(int32_t userId, uint64_t newcomer) {
        std::vector<Session*> mine;  // oldest first: the map is by session number
        for (const auto& [id, other] : sessions)
            if (id != newcomer && other->signedIn && !other->closed && other->userId == userId)
                mine.push_back(other.get());
        const size_t keep = static_cast<size_t>(std::max(1, config.maxPerAccount) - 1);
        for (size_t i = 0; i + keep < mine.size(); ++i)
            Close(*mine[i], "replaced by a newer sign-in of this account (" +
                                std::to_string(config.maxPerAccount) + " at most)");
    }

    void On(Session& s, const cm::Chat& m) {
        if (!s.signedIn || m.text.empty()) return;
        // The sender's name comes from the login, never from the line.
        auto mark = m.text.find(":>");
        std::string said = mark == std::string::npos ? m.text : m.text.substr(mark + 2);
        if (said.empty()) return;
        if (said.size() > kMaxChatBytes) said.resize(kMaxChatBytes);
        ToEveryone(s.userName + ":>" + said, true);
    }

    // Chat lines leave in batches: each line is encoded once, and a batch
    // is one buffer shared by every connection, one write each. A line after
    // a quiet spell leaves at once; under load, a batch at most every
    // kChatBatch. A line said here goes to the other servers with the batch.
    void ToEveryone(const std::string& line, bool saidHere) {
        if (saidHere) chatToAnnounce.push_back(line);
        const auto frame = platform::net::EncodeFrame(online::Encode(sm::Chat{line}));
        chatBatch.insert(chatBatch.end(), frame.begin(), frame.end());
        if (chatFlushDue) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastChatFlush >= chatSpacing) return FlushChat();
        chatFlushDue = true;
        jobs.After(std::chrono::ceil<std::chrono::milliseconds>(lastChatFlush + chatSpacing - now),
                   [this] {
                       chatFlushDue = false;
                       if (!stopped) FlushChat();
                   });
    }

    void FlushChat() {
        lastChatFlush = std::chrono::steady_clock::now();
        if (chatBatch.empty()) return;
        const Frame batch = std::make_shared<const std::vector<uint8_t>>(std::move(chatBatch));
        chatBatch.clear();
        int64_t audience = 0;
        for (const auto& [id, other] : sessions)
            if (other->signedIn && !other->closed) {
                other->link->Deliver(batch);
                ++audience;
            }
        chatSpacing = std::max<std::chrono::steady_clock::duration>(
            kChatBatch, std::chrono::microseconds(audience * 1'000'000 / kChatWritesPerSecond));
        if (chatToAnnounce.empty()) return;
        store.Announce({std::move(chatToAnnounce), {}});
        chatToAnnounce.clear();
    }

    void On(Session& s, const cm::RequestArcadeList& m) {
        if (!Mine(s, m)) return;
        sm::ArcadeList list;
        for (const auto& a : store.Arcades()) {
            int32_t players = 0;
            for (const auto& [id, other] : sessions)
                players += other->signedIn && other->arcadeId == a.id;
            list.arcades.push_back({a.name, a.hostName, a.id, 0, 0, a.rating, players});
        }
        Send(s, list);
    }

    void On(Session& s, const cm::RequestArcadeInfo& m) {
        if (!Mine(s, m)) return;
        auto arcade = store.FindArcade(m.arcadeId);
        if (!arcade) return;
        s.arcadeId = arcade->id;
        sm::ArcadeGames out;
        for (const auto& g : store.Games(arcade->id))
            out.games.push_back({g.machineName, g.manufacturer, g.settings, g.layoutAuthor,
                                 g.held ? 0 : 1, g.techType, g.id});
        out.picture = arcade->picture;
        Send(s, out);
    }

    // The offer and the chunks are read with the store's work, never on
    // this strand: a download of a large file holds up nobody else's chat.
    // Whether the user may have another store read now; one past its pace
    // is dropped, and logged once.
    bool Paced(Session& s) {
        const auto now = std::chrono::steady_clock::now();
        s.requestAllowance = std::min(
            kStoreRequestBurst,
            s.requestAllowance + std::chrono::duration<double>(now - s.requestsAt).count() *
                                     kStoreRequestsPerSecond);
        s.requestsAt = now;
        if (s.requestAllowance >= 1) {
            s.requestAllowance -= 1;
            return true;
        }
        if (!s.requestsDropped)
            log(s.peer + " (" + s.userName + "): update requests faster than " +
                std::to_string(int(kStoreRequestsPerSecond)) + " a second; the excess dropped");
        s.requestsDropped = true;
        return false;
    }

    void On(Session& s, const cm::RequestUpdateInfo& m) {
        if (!Mine(s, m) || !Paced(s)) return;
        jobs.Write([this, id = s.id] {
            sm::UpdateOffer offer;
            try {
                for (size_t i = 0; i < 4; ++i) {
                    auto file = store.UpdateInfo(kKindOfOffer[i]);
                    offer.versions[i] = file ? file->version : 0;
                    offer.upperBounds[i] = file ? static_cast<int32_t>(file->size) - 1 : -1;
                    // The client installs a pack only when it matches this.
                    const online::Sha256Digest hash = file ? file->sha256 : online::Sha256Digest{};
                    offer.sha256.insert(offer.sha256.end(), hash.begin(), hash.end());
                }
            } catch (const std::exception& e) {
                log(std::string("the update offer could not be read: ") + e.what());
                return;
            }
            jobs.Core([this, id, offer = std::move(offer)] {
                if (Session* s = Find(id)) Send(*s, offer);
            });
        });
    }

    void On(Session& s, const cm::RequestChunk& m) {
        if (!Mine(s, m) || m.offset < 0 || !Paced(s)) return;
        jobs.Write([this, id = s.id, kind = m.kind, offset = m.offset] {
            sm::DownloadChunk chunk{offset, {}};
            try {
                chunk.bytes = store.UpdateChunk(kind, offset, kChunkBytes);
            } catch (const std::exception& e) {
                // Unanswered: the client asks again.
                log("an update chunk could not be read: " + std::string(e.what()));
                return;
            }
            // A chunk past the file's end is answered with no bytes.
            jobs.Core([this, id, chunk = std::move(chunk)] {
                if (Session* s = Find(id)) Send(*s, chunk);
            });
        });
    }

    void On(Session& s, const cm::RequestGameDetails& m) {
        if (!Mine(s, m)) return;
        auto g = store.FindGame(m.arcadeId, m.gameId);
        if (!g) return;
        Send(s,
             sm::GameDetails{g->timesPlayed, g->lastPlayed, g->maintenanceRating, g->layoutRating,
                             g->manufactureYear, g->layoutVersion, g->programRoms, g->soundRoms,
                             g->dotMatrixRoms, g->thanks, g->layoutName});
    }

    static sm::HighScoreTable Table(const std::vector<sm::HighScore>& scores) {
        sm::HighScoreTable table;
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = i < scores.size() ? scores[i] : sm::HighScore{{0}, "NULL"};
        return table;
    }

    void On(Session& s, const cm::RequestChallengeDetails& m) {
        if (!Mine(s, m)) return;
        auto c = store.FindChallenge(m.arcadeId);
        if (!c) return;
        Send(s, sm::ChallengeDetails{0, c->pot, c->endTime, c->creditAmount,
                                     Table(store.HighScores(c->arcadeId)), c->roms, c->machineName,
                                     c->settings, c->layoutName});
    }

    static std::pair<int32_t, std::vector<uint8_t>> Packed(const std::vector<uint8_t>& state) {
        // A game nobody has left yet has a state of one zero byte, which the
        // client reports as empty.
        std::vector<uint8_t> whole = state.empty() ? std::vector<uint8_t>{0} : state;
        return {static_cast<int32_t>(whole.size()) - 1, online::Deflate(whole)};
    }

    void On(Session& s, const cm::RequestGameStart& m) {
        if (!Mine(s, m)) return;
        try {
            if (!store.FindGame(m.arcadeId, m.gameId)) return;
        } catch (const std::exception& e) {
            log("game " + std::to_string(m.gameId) + " could not be handed over: " + e.what());
            return StartFailed(s);
        }
        s.handingOver = true;
        // The hand-over is the store's, so that a game held through another
        // server is refused here too; the state goes out as the hand-over
        // found it.
        jobs.Write([this, id = s.id, arcadeId = m.arcadeId, gameId = m.gameId, when = NowOle()] {
            bool taken = false;
            bool failed = false;
            std::optional<GameRecord> g;
            try {
                taken = store.TakeGame(gameId, id, when);
                g = store.FindGame(arcadeId, gameId);
            } catch (const std::exception& e) {
                failed = true;
                log("game " + std::to_string(gameId) + " could not be handed over: " + e.what());
                if (taken) {
                    try {
                        store.ReleaseGame(gameId, id);
                    } catch (const std::exception&) {
                        // The hold goes with the connection or the server.
                    }
                    taken = false;
                }
            }
            jobs.Core(
                [this, id, taken, failed, g = std::move(g)] { HandedOver(id, taken, failed, g); });
        });
    }

    // Refused as a game in use, the nearest answer there is; the line
    // before it says why.
    void StartFailed(Session& s) {
        Send(s, sm::Chat{kStartFailedLine});
        auto [upper, compressed] = Packed({});
        Send(s, sm::TakeOverGame{0, upper, 0, 0, std::move(compressed)});
    }

    void HandedOver(uint64_t id, bool taken, bool failed, const std::optional<GameRecord>& g) {
        Session* s = Find(id);
        if (s && !stopped && failed) {
            StartFailed(*s);
            return Resume(id);
        }
        if (!s || stopped || !g) {
            if (taken && g)
                Write("game " + std::to_string(g->id) + ": its hold was not let go",
                      [this, gameId = g->id, id] { store.ReleaseGame(gameId, id); });
            return Resume(id);
        }
        if (taken) {
            if (s->playingGame != g->id) ReleaseGame(*s);
            s->playingArcade = g->arcadeId;
            s->playingGame = g->id;
            ++s->holdsTaken;
        }
        auto [upper, compressed] = Packed(g->state);
        Send(*s, sm::TakeOverGame{static_cast<uint8_t>(taken ? 1 : 0), upper, g->onlineMode,
                                  g->layoutVersion, std::move(compressed)});
        Resume(id);
    }

    // The messages that waited for a hand-over, until the next one.
    void Resume(uint64_t id) {
        Session* s = Find(id);
        if (!s) return;
        s->handingOver = false;
        auto waiting = std::move(s->waiting);
        s->waiting.clear();
        s->waitingBytes = 0;
        for (size_t i = 0; i < waiting.size(); ++i) {
            s = Find(id);
            if (!s) return;
            if (s->handingOver) {
                s->waiting.insert(s->waiting.begin(), waiting.begin() + long(i), waiting.end());
                for (const auto& w : s->waiting) s->waitingBytes += w.size();
                return;
            }
            Handle(*s, waiting[i]);
        }
    }

    bool Holds(const Session& s, int32_t arcadeId, int32_t gameId) const {
        return s.playingGame >= 0 && s.playingGame == gameId && s.playingArcade == arcadeId;
    }

    // The game ends for its player once its state is in the store: the end
    // is the acknowledgement, and nobody takes the game over in between.
    void On(Session& s, const cm::GameState& m) {
        if (!Mine(s, m)) return;
        if (!Holds(s, m.arcadeId, m.gameId)) {
            log(s.userName + ": state for game " + std::to_string(m.gameId) +
                " that this user does not hold; ignored");
            return;
        }
        auto state = online::Inflate(m.compressed, m.stateUpperBound, kMaxStateBytes);
        if (!state) {
            ReleaseGame(s);
            log(s.userName + ": state for game " + std::to_string(m.gameId) +
                " does not unpack to its length; the previous state stays");
            Send(s, sm::GameEnd{});
            return;
        }
        // The game stays held until its state is in: the store keeps the
        // state and lets the game go in one step.
        s.playingGame = s.playingArcade = -1;
        SaveState(s.id, m.gameId, s.userName,
                  std::make_shared<const std::vector<uint8_t>>(std::move(*state)), 1);
    }

    // The player is told the game ended either way: with its state kept,
    // or with the line that says it was lost.
    void SaveState(uint64_t id, int32_t gameId, const std::string& name,
                   std::shared_ptr<const std::vector<uint8_t>> state, int attempt) {
        jobs.Write([this, id, gameId, name, state, attempt] {
            enum { Saved, Lost, Again } outcome = Lost;
            try {
                outcome = store.SaveGameState(gameId, id, *state) ? Saved : Lost;
                if (outcome == Lost)
                    log(name + ": state for game " + std::to_string(gameId) +
                        " was not kept: the game is no longer this user's");
            } catch (const std::exception& e) {
                outcome = attempt < kSaveTries ? Again : Lost;
                log(name + ": state for game " + std::to_string(gameId) + " was not kept" +
                    (outcome == Again ? " yet: " : ": ") + e.what());
            }
            if (outcome == Lost) {
                try {
                    store.ReleaseGame(gameId, id);
                } catch (const std::exception& e) {
                    log("game " + std::to_string(gameId) +
                        ": its hold was not let go: " + e.what());
                }
            }
            if (outcome == Again) {
                jobs.Core([this, id, gameId, name, state, attempt] {
                    jobs.After(kSaveRetry, [this, id, gameId, name, state, attempt] {
                        SaveState(id, gameId, name, state, attempt + 1);
                    });
                });
                return;
            }
            jobs.Core([this, id, outcome] {
                Session* s = Find(id);
                if (!s) return;
                if (outcome == Lost) Send(*s, sm::Chat{kHoldLostLine});
                Send(*s, sm::GameEnd{});
            });
        });
    }

    // A hold this server's session took and the store no longer has (a
    // database restart outlasted, another server's hand-over after it):
    // the player is told and sent back to the arcade.
    void CheckHolds() {
        struct Hold {
            uint64_t session;
            int32_t game;
            uint64_t serial;
        };
        std::vector<Hold> holds;
        for (const auto& [id, s] : sessions)
            if (!s->closed && s->playingGame >= 0 && !s->handingOver)
                holds.push_back({id, s->playingGame, s->holdsTaken});
        if (holds.empty()) return;
        jobs.Write([this, holds = std::move(holds)] {
            std::vector<std::pair<int32_t, uint64_t>> held;
            try {
                held = store.HeldGames();
            } catch (const std::exception& e) {
                // Not known to be lost: asked again at the next tick.
                ReportOnce(holdsError, "held games could not be read: " + std::string(e.what()));
                return;
            }
            ReportOnce(holdsError, "");
            std::sort(held.begin(), held.end());
            std::vector<Hold> lost;
            for (const Hold& h : holds)
                if (!std::binary_search(held.begin(), held.end(), std::pair{h.game, h.session}))
                    lost.push_back(h);
            if (lost.empty()) return;
            jobs.Core([this, lost = std::move(lost)] {
                for (const Hold& h : lost) {
                    Session* s = Find(h.session);
                    if (!s || s->playingGame != h.game || s->holdsTaken != h.serial) continue;
                    log(s->userName + ": game " + std::to_string(h.game) +
                        " is no longer held through this server; the player was sent back");
                    s->playingGame = s->playingArcade = -1;
                    Send(*s, sm::Chat{kHoldLostLine});
                    Send(*s, sm::GameEnd{});
                }
            });
        });
    }

    void On(Session& s, const cm::GameStarted& m) { Mine(s, m); }

    template <uint8_t Id>
    void On(Session& s, const cm::MoneyEvent<Id>& m) {
        if (!Mine(s, m) || !Holds(s, m.arcadeId, m.gameId) || m.pence < 0) return;
        constexpr bool in = Id == cm::CoinIn::kId || Id == cm::TokenIn::kId;
        Write("game " + std::to_string(m.gameId) + ": money was not counted",
              [this, id = m.gameId, pence = m.pence] {
                  store.AddGameMoney(id, in ? pence : 0, in ? 0 : pence);
              });
    }

    void On(Session& s, const cm::RequestTotal& m) { Mine(s, m); }

    void On(Session& s, const cm::AbortGame& m) {
        if (Mine(s, m)) ReleaseGame(s);
    }

    void On(Session& s, const cm::DataCaptureMessage& m) { Mine(s, m); }

    void On(Session& s, const cm::RequestChallengeStart& m) {
        if (!Mine(s, m)) return;
        auto c = store.FindChallenge(m.arcadeId);
        if (!c) return;
        s.challengeArcade = c->arcadeId;
        auto [upper, compressed] = Packed(c->state);
        Send(s, sm::ChallengeStart{upper, c->challengeMode, std::move(compressed)});
    }

    void On(Session& s, const cm::ChallengeTotal& m) {
        if (!Mine(s, m)) return;
        if (s.challengeArcade != m.arcadeId) {
            log(s.userName + ": total for a challenge this user did not start; ignored");
            return;
        }
        s.challengeArcade = -1;
        jobs.Write(
            [this, id = s.id, arcadeId = m.arcadeId, name = s.userName, total = m.runningTotal] {
                std::vector<sm::HighScore> scores;
                try {
                    store.AddScore(arcadeId, name, total);
                    scores = store.HighScores(arcadeId);
                } catch (const std::exception& e) {
                    log(name + ": a challenge score was not kept: " + e.what());
                    return;
                }
                jobs.Core([this, id, scores = std::move(scores)] {
                    if (Session* s = Find(id)) Send(*s, sm::ChallengeEnd{Table(scores)});
                });
            });
    }

    void On(Session& s, const cm::MiniGamesEnable& m) {
        if (Mine(s, m)) s.miniGames = m.value ? 1 : 0;
    }

    void On(Session& s, const cm::CallForBingo& m) {
        if (!Mine(s, m)) return;
        auto card = mini.cards.find(&s);
        if (mini.kind != MiniGameRun::Kind::Bingo || card == mini.cards.end() || mini.stage < 1 ||
            mini.stage > 3) {
            log(s.userName + ": bingo called with no game to claim; ignored");
            return;
        }
        if (std::find(mini.winners.begin(), mini.winners.end(), &s) != mini.winners.end()) return;
        if (FullRows(card->second) < mini.stage) {
            log(s.userName + ": bingo called without the lines; refused");
            return;
        }
        mini.winners.push_back(&s);
        if (mini.winners.size() == 1) {
            // The stage closes at the next step; the others may still call.
            ToPlayers(sm::BingoNumber{static_cast<uint8_t>(mini.called)});
            ToPlayers(sm::SetBingoStage{6, 0});
        }
    }

    // The client draws the wheel's result; the server holds the claim
    // against the spin it sent, and pays it once.
    void On(Session& s, const cm::SpinResults& m) {
        if (!Mine(s, m)) return;
        if (!s.spin) {
            log(s.userName + ": spin result with no spin running; refused");
            return;
        }
        const Session::SpinAward award = *s.spin;
        s.spin.reset();
        if (!online::SpinClaimFits(award.jackpotFlag, award.community, award.single, m.spinWin,
                                   m.spinWinKind)) {
            log(s.userName + ": spin result " + std::to_string(m.spinWin.units) + " kind " +
                std::to_string(m.spinWinKind) + " is not on the wheel; refused");
            return;
        }
        Gift(s, m.spinWin);
    }
    void On(Session& s, const cm::ScreenState& m) { Mine(s, m); }
};

size_t SignInFrameBytes() {
    static const size_t bytes = online::Encode(cm::LoginReply{
                                                   INT32_MAX,
                                                   std::string(kMaxUserNameBytes, 'n'),
                                                   std::string(kMaxPasswordBytes, 'p'),
                                               })
                                    .size();
    return bytes;
}

ServerCore::ServerCore(Store& store, const ServerConfig& config, CoreJobs& jobs, Log log)
    : impl_(std::make_unique<Impl>(store, config, jobs, std::move(log))) {
    Impl* d = impl_.get();
    d->subscription =
        store.Listen([d](Broadcast b) { d->jobs.Core([d, b = std::move(b)] { d->Heard(b); }); });
}

ServerCore::~ServerCore() = default;

void ServerCore::Open(uint64_t session, std::shared_ptr<Link> link, const std::string& address,
                      const std::string& peer) {
    impl_->Open(session, std::move(link), address, peer);
}

void ServerCore::Receive(uint64_t session, const std::vector<std::vector<uint8_t>>& payloads) {
    for (const auto& payload : payloads) {
        Session* s = impl_->Find(session);
        if (!s) return;
        impl_->Handle(*s, payload);
    }
}

void ServerCore::Closed(uint64_t session, const std::string& why) {
    if (Session* s = impl_->Find(session)) impl_->Close(*s, why);
}

void ServerCore::Tick() {
    impl_->Tick();
}

void ServerCore::HashTimed(std::chrono::duration<double> took) {
    if (impl_->checkTime.count() == 0 && took.count() > 0) impl_->checkTime = took;
}

void ServerCore::Stop() {
    Impl& d = *impl_;
    if (d.stopped) return;
    d.stopped = true;
    auto all = d.sessions;
    for (const auto& [id, s] : all) d.Close(*s, "");
}

}  // namespace orvex::server
