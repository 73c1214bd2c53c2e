#pragma once
// The emulator's end of online play: the connection to the one server, the
// receive dispatcher and the session state. Everything the server sends is
// queued by the transport and handled here by Pump(), which the top-level
// loop calls between slices, so a handler never runs inside a slice or at
// the same time as another.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "core/shell/services.h"
#include "online/messages.h"
#include "online/online_session.h"
#include "platform/message_box.h"
#include "platform/net/tls_client.h"
#include "platform/settings_store.h"

namespace orvex::online {

inline constexpr std::string_view kInitialisedContactLine =
    "** Initialised contact with Orvex server**";
inline constexpr std::string_view kConnectionLostLine = "*** Connection with server lost ***";
inline constexpr std::string_view kChangesNotSavedLine = "*** Any changes will not be saved ***";
inline constexpr std::string_view kLoginSuccessfulLine = "** Database login successful **";
inline constexpr std::string_view kNeedsUpdateText =
    "Your emulator needs an update, you must update before you can login successfully";
// The chat log is emptied, not trimmed, once it grows past this.
inline constexpr size_t kChatLogLimit = 30000;

// Where the server is and how it is trusted, from the settings.
struct ServerAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 4000;
    std::string caFile;
};

class OnlineClient final : public shell::OnlineClient {
  public:
    OnlineClient(platform::SettingsStore& settings, platform::MessageBoxes& boxes,
                 core::ErrorList& errors, int32_t emulatorVersion);

    // DirectPlayInit and Connect: starts the connection with the sign-in
    // name; the password is kept only until the server asks for it.
    void Connect(std::string_view userName, std::string_view password) override;
    bool SignedIn() const override { return Session.LoggedIn != 0; }
    bool ConnectionLost() const override { return Session.ConnectionLost != 0; }
    const std::vector<std::string>& ChatLines() const override { return chat_; }
    const std::string& LoginFailure() const override { return loginFailure_; }
    void SendUpdateRequest() override;
    void SendMiniGamesEnable(int32_t enabled) override;
    void SendRequestTotal() override;
    void Close() override;
    void Pump() override;

    // "<player name>:><typed text>"; an empty text sends nothing.
    void SendChat(std::string_view typed);
    bool ChatInputEnabled() const { return chatInputEnabled_; }

    // The transport's notices and the dispatcher, public for tests that
    // drive the client without a server.
    void HandleEvent(const platform::net::NetEvent& event);
    void Dispatch(std::span<const uint8_t> message);

    ServerAddress Address() const;

    OnlineSession Session;
    std::string PlayerName;

  private:
    void Send(const ClientMessage& message);
    void AddChatLine(std::string_view text);
    void ReceiveLoginRequest(const server_msg::LoginRequest& m);
    void ReceiveLoginOk(const server_msg::LoginOk& m);
    void ReceiveLoginFailed(const server_msg::LoginFailed& m);

    platform::SettingsStore& settings_;
    platform::MessageBoxes& boxes_;
    core::ErrorList& errors_;
    int32_t emulatorVersion_;
    platform::net::TlsClient transport_;
    bool created_ = false;
    std::string pinKey_;
    std::string password_;
    std::vector<std::string> chat_;
    size_t chatChars_ = 0;
    bool chatInputEnabled_ = false;
    std::string loginFailure_;
};

}  // namespace orvex::online
