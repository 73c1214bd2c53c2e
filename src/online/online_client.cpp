/*
 * Opens the connection, answers the server's sign-in and turns decoded messages into changes of
 * session, lobby, chat and game state. Connect starts the transport, Pump takes its events to
 * HandleEvent, and received bytes go on to Dispatch, which picks the handler by message type. The
 * other way, the request and money methods build a client message from the ids in Session and pass
 * it to Send, which drops it when no connection stands. ReceiveLoginOk fills in the user id and
 * the two start requests the selected arcade and game, so these have to come before the messages
 * that carry them.
 */
#include "online/online_client.h"

#include <charconv>

#include "core/common/vb_numbers.h"

namespace orvex::online {

namespace {

// The handler that a mini-game message's problems are logged under.
std::string_view MiniGameProcedure(uint8_t id) {
    // Dispatch asks for a name only after IsMiniGameMessage has accepted the id, so the default
    // stands for the remaining mini-game messages and not for unknown ids.
    switch (id) {
        case server_msg::StartBingo::kId: return "StartBingo";
        case server_msg::CallBingoBall::kId: return "CallBingoBall";
        case server_msg::EndBingo::kId: return "Endbingo";
        case server_msg::StartRaffle::kId: return "StartRaffle";
        case server_msg::WinRaffle::kId: return "WinRaffle";
        case server_msg::EndRaffle::kId: return "EndRaffle";
        case server_msg::StartSpin::kId: return "StartSpin";
        default: return "SetBingoStage";  // also the winners and the bingo number
    }
}

// The first three are only read here; the pin is also written, by HandleEvent when a connection
// completes.
constexpr std::string_view kServerKey = "OnlineServer";
constexpr std::string_view kPortKey = "OnlinePort";
constexpr std::string_view kCaFileKey = "OnlineCAFile";
constexpr std::string_view kPinKey = "OnlineServerPin";

}  // namespace

// Settings, message boxes and error list are held by reference, so they have to outlive the
// client.
OnlineClient::OnlineClient(platform::SettingsStore& settings, platform::MessageBoxes& boxes,
                           core::ErrorList& errors, int32_t emulatorVersion)
    : settings_(settings), boxes_(boxes), errors_(errors), emulatorVersion_(emulatorVersion) {}

// An empty host or an unusable port leaves the default of ServerAddress in place.
ServerAddress OnlineClient::Address() const {
    ServerAddress a;
    std::string host = settings_.GetSetting(kServerKey);
    if (!host.empty()) a.host = host;
    std::string port = settings_.GetSetting(kPortKey);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text has to be a number from 1 to 65535. "4000x" stops before the end of the
    // string, "0" and "65536" fail the range, and "-1" does not parse as unsigned; each of these
    // keeps port 4000.
    if (ec == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536)
        a.port = static_cast<uint16_t>(value);
    a.caFile = settings_.GetSetting(kCaFileKey);
    return a;
}

void OnlineClient::Connect(std::string_view userName, std::string_view password) {
    // One session a run: a new attempt only after a failed or cancelled one.
    if (created_ || Session.LoggedIn != 0) return;
    // Only CancelSignIn sets this back to false, so after a failed attempt it has to run before
    // another Connect does anything.
    created_ = true;
    Session.ConnectionLost = 0;
    PlayerName = std::string(userName);
    password_ = std::string(password);
    loginFailure_.clear();
    ServerAddress a;
    platform::net::TlsTrust trust;
    try {
        a = Address();
        trust.caFile = a.caFile;
        pinKey_ = a.host + ":" + std::to_string(a.port) + "=";
        std::string pin = settings_.GetSetting(kPinKey);
        if (pin.starts_with(pinKey_)) trust.pinnedSha256 = pin.substr(pinKey_.size());
    } catch (const std::exception& e) {
        errors_.LogError("DirectPlayInit", core::ErrorNumber::InvalidCall, e.what());
    }
    transport_.Connect(a.host, a.port, trust);
}

// The loop tests created_ before each event, so a CancelSignIn made while one is being handled
// ends the loop there.
void OnlineClient::Pump() {
    if (!created_) return;
    transport_.Poll();
    while (created_) {
        auto event = transport_.NextEvent();
        if (!event) break;
        HandleEvent(*event);
    }
}

// Has no effect once signed in. Clearing created_ is what lets Connect run again; loginFailure_
// stays readable until that next Connect empties it.
void OnlineClient::CancelSignIn() {
    if (Session.LoggedIn != 0) return;
    transport_.Close();
    created_ = false;
    password_.clear();
    chatInputEnabled_ = false;
}

void OnlineClient::Tick() {
    // There is no download object until SetUpdates has been called; the take-over's timers run
    // regardless.
    if (download_) download_->Tick();
    Games.Step();
}

void OnlineClient::SetUpdates(const platform::Clock& clock, std::filesystem::path componentsFolder,
                              InstalledVersions installed) {
    // The callback reads Session.UserId when a chunk is requested, not now, so the updates can be
    // set up before the sign-in. A second call replaces the earlier download. Until the first,
    // Dispatch ignores update offers and chunks.
    download_ = std::make_unique<UpdateDownload>(
        clock, boxes_, errors_, std::move(componentsFolder), installed,
        [this](int32_t kind, int32_t offset) {
            Send(client_msg::RequestChunk{Session.UserId, kind, offset});
        });
}

void OnlineClient::HandleEvent(const platform::net::NetEvent& event) {
    using Kind = platform::net::NetEvent::Kind;
    switch (event.kind) {
        case Kind::ConnectComplete:
            AddChatLine(kInitialisedContactLine);
            if (!event.ok) {
                errors_.LogError("ConnectComplete", core::ErrorNumber::InvalidCall, event.error);
                // This depends on the transport's wording: a certificate error is shown to the
                // player as it stands, while any other error appears only in the log and the
                // player gets the general text. If the transport's text changed, certificate
                // errors would fall into the general case.
                if (event.error.starts_with("The server's certificate")) {
                    loginFailure_ = event.error;
                    AddChatLine(event.error);
                } else {
                    loginFailure_ = kConnectFailedText;
                }
            } else if (!event.peerSha256.empty() && !pinKey_.empty()) {
                // Records the digest of the server just reached, which the next Connect to the
                // same host and port passes to the transport as the pin. The comparison avoids
                // writing an unchanged value. A failing settings store is logged and the
                // connection goes on.
                try {
                    if (settings_.GetSetting(kPinKey) != pinKey_ + event.peerSha256)
                        settings_.SaveSetting(kPinKey, pinKey_ + event.peerSha256);
                } catch (const std::exception& e) {
                    errors_.LogError("ConnectComplete", core::ErrorNumber::InvalidCall, e.what());
                }
            }
            break;
        case Kind::Received: Dispatch(event.payload); break;
        case Kind::SessionLost:
            // Handled once per connection: Dispatch raises this event itself after closing the
            // transport, and a second notice would repeat the chat lines. Connect resets the flag.
            if (Session.ConnectionLost) break;
            Session.ConnectionLost = 1;
            if (!event.error.empty())
                errors_.LogError("DirectPlay8Event_TerminateSession",
                                 core::ErrorNumber::InvalidCall, event.error);
            chatInputEnabled_ = false;
            password_.clear();
            // A reason already set, such as a wrong password or a needed update, says more than
            // the general text and is kept.
            if (Session.LoggedIn == 0 && loginFailure_.empty())
                loginFailure_ = kLostDuringSignInText;
            AddChatLine(kConnectionLostLine);
            AddChatLine(kChangesNotSavedLine);
            break;
    }
}

// Decodes strictly first and falls back to the lenient decoder for mini-game messages only. A
// decoding failure ends the session, while an exception from a handler costs just that one
// message.
void OnlineClient::Dispatch(std::span<const uint8_t> message) {
    std::optional<ServerMessage> decoded;
    try {
        try {
            decoded = DecodeServerMessage(message);
        } catch (const ProtocolError&) {
            // The empty test comes first because message[0] needs a byte to read. The rethrow
            // leaves the inner try and lands in the outer catch below, as would a ProtocolError
            // from the lenient decoder.
            if (message.empty() || !IsMiniGameMessage(message[0])) throw;
            // A mini-game goes on with what its message holds; each field
            // it lacks is logged under the handler's name.
            const std::string_view procedure = MiniGameProcedure(message[0]);
            decoded = DecodeMiniGameMessage(message, [&] {
                LogProblem(procedure, "the message ends before this field");
            });
        }
    } catch (const ProtocolError& e) {
        // A message that does not decode ends the session: what follows it
        // cannot be trusted to line up.
        errors_.LogError(
            "DirectPlay8Event_Receive", core::ErrorNumber::InvalidCall,
            "message " + std::to_string(message.empty() ? 0 : message[0]) + ": " + e.what());
        transport_.Close();
        // Marks the session lost at once instead of waiting for the transport's notice, so that
        // Send drops whatever is asked for from here on. The event carries no error text, since
        // the problem was logged just above.
        HandleEvent(platform::net::NetEvent{platform::net::NetEvent::Kind::SessionLost});
        return;
    }
    if (!decoded) return;  // an id outside the table changes nothing
    // A handler's failure ends the handling of that one message.
    try {
        // The branch is chosen at compile time from the message's type. m is a non-const reference
        // into decoded, so lists and states can be moved out instead of copied. The chain has no
        // final else: a message type added without a branch here would compile and do nothing.
        std::visit(
            [this](auto& m) {
                using T = std::decay_t<decltype(m)>;
                namespace sm = server_msg;
                if constexpr (std::is_same_v<T, sm::Chat>)
                    AddChatLine(m.text);
                else if constexpr (std::is_same_v<T, sm::LoginRequest>)
                    ReceiveLoginRequest(m);
                else if constexpr (std::is_same_v<T, sm::LoginOk>)
                    ReceiveLoginOk(m);
                else if constexpr (std::is_same_v<T, sm::LoginFailed>)
                    ReceiveLoginFailed(m);
                else if constexpr (std::is_same_v<T, sm::UpdateOffer>) {
                    if (download_) download_->ReceiveUpdateOffer(m);
                } else if constexpr (std::is_same_v<T, sm::DownloadChunk>) {
                    if (download_) download_->ReceiveChunk(m);
                } else if constexpr (std::is_same_v<T, sm::ArcadeList>) {
                    Lists.ArcadeList.Take(std::move(m.arcades));
                    ++Lists.Version;
                } else if constexpr (std::is_same_v<T, sm::ArcadeGames>)
                    ReceiveArcadeGames(m);
                else if constexpr (std::is_same_v<T, sm::GameDetails>)
                    ReceiveGameDetails(m);
                else if constexpr (std::is_same_v<T, sm::ChallengeDetails>)
                    GetChallengeDetails(m);
                else if constexpr (std::is_same_v<T, sm::Gift>)
                    ReceiveGift(m);
                else if constexpr (std::is_same_v<T, sm::GameEnd>) {
                    // The hook runs while OnlineGameRunning is still set. SendGameResult and
                    // SendMoney test that flag, so clearing it first would silence a hook that
                    // reports the game's final state or money.
                    if (hooks_.gameEnd) hooks_.gameEnd();
                    Session.OnlineGameRunning = 0;
                    MarkSelectedGame(1);
                } else if constexpr (std::is_same_v<T, sm::TakeOverGame>) {
                    // Refused or handed over, the game is being played now.
                    MarkSelectedGame(0);
                    Games.TakeOverGame(std::move(m));
                } else if constexpr (std::is_same_v<T, sm::ChallengeStart>) {
                    Games.StartChallenge(std::move(m));
                } else if constexpr (std::is_same_v<T, sm::ChallengeEnd>) {
                    Games.ReceiveChallengeEnd(m);
                } else if constexpr (std::is_same_v<T, sm::StateDownload>) {
                    if (hooks_.stateDownload) hooks_.stateDownload(std::move(m.state));
                } else if constexpr (std::is_same_v<T, sm::StartBingo>)
                    Mini.StartBingo(m);
                else if constexpr (std::is_same_v<T, sm::CallBingoBall>)
                    Mini.CallBingoBall(m);
                else if constexpr (std::is_same_v<T, sm::SetBingoStage>)
                    Mini.SetBingoStage(m);
                else if constexpr (std::is_same_v<T, sm::BingoWinners>)
                    Mini.ShowBingoWinners(m);
                else if constexpr (std::is_same_v<T, sm::EndBingo>)
                    Mini.Endbingo();
                else if constexpr (std::is_same_v<T, sm::BingoNumber>)
                    Mini.SetBingoNumber(m);
                else if constexpr (std::is_same_v<T, sm::StartRaffle>)
                    Mini.StartRaffle(m);
                else if constexpr (std::is_same_v<T, sm::WinRaffle>)
                    Mini.WinRaffle(m);
                else if constexpr (std::is_same_v<T, sm::EndRaffle>)
                    Mini.EndRaffle();
                else if constexpr (std::is_same_v<T, sm::StartSpin>)
                    Mini.StartSpin(m);
            },
            *decoded);
    } catch (const std::exception& e) {
        errors_.LogError("DirectPlay8Event_Receive", core::ErrorNumber::InvalidCall,
                         "message " + std::to_string(message[0]) + ": " + e.what());
    }
}

void OnlineClient::ReceiveArcadeGames(server_msg::ArcadeGames& m) {
    Lists.ArcadeGameList.Take(std::move(m.games));
    ++Lists.Version;
    // No picture keeps the one shown.
    if (!m.picture.empty()) {
        Lists.ArcadePicture = std::move(m.picture);
        ++Lists.PictureVersion;
    }
}

void OnlineClient::ReceiveGameDetails(server_msg::GameDetails& m) {
    // m is emptied by the move, so the check below reads the stored details through d.
    Lists.GameDetails = std::move(m);
    const auto& d = Lists.GameDetails;
    // The result is in place before the version counts move, so whoever sees a new count finds the
    // check that belongs to these details. Without a currentTech hook the tech type passed is 0.
    Session.LibraryCheck =
        CheckLibrary(folders_, d.programRoms, d.soundRoms, d.dotMatrixRoms, d.layoutName,
                     hooks_.currentTech ? hooks_.currentTech() : 0);
    ++Lists.DetailsVersion;
    ++Lists.Version;
}

void OnlineClient::GetChallengeDetails(server_msg::ChallengeDetails& m) {
    Lists.ChallengeDetails = std::move(m);
    const auto& c = Lists.ChallengeDetails;
    server_msg::RomNames program, sound, dotMatrix;
    // The message holds one entry per slot with three names in it, but CheckLibrary takes one
    // array per kind, so the names are regrouped: roms[1].sound becomes sound[1].
    for (size_t i = 0; i < kRomNameSlots; ++i) {
        program[i] = c.roms[i].program;
        sound[i] = c.roms[i].sound;
        dotMatrix[i] = c.roms[i].dotMatrix;
    }
    // Overwrites the same field that ReceiveGameDetails sets; it describes whichever details
    // arrived last.
    Session.LibraryCheck = CheckLibrary(folders_, program, sound, dotMatrix, c.layoutName,
                                        hooks_.currentTech ? hooks_.currentTech() : 0);
    ++Lists.DetailsVersion;
    ++Lists.Version;
}

// Only tells the player: the amount and balance are printed as the server sent them and no total
// in Session changes. A kind other than 0 reads as a refund.
void OnlineClient::ReceiveGift(const server_msg::Gift& m) {
    AddChatLine(std::string(m.kind == 0 ? "You have been given a gift \u00a3"
                                        : "You have been given a refund \u00a3") +
                FormatPounds(m.amount));
    AddChatLine("You have \u00a3" + FormatPounds(m.balance) + " play cash available");
}

void OnlineClient::Send(const ClientMessage& message) {
    // A message sent before Connect or after the loss is dropped without a log entry and is not
    // kept for later. The sign-in state is not tested, because the login reply itself goes through
    // here.
    if (!created_ || Session.ConnectionLost) return;
    transport_.Send(Encode(message));
}

// Text must not point into chat_, because the log may be cleared before the overlay line is made
// from it.
void OnlineClient::AddChatLine(std::string_view text) {
    // Each line counts as its length plus 2. With 29990 counted, a line of 20 makes 30012, which
    // is over the limit: the log is emptied, the count restarts at 0 and that line reaches only
    // the overlay.
    chatChars_ += text.size() + 2;
    if (chatChars_ > kChatLogLimit) {
        chat_.clear();
        chatChars_ = 0;
    } else {
        chat_.emplace_back(text);
    }
    AddOverlayLine(Overlay, ChatOverlayLineCount(overlayHeight_, overlayShowTotal_), text);
}

void OnlineClient::ReceiveLoginRequest(const server_msg::LoginRequest& m) {
    // A version below the server's lowest gets no reply at all; an equal one is accepted.
    if (emulatorVersion_ < m.lowestVersion) {
        loginFailure_ = kNeedsUpdateText;
        boxes_.Show(kNeedsUpdateText, platform::MsgBoxButtons::OK, "Orvex");
        return;
    }
    // The password is kept after the reply, so a repeated request can still be answered. It is
    // cleared on a successful login, a lost connection or CancelSignIn.
    Send(client_msg::LoginReply{m.requestNumber, PlayerName, password_});
}

void OnlineClient::ReceiveLoginOk(const server_msg::LoginOk& m) {
    chatInputEnabled_ = true;
    AddChatLine(kLoginSuccessfulLine);
    // Has to be set before SendMiniGamesEnable below, whose message carries the user id.
    Session.UserId = m.userId;
    // The code here only tells zero from nonzero.
    Session.LoggedIn = 255;
    password_.clear();
    std::string value;
    // A setting that cannot be read is logged and leaves value empty, and the login still
    // completes.
    try {
        value = settings_.GetSetting("MiniGamesEnable");
    } catch (const std::exception& e) {
        errors_.LogError("ReceiveLoginOk", core::ErrorNumber::InvalidCall, e.what());
    }
    // Read as a number the way every setting is ("1.5" is 2); one the byte
    // cannot hold reads as off.
    const int32_t number = core::RoundTo<uint8_t>(core::Val(value)).value_or(0);
    Session.MiniGamesEnable = static_cast<uint8_t>(number);
    SendMiniGamesEnable(Session.MiniGamesEnable);
}

void OnlineClient::ReceiveLoginFailed(const server_msg::LoginFailed& m) {
    // An answer naming another user is ignored; the comparison is exact, including upper and lower
    // case.
    if (m.userName != PlayerName) return;
    if (m.reason == server_msg::LoginFailed::kNoSuchUser) {
        AddChatLine("<< " + m.userName + " >> Failed login - User Name doesn't exist.");
        loginFailure_ = "Login failed, invalid user name.";
    } else {
        AddChatLine("<< " + m.userName + " >> Failed login - Password Error.");
        loginFailure_ = "Login failed, password error.";
    }
}

void OnlineClient::SendChat(std::string_view typed) {
    if (typed.empty()) return;
    Send(client_msg::Chat{PlayerName + ":>" + std::string(typed)});
}

void OnlineClient::SendUpdateRequest() {
    // Refreshes the installed versions before asking, so the offer that comes back is held against
    // what is installed now and not against what SetUpdates was given.
    if (download_ && hooks_.installedVersions) download_->SetInstalled(hooks_.installedVersions());
    Send(client_msg::RequestUpdateInfo{Session.UserId});
}

void OnlineClient::SendMiniGamesEnable(int32_t enabled) {
    if (Session.OfflineMode) return;
    Send(client_msg::MiniGamesEnable{Session.UserId, static_cast<uint8_t>(enabled)});
}

void OnlineClient::SendRequestTotal() {
    // Both ids are needed. SendRequestChallengeStart clears the game id, so nothing is requested
    // for a challenge.
    if (Session.SelectedArcadeId == kNoneSelected || Session.SelectedGameId == kNoneSelected)
        return;
    Send(
        client_msg::RequestTotal{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId});
}

void OnlineClient::SendRequestArcadeList() {
    Send(client_msg::RequestArcadeList{Session.UserId});
}

void OnlineClient::SendRequestArcadeInfo(int32_t arcadeIndex) {
    Send(client_msg::RequestArcadeInfo{Session.UserId, ArcadeIdAt(arcadeIndex)});
}

void OnlineClient::SendRequestGameDetails(int32_t arcadeIndex, int32_t gameIndex) {
    Send(client_msg::RequestGameDetails{Session.UserId, ArcadeIdAt(arcadeIndex),
                                        Lists.ArcadeGameList.At(gameIndex).gameId});
}

void OnlineClient::SendRequestGameStart(int32_t arcadeIndex, int32_t gameIndex) {
    // Ids are stored instead of list positions because a newly received list can reorder or
    // replace the entries. MarkSelectedGame, the money messages and the game's result rely on them
    // later.
    Session.SelectedArcadeId = ArcadeIdAt(arcadeIndex);
    Session.SelectedGameId = Lists.ArcadeGameList.At(gameIndex).gameId;
    Games.StartRequested();
    Send(client_msg::RequestGameStart{Session.UserId, Session.SelectedArcadeId,
                                      Session.SelectedGameId});
}

// Version moves only when an entry really changes, so a repeated status does not make the lobby
// look new. With no game selected, as in a challenge, nothing is marked.
void OnlineClient::MarkSelectedGame(int32_t status) {
    if (Session.SelectedGameId == kNoneSelected) return;
    for (server_msg::GameEntry& game : Lists.ArcadeGameList.Entries)
        if (game.gameId == Session.SelectedGameId && game.status != status) {
            game.status = status;
            ++Lists.Version;
        }
}

void OnlineClient::SendRequestChallengeDetails(int32_t arcadeIndex) {
    Send(client_msg::RequestChallengeDetails{Session.UserId, ArcadeIdAt(arcadeIndex)});
}

void OnlineClient::SendRequestChallengeStart(int32_t arcadeIndex) {
    Session.SelectedArcadeId = ArcadeIdAt(arcadeIndex);
    // A challenge has no listed game, and leaving the old id would let MarkSelectedGame change the
    // game chosen before.
    Session.SelectedGameId = kNoneSelected;
    Games.ChallengeRequested();
    Send(client_msg::RequestChallengeStart{Session.UserId, Session.SelectedArcadeId});
}

void OnlineClient::SendScreenState(int32_t state) {
    if (Session.OfflineMode) return;
    // Only the low byte is sent: 256 goes out as 0 and -1 as 255.
    Send(client_msg::ScreenState{Session.UserId, static_cast<uint8_t>(state & 0xFF)});
}

void OnlineClient::SendGameStarted(OleDate now) {
    Send(client_msg::GameStarted{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId});
    // Only the single game's total starts again; SessionWinLoss carries on across games.
    Session.GameWinLoss = Currency{0};
    Session.GameStartTime = now;
}

void OnlineClient::SendMoney(const ClientMessage& message, int32_t pence, bool in) {
    // Outside a shared game neither the message nor the totals happen.
    if (!Session.OnlineGameRunning) return;
    Send(message);
    // Currency counts ten-thousandths of a pound, so a penny is 100 units. The sign is the
    // player's: 50 pence in gives -5000 units, 50 pence out +5000. Widening to 64 bits before
    // multiplying avoids overflow for amounts above 21,474,836 pence.
    const int64_t units = static_cast<int64_t>(pence) * 100 * (in ? -1 : 1);
    Session.GameWinLoss.units += units;
    Session.SessionWinLoss.units += units;
}

void OnlineClient::SendCoinIn(int32_t pence) {
    SendMoney(
        client_msg::CoinIn{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId, pence},
        pence, true);
}

void OnlineClient::SendCoinOut(int32_t pence) {
    SendMoney(client_msg::CoinOut{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId,
                                  pence},
              pence, false);
}

// Tokens move the win and loss totals by their value in pence, exactly as coins do.
void OnlineClient::SendTokenIn(int32_t pence) {
    SendMoney(client_msg::TokenIn{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId,
                                  pence},
              pence, true);
}

void OnlineClient::SendTokenOut(int32_t pence) {
    SendMoney(client_msg::TokenOut{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId,
                                   pence},
              pence, false);
}

void OnlineClient::SendDataCaptureMessage(std::string_view text) {
    // Needs an online mode as well as a running shared game.
    if (!Session.OnlineGameRunning || Session.OnlineMode == 0) return;
    Send(client_msg::DataCaptureMessage{Session.UserId, Session.SelectedArcadeId,
                                        Session.SelectedGameId, std::string(text)});
}

void OnlineClient::SendGameResult(std::span<const uint8_t> state) {
    // Exactly one of the two flags must be set; with both or neither, nothing is sent.
    if (Session.OnlineGameRunning && !Session.ChallengeActive) {
        if (state.empty()) return;
        // The number sent is the index of the last byte of the uncompressed state, not its length:
        // 1000 bytes send 999. The empty test above keeps it from becoming -1.
        Send(client_msg::GameState{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId,
                                   static_cast<int32_t>(state.size()) - 1, Deflate(state)});
    } else if (!Session.OnlineGameRunning && Session.ChallengeActive) {
        // The state argument is not used for a challenge; RunningTotal has to be up to date before
        // the call.
        Send(client_msg::ChallengeTotal{Session.UserId, Session.SelectedArcadeId, RunningTotal});
    }
}

void OnlineClient::LogProblem(std::string_view procedure, std::string_view problem) {
    errors_.LogError(procedure, core::ErrorNumber::InvalidCall, problem);
}

void OnlineClient::Close() {
    // Unlike CancelSignIn, this leaves created_, the password and Session as they are.
    transport_.Close();
}

}  // namespace orvex::online
