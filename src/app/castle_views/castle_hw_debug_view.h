#pragma once
// The view of the Castle board's hardware window, "Castle1HWDebugFrm"
// ("Castle Rev1E Hardware"), drawn over the panel inside the application's
// ImGui frame. Its buttons only queue requests, which the top-level loop
// serves between board slices with ServeRunRequests.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "boards/castle/windows/castle_hw_debug.h"

namespace orvex::debugger {
struct DebuggerSettings;
}

namespace orvex::app::views {

inline constexpr std::string_view kCastle1HWDebugFrm = "Castle1HWDebugFrm";

class CastleHWDebugView {
  public:
    using Command = std::function<void()>;

    CastleHWDebugView(std::function<castle::CastleBoard*()> board,
                      debugger::DebuggerSettings& debug, std::function<void(Command)> defer);

    static bool Draws(std::string_view window) { return window == kCastle1HWDebugFrm; }
    void Show(std::string_view window);
    void Hide(std::string_view window);
    bool Shown(std::string_view window) const { return Draws(window) && shown_; }
    bool AnyShown() const { return shown_; }
    // Hides the window and drops its model; the next Show starts afresh.
    void Unload(std::string_view window);

    void Draw();
    void ServeRunRequests();

    castle::Castle1HWDebugModel* Model() { return model_.get(); }

  private:
    std::function<castle::CastleBoard*()> board_;
    debugger::DebuggerSettings& debug_;
    std::function<void(Command)> defer_;
    std::unique_ptr<castle::Castle1HWDebugModel> model_;
    bool shown_ = false;
};

}  // namespace orvex::app::views
