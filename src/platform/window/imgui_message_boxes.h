#pragma once
// Message boxes drawn in ImGui. Show is modal: it draws frames of its own,
// with only the box in them, until a button is pressed; closing the window
// meanwhile answers as the box's cancelling button would.

#include "platform/message_box.h"

namespace orvex::platform::window {

class WindowSystem;

class ImGuiMessageBoxes final : public MessageBoxes {
  public:
    explicit ImGuiMessageBoxes(WindowSystem& window) : window_(window) {}

    MsgBoxResult Show(std::string_view text, MsgBoxButtons buttons, std::string_view title,
                      MsgBoxIcon icon = MsgBoxIcon::None) override;

  private:
    WindowSystem& window_;
};

}  // namespace orvex::platform::window
