/*
 * Records the window's caption and shown flag; an empty caption restores the default.
 */
#include "core/shell/status_log_window.h"

namespace orvex::shell {

void StatusLogWindow::Show(std::string_view caption) {
    caption_ = caption.empty() ? std::string(kDefaultCaption) : std::string(caption);
    shown_ = true;
}

}  // namespace orvex::shell
