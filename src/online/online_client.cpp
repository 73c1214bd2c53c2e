#include "online/online_client.h"

#include <charconv>

namespace orvex::online {

namespace {

constexpr std::string_view kServerKey = "OnlineServer";
constexpr std::string_view kPortKey = "OnlinePort";
constexpr std::string_view kCaFileKey = "OnlineCAFile";
constexpr std::string_view kPinKey = "OnlineServerPin";

}  // namespace

OnlineClient::OnlineClient(platform::SettingsStore& settings, platform::MessageBoxes& boxes,
                           core::ErrorList& errors, int32_t emulatorVersion)
    : settings_(settings), boxes_(boxes), errors_(errors), emulatorVersion_(emulatorVersion) {}

ServerAddress OnlineClient::Address() const {
    ServerAddress a;
    std::string host = settings_.GetSetting(kServerKey);
    if (!host.empty()) a.host = host;
    std::string port = settings_.GetSetting(kPortKey);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536)
        a.port = static_cast<uint16_t>(value);
    a.caFile = settings_.GetSetting(kCaFileKey);
    return a;
}

void OnlineClient::Connect(std::string_view userName, std::string_view password) {
    if (created_) return;  // one connection per run
    created_ = true;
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

void OnlineClient::Pump() {
    if (!created_) return;
    transport_.Poll();
    while (auto event = transport_.NextEvent()) HandleEvent(*event);
}

void OnlineClient::HandleEvent(const platform::net::NetEvent& event) {
    using Kind = platform::net::NetEvent::Kind;
    switch (event.kind) {
        case Kind::ConnectComplete:
            AddChatLine(kInitialisedContactLine);
            if (!event.ok) {
                errors_.LogError("ConnectComplete", core::ErrorNumber::InvalidCall, event.error);
                if (event.error.starts_with("The server's certificate")) {
                    loginFailure_ = event.error;
                    AddChatLine(event.error);
                }
            } else if (!event.peerSha256.empty() && !pinKey_.empty()) {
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
            if (Session.ConnectionLost) break;
            Session.ConnectionLost = 1;
            if (!event.error.empty())
                errors_.LogError("DirectPlay8Event_TerminateSession",
                                 core::ErrorNumber::InvalidCall, event.error);
            chatInputEnabled_ = false;
            password_.clear();
            AddChatLine(kConnectionLostLine);
            AddChatLine(kChangesNotSavedLine);
            break;
    }
}

void OnlineClient::Dispatch(std::span<const uint8_t> message) {
    std::optional<ServerMessage> decoded;
    try {
        decoded = DecodeServerMessage(message);
    } catch (const ProtocolError& e) {
        // A message that does not decode ends the session: what follows it
        // cannot be trusted to line up.
        errors_.LogError(
            "DirectPlay8Event_Receive", core::ErrorNumber::InvalidCall,
            "message " + std::to_string(message.empty() ? 0 : message[0]) + ": " + e.what());
        transport_.Close();
        HandleEvent(platform::net::NetEvent{platform::net::NetEvent::Kind::SessionLost});
        return;
    }
    if (!decoded) return;  // an id outside the table changes nothing
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, server_msg::Chat>)
                AddChatLine(m.text);
            else if constexpr (std::is_same_v<T, server_msg::LoginRequest>)
                ReceiveLoginRequest(m);
            else if constexpr (std::is_same_v<T, server_msg::LoginOk>)
                ReceiveLoginOk(m);
            else if constexpr (std::is_same_v<T, server_msg::LoginFailed>)
                ReceiveLoginFailed(m);
            // The lobby, download, shared-game, challenge and mini-game
            // handlers arrive with their screens; until then their messages
            // are checked and dropped.
        },
        *decoded);
}

void OnlineClient::Send(const ClientMessage& message) {
    if (!created_ || Session.ConnectionLost) return;
    transport_.Send(Encode(message));
}

void OnlineClient::AddChatLine(std::string_view text) {
    chatChars_ += text.size() + 2;
    if (chatChars_ > kChatLogLimit) {
        chat_.clear();
        chatChars_ = 0;
    }
    chat_.emplace_back(text);
}

void OnlineClient::ReceiveLoginRequest(const server_msg::LoginRequest& m) {
    if (emulatorVersion_ < m.lowestVersion) {
        boxes_.Show(kNeedsUpdateText, platform::MsgBoxButtons::OK, "Orvex");
        return;
    }
    Send(client_msg::LoginReply{m.requestNumber, PlayerName, password_});
}

void OnlineClient::ReceiveLoginOk(const server_msg::LoginOk& m) {
    chatInputEnabled_ = true;
    AddChatLine(kLoginSuccessfulLine);
    Session.UserId = m.userId;
    Session.LoggedIn = 255;
    password_.clear();
    std::string value;
    try {
        value = settings_.GetSetting("MiniGamesEnable");
    } catch (const std::exception& e) {
        errors_.LogError("ReceiveLoginOk", core::ErrorNumber::InvalidCall, e.what());
    }
    int number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    Session.MiniGamesEnable = static_cast<uint8_t>(number);
    SendMiniGamesEnable(Session.MiniGamesEnable);
}

void OnlineClient::ReceiveLoginFailed(const server_msg::LoginFailed& m) {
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
    Send(client_msg::RequestUpdateInfo{Session.UserId});
}

void OnlineClient::SendMiniGamesEnable(int32_t enabled) {
    if (Session.OfflineMode) return;
    Send(client_msg::MiniGamesEnable{Session.UserId, static_cast<uint8_t>(enabled)});
}

void OnlineClient::SendRequestTotal() {
    Send(
        client_msg::RequestTotal{Session.UserId, Session.SelectedArcadeId, Session.SelectedGameId});
}

void OnlineClient::Close() {
    transport_.Close();
}

}  // namespace orvex::online
