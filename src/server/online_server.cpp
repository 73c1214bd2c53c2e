#include "server/online_server.h"

#include <chrono>
#include <deque>
#include <map>
#include <set>

#include "online/messages.h"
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

    Impl(asio::io_context& io, Store& store, const ServerConfig& config, Log log)
        : io(io), store(store), config(config), log(std::move(log)), acceptor(io), giftTimer(io) {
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
            WatchGifts();
        });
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

    // No bingo or spin runs yet that these could answer.
    void On(Session& s, const cm::CallForBingo& m) { Mine(s, m); }
    void On(Session& s, const cm::SpinResults& m) {
        if (Mine(s, m)) log(s.userName + ": spin result with no spin running; ignored");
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
