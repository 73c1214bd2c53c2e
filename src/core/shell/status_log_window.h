#pragma once
// The status log as the main debugger window shows it: the output list that
// every subsystem's status lines go to, the breakpoint message box and the
// list's "Clear" button. Writing to the log never shows the window; the
// debug menu's "System Board 1" does, captioned for the loaded board.

#include <string>
#include <string_view>
#include <vector>

#include "core/common/status_log.h"

namespace orvex::shell {

class StatusLogWindow {
  public:
    static constexpr std::string_view kWindow = "MainDebug";
    static constexpr std::string_view kDefaultCaption = "Main Debug Suite";

    explicit StatusLogWindow(core::MessageLog& log) : log_(log) {}

    // An empty caption keeps the window's own.
    void Show(std::string_view caption);
    void Hide() { shown_ = false; }
    bool Shown() const { return shown_; }
    const std::string& Caption() const { return caption_; }

    const std::vector<std::string>& Lines() const { return log_.OutPutList(); }
    // The text of "Breakpoint Message Box".
    const std::string& MessageBoxText() const { return log_.OutputBox(); }
    void ClearCMD_Click() { log_.ClearOutPutList(); }

  private:
    core::MessageLog& log_;
    std::string caption_{kDefaultCaption};
    bool shown_ = false;
};

}  // namespace orvex::shell
