#include "online/chat_window.h"

#include "core/common/vb_numbers.h"

namespace orvex::online {

void ChatWindow::Form_Load() {
    // The setting is a number like every other: "0.5" or "&H1" is on.
    double onTop = 0.0;
    try {
        onTop = core::Val(settings_.GetSetting("ChatOnTop"));
    } catch (const std::exception&) {
        onTop = 0.0;
    }
    MenuAlwaysTop = onTop != 0.0 && onTop == onTop;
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
