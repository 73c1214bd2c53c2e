#pragma once
// `ChatWindow` as a model: the chat log the server and the local notices
// fill, the input line, Send, Enter, and "Always On Top" with its setting.

#include <cstdint>
#include <string>

#include "online/online_client.h"
#include "platform/settings_store.h"

namespace orvex::online {

class ChatWindow {
  public:
    static constexpr const char* kCaption = "Chat Window";

    ChatWindow(platform::SettingsStore& settings, OnlineClient& client)
        : settings_(settings), client_(client) {}

    // Reads "ChatOnTop".
    void Form_Load();
    void MenuAlwaysTop_Click();
    void SendCMD_Click();
    // Enter sends the line; every key leaves the input line as the typed
    // line.
    void TxtSend_KeyDown(int32_t keyCode);

    const std::vector<std::string>& TxtChat() const { return client_.ChatLines(); }
    bool InputEnabled() const { return client_.ChatInputEnabled(); }

    std::string txtSend;
    std::string ChatTypedLine;
    bool MenuAlwaysTop = false;

  private:
    void Send();

    platform::SettingsStore& settings_;
    OnlineClient& client_;
};

}  // namespace orvex::online
