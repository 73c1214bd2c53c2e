#pragma once
// The emulator's end of online play: the connection to the one server, the
// receive dispatcher and the session state. Everything the server sends is
// queued by the transport and handled here by Pump(), which the top-level
// loop calls between slices, so a handler never runs inside a slice or at
// the same time as another.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/common/status_log.h"
#include "core/shell/services.h"
#include "online/lobby.h"
#include "online/messages.h"
#include "online/mini_games.h"
#include "online/online_session.h"
#include "online/take_over.h"
#include "online/update_download.h"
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
inline constexpr std::string_view kConnectFailedText =
    "The online server could not be reached. Check the server setting, or tick Offline.";
inline constexpr std::string_view kLostDuringSignInText =
    "The connection to the online server ended before the sign-in completed.";

// What the client hands to the rest of the program: the end of a shared
// game and a state to apply to the running machine.
struct OnlineClientHooks {
    std::function<void()> gameEnd;
    std::function<void(std::vector<uint8_t> state)> stateDownload;
    // The tech type of the layout loaded last, for the dot-matrix check.
    std::function<int32_t()> currentTech;
    // The versions installed now, which an update offer is held against.
    std::function<InstalledVersions()> installedVersions;
};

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
    void CancelSignIn() override;
    void Close() override;
    void Pump() override;

    // "<player name>:><typed text>"; an empty text sends nothing.
    void SendChat(std::string_view typed);
    bool ChatInputEnabled() const { return chatInputEnabled_; }
    // A connection is being made or stands.
    bool Active() const { return created_ && Session.ConnectionLost == 0; }

    // The lobby requests; the indexes are positions in the received lists.
    void SendRequestArcadeList();
    void SendRequestArcadeInfo(int32_t arcadeIndex);
    void SendRequestGameDetails(int32_t arcadeIndex, int32_t gameIndex);
    void SendRequestGameStart(int32_t arcadeIndex, int32_t gameIndex);
    void SendRequestChallengeDetails(int32_t arcadeIndex);
    void SendRequestChallengeStart(int32_t arcadeIndex);
    void SendScreenState(int32_t state);

    // The in-game messages of a shared game and their totals.
    void SendGameStarted(OleDate now);
    void SendCoinIn(int32_t pence);
    void SendCoinOut(int32_t pence);
    void SendTokenIn(int32_t pence);
    void SendTokenOut(int32_t pence);
    void SendDataCaptureMessage(std::string_view text);
    // The end of a shared game (its whole state) or of a challenge (its
    // running total).
    void SendGameResult(std::span<const uint8_t> state);
    Currency RunningTotal;

    // Where the library check looks and what it is told; the update
    // download's places and the installed versions.
    void SetLibrary(LibraryFolders folders) { folders_ = std::move(folders); }
    void SetHooks(OnlineClientHooks hooks) { hooks_ = std::move(hooks); }
    void SetUpdates(const platform::Clock& clock, std::filesystem::path componentsFolder,
                    InstalledVersions installed);
    UpdateDownload* Download() { return download_.get(); }
    // The overlay's height ("SaveHudHeight") and whether it shows the money
    // lines ("ShowTotal"), which fix how many chat lines it holds.
    void SetOverlayShape(int32_t height, int32_t showTotal) {
        overlayHeight_ = height;
        overlayShowTotal_ = showTotal;
    }
    // Runs the download's timers; the top-level loop calls it every turn.
    void Tick();

    Lobby Lists;
    ChatOverlayLines Overlay;
    // The take-over of a shared game and its aborts.
    TakeOver Games{*this};
    // Bingo, the raffle and the prize wheel.
    MiniGames Mini{*this};

    // The listed status of the game last asked to start (0 being played,
    // 1 available), as the server's answers tell it: its start answer, the
    // game's end, an abort that gave it back.
    void MarkSelectedGame(int32_t status);

    // A handler's problem, into the error log under the handler's name.
    void LogProblem(std::string_view procedure, std::string_view problem);

    // The transport's notices and the dispatcher, public for tests that
    // drive the client without a server.
    void HandleEvent(const platform::net::NetEvent& event);
    void Dispatch(std::span<const uint8_t> message);

    ServerAddress Address() const;

    OnlineSession Session;
    std::string PlayerName;
    void Send(const ClientMessage& message);
    void SendMoney(const ClientMessage& message, int32_t pence, bool in);

  public:
    void AddChatLine(std::string_view text);

  private:
    void ReceiveLoginRequest(const server_msg::LoginRequest& m);
    void ReceiveLoginOk(const server_msg::LoginOk& m);
    void ReceiveLoginFailed(const server_msg::LoginFailed& m);
    void ReceiveArcadeGames(server_msg::ArcadeGames& m);
    void ReceiveGameDetails(server_msg::GameDetails& m);
    void GetChallengeDetails(server_msg::ChallengeDetails& m);
    void ReceiveGift(const server_msg::Gift& m);
    int32_t ArcadeIdAt(int32_t index) const { return Lists.ArcadeList.At(index).arcadeId; }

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
    OnlineClientHooks hooks_;
    LibraryFolders folders_;
    std::unique_ptr<UpdateDownload> download_;
    int32_t overlayHeight_ = 0;
    int32_t overlayShowTotal_ = 0;
};

}  // namespace orvex::online
