#include "server/online_server.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <random>
#include <set>

#include "online/messages.h"
#include "online/spin_table.h"
#include "platform/net/frame_codec.h"
#include "server/password.h"

namespace orvex::server {

namespace sm = online::server_msg;
namespace cm = online::client_msg;
using online::ClientMessage;
using online::ServerMessage;

namespace {

// A client gets this long to finish the TLS handshake and sign in.
constexpr auto kSignInTime = std::chrono::seconds(60);
// Wrong passwords a connection may try before it is closed.
constexpr int kMaxLoginFailures = 5;
// A client that reads slower than this much unsent data is dropped.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// Longest chat line passed on.
constexpr size_t kMaxChatBytes = 1024;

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

// The download kinds of the chunk request, by the index in the offer.
constexpr int32_t kKindOfOffer[4] = {4, 1, 2, 3};

}  // namespace

struct OnlineServer::Session : std::enable_shared_from_this<Session> {
    using Stream = asio::ssl::stream<asio::ip::tcp::socket>;
    Session(asio::ip::tcp::socket socket, asio::ssl::context& tls)
        : stream(std::move(socket), tls), timer(stream.get_executor()) {}

    Stream stream;
    asio::steady_timer timer;
    platform::net::FrameDecoder decoder;
    std::array<uint8_t, 65536> readBuffer{};
    std::deque<std::vector<uint8_t>> writes;
    size_t queuedBytes = 0;
    bool writing = false;
    bool closed = false;
    std::string peer;

    int32_t requestNumber = 0;
    int loginFailures = 0;
    bool signedIn = false;
    int32_t userId = 0;
    std::string userName;
    int32_t arcadeId = -1;       // the arcade last opened
    int32_t playingArcade = -1;  // the shared game this user holds
    int32_t playingGame = -1;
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
    std::vector<OnlineServer::Session*> players;
    // Bingo: the balls in calling order, how many are out, each card (row
    // by row), the stage played for (1 to 3, then 5) and its claims so far.
    std::vector<uint8_t> deck;
    size_t called = 0;
    uint8_t stage = 0;
    std::map<OnlineServer::Session*, std::array<uint8_t, 15>> cards;
    std::vector<OnlineServer::Session*> winners;
    std::vector<OnlineServer::Session*> jackpotWinners;
    // Raffle: each player's tickets; whether the draw is out.
    std::map<OnlineServer::Session*, std::vector<int32_t>> tickets;
    bool drawn = false;
};

struct OnlineServer::Impl {
    asio::io_context& io;
    Store& store;
    ServerConfig config;
    Log log;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::ip::tcp::acceptor acceptor;
    std::set<std::shared_ptr<Session>> sessions;
    std::map<int32_t, Session*> heldGames;  // game id -> the session playing it
    int32_t nextRequestNumber = 1;
    bool stopped = false;
    // Gifts come from the operator's command in another process: the
    // signed-in users' notices are looked for at this pace.
    asio::steady_timer giftTimer;
    static constexpr auto kGiftCheck = std::chrono::seconds(2);
    MiniGameRun mini;
    asio::steady_timer miniTimer;
    std::mt19937 rng{std::random_device{}()};
    // Each schedule slot's last start, in hours since 1970.
    std::map<int32_t, int64_t> slotStarted;

    Impl(asio::io_context& io, Store& store, const ServerConfig& config, Log log)
        : io(io),
          store(store),
          config(config),
          log(std::move(log)),
          acceptor(io),
          giftTimer(io),
          miniTimer(io) {
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1);
        tls.use_certificate_chain_file(config.certificate.string());
        tls.use_private_key_file(config.privateKey.string(), asio::ssl::context::pem);
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config.listenAddress), config.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
    }

    void WatchGifts() {
        giftTimer.expires_after(kGiftCheck);
        giftTimer.async_wait([this](asio::error_code ec) {
            if (ec || stopped) return;
            auto all = sessions;  // a send may close a session
            for (const auto& s : all)
                if (s->signedIn && !s->closed) DeliverGifts(*s);
            CheckMiniGames();
            WatchGifts();
        });
    }

    // The schedule's slots and the operator's starts, looked at with the
    // gifts. A start while a bingo game or raffle runs waits for nothing: it
    // is dropped and logged.
    void CheckMiniGames() {
        std::vector<std::string> starts;
        try {
            starts = store.TakeMiniGameStarts();
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            const int64_t hour = static_cast<int64_t>(now) / 3600;
            for (const auto& slot : store.MiniGames()) {
                if (slot.minute != local.tm_min || slotStarted[slot.id] == hour) continue;
                slotStarted[slot.id] = hour;
                starts.push_back(slot.kind);
            }
        } catch (const std::exception& e) {
            log(std::string("mini-games could not be read: ") + e.what());
        }
        for (const auto& kind : starts) StartMiniGame(kind);
    }

    std::vector<Session*> MiniGamePlayers() {
        std::vector<Session*> out;
        for (const auto& s : sessions)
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
        miniTimer.expires_after(std::chrono::milliseconds(config.miniGameStepMs));
        miniTimer.async_wait([this](asio::error_code ec) {
            if (ec || stopped) return;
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

    // The players held alive for a round of sends: a send may close a
    // session, which leaves the game and the server's set.
    std::vector<std::shared_ptr<Session>> HeldPlayers() const {
        std::vector<std::shared_ptr<Session>> held;
        for (Session* s : mini.players) held.push_back(s->shared_from_this());
        return held;
    }

    template <class M>
    void ToPlayers(const M& message) {
        for (const auto& s : HeldPlayers()) Send(*s, message);
    }

    void Gift(Session& s, online::Currency amount) {
        try {
            store.AddGift({0, s.userId, 0, amount});
            DeliverGifts(s);
        } catch (const std::exception& e) {
            log(s.userName + ": a mini-game prize was not paid: " + e.what());
        }
    }

    void StepBingo() {
        if (mini.stage == 0) {
            mini.stage = 1;
            return ToPlayers(sm::SetBingoStage{1, 0});
        }
        if (mini.stage == 5) {
            ToPlayers(sm::EndBingo{});
            std::vector<std::shared_ptr<Session>> jackpot;
            for (Session* s : mini.jackpotWinners) jackpot.push_back(s->shared_from_this());
            mini = MiniGameRun{};
            for (const auto& s : jackpot) AwardSpin(*s, 1);
            return;
        }
        if (!mini.winners.empty()) {
            sm::BingoWinners out;
            for (Session* s : mini.winners) out.names.push_back(s->userName);
            out.sound = static_cast<uint8_t>(mini.stage - 1);
            ToPlayers(out);
            std::vector<std::shared_ptr<Session>> paid;
            for (Session* s : mini.winners) paid.push_back(s->shared_from_this());
            for (const auto& s : paid)
                if (!s->closed) Gift(*s, online::Currency::FromPounds(kLinePounds[mini.stage]));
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
        std::vector<std::pair<Session*, int32_t>> all;
        for (const auto& [s, tickets] : mini.tickets)
            for (int32_t t : tickets) all.emplace_back(s, t);
        if (all.empty()) return;
        const auto& [winner, number] =
            all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
        Session* const won = winner;
        const int32_t winning = number;
        const auto held = won->shared_from_this();
        for (const auto& s : HeldPlayers())
            Send(*s, sm::WinRaffle{winning, s.get() == won ? 1 : 0});
        if (!held->closed) Gift(*held, online::Currency{kRafflePrizeUnits});
    }

    void AwardSpin(Session& s, int32_t jackpotFlag) {
        Session::SpinAward award{jackpotFlag, kCommunityJackpot, kSingleJackpot};
        s.spin = award;
        Send(s, sm::StartSpin{jackpotFlag, award.community, award.single});
    }

    void DeliverGifts(Session& s) {
        try {
            auto gifts = store.TakeGifts(s.userId);
            if (gifts.empty()) return;
            auto user = store.FindUser(s.userName);
            const online::Currency balance = user ? user->playCash : online::Currency{};
            for (const auto& g : gifts) Send(s, sm::Gift{g.kind, g.amount, balance});
        } catch (const std::exception& e) {
            log(s.userName + ": gifts could not be handed out: " + e.what());
        }
    }

    void Accept() {
        acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
            if (stopped) return;
            if (!ec) {
                if (sessions.size() >= static_cast<size_t>(config.maxClients)) {
                    log("refused a connection: " + std::to_string(sessions.size()) +
                        " clients already");
                } else {
                    Begin(std::make_shared<Session>(std::move(socket), tls));
                }
            }
            Accept();
        });
    }

    void Begin(std::shared_ptr<Session> s) {
        asio::error_code ec;
        auto endpoint = s->stream.lowest_layer().remote_endpoint(ec);
        s->peer = ec ? "?" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
        s->stream.lowest_layer().set_option(asio::ip::tcp::no_delay(true), ec);
        sessions.insert(s);
        s->timer.expires_after(kSignInTime);
        s->timer.async_wait([this, w = std::weak_ptr<Session>(s)](asio::error_code ec) {
            auto s = w.lock();
            if (!ec && s && !s->signedIn) Close(*s, "did not sign in in time");
        });
        s->stream.async_handshake(asio::ssl::stream_base::server, [this, s](asio::error_code ec) {
            if (s->closed) return;
            if (ec) return Close(*s, "handshake: " + ec.message());
            s->requestNumber = nextRequestNumber++;
            Send(*s, sm::LoginRequest{s->requestNumber, config.lowestVersion, {}});
            Read(s);
        });
    }

    void Read(const std::shared_ptr<Session>& s) {
        s->stream.async_read_some(
            asio::buffer(s->readBuffer), [this, s](asio::error_code ec, size_t n) {
                if (s->closed) return;
                // A client that simply goes away is no news for the log.
                bool quiet = ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
                if (ec) return Close(*s, quiet ? "" : ec.message());
                if (!s->decoder.Feed({s->readBuffer.data(), n}))
                    return Close(*s, "frame over the size cap");
                while (auto payload = s->decoder.Next()) {
                    Handle(*s, *payload);
                    if (s->closed) return;
                }
                Read(s);
            });
    }

    void Send(Session& s, const ServerMessage& message) {
        if (s.closed) return;
        auto frame = platform::net::EncodeFrame(online::Encode(message));
        s.queuedBytes += frame.size();
        if (s.queuedBytes > kMaxQueuedBytes) return Close(s, "reads too slowly");
        s.writes.push_back(std::move(frame));
        Write(s.shared_from_this());
    }

    void Write(const std::shared_ptr<Session>& s) {
        if (s->writing || s->writes.empty() || s->closed) return;
        s->writing = true;
        asio::async_write(s->stream, asio::buffer(s->writes.front()),
                          [this, s](asio::error_code ec, size_t n) {
                              s->writing = false;
                              if (s->closed) return;
                              if (ec) return Close(*s, ec.message());
                              s->queuedBytes -= n;
                              s->writes.pop_front();
                              Write(s);
                          });
    }

    void Close(Session& s, const std::string& why) {
        if (s.closed) return;
        s.closed = true;
        if (!why.empty()) log(s.peer + " (" + s.userName + "): closed: " + why);
        ReleaseGame(s);
        LeaveMiniGame(s);
        s.timer.cancel();
        asio::error_code ignored;
        s.stream.lowest_layer().close(ignored);
        sessions.erase(s.shared_from_this());
    }

    void ReleaseGame(Session& s) {
        if (s.playingGame >= 0) {
            auto it = heldGames.find(s.playingGame);
            if (it != heldGames.end() && it->second == &s) heldGames.erase(it);
        }
        s.playingGame = s.playingArcade = -1;
    }

    void Handle(Session& s, const std::vector<uint8_t>& bytes) {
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

    void On(Session& s, const cm::LoginReply& m) {
        if (s.signedIn || m.requestNumber != s.requestNumber) return;
        auto user = store.FindUser(m.userName);
        if (!user) {
            Send(s, sm::LoginFailed{m.userName, sm::LoginFailed::kNoSuchUser});
        } else if (!VerifyPassword(user->passwordHash, m.password)) {
            Send(s, sm::LoginFailed{m.userName, sm::LoginFailed::kWrongPassword});
        } else {
            s.signedIn = true;
            s.userId = user->id;
            s.userName = user->name;
            s.timer.cancel();
            Send(s, sm::LoginOk{user->id});
            DeliverGifts(s);
            return;
        }
        if (++s.loginFailures >= kMaxLoginFailures) Close(s, "too many failed logins");
    }

    void On(Session& s, const cm::Chat& m) {
        if (!s.signedIn || m.text.empty()) return;
        // The sender's name comes from the login, never from the line.
        auto mark = m.text.find(":>");
        std::string said = mark == std::string::npos ? m.text : m.text.substr(mark + 2);
        if (said.empty()) return;
        if (said.size() > kMaxChatBytes) said.resize(kMaxChatBytes);
        sm::Chat line{s.userName + ":>" + said};
        auto all = sessions;  // a send may close a session
        for (const auto& other : all)
            if (other->signedIn) Send(*other, line);
    }

    void On(Session& s, const cm::RequestArcadeList& m) {
        if (!Mine(s, m)) return;
        sm::ArcadeList list;
        for (const auto& a : store.Arcades()) {
            int32_t players = 0;
            for (const auto& other : sessions)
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
                                 heldGames.contains(g.id) ? 0 : 1, g.techType, g.id});
        out.picture = arcade->picture;
        Send(s, out);
    }

    void On(Session& s, const cm::RequestUpdateInfo& m) {
        if (!Mine(s, m)) return;
        sm::UpdateOffer offer;
        for (size_t i = 0; i < 4; ++i) {
            auto file = store.Update(kKindOfOffer[i]);
            offer.versions[i] = file ? file->version : 0;
            offer.upperBounds[i] = file ? static_cast<int32_t>(file->bytes.size()) - 1 : -1;
            // The client installs a pack only when it matches this.
            const online::Sha256Digest hash =
                file ? online::Sha256(file->bytes) : online::Sha256Digest{};
            offer.sha256.insert(offer.sha256.end(), hash.begin(), hash.end());
        }
        Send(s, offer);
    }

    void On(Session& s, const cm::RequestChunk& m) {
        if (!Mine(s, m)) return;
        auto file = store.Update(m.kind);
        if (!file || m.offset < 0 || static_cast<size_t>(m.offset) >= file->bytes.size()) return;
        size_t end = std::min(file->bytes.size(), static_cast<size_t>(m.offset) + kChunkBytes);
        sm::DownloadChunk chunk{m.offset, std::vector<uint8_t>(file->bytes.begin() + m.offset,
                                                               file->bytes.begin() + end)};
        Send(s, chunk);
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
        auto g = store.FindGame(m.arcadeId, m.gameId);
        if (!g) return;
        auto held = heldGames.find(g->id);
        bool free = held == heldGames.end() || held->second == &s;
        if (free) {
            ReleaseGame(s);
            heldGames[g->id] = &s;
            s.playingArcade = g->arcadeId;
            s.playingGame = g->id;
            store.GamePlayed(g->id, NowOle());
        }
        auto [upper, compressed] = Packed(g->state);
        Send(s, sm::TakeOverGame{static_cast<uint8_t>(free ? 1 : 0), upper, g->onlineMode,
                                 g->layoutVersion, std::move(compressed)});
    }

    bool Holds(const Session& s, int32_t arcadeId, int32_t gameId) const {
        return s.playingGame >= 0 && s.playingGame == gameId && s.playingArcade == arcadeId;
    }

    void On(Session& s, const cm::GameState& m) {
        if (!Mine(s, m)) return;
        if (!Holds(s, m.arcadeId, m.gameId)) {
            log(s.userName + ": state for game " + std::to_string(m.gameId) +
                " that this user does not hold; ignored");
            return;
        }
        auto state = online::Inflate(m.compressed, m.stateUpperBound, kMaxStateBytes);
        if (state)
            store.SaveGameState(m.gameId, *state);
        else
            log(s.userName + ": state for game " + std::to_string(m.gameId) +
                " does not unpack to its length; the previous state stays");
        ReleaseGame(s);
        Send(s, sm::GameEnd{});
    }

    void On(Session& s, const cm::GameStarted& m) { Mine(s, m); }

    template <uint8_t Id>
    void On(Session& s, const cm::MoneyEvent<Id>& m) {
        if (!Mine(s, m) || !Holds(s, m.arcadeId, m.gameId) || m.pence < 0) return;
        bool in = Id == cm::CoinIn::kId || Id == cm::TokenIn::kId;
        store.AddGameMoney(m.gameId, in ? m.pence : 0, in ? 0 : m.pence);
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
        store.AddScore(m.arcadeId, s.userName, m.runningTotal);
        Send(s, sm::ChallengeEnd{Table(store.HighScores(m.arcadeId))});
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

OnlineServer::OnlineServer(asio::io_context& io, Store& store, const ServerConfig& config, Log log)
    : impl_(std::make_unique<Impl>(io, store, config, std::move(log))) {}

OnlineServer::~OnlineServer() {
    Stop();
}

uint16_t OnlineServer::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

void OnlineServer::Start() {
    impl_->Accept();
    impl_->WatchGifts();
}

void OnlineServer::Stop() {
    Impl& d = *impl_;
    if (d.stopped) return;
    d.stopped = true;
    asio::error_code ignored;
    d.acceptor.close(ignored);
    d.giftTimer.cancel();
    auto all = d.sessions;
    for (const auto& s : all) d.Close(*s, "");
}

}  // namespace orvex::server
