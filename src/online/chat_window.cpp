#include "online/chat_window.h"

#include <charconv>

namespace orvex::online {

void ChatWindow::Form_Load() {
    int32_t onTop = 0;
    try {
        const std::string value = settings_.GetSetting("ChatOnTop");
        std::from_chars(value.data(), value.data() + value.size(), onTop);
    } catch (const std::exception&) {
        onTop = 0;
    }
    MenuAlwaysTop = onTop != 0;
}

void ChatWindow::MenuAlwaysTop_Click() {
    MenuAlwaysTop = !MenuAlwaysTop;
    try {
        settings_.SaveSetting("ChatOnTop", MenuAlwaysTop ? "1" : "0");
    } catch (const std::exception&) {
        // The choice holds for this run even when the file cannot be written.
    }
}

void ChatWindow::Send() {
    client_.SendChat(txtSend);
    txtSend.clear();
}

void ChatWindow::SendCMD_Click() {
    ChatTypedLine = txtSend;
    if (txtSend.empty()) return;
    Send();
    ChatTypedLine.clear();
}

void ChatWindow::TxtSend_KeyDown(int32_t keyCode) {
    if (keyCode == 13 && !txtSend.empty()) Send();
    ChatTypedLine = txtSend;
}

}  // namespace orvex::online
